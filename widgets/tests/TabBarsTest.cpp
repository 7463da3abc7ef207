// The document tab bar and the mode bar on real widgets offscreen, driven by mouse, wheel and
// key events: arrows, scrolling, dragging, renaming, and the mode bar's keys, hover button and
// drag-out.

#include "widgets/BrevixTabBar.h"
#include "widgets/BrevixTabBarModel.h"
#include "widgets/BrevixViewTabBar.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, pos, button, button);
}

void dragTo(QWidget* w, QPoint pos)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

void hoverAt(QWidget* w, QPoint pos)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void wheel(QWidget* w, QPoint pos, int delta)
{
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Records renames, and counts them even when the text is unchanged.
class RenameModel : public BrevixTabBarModel {
public:
    void setTabText(int index, const QString& text) override
    {
        renames << QStringLiteral("%1 %2").arg(index).arg(text);
        BrevixTabBarModel::setTabText(index, text);
    }
    QStringList renames;
};

class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new BrevixTabBar(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        model.tabsClosable = model.tabsMovable = model.tabsEditable = true;
        bar->setModel(&model);
    }
    void fill(int tabs)
    {
        for (int i = 0; i < tabs; ++i)
            model.addTab(QString(QChar(u'a' + i)));
    }
    QString order() const
    {
        QString s;
        for (int i = 0; i < model.count(); ++i)
            s += model.tabText(i);
        return s;
    }
    QPoint centreOf(int tab) const { return bar->tabRect(tab).center(); }

    QWidget window;
    BrevixTabBar* bar = nullptr;
    QLineEdit* other = nullptr;
    RenameModel model;
};

TEST_F(TabBarTest, ArrowsOnlyFromTwoTabsAndWheelNotches)
{
    model.addTab(QString(200, u'x'));
    window.resize(120, 80);
    window.show();
    EXPECT_FALSE(bar->arrowsShown()); // one tab never scrolls, however wide
    model.addTab(QString(200, u'y'));
    EXPECT_TRUE(bar->arrowsShown());

    model.setCurrentIndex(0);
    EXPECT_EQ(bar->scrollOffset(), 0);
    wheel(bar, QPoint(60, 10), 120); // fully left: nowhere to go
    EXPECT_EQ(bar->scrollOffset(), 0);
    wheel(bar, QPoint(60, 10), -119); // less than a notch
    EXPECT_EQ(bar->scrollOffset(), 0);
    wheel(bar, QPoint(60, 10), -240);
    EXPECT_EQ(bar->scrollOffset(), 60);
    wheel(bar, QPoint(60, 10), 60);
    EXPECT_EQ(bar->scrollOffset(), 60);
    wheel(bar, QPoint(60, 10), -100000);
    EXPECT_EQ(bar->scrollOffset(), bar->totalWidth() + 40 - bar->width());
}

