#include "nimbet_widgets/input/DefaultSegmentedControlDelegate.h"

#include "painting/DpiScaled.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

// Corner radius and inset at both ends of the bar.
double endRadius()
{
    return dpiScaled(4.0);
}

QPalette::ColorGroup colourGroup(const SegmentedControl* control)
{
    return control->testAttribute(Qt::WA_Disabled) ? QPalette::Disabled : QPalette::Active;
}

QColor background(const SegmentedControl* control, const SegmentedControl::Segment& segment)
{
    const QPalette& palette = control->palette();
    const QPalette::ColorGroup group = colourGroup(control);
    if (segment.selected)
        return palette.color(group, QPalette::Highlight);
    if (segment.hovered && control->testAttribute(Qt::WA_UnderMouse) && !control->testAttribute(Qt::WA_Disabled))
        return palette.color(group, QPalette::Light);
    return palette.color(group, QPalette::Base);
}

} // namespace

std::shared_ptr<DefaultSegmentedControlDelegate> DefaultSegmentedControlDelegate::instance()
{
    static const auto shared = std::make_shared<DefaultSegmentedControlDelegate>();
    return shared;
}

DefaultSegmentedControlDelegate::~DefaultSegmentedControlDelegate() = default;

std::vector<int> DefaultSegmentedControlDelegate::minimumSegmentWidths(
    const SegmentedControl* control, const std::vector<SegmentedControl::Segment>& segments) const
{
    const QFontMetricsF metrics(control->font());
    std::vector<int> widths;
    widths.reserve(segments.size());
    for (const SegmentedControl::Segment& segment : segments) {
        const bool hasIcon = !segment.icon.isNull();
        int w = hasIcon ? control->iconSize().width() : 0;
        if (!segment.text.isEmpty())
            w = int(metrics.horizontalAdvance(segment.text) + w) + (hasIcon ? 4 : 0);
        widths.push_back(w + 8);
    }
    return widths;
}

QSize DefaultSegmentedControlDelegate::sizeHint(const SegmentedControl* control,
                                                const std::vector<SegmentedControl::Segment>& segments) const
{
    double sum = 0;
    for (const SegmentedControl::Segment& segment : segments)
        sum += segment.minimumWidth;
    const double r = endRadius();
    const int width = int(2 * r + sum + (double(segments.size()) - 1));
    const double fontHeight = QFontMetricsF(control->font()).height();
    const int height = int(std::max(fontHeight, double(control->iconSize().height())) + 8);
    return {width, height};
}

std::vector<std::pair<double, double>> DefaultSegmentedControlDelegate::segmentGeometries(
    const SegmentedControl* control, const std::vector<SegmentedControl::Segment>& segments) const
{
    const int extra = control->width() - control->minimumSizeHint().width();
    const int n = int(segments.size());
    std::vector<std::pair<double, double>> geometries;
    geometries.reserve(segments.size());
    double x = endRadius();
    for (int i = 0; i < n; ++i) {
        double width = segments[size_t(i)].minimumWidth;
        if (extra > 0)
            width += extra / n + (i < extra % n ? 1 : 0);
        geometries.emplace_back(x, width);
        x += width + 1;
    }
    return geometries;
}

int DefaultSegmentedControlDelegate::segmentAt(int x, const SegmentedControl*,
                                               const std::vector<SegmentedControl::Segment>& segments) const
{
    const double px = x;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (px >= segments[i].x && px < segments[i].x + segments[i].width)
            return int(i);
    }
    return -1;
}

QPixmap DefaultSegmentedControlDelegate::segmentPixmap(const SegmentedControl* control,
                                                       const SegmentedControl::Segment& segment)
{
    QIcon::Mode mode = QIcon::Normal;
    if (control->testAttribute(Qt::WA_Disabled) || !segment.enabled)
        mode = QIcon::Disabled;
    else if (segment.hovered)
        mode = QIcon::Active;
    const QSize size = control->iconSize();
    QPixmap pixmap = segment.icon.pixmap(size, mode, segment.selected ? QIcon::On : QIcon::Off);
    if (!pixmap.isNull() && pixmap.width() < size.width())
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

void DefaultSegmentedControlDelegate::paint(const SegmentedControl* control,
                                            const std::vector<SegmentedControl::Segment>& segments,
                                            QPainter* painter) const
{
    const double r = endRadius();
    const double W = control->width();
    const double H = control->height();
    const QPalette& palette = control->palette();
    const QColor outline = palette.color(colourGroup(control), QPalette::Button);
    const SegmentedControl::Segment none;

    painter->setPen(outline);
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->setBrush(background(control, segments.empty() ? none : segments.front()));
    QPainterPath left(QPointF(r, 0.5));
    left.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 90, 90);
    left.lineTo(0.5, H - r - 0.5);
    left.arcTo(QRectF(0.5, H - 2 * r - 0.5, 2 * r, 2 * r), 180, 90);
    painter->drawPath(left);

    painter->setBrush(background(control, segments.empty() ? none : segments.back()));
    QPainterPath right(QPointF(W - 2 * r - 0.5, 0.5));
    right.arcTo(QRectF(W - 2 * r - 0.5, 0.5, 2 * r, 2 * r), 90, -90);
    right.lineTo(W - 0.5, H - r - 0.5);
    right.arcTo(QRectF(W - 2 * r - 0.5, H - 2 * r - 0.5, 2 * r, 2 * r), 0, -90);
    painter->drawPath(right);

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(QPointF(r, 0.5), QPointF(W - r - 0.5, 0.5));
    painter->drawLine(QPointF(r, H - 0.5), QPointF(W - r - 0.5, H - 0.5));

    const QFontMetricsF metrics(control->font());
    const QSize iconSize = control->iconSize();
    double x = r;
    for (size_t i = 0; i < segments.size(); ++i) {
        const SegmentedControl::Segment& segment = segments[i];
        painter->fillRect(QRectF(x, 1, segment.width, H - 2), background(control, segment));
        x += 4;
        const bool hasText = !segment.text.isEmpty();
        const double advance = hasText ? metrics.horizontalAdvance(segment.text) : 0;
        double free = segment.width - 8 - advance;
        double half = 0;
        if (!segment.icon.isNull()) {
            free -= iconSize.width() + (hasText ? 4 : 0);
            half = free / 2;
            x += half;
            painter->drawPixmap(QPointF(x, 4), segmentPixmap(control, segment));
            x += iconSize.width() + (hasText ? 4 : 0);
        } else {
            half = free / 2;
            x += half;
        }
        if (hasText) {
            QColor colour;
            if (segment.selected)
                colour = palette.color(colourGroup(control), QPalette::HighlightedText);
            else if (segment.enabled)
                colour = palette.color(colourGroup(control), QPalette::Text);
            else
                colour = palette.color(QPalette::Disabled, QPalette::Text);
            painter->setPen(colour);
            painter->drawText(QRectF(x, 4, advance, H - 8), Qt::AlignHCenter | Qt::AlignVCenter, segment.text);
            x += advance;
        }
        x += (free - half) + 4;
        if (i + 1 < segments.size()) {
            painter->setPen(outline);
            painter->drawLine(QPointF(x + 0.5, 0.5), QPointF(x + 0.5, H - 0.5));
            x += 1;
        }
    }
}
