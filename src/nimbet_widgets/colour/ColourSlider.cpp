#include "nimbet_widgets/colour/ColourSlider.h"

#include "painting/DpiScaled.h"

#include <QtCore/QCoreApplication>

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

int grey(const QColor& c)
{
    return (11 * c.red() + 16 * c.green() + 5 * c.blue()) / 32;
}

} // namespace

ColourSlider::ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_component(component)
    , m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
    rebuildGradient();
}

ColourSlider::ColourSlider(QWidget* parent)
    : ColourSlider(NoComponent, Qt::Vertical, parent)
{
}

QGradientStops ColourSlider::temperatureStops()
{
    return {{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}};
}

QString ColourSlider::componentLabel(Component component)
{
    switch (component) {
    case Red: return QCoreApplication::translate("ColourPicker", "R", "Red abbreviation");
    case Green: return QCoreApplication::translate("ColourPicker", "G", "Green abbreviation");
    case Blue: return QCoreApplication::translate("ColourPicker", "B", "Blue abbreviation");
    case Hue: return QCoreApplication::translate("ColourPicker", "H", "Hue abbreviation");
    case Saturation: return QCoreApplication::translate("ColourPicker", "S", "Saturation abbreviation");
    case Intensity: return QCoreApplication::translate("ColourPicker", "I", "Intensity abbreviation");
    case Cyan: return QCoreApplication::translate("ColourPicker", "C", "Cyan abbreviation");
    case Magenta: return QCoreApplication::translate("ColourPicker", "M", "Magenta abbreviation");
    case Yellow: return QCoreApplication::translate("ColourPicker", "Y", "Yellow abbreviation");
    case Alpha: return QCoreApplication::translate("ColourPicker", "A", "Alpha abbreviation");
    case Temperature: return QCoreApplication::translate("ColourPicker", "T", "Temperature abbreviation");
    case NoComponent: break;
    }
    return QString();
}

void ColourSlider::setComponent(Component component)
{
    if (component == m_component)
        return;
    m_component = component;
    rebuildGradient();
    update();
}

void ColourSlider::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    rebuildGradient();
    if (isVisible())
        update();
}

void ColourSlider::setGradientStops(const QGradientStops& stops)
{
    if (m_component != Temperature)
        return;
    m_stops = stops;
    rebuildDisabledStops();
    update();
}

void ColourSlider::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    update();
}

void ColourSlider::clearLevel()
{
    if (m_level == -1.0f)
        return;
    m_level = -1.0f;
    update();
}

void ColourSlider::stepLevel(float steps)
{
    const float divisor = m_component == Hue ? 360.0f : 255.0f;
    const float next = std::clamp(m_level + steps / divisor, 0.0f, 1.0f);
    if (next == m_level)
        return;
    m_level = next;
    update();
    emitLevel();
}

