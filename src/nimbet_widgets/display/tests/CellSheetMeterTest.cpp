#include "nimbet_widgets/display/CellSheet.h"
#include "nimbet_widgets/display/VUMeterWidget.h"
#include "nimbet_widgets/tests/GoldenImage.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Cells shaded by their index; records what each paint asked for.
class ShadedSheet : public CellSheet {
public:
    struct Call {
        int index;
        QRect rect;
        bool full;
    };
    std::vector<Call> calls;

    void repaintNow()
    {
        calls.clear();
        viewport()->repaint();
    }

    using CellSheet::fullRepaint;

protected:
    void paintCell(QPainter* painter, int index, const QRect& rect, bool lastInRow, bool, bool full) override
    {
        calls.push_back({index, rect, full});
        if (index >= cellCount())
            return;
        const int shade = 40 + (index * 37) % 200;
        painter->fillRect(rect.adjusted(0, 0, -1, -1), QColor(shade, 255 - shade, lastInRow ? 255 : 0));
    }
};

} // namespace

TEST(CellSheet, SharesTheSpareWidthOutOverTheLeftColumns)
{
    ShadedSheet sheet;
    sheet.setFrameStyle(QFrame::NoFrame);
    sheet.setCellCount(20);
    sheet.resize(105, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    EXPECT_EQ(sheet.columnCount(), 10);
    EXPECT_EQ(sheet.cellWidth(), 10);
    EXPECT_EQ(sheet.widerColumns(), 4);
    EXPECT_FALSE(sheet.verticalScrollBar()->isVisible());
    EXPECT_EQ(sheet.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(sheet.cellRect(0), QRect(0, 0, 11, 10));
    EXPECT_EQ(sheet.cellRect(3), QRect(33, 0, 11, 10));
    EXPECT_EQ(sheet.cellRect(4), QRect(44, 0, 10, 10));
    EXPECT_EQ(sheet.cellRect(10), QRect(0, 10, 11, 10));

    EXPECT_EQ(sheet.cellAt(-1, 5), -1);
    EXPECT_EQ(sheet.cellAt(5, -1), -1);
    EXPECT_EQ(sheet.cellAt(43, 5), 3);
    EXPECT_EQ(sheet.cellAt(44, 5), 4);
    EXPECT_EQ(sheet.cellAt(44, 15), 14);
    EXPECT_EQ(sheet.cellAt(5, 250), 20); // below the last row

    // Sizes below 1 would divide by zero: they are ignored.
    sheet.setCellHeight(0);
    sheet.setMinimumCellWidth(-3);
    EXPECT_EQ(sheet.cellHeight(), 10);
    EXPECT_EQ(sheet.minimumCellWidth(), 10);

    // Narrower than one cell: still one column.
    sheet.setMinimumCellWidth(200);
    EXPECT_EQ(sheet.columnCount(), 1);
    EXPECT_EQ(sheet.cellRect(1), QRect(0, 10, 200, 10));

    sheet.setMinimumCellWidth(10);
    sheet.repaintNow();
    EXPECT_TRUE(matchesGolden(sheet.viewport()->grab().toImage(), "cell_sheet"));
}

TEST(CellSheet, HiddenSheetWaitsAndScrollsRepaintEverything)
{
    ShadedSheet sheet;
    sheet.setFrameStyle(QFrame::NoFrame);
    sheet.resize(105, 100);
    sheet.setCellCount(2000);
    EXPECT_EQ(sheet.columnCount(), 1);
    EXPECT_TRUE(sheet.buffer().isNull());

    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.buffer().size(), sheet.viewport()->size());
    EXPECT_GT(sheet.columnCount(), 1);
    ASSERT_TRUE(sheet.verticalScrollBar()->isVisible());

    // A plain repaint passes the cells without the full flag (the first one may still carry the
    // layout's full repaint).
    sheet.repaintNow();
    sheet.repaintNow();
    ASSERT_FALSE(sheet.calls.empty());
    for (const auto& call : sheet.calls)
        EXPECT_FALSE(call.full);

    sheet.verticalScrollBar()->setValue(5);
    sheet.repaintNow();
    const int columns = sheet.columnCount();
    ASSERT_EQ(sheet.calls.front().index, 5 * columns);
    EXPECT_EQ(int(sheet.calls.size()), sheet.endVisibleCell() - sheet.firstVisibleCell());
    // Every visible row is painted, a partly shown last row included.
    EXPECT_GE(int(sheet.calls.size()), (sheet.viewport()->height() + 9) / 10 * columns);
    for (const auto& call : sheet.calls)
        EXPECT_TRUE(call.full) << call.index;
    EXPECT_EQ(sheet.calls.front().rect.top(), 0);

    sheet.repaintNow();
    EXPECT_FALSE(sheet.calls.front().full);
}

namespace {

class Levels : public VUMeterDataSource {
public:
    bool isActive() const override { return true; }
    int channelCount() const override { return int(levels.size()); }
    int maximumLevel() const override { return maximum; }
    int level(int channel, int bar) const override { return levels[channel][bar]; }
    int peakLevel(int channel, int bar) const override { return peaks[channel][bar]; }
    QColor levelColour(int) const override { return QColor(0, 160, 0); }
    QColor peakColour(int) const override { return QColor(220, 0, 0); }
    QString channelName(int channel) const override { return names[channel]; }

    int maximum = 100;
    std::vector<std::array<int, 2>> levels;
    std::vector<std::array<int, 2>> peaks;
    QStringList names;
};

} // namespace

TEST(VUMeterWidget, HintsBarsAndPeaks)
{
    VUMeterWidget meter;
    EXPECT_EQ(meter.sizeHint(), QSize(-1, -1));
    Levels levels;
    levels.levels = {{100, 0}, {50, 250}};
    levels.peaks = {{100, 0}, {75, -20}};
    levels.names = {QStringLiteral("L"), QStringLiteral("Right channel with a long name")};
    meter.setDataSource(&levels);
    EXPECT_EQ(meter.sizeHint(), QSize(69, 60));

    meter.resize(69, 140);
    const QImage picture = meter.grab().toImage();
    const int fontHeight = meter.fontMetrics().height();
    const int meterHeight = 140 - 2 * VUMeterWidget::Margin - fontHeight;
    const int bottom = VUMeterWidget::Margin + meterHeight - 1;
    const QColor background = meter.palette().color(QPalette::Window);
    const QColor green(0, 160, 0);
    const QColor red(220, 0, 0);
    // Column width (69 - 20 + 5) / 2 - 5 = 22, bars of 10 and 10.
    // A level at the maximum fills up to the margin; its peak marker sits just above the meter.
    EXPECT_EQ(picture.pixelColor(12, VUMeterWidget::Margin), green);
    EXPECT_EQ(picture.pixelColor(12, bottom), green);
    EXPECT_EQ(picture.pixelColor(12, VUMeterWidget::Margin - 1), red);
    // Level 0: no bar, the peak marker on the bottom line.
    EXPECT_EQ(picture.pixelColor(24, bottom), red);
    EXPECT_EQ(picture.pixelColor(24, bottom - 2), background);
    // A level above the maximum stays inside the meter; a negative peak sits at the bottom.
    const int right = 10 + 27 + 12 + 5;
    EXPECT_EQ(picture.pixelColor(right, VUMeterWidget::Margin), green);
    EXPECT_EQ(picture.pixelColor(right, VUMeterWidget::Margin - 3), background);
    EXPECT_EQ(picture.pixelColor(right, bottom), red);
    EXPECT_TRUE(matchesGolden(picture, "vu_meter"));

    // Maximum 0: only the labels and the peak markers on the bottom line.
    levels.maximum = 0;
    const QImage empty = meter.grab().toImage();
    EXPECT_EQ(empty.pixelColor(12, bottom), red);
    EXPECT_EQ(empty.pixelColor(12, bottom - 2), background);
}
