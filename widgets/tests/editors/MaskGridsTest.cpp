// The recurrence mask grids offscreen with real mouse presses: their fixed size hints, the hit
// test through gaps and past the last cell, and the press/release toggle protocol.

#include "widgets/RecurrenceMaskEditor.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The centre of a cell of a grid shown at its size hint (cells of 30 x 20 with gaps of 3).
QPoint cellCentre(const RecurrenceMaskEditor& grid, int cell)
{
    const int c = grid.columnCount();
    return {(cell % c) * 33 + 15, (cell / c) * 23 + 10};
}

template <class Grid>
std::unique_ptr<Grid> shownGrid()
{
    auto grid = std::make_unique<Grid>();
    grid->resize(grid->sizeHint());
    grid->show();
    return grid;
}

TEST(MaskGrids, SizeHintsAndCellSizes)
{
    EXPECT_EQ(WeekDayMaskEditor().sizeHint(), QSize(228, 20));
    EXPECT_EQ(MonthDayMaskEditor().sizeHint(), QSize(228, 112));
    EXPECT_EQ(MonthMaskEditor().sizeHint(), QSize(129, 66));
    EXPECT_EQ(MonthMaskEditor().minimumSizeHint(), QSize(129, 66));
    auto grid = shownGrid<MonthDayMaskEditor>();
    EXPECT_EQ(grid->cellSize(), QSize(30, 20));
    grid->resize(235, 112); // 7 spare pixels: w = (235 + 3 - 21) / 7 = 31
    EXPECT_EQ(grid->cellSize(), QSize(31, 20));
}

TEST(MaskGrids, HitTestSkipsGapsEdgesAndPositionsAfterTheLastCell)
{
    auto grid = shownGrid<MonthDayMaskEditor>();
    struct Case {
        QPoint point;
        int cell;
    } cases[] = {
        {{0, 0}, 0},   {{30, 20}, 0},  {{31, 5}, -1},  {{32, 5}, -1}, {{33, 5}, 1},
        {{5, 21}, -1}, {{5, 23}, 7},   {{2 * 33 + 5, 4 * 23 + 5}, 30}, {{3 * 33 + 5, 4 * 23 + 5}, -1},
        {{6 * 33 + 5, 4 * 23 + 5}, -1}, {{227, 5}, 6},  {{5, 111}, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->buttonAt(c.point), c.cell) << c.point.x() << "," << c.point.y();
}

TEST(MaskGrids, PressesInGapsOrAfterDay31DoNothing)
{
    auto grid = shownGrid<MonthDayMaskEditor>();
    QSignalSpy states(grid.get(), &RecurrenceMaskEditor::buttonStateChanged);
    QSignalSpy clicks(grid.get(), &RecurrenceMaskEditor::buttonClicked);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, QPoint(32, 5));            // gap right of cell 0
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, QPoint(5 * 33 + 10, 4 * 23 + 5)); // after day 31
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(grid->anyChecked());
}

TEST(MaskGrids, ClickTogglesAndDragOffRestores)
{
    auto grid = shownGrid<WeekDayMaskEditor>();
    QSignalSpy states(grid.get(), &RecurrenceMaskEditor::buttonStateChanged);
    QSignalSpy clicks(grid.get(), &RecurrenceMaskEditor::buttonClicked);

    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 2));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0), (QVariantList{2, true}));
    EXPECT_EQ(grid->mask(), 0x04u);

    // Press 5, release over 6: on, then off again, and no click.
    states.clear();
    clicks.clear();
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 5));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 6));
    ASSERT_EQ(states.count(), 2);
    EXPECT_EQ(states.at(0), (QVariantList{5, true}));
    EXPECT_EQ(states.at(1), (QVariantList{5, false}));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(grid->mask(), 0x04u);
}

TEST(MaskGrids, MinimumKeepsTheLastCellSelected)
{
    auto grid = shownGrid<WeekDayMaskEditor>();
    grid->setMask(0x01);
    grid->setMinimumChecked(1);
    QSignalSpy states(grid.get(), &RecurrenceMaskEditor::buttonStateChanged);
    QSignalSpy clicks(grid.get(), &RecurrenceMaskEditor::buttonClicked);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 0));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0), (QVariantList{0, true}));
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 0));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, cellCentre(*grid, 3));
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(grid->mask(), 0x01u);
}

TEST(MaskGrids, SetMaskIsQuietAndKeepsToItsCells)
{
    MonthMaskEditor months;
    months.setButtonChecked(13, true);
    QSignalSpy states(&months, &RecurrenceMaskEditor::buttonStateChanged);
    months.setMask(0xF00F);
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(months.mask(), 0x00Fu);
    EXPECT_TRUE(months.isButtonChecked(13)); // beyond its 12 cells: left alone
    EXPECT_FALSE(months.isButtonChecked(12));

    MonthDayMaskEditor days;
    days.setMask(0xFFFFFFFF);
    EXPECT_EQ(days.mask(), 0x7FFFFFFFu);
    EXPECT_EQ(days.label(30), QStringLiteral("31"));
    EXPECT_FALSE(days.isButtonChecked(MonthDayMaskEditor::MaxCells));
}

} // namespace
