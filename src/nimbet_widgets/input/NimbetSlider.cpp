#include "nimbet_widgets/input/NimbetSlider.h"

#include "painting/DpiScaled.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolTip>

NimbetSlider::NimbetSlider(QWidget* parent) : QSlider(parent) {}

NimbetSlider::NimbetSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void NimbetSlider::applyStatusTip()
{
    setStatusTip(m_defaultValue == NoDefault
                     ? QString()
                     : QCoreApplication::translate("NimbetSlider", "Double-click handle for default value. Hold Alt to disable snapping to default value."));
}

void NimbetSlider::setDefaultValue(int value)
{
    m_defaultValue = value;
    m_defaultPosition = -1;
    applyStatusTip();
    update();
}

void NimbetSlider::resetToDefault()
{
    if (m_defaultValue != NoDefault)
        setValue(m_defaultValue);
}

void NimbetSlider::enterMultipleValues()
{
    m_multipleValues = true;
    setTracking(false);
    setSliderPosition(value() == maximum() ? minimum() : value() + 1);
}

void NimbetSlider::showMultipleValues()
{
    if (m_multipleValues)
        return;
    enterMultipleValues();
    update();
}

void NimbetSlider::setMultipleValues(bool on)
{
    if (on == m_multipleValues)
        return;
    if (on) {
        enterMultipleValues();
    } else {
        m_multipleValues = false;
        setTracking(true);
    }
}

QRect NimbetSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRect NimbetSlider::grooveRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

int NimbetSlider::pick(const QPoint& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

NimbetSlider::Track NimbetSlider::track() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = grooveRect();
    const QRect handle = handleRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? handle.width() : handle.height();
    const int start = horizontal ? groove.x() : groove.y();
    return {start, (horizontal ? groove.right() : groove.bottom()) - length + 1, option.upsideDown};
}

int NimbetSlider::defaultPosition()
{
    if (m_defaultPosition < 0 && m_defaultValue != NoDefault && m_defaultValue >= minimum() &&
        m_defaultValue <= maximum()) {
        const Track track = this->track();
        const int start = track.start;
        const int end = track.end;
        const qint64 span = end - start;
        const qint64 range = qint64(maximum()) - minimum();
        const int offset = range == 0 ? 0 : int(span * (qint64(m_defaultValue) - minimum()) / range);
        m_defaultPosition = track.upsideDown ? end - (start + offset) : start + offset;
    }
    return m_defaultPosition;
}

int NimbetSlider::valueFromPixel(int pixel, bool snap)
{
    const Track track = this->track();
    const int d = defaultPosition();
    if (snap && d >= 0) {
        const int tolerance = dpiScaled(5);
        if (d - tolerance < pixel && pixel < d + tolerance)
            return m_defaultValue;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel - track.start, track.end - track.start,
                                           track.upsideDown);
}

bool NimbetSlider::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !m_handleToolTip.isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRect handle = handleRect();
        if (handle.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), m_handleToolTip, this, handle, toolTipDuration());
            return true;
        }
    }
    return QSlider::event(event);
}

void NimbetSlider::mousePressEvent(QMouseEvent* event)
{
    if (maximum() == minimum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = handleRect();
    const int half = (orientation() == Qt::Horizontal ? handle.width() : handle.height()) / 2;
    const auto absoluteButtons = Qt::MouseButtons(style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, &option, this));
    const auto pageButtons = Qt::MouseButtons(style()->styleHint(QStyle::SH_Slider_PageSetButtons, &option, this));
    const QPoint pos = event->position().toPoint();
    if (event->button() & absoluteButtons) {
        setSliderPosition(valueFromPixel(pick(pos) - half, snap));
        triggerAction(SliderMove);
        setRepeatAction(SliderNoAction);
        m_pressedControl = QStyle::SC_SliderHandle;
    } else if (event->button() & pageButtons) {
        m_pressedControl = style()->hitTestComplexControl(QStyle::CC_Slider, &option, pos, this);
        if (m_pressedControl == QStyle::SC_SliderGroove) {
            const int atPointer = valueFromPixel(pick(pos) - half, false);
            const SliderAction action = atPointer > value() ? SliderPageStepAdd : SliderPageStepSub;
            triggerAction(action);
            setRepeatAction(action, 500, 50);
        }
    } else {
        event->ignore();
        return;
    }
    if (m_pressedControl == QStyle::SC_SliderHandle) {
        setRepeatAction(SliderNoAction);
        const QRect pressed = handleRect();
        m_clickOffset = pick(pos - pressed.topLeft());
        update(pressed);
        setSliderDown(true);
    }
}

void NimbetSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedControl != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    setSliderPosition(valueFromPixel(pick(event->position().toPoint()) - m_clickOffset, snap));
}

void NimbetSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedControl == QStyle::SC_None || event->buttons()) {
        event->ignore();
        return;
    }
    event->accept();
    const QStyle::SubControl released = m_pressedControl;
    m_pressedControl = QStyle::SC_None;
    setRepeatAction(SliderNoAction);
    if (released == QStyle::SC_SliderHandle)
        setSliderDown(false);
    update();
}

void NimbetSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_defaultValue != NoDefault &&
        handleRect().contains(event->position().toPoint())) {
        setValue(m_defaultValue);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void NimbetSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (m_defaultValue != NoDefault && defaultPosition() >= 0) {
        const QRect handle = handleRect();
        const bool horizontal = orientation() == Qt::Horizontal;
        const int marker = defaultPosition() + (horizontal ? handle.width() : handle.height()) / 2;
        painter.setPen(palette().color(QPalette::Current, QPalette::WindowText));
        if (horizontal)
            painter.drawLine(marker, 0, marker, height());
        else
            painter.drawLine(0, marker, width(), marker);
    }
    option.subControls = QStyle::SC_SliderGroove;
    if (!m_multipleValues)
        option.subControls |= QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

void NimbetSlider::resizeEvent(QResizeEvent* event)
{
    m_defaultPosition = -1;
    QSlider::resizeEvent(event);
}

void NimbetSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        applyStatusTip();
    QSlider::changeEvent(event);
}

void NimbetSlider::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange || change == SliderOrientationChange)
        m_defaultPosition = -1;
    if (change == SliderValueChange && m_multipleValues) {
        m_multipleValues = false;
        setTracking(true);
    }
    QSlider::sliderChange(change);
}
