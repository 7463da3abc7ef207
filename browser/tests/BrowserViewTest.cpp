// The browser view over a real project, offscreen with a fixed font and palette: row selection
// by mouse and keyboard published in one batch per action, the anchored Control+wheel zoom, and
// the painted rows (selection fill, colour tag, focus rectangle, elided names with their
// tooltips), down to views without a proxy or rows.

#include "browser/BrowserView.h"
#include "browser/tests/BrowserTestSupport.h"

#include "appengine/BrevixAppEngine.h"
#include "appengine/BrevixSelectionManager.h"
#include "browser/BrowserRowHeight.h"
#include "model/ColourTag.h"

#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

using namespace BrowserTest;

namespace {

const QColor Base(255, 255, 255);
const QColor Highlight(0, 0, 200);
const QColor Focus(0, 160, 0);
const QColor TagColour(0xcc, 0x33, 0x66);

class BrowserViewTest : public BrowserProject {
protected:
    void SetUp() override
    {
        BrowserProject::SetUp();
        BrevixSelectionManager::instance().clearKind(BrevixSelectionManager::AllKinds);
        const quint32 modelId = addBarModel(1, 1);
        for (int i = 0; i < 3; ++i)
            fixtures.push_back(addFixture(modelId));
        const quint32 tag = add(ColourTag::ArrayId, ColourTag(TagColour.rgb() & 0xffffff));
        Group first;
        first.setUserNumber(1);
        first.setUserName(QStringLiteral("<b>First group with a name far too long for the browser</b>"));
        first.setColourTagId(tag);
        first.insertKey(fixtureKey(fixtures[0]));
        first.insertKey(fixtureKey(fixtures[1]));
        g1 = add(Group::ArrayId, first);
        g2 = addGroup({fixtureKey(fixtures[2])}, 2);
        setMembers(0, {groupKey(g1), groupKey(g2)});
        activate();
        model->expansion().setExpanded(path({groupKey(0), groupKey(g1)}), 0);
        model->expansion().setExpanded(path({groupKey(0), groupKey(g2)}), 0);

        proxy = std::make_unique<BrowserModelProxy>(0, m_features);
        view = std::make_unique<BrowserView>(engine);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        view->setFont(font);
        QPalette palette;
        palette.setColor(QPalette::Base, Base);
        palette.setColor(QPalette::Highlight, Highlight);
        palette.setColor(QPalette::WindowText, Focus);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Button, QColor(128, 128, 128));
        palette.setColor(QPalette::Mid, QColor(100, 100, 100));
        view->setPalette(palette);
        view->resize(200, 300);
        view->setMode(0, proxy.get());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Rows: g1 (0), its fixtures (1, 2), g2 (3), its fixture (4); 20 px each from y 1.
        ASSERT_EQ(proxy->rowCount(), 5u);
    }
    void TearDown() override
    {
        view.reset();
        proxy.reset();
        BrowserProject::TearDown();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(100, 1 + 20 * row + 10));
    }
    std::vector<FixOrGroupKey> selectedKeys() const
    {
        std::vector<FixOrGroupKey> out;
        for (const auto& entry : view->rowSelection().entries())
            out.insert(out.end(), entry.second.begin(), entry.second.end());
        return out;
    }
    bool fixtureSelected(int i) const
    {
        return BrevixSelectionManager::instance().isSelected(BrevixSelectionManager::Fixtures, fixtures[std::size_t(i)]);
    }

    BrevixAppEngine engine;
    std::vector<quint32> fixtures;
    quint32 g1 = 0, g2 = 0;
    std::unique_ptr<BrowserModelProxy> proxy;
    std::unique_ptr<BrowserView> view;
};

} // namespace

TEST_F(BrowserViewTest, ClicksAndKeysSelectRowsInOneBatchEach)
{
    QSignalSpy published(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged);
    clickRow(1);
    EXPECT_EQ(selectedKeys(), std::vector<FixOrGroupKey>{fixtureKey(fixtures[0])});
    EXPECT_TRUE(fixtureSelected(0));
    EXPECT_EQ(published.count(), 1);

    // Shift under the same parent: the range; under another parent: that row alone.
    clickRow(2, Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), (std::vector<FixOrGroupKey>{fixtureKey(fixtures[0]), fixtureKey(fixtures[1])}));
    EXPECT_EQ(published.count(), 2);
    clickRow(4, Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), std::vector<FixOrGroupKey>{fixtureKey(fixtures[2])});
    EXPECT_FALSE(fixtureSelected(0));
    EXPECT_TRUE(fixtureSelected(2));
    EXPECT_EQ(published.count(), 3);

    // Space toggles the cursor row; Up moves and selects; Control+Up moves only the cursor.
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_TRUE(selectedKeys().empty());
    EXPECT_FALSE(fixtureSelected(2));
    EXPECT_EQ(published.count(), 4);
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ(selectedKeys(), std::vector<FixOrGroupKey>{fixtureKey(fixtures[2])});
    EXPECT_EQ(published.count(), 5);
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view->cursorRow().row, 3);
    EXPECT_EQ(published.count(), 5);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->cursorRow().row, 2);
    EXPECT_EQ(selectedKeys(), std::vector<FixOrGroupKey>{fixtureKey(fixtures[1])});
    EXPECT_EQ(published.count(), 6);

    // A change made elsewhere clears the browser's own selection.
    BrevixSelectionManager::instance().selectFixture(fixtures[0], SelectionManager::Select);
    EXPECT_TRUE(selectedKeys().empty());

    // Left collapses the cursor's group; the selection under it goes with the rows.
    clickRow(1);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->cursorRow().row, 0);
    clickRow(1, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(proxy->rowCount(), 3u);
    EXPECT_EQ(selectedKeys(), std::vector<FixOrGroupKey>{groupKey(g1)});
    // A press below the rows clears the selection.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
    EXPECT_TRUE(selectedKeys().empty());
}

