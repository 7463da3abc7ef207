#include "nimbet_widgets/buttons/ToolButtons.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/popover/PopoverWidgetAction.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Content with a preferred size of 100 x 120 and a minimum of 50 x 40.
class Content : public QWidget {
public:
    QSize sizeHint() const override { return {100, 120}; }
    QSize minimumSizeHint() const override { return {50, 40}; }
};

void deleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        anchor = new QPushButton(QStringLiteral("anchor"), window.get());
        other = new QPushButton(QStringLiteral("other"), window.get());
        other->setGeometry(300, 10, 80, 30);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        Popover::closeAll();
        deleteClosed();
        EXPECT_EQ(Popover::openCount(), 0);
    }

    std::unique_ptr<QWidget> window;
    QPushButton* anchor = nullptr;
    QPushButton* other = nullptr;
};

} // namespace

TEST_F(PopoverTest, EqualRoomAboveAndBelowKeepsThePreferredSide)
{
    // T = anchor top = 100, B = 300 + 1 - anchor bottom (201) = 100: both below the preferred
    // height 120 and above the minimum 40.
    anchor->setGeometry(150, 100, 60, 102);
    Content below;
    Popover::Handle down = Popover::show(&below, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_TRUE(down.isOpen());
    EXPECT_EQ(down.popover()->arrowEdge(), int(Qt::TopEdge));
    EXPECT_EQ(down.popover()->geometry(), QRect(129, 202, 100, 98));
    EXPECT_EQ(down.popover()->arrowOffset(), 0);
    Popover::closeAll();

    Content above;
    Popover::Handle up = Popover::show(&above, anchor, anchor->rect(), Qt::TopEdge, false);
    ASSERT_TRUE(up.isOpen());
    EXPECT_EQ(up.popover()->arrowEdge(), int(Qt::BottomEdge));
    EXPECT_EQ(up.popover()->geometry(), QRect(129, 0, 100, 100));
}

TEST_F(PopoverTest, ClampsIntoTheWindowAndFallsBackWithoutRoom)
{
    anchor->setGeometry(0, 20, 20, 20);
    Content content;
    Popover::Handle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_TRUE(handle.isOpen());
    EXPECT_EQ(handle.popover()->x(), 0);
    EXPECT_EQ(handle.popover()->arrowOffset(), 9 - 50);
    Popover::closeAll();

    anchor->setGeometry(390, 20, 10, 20);
    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    EXPECT_EQ(handle.popover()->x(), 300);
    EXPECT_EQ(handle.popover()->arrowOffset(), 394 - 50 + 100 - 400);
    Popover::closeAll();

    // An anchor filling the window leaves no room above or below: top-left, no arrow.
    anchor->setGeometry(0, 10, 400, 280);
    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    EXPECT_EQ(handle.popover()->arrowEdge(), 0);
    EXPECT_EQ(handle.popover()->pos(), QPoint(0, 0));
}

TEST_F(PopoverTest, PressOnTheAnchorClosesWithoutReopening)
{
    anchor->setGeometry(10, 10, 80, 30);
    Content content;
    QObject::connect(anchor, &QPushButton::clicked,
                     [&] { Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false); });
    QSignalSpy anchorClicked(anchor, &QPushButton::clicked);
    QSignalSpy otherClicked(other, &QPushButton::clicked);

    QTest::mouseClick(anchor, Qt::LeftButton);
    ASSERT_EQ(Popover::openCount(), 1);
    QTest::mouseClick(anchor, Qt::LeftButton);
    EXPECT_EQ(Popover::openCount(), 0);
    EXPECT_EQ(anchorClicked.count(), 1);
    deleteClosed();

    // A press on another control closes the popover and reaches that control.
    QTest::mouseClick(anchor, Qt::LeftButton);
    ASSERT_EQ(Popover::openCount(), 1);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(Popover::openCount(), 0);
    EXPECT_EQ(otherClicked.count(), 1);

    // A press inside the popover leaves it open.
    QTest::mouseClick(anchor, Qt::LeftButton);
    ASSERT_EQ(Popover::openCount(), 1);
    QTest::mouseClick(&content, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Popover::openCount(), 1);
}

