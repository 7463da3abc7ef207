// The playback group list and panel over a real project: the real usage pools, the undo
// controller's stack, the item model fed by a transponder and the created-object events as the
// application delivers them.

#include "widgets/PlaybackGroupManagementWidget.h"
#include "widgets/ToolBarActions.h"
#include "widgets/PlaybackGroupPropertiesWidget.h"
#include "widgets/UserNumberSpinBox.h"
#include "widgets/tests/panels/PanelTestSupport.h"

#include "appengine/GenericCommands.h"
#include "commands/PlaybackGroupCommands.h"
#include "object_models/ArchiveObjectEvent.h"

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

namespace {

using GroupIds = PlaybackGroupPropertiesWidget::GroupIds;

// Delivers the created-object events posted to the application to the widget, as the main GUI
// object does.
class CreatedEvents : public QObject {
public:
    explicit CreatedEvents(PlaybackGroupManagementWidget* widget) : m_widget(widget) { qApp->installEventFilter(this); }
    ~CreatedEvents() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == ObjectCreatedEvent::eventType()) {
            auto* created = static_cast<ObjectCreatedEvent*>(event);
            m_widget->objectCreated(*created);
            handled.push_back(created->handled);
            return true;
        }
        return false;
    }
    std::vector<bool> handled;

private:
    PlaybackGroupManagementWidget* m_widget;
};

class PlaybackGroups : public PanelTest::PanelProject {
protected:
    void start()
    {
        activate();
        widget = std::make_unique<PlaybackGroupManagementWidget>();
        follow(PlaybackGroup::ArrayId, [this](const Archive::ArrayChangeSignal& s) {
            if (widget)
                widget->arrayChanged(s);
        });
        panel = widget->propertiesPanel();
        name = panel->nameField();
        number = panel->numberField();
    }
    void showWidget()
    {
        widget->show();
        QApplication::setActiveWindow(widget.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    }
    void TearDown() override
    {
        widget.reset();
        PanelProject::TearDown();
    }
    void selectGroups(std::initializer_list<quint32> ids)
    {
        QItemSelection selection;
        for (quint32 id : ids) {
            const QModelIndex row = modelIndexForObject(widget->filterModel(), id);
            selection.select(row, row);
        }
        widget->listView()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
    }
    static bool isFree(quint32 n) { return UsageTracker::isNumberFree(PlaybackGroup::ArrayId, n, quint32(-1)); }

    std::unique_ptr<PlaybackGroupManagementWidget> widget;
    PlaybackGroupPropertiesWidget* panel = nullptr;
    QLineEdit* name = nullptr;
    UserNumberSpinBox* number = nullptr;
};

TEST_F(PlaybackGroups, NewCreatesSelectsAndFocusesTheName)
{
    addGroup(1, QStringLiteral("Lobby"));
    start();
    CreatedEvents events(widget.get());
    showWidget();
    EXPECT_EQ(widget->titleLabel()->text(), QStringLiteral("Playback Group"));
    EXPECT_FALSE(widget->duplicateAction()->isVisible());
    EXPECT_FALSE(widget->openAction()->isVisible());
    EXPECT_EQ(widget->newAction()->text(), QStringLiteral("New Playback Group"));
    EXPECT_FALSE(panel->isEnabled());

    widget->newAction()->trigger();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Create Playback Group"));
    QTRY_COMPARE(events.handled.size(), std::size_t(1));
    EXPECT_TRUE(events.handled[0]);
    ASSERT_EQ(panel->selection().count(), 1u);
    const quint32 created = quint32(panel->selection().find_first());
    ASSERT_TRUE(group(created));
    // The next free number, no name: the placeholder shows the default name.
    EXPECT_EQ(group(created)->getUserNumber(), 2);
    EXPECT_FALSE(isFree(2));
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Group 2"));
    EXPECT_EQ(number->value(), 2);
    EXPECT_TRUE(name->hasFocus());

    // Naming it is one undo step of its own; the same name again pushes nothing.
    QTest::keyClicks(name, QStringLiteral("Foyer"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(1), QStringLiteral("Set Playback Group Name"));
    EXPECT_EQ(group(created)->getUserName(), QStringLiteral("Foyer"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(widget->listView()->model()->index(1, 0).data().toString(), QStringLiteral("2: Foyer"));

    // Undoing the creation deletes the selected group: the panel empties and disables itself.
    stack().undo();
    stack().undo();
    EXPECT_FALSE(group(created));
    EXPECT_TRUE(isFree(2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->selection().none());
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(number->text().isEmpty());
}

TEST_F(PlaybackGroups, AFullArrayPushesNothing)
{
    const quint32 capacity = Archive::objectCapacity(PlaybackGroup::ArrayId);
    ASSERT_EQ(capacity, 100u);
    {
        Archive::EditTransaction t;
        for (quint32 i = 0; i < capacity; ++i) {
            Archive::ObjectPtr p(new PlaybackGroup());
            p.as<PlaybackGroup>()->setUserNumber(qint32(i + 1));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(PlaybackGroup::ArrayId, id, p);
        }
        t.commit();
    }
    start();
    widget->newAction()->trigger();
    EXPECT_EQ(stack().count(), 0);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("There is insufficient capacity to add this playback group.")));
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("The limit has been reached.")));
    EXPECT_EQ(Archive::objectCount(PlaybackGroup::ArrayId), capacity);
}

TEST_F(PlaybackGroups, NamesCannotBeginWithADigitOrBang)
{
    const quint32 g = addGroup(7);
    start();
    showWidget();
    selectGroups({g});
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Group 7"));
    // Leaving the empty name pushes nothing.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(stack().count(), 0);

    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"1abc", "abc"}, {"!x", "x"}, {" 1st", " 1st"}, {"a1", "a1"}, {"9!", ""}};
    for (const auto& c : cases) {
        name->clear();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        EXPECT_EQ(name->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    for (const char* pasted : {"9 lives", "!bang"}) {
        name->clear();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        name->paste();
        EXPECT_TRUE(name->text().isEmpty()) << pasted;
    }
    name->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Stage 2"));
    name->paste();
    EXPECT_EQ(name->text(), QStringLiteral("Stage 2"));
}

TEST_F(PlaybackGroups, ATakenNumberResetsTheBox)
{
    const quint32 g = addGroup(1);
    addGroup(2);
    start();
    showWidget();
    selectGroups({g});
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("2"));
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(number->value(), 1);
    EXPECT_EQ(group(g)->getUserNumber(), 1);

    // A free number is taken, and the old one freed.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("40"));
    QTest::keyClick(number, Qt::Key_Return);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(group(g)->getUserNumber(), 40);
    EXPECT_TRUE(isFree(1));
    EXPECT_FALSE(isFree(40));
}

