// The undo contract on a real project database: each run is one edit transaction, compound
// commands run their prepared children in order and undo them in reverse, a rolled-back edit
// leaves the stack, the stack keeps 20 steps, and the Undo action names the command.

#include "appengine/ArchiveCommand.h"
#include "appengine/NimbetApp.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/Timeline.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Log = std::vector<QString>;

// Records its runs; optionally refuses to prepare, is optional, or fails its edit.
class Recorder : public ArchiveCommand {
public:
    Recorder(Log& log, const QString& name, QUndoCommand* parent = nullptr)
        : ArchiveCommand(name, parent), m_log(log)
    {
    }
    bool prepares = true;
    bool optional = false;
    bool throwsInEdit = false;
    bool throwsBeforeContext = false;
    std::vector<int> seenLastRun;

    bool prepare() override
    {
        m_log.push_back(QStringLiteral("prepare ") + text());
        return prepares;
    }
    bool isOptional() const override { return optional; }

protected:
    void aboutToCreateContext() override
    {
        seenLastRun.push_back(lastRun());
        if (throwsBeforeContext)
            throw std::runtime_error("not now");
    }
    void doArchiveEdit() override
    {
        m_log.push_back(QStringLiteral("do ") + text());
        if (throwsInEdit) {
            // Something changed first: the rollback must take it away.
            Archive::ObjectPtr timeline(new Timeline);
            Archive::ObjectId id = 7;
            Archive::addObject(Timeline::ArrayId, id, timeline);
            throw Archive::archive_exception(9, 7, Timeline::ArrayId, 1);
        }
    }
    void undoArchiveEdit() override { m_log.push_back(QStringLiteral("undo ") + text()); }
    void editFailed() override { m_log.push_back(QStringLiteral("failed ") + text()); }
    void editFinished() override { m_log.push_back(QStringLiteral("finished ") + text()); }

private:
    Log& m_log;
};

// Adds one timeline; undo and redo come from the snapshots.
class AddTimeline : public SnapshotArchiveCommand {
public:
    explicit AddTimeline(quint32 id) : SnapshotArchiveCommand(QStringLiteral("Add Timeline %1").arg(id)), m_id(id) {}

protected:
    void edit() override
    {
        Archive::ObjectPtr timeline(new Timeline);
        Archive::ObjectId id = m_id;
        Archive::addObject(Timeline::ArrayId, id, timeline);
    }

private:
    quint32 m_id;
};

class UndoFramework : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        UndoController::instance().clear();
        ArchiveCommand::editCommittedHandler() = [this] { ++m_committed; };
        ArchiveCommand::archiveErrorHandler() = [this](const QString& description, const Archive::archive_exception& e) {
            m_errors.push_back(description + QStringLiteral(" / code ") + QString::number(e.code()));
        };
        ArchiveCommand::unknownErrorHandler() = [this](const QString& description) { m_errors.push_back(description); };
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        ArchiveCommand::editCommittedHandler() = nullptr;
        ArchiveCommand::archiveErrorHandler() = nullptr;
        ArchiveCommand::unknownErrorHandler() = nullptr;
        ModelTest::ProjectDatabase::TearDown();
    }
    bool hasTimeline(quint32 id) { return bool(Archive::getObject(Timeline::ArrayId, id)); }

    Log m_log;
    int m_committed = 0;
    std::vector<QString> m_errors;
};

} // namespace