TEST_F(PopoverTest, EscapeClosesOnlyTheTopOfTwo)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget first;
    auto* inner = new QPushButton(QStringLiteral("inner"), &first);
    first.setMinimumSize(100, 60);
    QLineEdit second;
    Popover::Handle bottom = Popover::show(&first, anchor, anchor->rect(), Qt::BottomEdge, false);
    Popover::Handle top = Popover::show(&second, inner, inner->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 2);
    EXPECT_EQ(Popover::topPopover(), top.popover());
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_EQ(Popover::openCount(), 1);
    EXPECT_TRUE(bottom.isOpen());
    EXPECT_EQ(Popover::topPopover(), bottom.popover());
    deleteClosed();
    EXPECT_FALSE(top.isOpen());
    EXPECT_EQ(top.widget(), nullptr);
    // The content is handed back (to no parent here) and survives.
    EXPECT_EQ(second.parentWidget(), nullptr);
    EXPECT_FALSE(second.isVisible());
}

TEST_F(PopoverTest, ResizingTheWindowClosesAll)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget first;
    auto* inner = new QPushButton(QStringLiteral("inner"), &first);
    QWidget second;
    Popover::show(&first, anchor, anchor->rect(), Qt::BottomEdge, false);
    Popover::show(&second, inner, inner->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 2);
    window->resize(420, 320);
    EXPECT_EQ(Popover::openCount(), 0);
    // Detached at once, not left in the window until deleted.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(dynamic_cast<PopoverWidget*>(child), nullptr);
}

TEST_F(PopoverTest, HidingAnAnchorClosesItsPopoverAndThoseAboveOnly)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget first;
    QWidget second;
    auto* inner = new QPushButton(QStringLiteral("inner"), &second);
    QWidget third;
    Popover::Handle p1 = Popover::show(&first, other, other->rect(), Qt::BottomEdge, false);
    Popover::Handle p2 = Popover::show(&second, anchor, anchor->rect(), Qt::BottomEdge, false);
    Popover::Handle p3 = Popover::show(&third, inner, inner->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 3);
    anchor->hide();
    EXPECT_EQ(Popover::openCount(), 1);
    EXPECT_EQ(Popover::topPopover(), p1.popover());
    deleteClosed();
    EXPECT_TRUE(p1.isOpen());
    EXPECT_FALSE(p2.isOpen());
    EXPECT_FALSE(p3.isOpen());
}

TEST_F(PopoverTest, ALowerPopoverHiddenOrDeletedRemovesOnlyItsOwnEntry)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget first;
    QWidget second;
    QWidget third;
    Popover::Handle lower = Popover::show(&first, other, other->rect(), Qt::BottomEdge, false);
    Popover::Handle upper = Popover::show(&second, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 2);
    lower.popover()->hide();
    EXPECT_EQ(Popover::openCount(), 1);
    EXPECT_EQ(Popover::topPopover(), upper.popover());
    EXPECT_EQ(first.parentWidget(), nullptr);
    // It closes for good once the event loop runs; the upper one stays.
    QCoreApplication::processEvents();
    deleteClosed();
    EXPECT_FALSE(lower.isOpen());
    EXPECT_TRUE(upper.isOpen());
    EXPECT_TRUE(second.isVisible());

    Popover::Handle top = Popover::show(&third, other, other->rect(), Qt::TopEdge, false);
    ASSERT_EQ(Popover::openCount(), 2);
    delete upper.popover();
    EXPECT_EQ(Popover::openCount(), 1);
    EXPECT_EQ(Popover::topPopover(), top.popover());
    EXPECT_EQ(second.parentWidget(), nullptr);
    // Escape now reaches the remaining popover, never a deleted one.
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(Popover::openCount(), 0);
}