TEST_F(PlaybackGroups, ArrowStepsAreOneUndoStep)
{
    const quint32 g = addGroup(3);
    addGroup(7, QStringLiteral("Taken"));
    start();
    showWidget();
    selectGroups({g});
    ASSERT_EQ(number->value(), 3);
    number->stepBy(1);
    EXPECT_EQ(group(g)->getUserNumber(), 4);
    number->stepBy(1);
    EXPECT_EQ(group(g)->getUserNumber(), 5);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Playback Group Number"));
    stack().undo();
    EXPECT_EQ(group(g)->getUserNumber(), 3);
    EXPECT_EQ(number->value(), 3);
    EXPECT_FALSE(isFree(3));
    EXPECT_TRUE(isFree(4));
    EXPECT_TRUE(isFree(5));
    stack().redo();
    EXPECT_EQ(group(g)->getUserNumber(), 5);
    EXPECT_TRUE(isFree(3));

    // Up skips the number another group holds, and still merges into the one step.
    number->stepBy(1);
    number->stepBy(1);
    EXPECT_EQ(group(g)->getUserNumber(), 8);
    EXPECT_EQ(number->value(), 8);
    EXPECT_FALSE(isFree(7));
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_EQ(group(g)->getUserNumber(), 3);
    for (quint32 n : {4u, 5u, 6u, 8u})
        EXPECT_TRUE(isFree(n)) << n;
}

TEST_F(PlaybackGroups, StepsBackToTheStartLeaveNoUndoStep)
{
    const quint32 g = addGroup(3);
    start();
    showWidget();
    selectGroups({g});
    number->stepBy(1);
    number->stepBy(-1);
    EXPECT_EQ(group(g)->getUserNumber(), 3);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_FALSE(isFree(3));
    EXPECT_TRUE(isFree(4));
}

TEST_F(PlaybackGroups, SeveralSelectedKeepThePanelEmptyAndDisabled)
{
    const quint32 a = addGroup(1, QStringLiteral("A"));
    const quint32 b = addGroup(2, QStringLiteral("B"));
    start();
    showWidget();
    selectGroups({a, b});
    EXPECT_EQ(widget->stackedWidget()->currentWidget(), widget->propertiesWidget());
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(name->placeholderText().isEmpty());
    selectGroups({b});
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("B"));

    // Deleting both: the rows leave, the selection empties.
    selectGroups({a, b});
    widget->deleteAction()->trigger();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Delete Playback Groups"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->selectedObjects().none());
    EXPECT_EQ(widget->stackedWidget()->currentWidget(), static_cast<QWidget*>(widget->noSelectionLabel()));
    EXPECT_EQ(widget->noSelectionLabel()->text(), QStringLiteral("No playback group selected"));
    EXPECT_TRUE(isFree(1));
    stack().undo();
    EXPECT_TRUE(group(a) && group(b));
    EXPECT_FALSE(isFree(1));
    EXPECT_FALSE(isFree(2));
}

