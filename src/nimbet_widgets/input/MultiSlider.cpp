#include "nimbet_widgets/input/MultiSlider.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QStylePainter>

#include <cmath>

MultiSlider::MultiSlider(QWidget* parent) : QSlider(parent) {}

MultiSlider::MultiSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

MultiSlider::MultiSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
                         QWidget* parent)
    : QSlider(orientation, parent)
{
    setRange(minimum, maximum);
    setPageStep(pageStep);
    setValue(value);
}

void MultiSlider::clear()
{
    m_state = NoValue;
    update();
}

void MultiSlider::setValue(int value)
{
    m_state = SingleValue;
    if (value != this->value()) {
        QSlider::setValue(value);
        update();
        return;
    }
    emit valueChanged(value);
    if (isSliderDown())
        repaint();
    else
        update();
}

void MultiSlider::setMultipleValues(std::vector<int>& values)
{
    m_state = MultipleValues;
    m_values = values;
    update();
}

void MultiSlider::setValueFromPointer(const QPointF& position)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int span = style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
    const double pixel = std::round(position.x() - (width() - span) / 2);
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), int(pixel), span, false);
    QSlider::setValue(value);
}

void MultiSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    setValueFromPointer(event->position());
    event->accept();
}

void MultiSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    setValueFromPointer(event->position());
    event->accept();
}

void MultiSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setValueFromPointer(event->position());
    event->accept();
}

void MultiSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(false);
    update();
    event->accept();
}

void MultiSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    switch (m_state) {
    case NoValue:
        option.subControls = QStyle::SC_SliderGroove;
        if (tickPosition() != NoTicks)
            option.subControls |= QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
        break;
    case SingleValue:
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks)
            option.subControls |= QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
        break;
    case MultipleValues:
        // The groove under the handles, so the track stays visible between them.
        option.subControls = QStyle::SC_SliderGroove;
        if (tickPosition() != NoTicks)
            option.subControls |= QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
        for (int value : m_values) {
            option.subControls = QStyle::SC_SliderHandle;
            option.sliderPosition = value;
            option.sliderValue = value;
            painter.drawComplexControl(QStyle::CC_Slider, option);
        }
        break;
    }
}
