#include "nimbet_widgets/colour/HSPicker.h"

#include "painting/DpiScaled.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

void MultipleHSOverlay::setColours(const std::vector<RGBData>& colours)
{
    m_colours = colours;
    emit changed();
}

void MultipleHSOverlay::clear()
{
    if (m_colours.empty())
        return;
    m_colours.clear();
    emit changed();
}

void MultipleHSOverlay::paint(QPainter* painter, HSPicker* picker)
{
    if (m_colours.empty())
        return;
    painter->setPen(Qt::black);
    for (const RGBData& colour : m_colours) {
        const QColor c = colour.toColor();
        // Achromatic and incomplete colours have no hue and land on the centre.
        const QPoint p = picker->pointFor(float(c.hueF()), float(c.saturationF()));
        painter->drawEllipse(QRect(QPoint(p.x() - 4, p.y() - 4), QPoint(p.x() + 4, p.y() + 4)));
    }
}

HSPicker::HSPicker(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

HSPicker::~HSPicker() = default;

void HSPicker::setHueSaturation(uint hue, uint saturation)
{
    m_hue = float(std::min(hue, 360u)) / 360.0f;
    m_saturation = float(std::min(saturation, 255u)) / 255.0f;
    update();
}

void HSPicker::clearSelection()
{
    m_hue = -1.0f;
    update();
}

void HSPicker::addOverlay(HSPickerOverlay* overlay)
{
    if (!overlay)
        return;
    m_overlays.push_back(overlay);
    connect(overlay, &HSPickerOverlay::changed, this, qOverload<>(&QWidget::update));
    update();
}

void HSPicker::removeOverlay(HSPickerOverlay* overlay)
{
    const auto found = std::find(m_overlays.begin(), m_overlays.end(), overlay);
    if (found == m_overlays.end())
        return;
    m_overlays.erase(found);
    disconnect(overlay, nullptr, this, nullptr);
    update();
}

int HSPicker::diameter() const
{
    return std::min(width(), height()) / 2 * 2;
}

int HSPicker::radius() const
{
    return diameter() / 2;
}

QPoint HSPicker::pointFor(float hue, float saturation) const
{
    const float r = float(radius());
    const float turn = 2.0f * std::numbers::pi_v<float> * hue;
    return QPoint(width() / 2 + int(r * (std::sin(turn) * saturation)),
                  height() / 2 - int(r * (std::cos(turn) * saturation)));
}

std::pair<uint, uint> HSPicker::selection() const
{
    // Without a marker (a press outside an empty wheel) the release reports hue 0.
    const float hue = std::max(m_hue, 0.0f);
    return {uint(hue * 360.0f), uint(m_saturation * 255.0f)};
}

void HSPicker::emitSelection(bool finished)
{
    const auto [hue, sat] = selection();
    if (finished)
        emit colourSelectFinished(hue, sat);
    else
        emit colourSelectInProgress(hue, sat);
}

QSize HSPicker::sizeHint() const
{
    return QSize(dpiScaled(200), dpiScaled(200));
}

QSize HSPicker::minimumSizeHint() const
{
    return QSize(dpiScaled(100), dpiScaled(100));
}

int HSPicker::heightForWidth(int width) const
{
    return width;
}

bool HSPicker::hasHeightForWidth() const
{
    return true;
}

std::pair<QImage, QImage> HSPicker::buildWheels(int d)
{
    QImage wheel(d, d, QImage::Format_ARGB32);
    QImage greyWheel(d, d, QImage::Format_ARGB32);
    wheel.fill(Qt::transparent);
    greyWheel.fill(Qt::transparent);
    const int r = d / 2;
    // Rows are written through their scan lines: the wheel is rebuilt on every resize.
    std::vector<QRgb*> colourRows(static_cast<std::size_t>(d));
    std::vector<QRgb*> greyRows(static_cast<std::size_t>(d));
    for (int y = 0; y < d; ++y) {
        colourRows[std::size_t(y)] = reinterpret_cast<QRgb*>(wheel.scanLine(y));
        greyRows[std::size_t(y)] = reinterpret_cast<QRgb*>(greyWheel.scanLine(y));
    }
    const auto put = [&](int x, int y, float sixths, float s) {
        const QColor c = QColor::fromHsvF(std::clamp(sixths / 6.0f, 0.0f, 1.0f), s, 1.0f, 1.0f);
        const QRgb rgb = c.rgba();
        colourRows[std::size_t(y)][x] = rgb;
        const int y8 = (11 * qRed(rgb) + 16 * qGreen(rgb) + 5 * qBlue(rgb)) / 32;
        greyRows[std::size_t(y)][x] = qRgba(y8, y8, y8, 255);
    };
    // One octant (j <= i) is computed and mirrored eight ways.
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j <= i; ++j) {
            if (i * i + j * j > r * r)
                break;
            const float s = std::sqrt(float(i * i + j * j)) / float(r);
            const float a = i == 0 ? 0.0f : std::atan(float(j) / float(i));
            const float A = 3.0f * a / std::numbers::pi_v<float>;
            put(r + j, r - 1 - i, A, s);
            put(r + i, r - 1 - j, 1.5f - A, s);
            put(r + i, r + j, 1.5f + A, s);
            put(r + j, r + i, 3.0f - A, s);
            put(r - 1 - j, r + i, 3.0f + A, s);
            put(r - 1 - i, r + j, 4.5f - A, s);
            put(r - 1 - i, r - 1 - j, 4.5f + A, s);
            put(r - 1 - j, r - 1 - i, 6.0f - A, s);
        }
    }
    return {wheel, greyWheel};
}

