// Small display widgets: a cell sheet of 8 universes (4,096 cells) whose every cell changes
// between paints, as at 40 Hz output (goal under 4 ms a paint), and a 32-channel VU meter
// repainted as at 60 Hz (goal under 1 ms a paint).
#include "nimbet_widgets/display/CellSheet.h"
#include "nimbet_widgets/display/VUMeterWidget.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>

#include <array>
#include <vector>

namespace {

// Channel cells as the output viewer draws them: a level bar and the level in figures, repainted
// only where the level changed unless the whole sheet is to be redrawn.
class LevelSheet : public CellSheet {
public:
    std::vector<quint8> levels = std::vector<quint8>(4096);
    std::vector<quint8> shown = std::vector<quint8>(4096, 255);
    int painted = 0;
    // Laid out once: a sheet of changing figures cannot afford to shape text in every paint.
    std::vector<QStaticText> texts = [] {
        std::vector<QStaticText> all;
        for (int level = 0; level < 256; ++level) {
            all.emplace_back(QString::number(level));
            all.back().setPerformanceHint(QStaticText::AggressiveCaching);
        }
        return all;
    }();

protected:
    void paintCell(QPainter* painter, int index, const QRect& rect, bool, bool, bool full) override
    {
        if (index >= cellCount())
            return;
        const quint8 level = levels[size_t(index)];
        if (!full && shown[size_t(index)] == level)
            return;
        shown[size_t(index)] = level;
        ++painted;
        painter->fillRect(rect, Qt::black);
        const int barHeight = (rect.height() - 1) * level / 255;
        painter->fillRect(rect.x(), rect.bottom() - barHeight, rect.width() - 1, barHeight, QColor(0, 120, 200));
        painter->setPen(Qt::white);
        const QStaticText& text = texts[level];
        painter->drawStaticText(rect.x() + (rect.width() - int(text.size().width())) / 2,
                                rect.y() + (rect.height() - int(text.size().height())) / 2, text);
    }
};

void cellSheetPaint(benchmark::State& state)
{
    benchApplication();
    LevelSheet sheet;
    sheet.setCellCount(4096);
    sheet.setMinimumCellWidth(30);
    sheet.setCellHeight(16);
    sheet.resize(1920, 1080);
    sheet.show();
    QImage canvas(sheet.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    sheet.viewport()->render(&canvas);
    sheet.painted = 0;
    quint8 step = 0;
    for (auto _ : state) {
        ++step;
        for (size_t i = 0; i < sheet.levels.size(); ++i)
            sheet.levels[i] = quint8(i + step);
        sheet.viewport()->render(&canvas);
    }
    state.counters["cells painted"] =
        benchmark::Counter(double(sheet.painted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(cellSheetPaint)->Unit(benchmark::kMillisecond);

class Channels : public VUMeterDataSource {
public:
    int tick = 0;
    bool isActive() const override { return true; }
    int channelCount() const override { return 32; }
    int maximumLevel() const override { return 1000; }
    int level(int channel, int bar) const override { return (channel * 31 + bar * 17 + tick * 7) % 1000; }
    int peakLevel(int channel, int bar) const override { return std::min(999, level(channel, bar) + 50); }
    QColor levelColour(int) const override { return QColor(0, 180, 0); }
    QColor peakColour(int) const override { return QColor(220, 0, 0); }
    QString channelName(int channel) const override { return QString::number(channel + 1); }
};

void vuMeterPaint(benchmark::State& state)
{
    benchApplication();
    Channels channels;
    VUMeterWidget meter;
    meter.setDataSource(&channels);
    meter.resize(meter.sizeHint().width(), 200);
    meter.show();
    QImage canvas(meter.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ++channels.tick;
        meter.render(&canvas);
    }
}
BENCHMARK(vuMeterPaint)->Unit(benchmark::kMicrosecond);

} // namespace
