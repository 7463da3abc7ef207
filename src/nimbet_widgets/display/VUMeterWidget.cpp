#include "nimbet_widgets/display/VUMeterWidget.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace {

// Rows a value fills on a meter of height rows; values are first limited to 0..maximum, so a
// level from a misbehaving source can neither paint outside the meter nor overflow.
int scaled(int value, int maximum, int height)
{
    if (maximum <= 0)
        return 0;
    const qint64 limited = std::clamp<qint64>(value, 0, maximum);
    return int(limited * std::max(height, 0) / maximum);
}

} // namespace

VUMeterWidget::VUMeterWidget(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

void VUMeterWidget::setDataSource(VUMeterDataSource* source)
{
    m_dataSource = source;
    update();
}

QSize VUMeterWidget::sizeHint() const
{
    if (!m_dataSource)
        return QSize(-1, -1);
    const int channels = m_dataSource->channelCount();
    return QSize(channels * (2 * PreferredBarWidth + BarGap + ChannelGap) + 2 * Margin - ChannelGap, 60);
}

void VUMeterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    if (!m_dataSource)
        return;
    const int channels = m_dataSource->channelCount();
    if (channels <= 0)
        return;
    const int maximum = m_dataSource->maximumLevel();
    const QFontMetrics metrics = painter.fontMetrics();
    const int fontHeight = metrics.height();

    const int meterHeight = height() - 2 * Margin - fontHeight;
    const int columnWidth = (width() - 2 * Margin + ChannelGap) / channels - ChannelGap;
    const int barWidth = (columnWidth - BarGap) / 2;
    const int bottom = Margin + meterHeight; // one below the meter's lowest row

    const auto paintBar = [&](int left, int right, int channel, int bar) {
        if (right < left)
            return;
        if (maximum != 0) {
            const int top = bottom - scaled(m_dataSource->level(channel, bar), maximum, meterHeight);
            if (top < bottom)
                painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom - 1)), m_dataSource->levelColour(channel));
        }
        const int peak = scaled(m_dataSource->peakLevel(channel, bar), maximum, meterHeight);
        painter.fillRect(QRect(QPoint(left, bottom - PeakHeight - peak), QPoint(right, bottom - peak - 1)),
                         m_dataSource->peakColour(channel));
    };

    for (int channel = 0; channel < channels; ++channel) {
        const int x = Margin + channel * (columnWidth + ChannelGap);
        QString name = m_dataSource->channelName(channel);
        int nameWidth = metrics.horizontalAdvance(name);
        if (nameWidth > columnWidth) {
            name = metrics.elidedText(name, Qt::ElideRight, std::max(columnWidth, 0));
            nameWidth = std::max(std::min(metrics.horizontalAdvance(name), columnWidth), 0);
        }
        painter.drawText(x + (columnWidth - nameWidth) / 2, bottom + fontHeight, name);

        paintBar(x, x + barWidth - 1, channel, 0);
        paintBar(x + barWidth + BarGap, x + columnWidth - 1, channel, 1);
    }
}