TEST_F(BrowserViewTest, ControlWheelKeepsThePointersRowPointInPlace)
{
    // Enough rows to scroll: thirty more fixtures in the first group.
    const quint32 modelId = addBarModel(1, 1);
    std::vector<FixOrGroupKey> members{fixtureKey(fixtures[0]), fixtureKey(fixtures[1])};
    for (int i = 0; i < 30; ++i)
        members.push_back(fixtureKey(addFixture(modelId)));
    setMembers(g1, members);
    model->deactivate();
    activate();
    model->expansion().setExpanded(path({groupKey(0), groupKey(g1)}), 0);
    ASSERT_GT(proxy->rowCount(), 30u);
    view->verticalScrollBar()->setValue(100);
    ASSERT_EQ(view->scrollOffset(), 100);

    const int pointerY = 150;
    const auto before = view->geometry().hitTest(view->geometry().contentY(100, view->viewport()->height(), pointerY), true);
    QWheelEvent wheel(QPointF(100, pointerY), view->viewport()->mapToGlobal(QPointF(100, pointerY)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->rowHeight().normalFactor(), 1.25);
    const int scroll = view->scrollOffset();
    const auto after =
        view->geometry().hitTest(view->geometry().contentY(scroll, view->viewport()->height(), pointerY), true);
    EXPECT_EQ(after.row, before.row);
    EXPECT_NEAR(after.fraction, before.fraction, 0.05);
    EXPECT_GT(scroll, 100);
    view->rowHeight().stopSaving();
}

TEST_F(BrowserViewTest, PaintsSelectionTagFocusAndElidedNames)
{
    clickRow(1);
    const QImage image = view->viewport()->grab().toImage();
    // The selected row is filled, the next one is not.
    EXPECT_EQ(image.pixelColor(190, 1 + 20 + 8), Highlight);
    EXPECT_EQ(image.pixelColor(190, 1 + 40 + 8), Base);
    // The tagged group: bar at the left and strip along the bottom; its rows below carry it too.
    EXPECT_EQ(image.pixelColor(8, 1 + 8), TagColour);
    EXPECT_EQ(image.pixelColor(150, 1 + 17), TagColour);
    EXPECT_EQ(image.pixelColor(8, 1 + 40 + 8), TagColour);
    // The untagged group has no bar.
    EXPECT_EQ(image.pixelColor(8, 1 + 60 + 8), Base);
    // The focus rectangle around the cursor row is dotted in the window-text colour.
    int focusPixels = 0;
    for (int x = 150; x < 190; ++x)
        for (int y = 1 + 20; y < 1 + 20 + 4; ++y)
            focusPixels += image.pixelColor(x, y) == Focus ? 1 : 0;
    EXPECT_GT(focusPixels, 5);
    EXPECT_LT(focusPixels, 40);

    // The long group name is shortened; its full text, as plain text, is the tooltip over the
    // text only.
    ASSERT_EQ(view->elidedTexts().count(0), 1u);
    QHelpEvent overText(QEvent::ToolTip, QPoint(120, 10), view->viewport()->mapToGlobal(QPoint(120, 10)));
    QApplication::sendEvent(view->viewport(), &overText);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;First group")));
    QHelpEvent overIcon(QEvent::ToolTip, QPoint(20, 10), view->viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(view->viewport(), &overIcon);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST_F(BrowserViewTest, NoProxyOrNoRowsPaintsOnlyTheFrame)
{
    view->setMode(BrowserModelProxy::NoBrowser, nullptr);
    EXPECT_EQ(proxy->attachCount(), 0);
    QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 0), QColor(128, 128, 128)); // the frame line
    EXPECT_EQ(image.pixelColor(100, 30), Base);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    EXPECT_FALSE(view->ensureRowVisible(3));
    view->selectRow(3, true);
    view->deselectRow(-1);
    EXPECT_TRUE(selectedKeys().empty());

    // The composition mode without a controller: an empty proxy.
    BrowserModelProxy empty(2, m_features);
    view->setMode(2, &empty);
    EXPECT_EQ(empty.attachCount(), 1);
    EXPECT_EQ(view->geometry().totalHeight(), 0.0);
    image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 30), Base);
    view->selectRange(0, 10, true);
    EXPECT_FALSE(view->ensureRowVisible(0));
    view->setMode(BrowserModelProxy::NoBrowser, nullptr);
    EXPECT_EQ(empty.attachCount(), 0);
}
