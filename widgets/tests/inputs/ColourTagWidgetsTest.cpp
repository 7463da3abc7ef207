// The colour tag widgets over a real project: the application's colour tag model fed by a real
// transponder, the real tag commands on the undo controller's stack, the real gated editor whose
// timers the tests fire themselves (the 250 ms gate and the 5 s merge window), and message boxes
// answered by a recorder.

#include "widgets/ColourTagWidgets.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/ProjectListModels.h"
#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "archive/Transponders.h"
#include "commands/ColourTagCommands.h"
#include "model/ColourTag.h"
#include "model/Group.h"
#include "models/PickerFilterModels.h"
#include "nimbet_widgets/popover/Popover.h"
#include "widgets/ColourButtonDelegate.h"
#include "widgets/BrevixColourPicker.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/tests/shared/SharedWidgetsFixture.h"

#include "nimbet_widgets/colour/ColourButton.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Prompts : public UserPrompts {
public:
    void information(const QString& title, const QString&) override { messages << title; }
    void critical(const QString& title, const QString&) override { messages << title; }
    bool question(const QString& title, const QString&) override
    {
        messages << title;
        return false;
    }
    void messageList(const QString&, const QString& title, const QStringList&) override { messages << title; }
    QStringList messages;
};

class ColourTags : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        UndoController::instance().clear();
        scoped = std::make_unique<ScopedUserPrompts>(&prompts);
        transponder = std::make_unique<Archive::ArrayTransponder>(ColourTagModel::ArrayId);
        transponder->callback = [this](const Archive::ArrayChangeSignal& s) { model.onArrayChanged(s); };
    }
    void TearDown() override
    {
        manager.reset();
        transponder.reset();
        model.deactivateProject();
        UndoController::instance().clear();
        scoped.reset();
        UsageDatabase::TearDown();
    }
    quint32 addTag(quint32 argb) { return add(ColourTagModel::ArrayId, ColourTag(argb)); }
    void startManager()
    {
        model.activateProject();
        manager = std::make_unique<ColourTagManagementWidget>(&model);
    }
    static quint32 colourOf(quint32 tag)
    {
        return Archive::ConstObjectPtr<ColourTag>(Archive::getObject(ColourTagModel::ArrayId, tag))->getColour();
    }
    // A drag of the embedded picker: many live changes, the last one the colour given.
    void drag(quint32 lastArgb)
    {
        for (quint32 step = 0; step < 10; ++step)
            emit manager->colourPicker()->picker()->colourChanged(RGBData::fromArgb(lastArgb - 10 + step + 1));
    }
    // The 250 ms gate closing, and the 5 s merge window running out.
    void gateFires() { manager->gatedEditor().commit(); }
    void windowRunsOut()
    {
        ASSERT_TRUE(manager->gatedEditor().isSequenceWindowOpen());
        QMetaObject::invokeMethod(const_cast<QTimer*>(&manager->gatedEditor().sequenceTimer()), "timeout");
    }
    static QUndoStack& stack() { return UndoController::instance().stack(); }

    SharedWidgetsTest::TemporaryPreferences preferences;
    Prompts prompts;
    std::unique_ptr<ScopedUserPrompts> scoped;
    ColourTagModel model;
    std::unique_ptr<Archive::ArrayTransponder> transponder;
    std::unique_ptr<ColourTagManagementWidget> manager;
};

