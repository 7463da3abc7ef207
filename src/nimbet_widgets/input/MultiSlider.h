#pragma once
// A horizontal slider that shows one value, no value, or several values at once (one handle each),
// for editors of a selection whose values differ. A click or drag anywhere jumps to the value under
// the pointer; the owner answers the resulting valueChanged with setValue or setMultipleValues.

#include <QtWidgets/QSlider>

#include <vector>

class MultiSlider : public QSlider {
    Q_OBJECT
public:
    enum State : quint32 { NoValue = 0, SingleValue = 1, MultipleValues = 2 };

    explicit MultiSlider(QWidget* parent = nullptr);
    explicit MultiSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    MultiSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
                QWidget* parent = nullptr);

    State state() const { return m_state; }
    const std::vector<int>& values() const { return m_values; }

public slots:
    void clear();
    // Shows one value; a value equal to the current one is still reported through valueChanged.
    void setValue(int value);
    void setMultipleValues(std::vector<int>& values);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setValueFromPointer(const QPointF& position);

    std::vector<int> m_values;
    State m_state = SingleValue;
};
