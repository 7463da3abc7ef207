#include "nimbet_widgets/input/DefaultSegmentedControlDelegate.h"
#include "nimbet_widgets/input/SegmentedControl.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Shown control with three text segments laid out over their geometry. It is a child of a
// window, so that its resizes take effect at once on every platform.
struct ShownControl {
    QWidget window;
    SegmentedControl& control;
    ShownControl() : control(*new SegmentedControl(&window))
    {
        control.addSegment(QStringLiteral("One"), 1);
        control.addSegment(QStringLiteral("Two"), 2);
        control.addSegment(QStringLiteral("Three"), 3);
        control.resize(control.sizeHint());
        window.resize(400, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QPoint centre(int index) const
    {
        const SegmentedControl::Segment& s = control.segments()[size_t(index)];
        return QPoint(int(s.x + s.width / 2), control.height() / 2);
    }
};

// Answers one width too few.
class ShortDelegate : public DefaultSegmentedControlDelegate {
public:
    std::vector<int> minimumSegmentWidths(const SegmentedControl* control,
                                          const std::vector<SegmentedControl::Segment>& segments) const override
    {
        std::vector<int> widths = DefaultSegmentedControlDelegate::minimumSegmentWidths(control, segments);
        widths.pop_back();
        return widths;
    }
};

// A mouse move delivered at once, with no window-system pointer involved (a real pointer's
// enter and leave events would race with the check).
void moveMouse(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

TEST(SegmentedControl, InsertAndRemoveKeepTheCurrentSegmentSilently)
{
    SegmentedControl control;
    control.addSegment(QStringLiteral("A"), QStringLiteral("a"));
    control.addSegment(QStringLiteral("B"), QStringLiteral("b"));
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    control.setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 1);

    EXPECT_EQ(control.insertTextSegment(0, QStringLiteral("Z"), QStringLiteral("z")), 0);
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_EQ(control.currentData().toString(), QStringLiteral("b"));
    EXPECT_TRUE(control.segments()[2].selected);
    EXPECT_EQ(control.insertTextSegment(-1, QStringLiteral("end")), 3);
    EXPECT_EQ(control.insertTextSegment(99, QStringLiteral("end2")), 4);
    EXPECT_EQ(changed.count(), 1);

    control.removeSegment(2);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_EQ(changed.count(), 1);

    control.setCurrentIndex(7);
    EXPECT_EQ(changed.count(), 1);
    control.setCurrentIndex(0);
    control.setCurrentIndex(-1);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).toInt(), -1);
    EXPECT_EQ(control.findData(QStringLiteral("a")), 1);
    EXPECT_EQ(control.findData(QStringLiteral("none")), -1);
    EXPECT_FALSE(control.segmentData(42).isValid());
}

TEST(SegmentedControl, DisabledSegmentClickEmitsClickedAndTriggersItsActionOnly)
{
    ShownControl shown;
    SegmentedControl& control = shown.control;
    QAction action(QStringLiteral("Four"));
    ASSERT_EQ(control.addActionSegment(&action), 3);
    EXPECT_EQ(control.addActionSegment(&action), -1);
    EXPECT_EQ(control.addActionSegment(nullptr), -1);
    EXPECT_TRUE(action.isCheckable());
    control.resize(control.sizeHint());
    control.setCurrentIndex(0);
    control.setSegmentEnabled(3, false);

    QSignalSpy clicked(&control, &SegmentedControl::clicked);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(&control, Qt::LeftButton, {}, shown.centre(3));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(control.currentIndex(), 0);

    // An enabled segment becomes current first, then reports the click.
    QTest::mouseClick(&control, Qt::LeftButton, {}, shown.centre(2));
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 2);

    // Checking the action of an enabled segment makes it current; removing the action removes the
    // segment.
    action.setChecked(false);
    control.setSegmentEnabled(3, true);
    action.setChecked(true);
    EXPECT_EQ(control.currentIndex(), 3);
    action.setText(QStringLiteral("Vier"));
    EXPECT_EQ(control.segments()[3].text, QStringLiteral("Vier"));
    control.removeAction(&action);
    EXPECT_EQ(control.count(), 3);
    EXPECT_EQ(control.currentIndex(), -1);

    // A plain action on the widget is no segment.
    QAction plain(QStringLiteral("plain"));
    control.addAction(&plain);
    EXPECT_EQ(control.count(), 3);
}