TEST_F(TabBarTest, DraggingMovesOneNeighbourAtATimeAndStopsAtTheEnds)
{
    fill(4);
    window.resize(600, 80);
    window.show();
    QStringList moves;
    QObject::connect(&model, &BrevixTabBarModel::tabMoved,
                     [&](int f, int t) { moves << QStringLiteral("%1>%2").arg(f).arg(t); });

    // The first tab dragged left and the last dragged right stay where they are.
    QPoint at = centreOf(0);
    press(bar, at);
    dragTo(bar, at - QPoint(50, 0));
    release(bar, at - QPoint(50, 0));
    at = centreOf(3);
    press(bar, at);
    dragTo(bar, at + QPoint(80, 0));
    release(bar, at + QPoint(80, 0));
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(order(), QStringLiteral("abcd"));

    // A short move only selects.
    at = centreOf(1);
    press(bar, at);
    dragTo(bar, at + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_EQ(bar->draggedTab(), -1);
    release(bar, at);
    EXPECT_EQ(model.currentIndex(), 1);

    // One step past three tabs: three exchanges of neighbours.
    at = centreOf(0);
    press(bar, at);
    dragTo(bar, at + QPoint(bar->totalWidth(), 0));
    release(bar, at + QPoint(bar->totalWidth(), 0));
    EXPECT_EQ(moves, (QStringList{"0>1", "1>2", "2>3"}));
    EXPECT_EQ(order(), QStringLiteral("bcda"));
    EXPECT_EQ(model.currentIndex(), 3);
    EXPECT_EQ(bar->draggedTab(), -1);
}

TEST_F(TabBarTest, CloseButtonsMiddleClickAndContextMenu)
{
    fill(3);
    window.resize(600, 80);
    window.show();
    const QRect tab = bar->tabRect(1);
    const QPoint close(tab.right() + 1 - 13, 17);
    hoverAt(bar, close);
    press(bar, close);
    release(bar, close);
    EXPECT_EQ(order(), QStringLiteral("ac"));
    mouse(bar, QEvent::MouseButtonPress, centreOf(0), Qt::MiddleButton, Qt::MiddleButton);
    release(bar, centreOf(0), Qt::MiddleButton);
    EXPECT_EQ(order(), QStringLiteral("c"));

    hoverAt(bar, QPoint(590, 20)); // the empty part of the strip
    std::unique_ptr<QMenu> menu(bar->createContextMenu(nullptr));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    EXPECT_EQ(model.count(), 0);

    model.tabsClosable = false;
    fill(2);
    mouse(bar, QEvent::MouseButtonPress, centreOf(0), Qt::MiddleButton, Qt::MiddleButton);
    release(bar, centreOf(0), Qt::MiddleButton);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(bar->createContextMenu(nullptr), nullptr);
}

TEST_F(TabBarTest, RenameCommitsOnFocusLossAndEscapeDiscards)
{
    fill(2);
    window.resize(600, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    bar->editTab(1);
    ASSERT_NE(bar->editor(), nullptr);
    QTRY_VERIFY(bar->editor()->hasFocus());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(bar->editor(), nullptr);
    EXPECT_EQ(model.renames, (QStringList{"1 b"})); // unchanged text, committed all the same

    bar->editTab(0);
    ASSERT_NE(bar->editor(), nullptr);
    QTRY_VERIFY(bar->editor()->hasFocus());
    QTest::keyClicks(bar->editor(), QStringLiteral("zz"));
    QTest::keyClick(bar->editor(), Qt::Key_Escape);
    EXPECT_EQ(bar->editor(), nullptr);
    EXPECT_EQ(model.renames.size(), 1);
    EXPECT_EQ(model.tabText(0), QStringLiteral("a"));

    bar->editTab(0);
    QTRY_VERIFY(bar->editor() && bar->editor()->hasFocus());
    bar->editor()->setText(QStringLiteral("new"));
    QTest::keyClick(bar->editor(), Qt::Key_Return);
    EXPECT_EQ(model.tabText(0), QStringLiteral("new"));

    // A model signal drops an open editor without committing.
    bar->editTab(1);
    ASSERT_NE(bar->editor(), nullptr);
    model.addTab(QStringLiteral("c"));
    EXPECT_EQ(bar->editor(), nullptr);
    EXPECT_EQ(model.renames.size(), 2);
}

TEST_F(TabBarTest, PlaceholderOnlyWithoutTabs)
{
    model.placeholderText = QStringLiteral("No interface selected");
    window.resize(600, 80);
    window.show();
    const QImage empty = bar->grab().toImage();
    model.addTab(QStringLiteral("x"));
    model.removeTab(0);
    EXPECT_EQ(bar->grab().toImage(), empty);
    bar->setModel(nullptr);
    EXPECT_NE(bar->grab().toImage(), empty); // nothing but the background without a model
}

class ModeBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new BrevixViewTabBar(&window);
        bar->move(0, 0);
        bar->resize(bar->sizeHint());
        window.resize(bar->width() + 100, bar->height());
    }
    QPoint rowCentre(int row) const { return QPoint(bar->width() / 2, 12 + row * bar->rowHeight() + bar->rowHeight() / 2); }

    QWidget window;
    BrevixViewTabBar* bar = nullptr;
};