TEST_F(UndoFramework, CompoundSkipsAnOptionalChildThatFailsToPrepare)
{
    auto* compound = new CompoundCommand(QStringLiteral("Group"));
    new Recorder(m_log, QStringLiteral("one"), compound);
    auto* two = new Recorder(m_log, QStringLiteral("two"), compound);
    two->prepares = false;
    two->optional = true;
    new Recorder(m_log, QStringLiteral("three"), compound);
    ASSERT_TRUE(UndoController::instance().push(compound));
    EXPECT_EQ(compound->preparedChildren().size(), 2u);
    QUndoStack& stack = UndoController::instance().stack();
    stack.undo();
    EXPECT_EQ(m_log, (Log{"prepare one", "prepare two", "prepare three", "do one", "finished one", "do three",
                          "finished three", "undo three", "finished three", "undo one", "finished one"}));
    EXPECT_EQ(compound->lastRun(), 2);
    EXPECT_EQ(m_committed, 4);
    // Built once: a second prepare asks nobody.
    m_log.clear();
    EXPECT_TRUE(compound->prepare());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(UndoFramework, ACompoundIsRefusedByARequiredChildOrWhenNothingIsLeft)
{
    struct Case {
        bool secondOptional;
        bool firstPrepares;
        Log expected;
    };
    const std::vector<Case> cases = {
        {false, true, {"prepare one", "prepare two"}},
        {true, false, {"prepare one", "prepare two"}},
    };
    for (const Case& c : cases) {
        m_log.clear();
        auto* compound = new CompoundCommand(QStringLiteral("Group"));
        auto* one = new Recorder(m_log, QStringLiteral("one"), compound);
        one->prepares = c.firstPrepares;
        one->optional = true;
        auto* two = new Recorder(m_log, QStringLiteral("two"), compound);
        two->prepares = false;
        two->optional = c.secondOptional;
        EXPECT_FALSE(UndoController::instance().push(compound));
        EXPECT_EQ(m_log, c.expected);
        EXPECT_EQ(UndoController::instance().stack().count(), 0);
    }
    EXPECT_FALSE(UndoController::instance().push(new CompoundCommand(QStringLiteral("Empty"))));
}

TEST_F(UndoFramework, ARolledBackEditLeavesTheStackAndTheProjectUnchanged)
{
    auto* failing = new Recorder(m_log, QStringLiteral("Set Fixture Name"));
    failing->throwsInEdit = true;
    EXPECT_FALSE(UndoController::instance().push(failing));
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
    EXPECT_FALSE(hasTimeline(7));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0], QStringLiteral("Set Fixture Name command / code 9"));
    EXPECT_EQ(m_log, (Log{"prepare Set Fixture Name", "do Set Fixture Name", "failed Set Fixture Name",
                          "finished Set Fixture Name"}));
    EXPECT_EQ(m_committed, 0);

    // An exception before the transaction leaves the push: nothing else ran.
    m_log.clear();
    auto* early = new Recorder(m_log, QStringLiteral("Early"));
    early->throwsBeforeContext = true;
    EXPECT_THROW(UndoController::instance().stack().push(early), std::runtime_error);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(early->lastRun(), 0);
    delete early;
}

TEST_F(UndoFramework, SnapshotCommandsUndoAndRedoTheirEdit)
{
    QUndoStack& stack = UndoController::instance().stack();
    ASSERT_TRUE(UndoController::instance().push(new AddTimeline(3)));
    EXPECT_TRUE(hasTimeline(3));
    stack.undo();
    EXPECT_FALSE(hasTimeline(3));
    stack.redo();
    EXPECT_TRUE(hasTimeline(3));
    EXPECT_EQ(m_committed, 3);
}

TEST_F(UndoFramework, LastRunIsThatOfThePreviousRun)
{
    auto* command = new Recorder(m_log, QStringLiteral("Edit"));
    ASSERT_TRUE(UndoController::instance().push(command));
    UndoController::instance().stack().undo();
    UndoController::instance().stack().redo();
    EXPECT_EQ(command->seenLastRun, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(command->lastRun(), 1);
}

TEST_F(UndoFramework, TheStackKeepsTwentyStepsAndTheUndoActionNamesTheCommand)
{
    QAction* undo = UndoController::instance().undoAction();
    EXPECT_EQ(undo, UndoController::instance().undoAction());
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(UndoController::instance().push(new Recorder(m_log, QStringLiteral("Step %1").arg(i))));
    QUndoStack& stack = UndoController::instance().stack();
    ASSERT_EQ(stack.count(), 20);
    EXPECT_EQ(stack.text(0), QStringLiteral("Step 1"));
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Undo Step 20   ") + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
    EXPECT_EQ(UndoController::instance().redoAction()->shortcuts().size(), 2);

    QCoreApplication::postEvent(&UndoController::instance(), new ClearUndoStackEvent);
    QCoreApplication::sendPostedEvents(&UndoController::instance());
    EXPECT_EQ(stack.count(), 0);
}

TEST(RunOnMainEvent, ReleasesTheSenderAlsoWhenTheWorkThrows)
{
    std::promise<void> done;
    std::future<void> future = done.get_future();
    RunOnMainEvent event([] { throw std::runtime_error("work failed"); }, &done);
    event.run();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_THROW(future.get(), std::runtime_error);

    std::promise<void> ok;
    int ran = 0;
    RunOnMainEvent plain([&] { ++ran; }, &ok);
    plain.run();
    EXPECT_NO_THROW(ok.get_future().get());
    EXPECT_EQ(ran, 1);
}
