#pragma once
// Spin boxes that can show that a selection holds differing values. In the multiple-values state
// the field is empty and the arrow keys, step buttons and wheel report the number of steps through
// valueStepped instead of changing the value, so the owner can step every object by the same
// amount. The rotation boxes edit angles in degrees, range -360 to 360, wrapping, suffix "°".

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSpinBox>

class DeltaSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit DeltaSpinBox(QWidget* parent = nullptr);

    bool hasMultipleValues() const { return m_multipleValues != 0; }
    void setMultipleValues(bool on);

    QSize sizeHint() const override;
    void stepBy(int steps) override;

signals:
    void valueStepped(int steps);

protected:
    StepEnabled stepEnabled() const override;
    QString textFromValue(int value) const override;
    bool isSizing() const { return m_sizing; }

private:
    int m_multipleValues = 0;
    QString m_savedSuffix;
    mutable bool m_sizing = false;
};

class DeltaDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DeltaDoubleSpinBox(QWidget* parent = nullptr);

    bool hasMultipleValues() const { return m_multipleValues != 0; }
    void setMultipleValues(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

signals:
    // The whole step count, not multiplied by the single step.
    void valueStepped(double steps);

protected:
    StepEnabled stepEnabled() const override;
    bool isSizing() const { return m_sizing; }

private:
    int m_multipleValues = 0;
    QString m_savedSuffix;
    mutable bool m_sizing = false;
};

// Shows every angle in one turn around zero (-179 to 180); a typed angle is brought into that
// turn too.
class RotationSpinBox : public DeltaSpinBox {
    Q_OBJECT
public:
    explicit RotationSpinBox(QWidget* parent = nullptr);

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

// Shows angles in (-180, 180] but stores typed angles in [0, 360).
class RotationDoubleSpinBox : public DeltaDoubleSpinBox {
    Q_OBJECT
public:
    explicit RotationDoubleSpinBox(QWidget* parent = nullptr);

    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
};
