// The shared row height: wheel zoom gestures, the base from the font, and the factors kept in
// the project (stored a second after a zoom, flushed by a save, dropped by a close, loaded in
// range whatever the file holds).

#include "browser/BrowserRowHeight.h"
#include "browser/tests/BrowserTestSupport.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

using namespace BrowserTest;

namespace {

QWheelEvent wheel(int angleX, int angleY)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(angleX, angleY), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
}

class BrowserRowHeightTest : public BrowserProject {
protected:
    BrowserRowHeight height;
};

} // namespace

TEST_F(BrowserRowHeightTest, TwelveNotchesReachTheLargestFactor)
{
    QSignalSpy changed(&height, &BrowserRowHeight::rowHeightChanged);
    for (int i = 0; i < 12; ++i)
        height.wheelZoom(wheel(0, 120), 0);
    EXPECT_EQ(height.normalFactor(), 4.0);
    EXPECT_EQ(changed.count(), 12);
    EXPECT_EQ(height.rowHeight(0), 80);
    height.wheelZoom(wheel(0, 120), 0);
    height.wheelZoom(wheel(0, 360), 0);
    EXPECT_EQ(changed.count(), 12);
    // Down again: three notches in one event, then below the smallest factor.
    height.wheelZoom(wheel(0, -360), 0);
    EXPECT_EQ(height.normalFactor(), 3.25);
    height.wheelZoom(wheel(0, -120 * 20), 0);
    EXPECT_EQ(height.normalFactor(), 1.0);
    // Less than half a notch changes nothing.
    height.wheelZoom(wheel(0, 56), 0);
    EXPECT_EQ(height.normalFactor(), 1.0);
    EXPECT_EQ(changed.count(), 14);
}

TEST_F(BrowserRowHeightTest, TheFirstEventOfAGestureChoosesTheFactor)
{
    // A horizontal-only event still chooses the factor but changes none.
    height.wheelZoom(wheel(120, 0), BrowserRowHeight::AudioClass);
    EXPECT_EQ(height.zoomTarget(), BrowserRowHeight::AudioRows);
    EXPECT_EQ(height.audioFactor(), 1.0);
    height.wheelZoom(wheel(0, 120), 0); // the pointer moved onto normal rows
    EXPECT_EQ(height.audioFactor(), 1.25);
    EXPECT_EQ(height.normalFactor(), 1.0);
    EXPECT_EQ(height.rowHeight(BrowserRowHeight::AudioClass), 25);
    EXPECT_EQ(height.minimumRowHeight(), 20); // the smaller factor
    height.endZoomGesture();
    height.wheelZoom(wheel(0, 240), 0);
    EXPECT_EQ(height.normalFactor(), 1.5);
    EXPECT_EQ(height.audioFactor(), 1.25);
    EXPECT_EQ(height.minimumRowHeight(), 25);
}

TEST_F(BrowserRowHeightTest, BaseFollowsTheFontAboveTwentyPixels)
{
    QSignalSpy changed(&height, &BrowserRowHeight::rowHeightChanged);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    height.setBaseFromFont(small);
    EXPECT_EQ(height.baseHeight(), 20.0);
    EXPECT_EQ(changed.count(), 0);

    QFont large = small;
    large.setPixelSize(31);
    const double line = QFontMetricsF(large).height();
    ASSERT_GT(line, 20.0);
    height.setBaseFromFont(large);
    EXPECT_EQ(height.baseHeight(), line);
    EXPECT_EQ(changed.count(), 1);
    height.wheelZoom(wheel(0, 120), 0);
    EXPECT_EQ(height.rowHeight(0), int(std::trunc(line * 1.25)));
}

TEST_F(BrowserRowHeightTest, StoredFactorsLoadInRange)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const struct {
        double first, second;
        double normal, audio;
    } cases[] = {
        {1.0, 4.0, 1.0, 4.0},  {2.5, 1.75, 2.5, 1.75}, {NaN, NaN, 1.0, 4.0}, {Inf, -Inf, 4.0, 1.0},
        {0.0, 9.0, 1.0, 4.0},  {-3.0, 4.5, 1.0, 4.0},
    };
    activate();
    QSignalSpy changed(&height, &BrowserRowHeight::rowHeightChanged);
    for (const auto& c : cases) {
        commit([&] {
            edit<BrowserState>(ViewStateIndex::ArrayId, ViewStateIndex::Browser)->setRowScaleFactors(c.first, c.second);
        });
        height.loadFactors();
        EXPECT_EQ(height.normalFactor(), c.normal) << c.first;
        EXPECT_EQ(height.audioFactor(), c.audio) << c.second;
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(height.isSavePending());
}

TEST_F(BrowserRowHeightTest, ZoomIsStoredAfterASecondFlushedBySaveAndDroppedByClose)
{
    activate();
    height.loadFactors();
    const int modified = modifiedCount;

    // The timer stores the values current when it fires, once per burst.
    height.wheelZoom(wheel(0, 120), 0);
    height.wheelZoom(wheel(0, 120), 0);
    EXPECT_TRUE(height.isSavePending());
    EXPECT_EQ(storedState().firstRowScaleFactor, 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !height.isSavePending(); }, 5000));
    EXPECT_EQ(storedState().firstRowScaleFactor, 1.5);
    EXPECT_EQ(storedState().secondRowScaleFactor, 4.0);
    EXPECT_EQ(modifiedCount, modified + 1);

    // A save within the second stores the current factors at once.
    height.endZoomGesture();
    height.wheelZoom(wheel(0, 120), BrowserRowHeight::AudioClass);
    height.flushPending();
    EXPECT_FALSE(height.isSavePending());
    EXPECT_EQ(storedState().secondRowScaleFactor, 4.0); // already at the top: nothing changed
    height.wheelZoom(wheel(0, -120), BrowserRowHeight::AudioClass);
    height.flushPending();
    EXPECT_EQ(storedState().secondRowScaleFactor, 3.75);
    height.flushPending(); // nothing due: nothing stored
    EXPECT_EQ(modifiedCount, modified + 2);

    // Closing right after a zoom drops its storage.
    height.wheelZoom(wheel(0, -120), BrowserRowHeight::AudioClass);
    height.stopSaving();
    EXPECT_FALSE(height.isSavePending());
    EXPECT_EQ(storedState().secondRowScaleFactor, 3.75);
}