TEST(SegmentedControl, ArrowKeysSkipDisabledSegments)
{
    ShownControl shown;
    SegmentedControl& control = shown.control;
    control.setCurrentIndex(0);
    control.setSegmentEnabled(1, false);
    QSignalSpy clicked(&control, &SegmentedControl::clicked);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 0);
    control.setSegmentEnabled(2, false);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(SegmentedControl, SpareWidthAndHoverFollowTheDelegate)
{
    ShownControl shown;
    SegmentedControl& control = shown.control;
    const QSize minimum = control.minimumSizeHint();
    const double r = 4;
    double sum = 0;
    for (const auto& s : control.segments())
        sum += s.minimumWidth;
    EXPECT_EQ(minimum.width(), int(2 * r + sum + 2));

    control.resize(minimum.width() + 10, minimum.height());
    const auto& s = control.segments();
    EXPECT_EQ(s[0].width, s[0].minimumWidth + 4);
    EXPECT_EQ(s[1].width, s[1].minimumWidth + 3);
    EXPECT_EQ(s[2].width, s[2].minimumWidth + 3);
    EXPECT_EQ(s[0].x, r);
    EXPECT_EQ(s[1].x, r + s[0].width + 1);
    // The separator between two segments belongs to neither.
    EXPECT_EQ(control.segmentAt(int(s[1].x) - 1), -1);
    EXPECT_EQ(control.segmentAt(int(s[1].x)), 1);

    // Narrower than the minimum keeps the minimum widths.
    control.resize(minimum.width() - 20, minimum.height());
    EXPECT_EQ(control.segments()[2].width, control.segments()[2].minimumWidth);

    control.resize(minimum);
    moveMouse(&control, shown.centre(1));
    EXPECT_EQ(control.hoveredIndex(), 1);
    control.setSegmentEnabled(2, false);
    moveMouse(&control, shown.centre(2));
    EXPECT_EQ(control.hoveredIndex(), -1);

    // Painting runs over every segment without touching the geometry.
    QImage image(control.size(), QImage::Format_ARGB32);
    control.render(&image);
    EXPECT_EQ(control.segments()[0].x, r);
}

TEST(SegmentedControl, EmptyControlSizeAndEqualTextKeepsTheCache)
{
    SegmentedControl control;
    const QSize hint = control.sizeHint();
    EXPECT_EQ(hint.width(), 7);
    EXPECT_EQ(hint.height(), int(std::max(QFontMetricsF(control.font()).height(), double(control.iconSize().height())) + 8));
    control.addSegment(QStringLiteral("Text"));
    const QSize withOne = control.sizeHint();
    EXPECT_GT(withOne.width(), hint.width());
    control.setSegmentText(0, QStringLiteral("Text"));
    control.setSegmentText(0, QStringLiteral("Longer text"));
    EXPECT_GT(control.sizeHint().width(), withOne.width());
}

TEST(SegmentedControlDeathTest, DelegateAnsweringTheWrongCountAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SegmentedControl control(std::make_shared<ShortDelegate>());
            control.addSegment(QStringLiteral("A"));
            control.sizeHint();
        },
        "Assert: 'minimumSegmentWidths.size\\(\\) == segments.size\\(\\)' is FALSE");
    EXPECT_DEATH({ SegmentedControl control(std::shared_ptr<SegmentedControl::Delegate>{}); },
                 "Assert: 'delegate' is FALSE");
}

TEST(SegmentedControl, ToolTipEventsOverSegmentsAreConsumed)
{
    ShownControl shown;
    SegmentedControl& control = shown.control;
    control.setSegmentToolTip(0, QStringLiteral("first"));
    const auto send = [&control](QPoint pos) {
        QHelpEvent help(QEvent::ToolTip, pos, control.mapToGlobal(pos));
        return QCoreApplication::sendEvent(&control, &help) && help.isAccepted();
    };
    EXPECT_TRUE(send(shown.centre(0)));
    // A segment without tool tip still consumes the event.
    EXPECT_TRUE(send(shown.centre(1)));
    // The separator between segments 0 and 1 belongs to the base class, which ignores it here.
    const int gap = int(control.segments()[1].x) - 1;
    EXPECT_EQ(control.segmentAt(gap), -1);
    EXPECT_FALSE(send(QPoint(gap, control.height() / 2)));
}