QSize ColourSlider::lengthHint(int length) const
{
    const int across = int(QFontMetricsF(font()).height());
    const int along = dpiScaled(length);
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize ColourSlider::sizeHint() const
{
    return lengthHint(200);
}

QSize ColourSlider::minimumSizeHint() const
{
    return lengthHint(50);
}

void ColourSlider::rebuildGradient()
{
    if (m_component == Temperature) {
        rebuildDisabledStops();
        return;
    }
    m_stops.clear();
    const QColor reference = m_colour.isValid() ? m_colour.toRgb() : QColor(0, 0, 0);
    const int r = reference.red(), g = reference.green(), b = reference.blue();
    int h = 0, s = 0, v = 0;
    reference.getHsv(&h, &s, &v);
    // An achromatic colour has no hue; its strips start from red.
    h = std::max(h, 0);
    switch (m_component) {
    case Red: m_stops = {{0.0, QColor(0, g, b)}, {1.0, QColor(255, g, b)}}; break;
    case Green: m_stops = {{0.0, QColor(r, 0, b)}, {1.0, QColor(r, 255, b)}}; break;
    case Blue: m_stops = {{0.0, QColor(r, g, 0)}, {1.0, QColor(r, g, 255)}}; break;
    case Hue:
        for (int k = 0; k < 6; ++k)
            m_stops.append({k / 6.0, QColor::fromHsv(60 * k, s, v)});
        m_stops.append({1.0, QColor::fromHsv(0, s, v)});
        break;
    case Saturation: m_stops = {{0.0, QColor::fromHsv(h, 0, v)}, {1.0, QColor::fromHsv(h, 255, v)}}; break;
    case Intensity: m_stops = {{0.0, QColor::fromHsv(h, s, 0)}, {1.0, QColor::fromHsv(h, s, 255)}}; break;
    case Cyan: m_stops = {{0.0, QColor(255, g, b)}, {1.0, QColor(0, g, b)}}; break;
    case Magenta: m_stops = {{0.0, QColor(r, 255, b)}, {1.0, QColor(r, 0, b)}}; break;
    case Yellow: m_stops = {{0.0, QColor(r, g, 255)}, {1.0, QColor(r, g, 0)}}; break;
    case Alpha: m_stops = {{0.0, QColor(r, g, b, 0)}, {1.0, reference}}; break;
    case Temperature:
    case NoComponent: break;
    }
    rebuildDisabledStops();
}

void ColourSlider::rebuildDisabledStops()
{
    m_disabledStops.clear();
    for (const QGradientStop& stop : m_stops) {
        const int y = grey(stop.second);
        m_disabledStops.append({stop.first, QColor(y, y, y, stop.second.alpha())});
    }
}

void ColourSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, 1, 0) : QLinearGradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    const QGradientStops& stops = isEnabled() ? m_stops : m_disabledStops;
    if (!stops.isEmpty())
        gradient.setStops(stops);
    const int m = dpiScaled(1);
    const int w = width(), h = height();
    const QRect strip = horizontal ? QRect(0, m, w, h - 2 * m) : QRect(m, 0, w - 2 * m, h);
    painter.fillRect(strip, gradient);

    if (m_level == -1.0f)
        return;
    const int a = dpiScaled(3);
    const int length = horizontal ? w : h;
    const int t = int(float(length - 1) * m_level);
    const auto triangle = [&painter](const QColor& colour, QPoint p1, QPoint p2, QPoint p3) {
        painter.setPen(colour);
        painter.setBrush(colour);
        const QPoint corners[3] = {p1, p2, p3};
        painter.drawPolygon(corners, 3);
    };
    if (horizontal) {
        triangle(Qt::black, {t - a, m}, {t + a, m}, {t, m + a});
        triangle(Qt::white, {t - a, h - m}, {t + a, h - m}, {t, h - m - a});
    } else {
        const int p = h - 1 - t;
        triangle(Qt::black, {m, p - a}, {m, p + a}, {m + a, p});
        triangle(Qt::white, {w - m, p - a}, {w - m, p + a}, {w - m - a, p});
    }
}

void ColourSlider::setLevelFromPosition(const QPointF& position)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const long coordinate = std::lround(horizontal ? position.x() : position.y());
    const int length = horizontal ? width() : height();
    // A strip of one pixel or less has no room for a scale: it reads as level 0.
    float level = length > 1 ? float(coordinate) / float(length - 1) : 0.0f;
    level = std::clamp(level, 0.0f, 1.0f);
    if (!horizontal && length > 1)
        level = 1.0f - level;
    m_level = level;
    update();
    emitLevel();
}

void ColourSlider::emitLevel()
{
    emit levelChanged(m_level);
    emit levelChanged(m_component, m_level);
}

void ColourSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit pressed();
    setLevelFromPosition(event->position());
}

void ColourSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    setLevelFromPosition(event->position());
}

void ColourSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

void ColourSlider::wheelEvent(QWheelEvent* event)
{
    stepLevel(float(event->angleDelta().y()) / 120.0f);
    event->accept();
}