void HSPicker::paintEvent(QPaintEvent*)
{
    if (m_painting)
        return;
    m_painting = true;
    const int d = diameter();
    if (!m_wheelPixmaps || m_wheelPixmaps->first.width() != d) {
        auto [wheel, grey] = buildWheels(d);
        m_wheelPixmaps = std::make_unique<std::pair<QPixmap, QPixmap>>(QPixmap::fromImage(wheel),
                                                                      QPixmap::fromImage(grey));
    }
    QPainter painter(this);
    const int w = width(), h = height();
    painter.drawPixmap((w - d) / 2, (h - d) / 2, isEnabled() ? m_wheelPixmaps->first : m_wheelPixmaps->second);

    if (m_hue != -1.0f) {
        const int m = dpiScaled(9);
        const float r = float(radius());
        const float turn = 2.0f * std::numbers::pi_v<float> * m_hue;
        const int x = int(float(w / 2) + r * m_saturation * std::sin(turn));
        const int y = int(float(h / 2) - r * m_saturation * std::cos(turn));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(x - m / 2, y - m / 2, m, m));
    }
    for (HSPickerOverlay* overlay : m_overlays)
        overlay->paint(&painter, this);
    m_painting = false;
}

void HSPicker::selectAt(const QPointF& position, Qt::MouseButtons buttons, bool press)
{
    if (!(buttons & Qt::LeftButton))
        return;
    const int w = width(), h = height();
    const int r = radius();
    if (r <= 0)
        return;
    long dx = std::lround(position.x()) - w / 2;
    long dy = std::lround(position.y()) - h / 2;
    long q = dx * dx + dy * dy;
    if (q > long(r) * r) {
        if (press)
            return;
        // A drag outside pulls the choice onto the rim, and the pointer with it where the
        // platform lets us move it; the move that warping causes is then skipped.
        const long k = long(std::sqrt(double(q)));
        dx = dx * r / k;
        dy = dy * r / k;
        const QPoint target = mapToGlobal(QPoint(int(dx) + w / 2, int(dy) + h / 2));
        QScreen* s = screen();
        QCursor::setPos(s, target);
        m_cursorWarped = s && QCursor::pos(s) == target;
        q = long(r) * r;
    }
    double angle;
    if (dy != 0) {
        angle = std::atan2(double(dx), double(-dy));
        if (angle < 0)
            angle += 2 * std::numbers::pi;
    } else {
        angle = dx >= 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    }
    m_hue = float(angle / (2 * std::numbers::pi));
    m_saturation = float(std::sqrt(double(q)) / r);
    emit colourSelectInProgress(uint(m_hue * 360.0f), uint(m_saturation * 255.0f));
    update();
}

void HSPicker::mousePressEvent(QMouseEvent* event)
{
    selectAt(event->position(), event->buttons(), true);
    setCursor(Qt::BlankCursor);
}

void HSPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (m_cursorWarped) {
        m_cursorWarped = false;
        event->ignore();
        return;
    }
    selectAt(event->position(), event->buttons(), false);
}

void HSPicker::mouseReleaseEvent(QMouseEvent*)
{
    emitSelection(true);
    unsetCursor();
}