TEST_F(ColourTags, PickerDragsBecomeMergedUndoSteps)
{
    const quint32 tag = addTag(0xFF000000u);
    startManager();
    manager->selectColourTag(qint32(tag));
    ASSERT_EQ(manager->selectedColourTagId(), qint32(tag));
    EXPECT_TRUE(manager->colourPicker()->isEnabled());

    drag(0xFF112233u);
    EXPECT_TRUE(manager->gatedEditor().isCommitPending());
    EXPECT_EQ(manager->gatedEditor().commitTimer().interval(), 250);
    EXPECT_EQ(stack().count(), 0); // nothing before the gate closes
    gateFires();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Colour Tag Colour"));
    EXPECT_EQ(colourOf(tag), 0xFF112233u);

    // Within the 5 s window: the same step.
    drag(0xFF445566u);
    gateFires();
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(colourOf(tag), 0xFF445566u);

    // After the window: a new step; undo goes back to the merged step's end.
    windowRunsOut();
    drag(0xFF778899u);
    gateFires();
    EXPECT_EQ(stack().count(), 2);
    stack().undo();
    EXPECT_EQ(colourOf(tag), 0xFF445566u);
    stack().undo();
    EXPECT_EQ(colourOf(tag), 0xFF000000u);

    // The colour the tag already has pushes nothing.
    stack().clear();
    emit manager->colourPicker()->picker()->colourChanged(RGBData::fromArgb(0xFF000000u));
    gateFires();
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(ColourTags, GatedEditOfAVanishedTagOrClosedProjectDoesNothing)
{
    const quint32 tag = addTag(0xFF000000u);
    startManager();
    manager->selectColourTag(qint32(tag));
    drag(0xFF112233u);
    // Deleted while the edit waits at the gate.
    auto* del = new DeleteColourTagCommand(qint32(tag));
    ASSERT_TRUE(del->prepare());
    stack().push(del);
    gateFires();
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Delete colour tag"));

    // The project closes while an edit waits; destroying the manager commits it at once.
    stack().undo();
    manager->selectColourTag(qint32(tag));
    drag(0xFF445566u);
    Archive::setCurrentDatabase(-1);
    EXPECT_NO_THROW(manager.reset());
    Archive::setCurrentDatabase(m_db);
    EXPECT_EQ(colourOf(tag), 0xFF000000u);
}

TEST_F(ColourTags, NewSelectsTheNewTagAndUndoOfDeleteSelectsTheRestoredOne)
{
    const quint32 first = addTag(0xFF102030u);
    startManager();
    manager->newAction()->trigger();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add new colour tag"));
    const qint32 created = manager->selectedColourTagId();
    ASSERT_NE(created, -1);
    ASSERT_NE(created, qint32(first));
    EXPECT_EQ(colourOf(quint32(created)) >> 24, 0xFFu); // opaque
    EXPECT_TRUE(manager->colourPicker()->isEnabled());

    manager->selectColourTag(qint32(first));
    manager->deleteAction()->trigger();
    EXPECT_EQ(stack().count(), 2);
    EXPECT_NE(manager->selectedColourTagId(), qint32(first)); // the list moves on to a neighbour

    // Delete with nothing selected does nothing.
    manager->selectColourTag(-1);
    EXPECT_FALSE(manager->colourPicker()->isEnabled());
    manager->deleteAction()->trigger();
    EXPECT_EQ(stack().count(), 2);

    stack().undo();
    EXPECT_EQ(manager->selectedColourTagId(), qint32(first));
}

TEST_F(ColourTags, NewAtFullCapacityPushesNothing)
{
    for (int i = 0; i < 100; ++i)
        addTag(0xFF000000u | quint32(i));
    startManager();
    manager->newAction()->trigger();
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(prompts.messages.size(), 1);
}

TEST_F(ColourTags, DeleteClearsTheTagFromItsCarriersAndUndoBringsItBack)
{
    const quint32 tag = addTag(0xFF102030u);
    Group tagged;
    tagged.setColourTagId(tag);
    const quint32 group = add(Group::ArrayId, tagged, 4);
    auto* del = new DeleteColourTagCommand(qint32(tag));
    ASSERT_TRUE(del->prepare());
    stack().push(del);
    const auto groupTag = [group] {
        return Archive::ConstObjectPtr<Group>(Archive::getObject(Group::ArrayId, group))->getColourTagId();
    };
    EXPECT_EQ(groupTag(), Group::None);
    stack().undo();
    EXPECT_EQ(groupTag(), tag);
    EXPECT_EQ(colourOf(tag), 0xFF102030u);
    EXPECT_FALSE(DeleteColourTagCommand(77).prepare());
}

TEST(ColourTagColours, RandomColoursAreOpaqueAndFollowTheSeed)
{
    EXPECT_EQ(BrevixOperations::randomTagColour(0), BrevixOperations::randomTagColour(1)); // 0 becomes 1
    EXPECT_EQ(BrevixOperations::randomTagColour(2147483647u + 5), BrevixOperations::randomTagColour(5));
    std::set<quint32> seen;
    for (quint64 seed = 1; seed < 200; ++seed) {
        const quint32 c = BrevixOperations::randomTagColour(seed * 7919);
        EXPECT_EQ(c >> 24, 0xFFu);
        seen.insert(c);
    }
    EXPECT_GT(seen.size(), 190u);
}

TEST_F(ColourTags, PickerComboStatesAndActivation)
{
    const quint32 a = addTag(0xFF0000FFu);
    const quint32 b = addTag(0xFF00FF00u);
    model.activateProject();
    ColourTagPicker picker;
    picker.setup(&model);
    QComboBox* combo = picker.comboBox();
    ASSERT_EQ(combo->count(), 3); // no tag first, then by id
    QSignalSpy changed(&picker, &ColourTagPicker::colourTagChanged);

    picker.setColourTag(qint32(b), 2);
    EXPECT_EQ(combo->currentIndex(), 2);
    picker.setColourTag(qint32(b), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    picker.setColourTag(qint32(b), 1);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(changed.count(), 0); // programmatic changes are silent

    emit combo->activated(1);
    emit combo->activated(0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<Archive::ObjectId>(), a);
    EXPECT_EQ(changed.at(1).at(0).value<Archive::ObjectId>(), Archive::ObjectId(-1));
}

TEST_F(ColourTags, FilterButtonsToggleAndEveryButtonRepaintsWhenTheBorderRuleChanges)
{
    const quint32 a = addTag(0xFF0000FFu);
    addTag(0xFF00FF00u);
    model.activateProject();
    ColourTagFilterSelectionWidget filter(&model);
    filter.resize(300, 60);
    filter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&filter));
    ColourTagSortFilterModel* proxy = filter.filterModel();
    ASSERT_EQ(proxy->rowCount(), 3);
    EXPECT_EQ(filter.colourTagId(proxy->index(0, 0)), -1);
    EXPECT_EQ(filter.colourTagId(proxy->index(1, 0)), qint32(a));
    EXPECT_EQ(filter.colourTagId(model.index(1, 0)), -1); // another model's index

    // The border each button is painted with (the delegate's off-screen button keeps the last).
    auto* delegate = dynamic_cast<ColourButtonDelegate*>(filter.itemDelegate());
    ASSERT_TRUE(delegate);
    const auto border = [&](int row) {
        QImage image(64, 64, QImage::Format_ARGB32);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(filter.viewport());
        option.rect = filter.visualRect(proxy->index(row, 0));
        if (filter.selectionModel()->isRowSelected(row))
            option.state |= QStyle::State_Selected;
        delegate->paint(&painter, option, proxy->index(row, 0));
        return delegate->button()->borderWidth();
    };
    EXPECT_EQ(border(0), 4);
    EXPECT_EQ(border(2), 4);
    // Repaints of the whole range reach the viewport as update requests.
    int repaints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&repaints);
    filter.viewport()->installEventFilter(&counter);
    const auto click = [&](int row) {
        QTest::mouseClick(filter.viewport(), Qt::LeftButton, {}, filter.visualRect(proxy->index(row, 0)).center());
    };
    click(1);
    EXPECT_TRUE(filter.selectionModel()->isRowSelected(1));
    EXPECT_EQ(border(1), 4); // the selected one
    EXPECT_EQ(border(0), 7); // the rest
    EXPECT_EQ(border(2), 7);
    QTRY_VERIFY(repaints > 0);
    click(2);
    EXPECT_EQ(filter.selectionModel()->selectedRows().size(), 2);
    click(1); // the other stays selected
    EXPECT_TRUE(filter.selectionModel()->isRowSelected(2));
    EXPECT_FALSE(filter.selectionModel()->isRowSelected(1));
    click(2);
    EXPECT_TRUE(filter.selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(border(0), 4);
    EXPECT_EQ(border(2), 4);
}

} // namespace

namespace {

TEST_F(ColourTags, ManageOpensTheManagerOnTheCombosTag)
{
    addTag(0xFF0000FFu);
    const quint32 b = addTag(0xFF00FF00u);
    model.activateProject();
    {
        QWidget window;
        window.resize(400, 300);
        auto* picker = new ColourTagPicker(&window);
        picker->setup(&model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        picker->setColourTagId(qint32(b));
        QTest::mouseClick(picker->manageButton(), Qt::LeftButton);
        ASSERT_TRUE(picker->manager());
        EXPECT_EQ(Popover::openCount(), 1);
        EXPECT_EQ(picker->manager()->selectedColourTagId(), qint32(b));
        picker->showManager(); // already open: nothing more
        EXPECT_EQ(Popover::openCount(), 1);
        Popover::closeAll();

        picker->setColourTagId(-1); // the no-tag row clears the manager's selection
        picker->showManager();
        EXPECT_EQ(picker->manager()->selectedColourTagId(), -1);
    }
    EXPECT_EQ(Popover::openCount(), 0);
}

} // namespace
