#pragma once
// A floating-point spin box that can hide trailing zeros, selects its whole text when focus
// arrives, and knows when its field was cleared: stepping from an empty field starts at the
// minimum, or is reported as a step when StepWhenEmpty is set.

#include <QtWidgets/QDoubleSpinBox>

class NimbetDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    enum Option : int { TrimTrailingZeros = 1, StepWhenEmpty = 2 };

    explicit NimbetDoubleSpinBox(QWidget* parent = nullptr);

    void setOption(Option option, bool on);
    bool testOption(Option option) const { return (m_options & option) != 0; }
    bool isEmpty() const { return m_empty; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void stepBy(int steps) override;
    void clear() override;
    QString textFromValue(double value) const override;

signals:
    void valueStepped(double steps);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    int m_options = 0;
    mutable bool m_empty = false;
};