TEST_F(PopoverTest, DestroyingTheAnchorClosesItsPopover)
{
    auto* shortLived = new QPushButton(QStringLiteral("gone"), window.get());
    shortLived->setGeometry(10, 10, 60, 20);
    shortLived->show();
    QWidget content;
    Popover::Handle handle = Popover::show(&content, shortLived, shortLived->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 1);
    delete shortLived;
    EXPECT_EQ(Popover::openCount(), 0);
    deleteClosed();
    EXPECT_FALSE(handle.isOpen());

    // A popover deleted outright leaves the stack too.
    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 1);
    delete handle.popover();
    EXPECT_EQ(Popover::openCount(), 0);
    EXPECT_EQ(content.parentWidget(), nullptr);
}

TEST_F(PopoverTest, HandlesAndCloseFrom)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget content;
    Popover::Handle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_TRUE(handle.isOpen());
    EXPECT_EQ(handle.widget(), &content);
    // Visible content cannot open twice.
    EXPECT_TRUE(Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false).isEmpty());
    EXPECT_EQ(Popover::openCount(), 1);

    Popover::Handle copy = handle;
    copy = Popover::Handle();
    EXPECT_TRUE(copy.isOpen());

    // A widget in no popover closes every popover.
    QWidget unrelated;
    Popover::closeFrom(&unrelated);
    EXPECT_EQ(Popover::openCount(), 0);
    deleteClosed();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(handle.widget(), nullptr);
    handle.close();

    // The content can open again once its popover has gone.
    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    ASSERT_TRUE(handle.isOpen());
    handle.close();
    EXPECT_EQ(Popover::openCount(), 0);
}