TEST_F(ModeBarTest, KeysRowsAndIgnoredIndexes)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy activated(bar, &BrevixViewTabBar::activated);
    QSignalSpy requested(bar, &BrevixViewTabBar::activateRequested);
    EXPECT_EQ(bar->currentTab(), 1);
    QTest::keyClick(&window, Qt::Key_F2);
    EXPECT_EQ(activated.count(), 0);
    QTest::keyClick(&window, Qt::Key_F5); // DALI starts hidden
    EXPECT_EQ(activated.count(), 0);
    bar->setTabAvailable(6, false);
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(bar->currentTab(), 1);
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 0);

    EXPECT_EQ(bar->visibleCount(), 9);
    EXPECT_EQ(bar->tabAt(QPoint(20, 0)), 0);
    EXPECT_EQ(bar->tabAt(QPoint(20, 11)), 0);
    EXPECT_EQ(bar->tabAt(QPoint(11, 30)), -1);
    EXPECT_EQ(bar->tabAt(rowCentre(4)), 5); // DALI takes no row

    bar->setCurrentTab(11);
    bar->setCurrentTab(-1);
    bar->setTabVisible(12, true);
    bar->setTabAvailable(-3, false);
    bar->setVisibleTabs(0xFFFFFFFFu);
    EXPECT_EQ(bar->visibleTabs(), BrevixViewTabBar::AllModes);
    EXPECT_EQ(bar->currentTab(), 0);
    EXPECT_FALSE(bar->requestPopOut(11));
}

TEST_F(ModeBarTest, PopOutButtonFollowsTheHover)
{
    window.show();
    bar->setPopOutEnabled(true);
    QSignalSpy popOut(bar, &BrevixViewTabBar::popOutRequested);
    QElapsedTimer clock;
    clock.start();
    hoverAt(bar, rowCentre(3)); // Patch, not current
    EXPECT_EQ(bar->popOutButton(), nullptr);
    QTRY_VERIFY(bar->popOutButton() && bar->popOutButton()->isVisible());
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(bar->popOutTab(), 3);
    EXPECT_EQ(bar->popOutButton()->parentWidget(), &window);
    EXPECT_EQ(bar->popOutButton()->pos(), QPoint(bar->width(), 12 + 3 * bar->rowHeight()));

    hoverAt(bar, rowCentre(4)); // moves at once
    EXPECT_EQ(bar->popOutTab(), 5);
    bar->popOutButton()->click();
    ASSERT_EQ(popOut.count(), 1);
    EXPECT_EQ(popOut.at(0).at(0).toInt(), 5);

    hoverAt(bar, rowCentre(3));
    QTRY_VERIFY(bar->popOutTab() == 3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    clock.restart();
    EXPECT_EQ(bar->popOutTab(), 3);
    QTRY_COMPARE(bar->popOutTab(), -1);
    EXPECT_GE(clock.elapsed(), 250);
    QTRY_VERIFY(!bar->popOutButton()->isVisible());
}

TEST_F(ModeBarTest, DraggingATabOutPopsItOut)
{
    window.show();
    QSignalSpy popOut(bar, &BrevixViewTabBar::popOutRequested);
    const QPoint outside2(bar->width() + 5, rowCentre(2).y());
    // Pop-out off: nothing; the release chooses the hovered tab.
    hoverAt(bar, rowCentre(2));
    press(bar, rowCentre(2));
    dragTo(bar, outside2);
    release(bar, outside2);
    EXPECT_EQ(popOut.count(), 0);
    EXPECT_EQ(bar->currentTab(), 2);

    // The current tab is never popped out.
    bar->setPopOutEnabled(true);
    press(bar, rowCentre(2));
    dragTo(bar, outside2);
    release(bar, outside2);
    EXPECT_EQ(popOut.count(), 0);

    // Another tab goes once the pointer passes the bar's last column.
    hoverAt(bar, rowCentre(3));
    press(bar, rowCentre(3));
    dragTo(bar, QPoint(bar->width() - 1, rowCentre(3).y()));
    EXPECT_EQ(popOut.count(), 0);
    dragTo(bar, QPoint(bar->width(), rowCentre(3).y()));
    ASSERT_EQ(popOut.count(), 1);
    EXPECT_EQ(popOut.at(0).at(0).toInt(), 3);
    dragTo(bar, QPoint(bar->width() + 9, rowCentre(3).y()));
    EXPECT_EQ(popOut.count(), 1);
}

} // namespace