TEST_F(PlaybackGroups, ChangesWhileHiddenShowOnTheNextShow)
{
    const quint32 a = addGroup(1, QStringLiteral("A"));
    const quint32 b = addGroup(2, QStringLiteral("B"));
    start();
    showWidget();
    selectGroups({a});
    ASSERT_EQ(name->text(), QStringLiteral("A"));
    widget->hide();

    // A rename of the selected group while hidden only notes the refresh.
    UndoController::instance().push(new SetPropertyCommand<PlaybackGroup, QString>(
        a, QStringLiteral("Atrium"), &PlaybackGroup::getUserName, &PlaybackGroup::setUserName, QStringLiteral("rename"),
        &getArrayIdForType<PlaybackGroup>, false, -1));
    EXPECT_TRUE(panel->isRefreshPending());
    EXPECT_EQ(name->text(), QStringLiteral("A"));
    showWidget();
    EXPECT_FALSE(panel->isRefreshPending());
    EXPECT_EQ(name->text(), QStringLiteral("Atrium"));
    EXPECT_EQ(name->selectedText(), QStringLiteral("Atrium"));

    // A rename of a group that is not selected does not refresh; its undo of the selected does.
    const QString before = name->text();
    name->setText(QStringLiteral("typed"));
    UndoController::instance().push(new SetPropertyCommand<PlaybackGroup, QString>(
        b, QStringLiteral("Balcony"), &PlaybackGroup::getUserName, &PlaybackGroup::setUserName, QStringLiteral("rename"),
        &getArrayIdForType<PlaybackGroup>, false, -1));
    EXPECT_EQ(name->text(), QStringLiteral("typed"));
    stack().undo();
    stack().undo();
    EXPECT_EQ(name->text(), QStringLiteral("A"));
    EXPECT_EQ(before, QStringLiteral("Atrium"));
}

TEST_F(PlaybackGroups, EventsOfOtherArraysAndForeignIdsChangeNothing)
{
    const quint32 a = addGroup(1, QStringLiteral("A"));
    start();
    showWidget();
    selectGroups({a});
    ObjectCreatedEvent other(14, a);
    widget->objectCreated(other);
    EXPECT_FALSE(other.handled);
    EXPECT_EQ(widget->selectionOrder(), (std::vector<quint32>{a}));

    // Changes of groups the panel does not hold, also ids beyond its bits, leave it alone.
    name->setText(QStringLiteral("typed"));
    for (quint32 id : {50u, 250u}) {
        auto changes = std::make_shared<Archive::ArrayChangeSet>();
        Archive::ArrayObjectChange deleted;
        deleted.objectId = id;
        deleted.oldSlot = Archive::ObjectSlot(std::make_shared<PlaybackGroup>(), 1, 1);
        changes->insert(deleted);
        panel->onArrayChanged(Archive::ArrayChangeSignal(0, PlaybackGroup::ArrayId, changes));
    }
    EXPECT_EQ(name->text(), QStringLiteral("typed"));
    EXPECT_EQ(panel->selection().count(), 1u);
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(PlaybackGroups, PropertyCommandsMergeOnlyWithinOneSequence)
{
    const quint32 a = addGroup(1, QStringLiteral("A"));
    const quint32 b = addGroup(2, QStringLiteral("B"));
    start();
    const auto rename = [](const SetPropertyCommand<PlaybackGroup, QString>::ObjectIds& ids, const char* name, int sequence) {
        return UndoController::instance().push(new SetPropertyCommand<PlaybackGroup, QString>(
            ids, QString::fromLatin1(name), &PlaybackGroup::getUserName, &PlaybackGroup::setUserName,
            QStringLiteral("rename"), &getArrayIdForType<PlaybackGroup>, true, sequence));
    };
    GroupIds both(100);
    both.set(a);
    both.set(b);
    GroupIds onlyA(100);
    onlyA.set(a);
    EXPECT_TRUE(rename(both, "X", 5));
    rename(both, "Y", 5); // merged into the first
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(rename(both, "Z", 6));
    EXPECT_TRUE(rename(onlyA, "W", 6)); // other objects: a step of its own
    EXPECT_EQ(stack().count(), 3);
    // Objects already holding the value are left out; nothing to change, nothing pushed.
    EXPECT_FALSE(rename(onlyA, "W", 7));
    EXPECT_EQ(group(a)->getUserName(), QStringLiteral("W"));
    stack().undo();
    stack().undo();
    EXPECT_EQ(group(a)->getUserName(), QStringLiteral("Y"));
    stack().undo();
    EXPECT_EQ(group(a)->getUserName(), QStringLiteral("A"));
    EXPECT_EQ(group(b)->getUserName(), QStringLiteral("B"));
}

} // namespace