TEST_F(PopoverTest, WheelOutsideIsSwallowed)
{
    anchor->setGeometry(10, 10, 80, 30);
    QWidget content;
    content.setMinimumSize(60, 60);
    Popover::Handle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
    const QPoint outside = other->mapToGlobal(QPoint(5, 5));
    QWheelEvent wheel(QPointF(5, 5), QPointF(outside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_TRUE(Popover::filterApplicationEvent(other, &wheel));
    const QPoint inside = content.mapToGlobal(QPoint(5, 5));
    QWheelEvent wheelInside(QPointF(5, 5), QPointF(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
    EXPECT_FALSE(Popover::filterApplicationEvent(&content, &wheelInside));
    EXPECT_TRUE(handle.isOpen());
}

TEST_F(PopoverTest, PopoverWidgetActionOpensItsContentOnItsButton)
{
    QToolBar toolBar(window.get());
    toolBar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar.setGeometry(0, 0, 400, 40);
    PopoverWidgetAction action(window.get());
    action.setText(QStringLiteral("Settings"));
    EXPECT_FALSE(action.isEnabled());
    toolBar.addAction(&action);
    toolBar.show();
    auto* button = qobject_cast<QToolButton*>(toolBar.widgetForAction(&action));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Popover::openCount(), 0);

    auto content = std::make_unique<QWidget>();
    content->setMinimumSize(80, 60);
    action.setContentWidget(content.get());
    EXPECT_TRUE(action.isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(Popover::openCount(), 1);
    EXPECT_EQ(Popover::topPopover()->content(), content.get());
    EXPECT_EQ(Popover::topPopover()->arrowEdge(), int(Qt::TopEdge));

    // Disabling closes the popover.
    action.setEnabled(false);
    EXPECT_EQ(Popover::openCount(), 0);
    deleteClosed();

    // showPopover opens only on a button inside the given widget.
    action.setEnabled(true);
    QWidget elsewhere;
    Popover::show(content.get(), other, other->rect(), Qt::BottomEdge, false);
    ASSERT_EQ(Popover::openCount(), 1);
    action.showPopover(&elsewhere);
    EXPECT_EQ(Popover::openCount(), 1);
    Popover::closeAll();
    deleteClosed();
    action.showPopover(window.get());
    EXPECT_EQ(Popover::openCount(), 1);
    Popover::closeAll();
    deleteClosed();

    // A destroyed content opens nothing.
    content.reset();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Popover::openCount(), 0);
}

namespace {

class AnsweringButton : public ConfirmedToolButton {
public:
    bool answer = false;
    int asked = 0;

protected:
    bool confirm() override
    {
        ++asked;
        return answer;
    }
};

QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

} // namespace

TEST(ToolButtons, FollowTheDefaultActionAndConfirm)
{
    QWidget parent;
    QAction action(QStringLiteral("act"));
    action.setVisible(false);
    auto* button = new NimbetToolButton(&parent);
    button->setDefaultAction(&action);
    QAction unrelated(QStringLiteral("other"));
    button->addAction(&unrelated);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_FALSE(button->isVisible());
    unrelated.setVisible(true);
    EXPECT_FALSE(button->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(button->isVisible());

    QAction checkable(QStringLiteral("mode"));
    checkable.setCheckable(true);
    QSignalSpy triggered(&checkable, &QAction::triggered);
    auto* confirmed = new AnsweringButton;
    confirmed->setParent(&parent);
    confirmed->setDefaultAction(&checkable);
    confirmed->show();
    QTest::mouseClick(confirmed, Qt::LeftButton);
    EXPECT_EQ(confirmed->asked, 1);
    EXPECT_FALSE(confirmed->isChecked());
    EXPECT_FALSE(checkable.isChecked());
    EXPECT_EQ(triggered.count(), 0);
    confirmed->answer = true;
    QTest::mouseClick(confirmed, Qt::LeftButton);
    EXPECT_TRUE(checkable.isChecked());
    EXPECT_EQ(triggered.count(), 1);
}

TEST(ToolButtons, WithoutMenuArrowPaintsLikeAButtonWithoutMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    for (const auto mode : {QToolButton::InstantPopup, QToolButton::MenuButtonPopup}) {
        ToolButtonWithoutMenuArrow withMenu;
        withMenu.setText(QStringLiteral("Menu"));
        withMenu.setMenu(&menu);
        withMenu.setPopupMode(mode);
        withMenu.resize(80, 24);
        ToolButtonWithoutMenuArrow plain;
        plain.setText(QStringLiteral("Menu"));
        plain.resize(80, 24);
        EXPECT_EQ(rendered(withMenu), rendered(plain)) << int(mode);
        // An ordinary tool button with the same menu draws its arrow.
        QToolButton ordinary;
        ordinary.setText(QStringLiteral("Menu"));
        ordinary.setMenu(&menu);
        ordinary.setPopupMode(mode);
        ordinary.resize(80, 24);
        EXPECT_NE(rendered(ordinary), rendered(plain)) << int(mode);
    }
}

namespace {

// A frame with a 10-pixel margin and a close button in its top-left 10 x 10 corner.
class CloseButtonDelegate : public Popover::WidgetDelegate {
public:
    std::vector<int> edges;
    void setArrowEdge(int edge) override { edges.push_back(edge); }
    QMargins contentsMargins(bool closeButton) const override
    {
        return closeButton ? QMargins(10, 10, 10, 10) : QMargins();
    }
    bool isOverCloseButton(const QRect&, const QPoint& position) const override
    {
        return QRect(0, 0, 10, 10).contains(position);
    }
};

// A mouse move delivered at once through the application (and so the popover hook), with no
// window-system pointer involved.
void moveMouse(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

TEST_F(PopoverTest, CloseButtonAndGrowingContent)
{
    anchor->setGeometry(10, 10, 80, 30);
    CloseButtonDelegate delegate;
    QWidget content;
    content.setMinimumSize(60, 40);
    Popover::Handle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, true, &delegate);
    ASSERT_TRUE(handle.isOpen());
    PopoverWidget* popover = handle.popover();
    EXPECT_EQ(popover->size(), QSize(80, 60));
    EXPECT_TRUE(popover->hasMouseTracking());
    ASSERT_FALSE(delegate.edges.empty());
    EXPECT_EQ(delegate.edges.back(), int(Qt::TopEdge));

    // The content grows: the popover follows it.
    content.setMinimumSize(100, 80);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(popover->size(), QSize(120, 100));

    // A press on the frame away from the close button leaves the popover open.
    moveMouse(popover, QPoint(50, 5));
    EXPECT_FALSE(popover->isCloseButtonHovered());
    QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(Popover::openCount(), 1);
    moveMouse(popover, QPoint(5, 5));
    EXPECT_TRUE(popover->isCloseButtonHovered());
    QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Popover::openCount(), 0);
}
