// The edit gate: bursts become one commit with the latest value, property switches commit at
// once and move the sequence on, and nothing pending is lost when the owner goes away. The
// gate's real timers run; the tests wait on the commit itself, never on a fixed sleep.

#include "editor/GatedEditor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Commit {
    int property;
    int value;
    quint32 sequence;
    friend bool operator==(const Commit&, const Commit&) = default;
};

class Recorder {
public:
    explicit Recorder(GatedEditor<int, int>& editor)
    {
        editor.setCallback([this](const int& p, const int& v, quint32 s) {
            commits.push_back({p, v, s});
            if (m_loop)
                m_loop->quit();
        });
    }
    // Runs the event loop until the next commit arrives (or a generous limit passes).
    void waitForCommit()
    {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
    }
    std::vector<Commit> commits;

private:
    QEventLoop* m_loop = nullptr;
};

TEST(GatedEditor, ABurstCommitsOnceWithTheLatestValueOnTheFirstChangesDeadline)
{
    GatedEditor<int, int> editor;
    Recorder r(editor);
    editor.setValue(1, 10);
    EXPECT_TRUE(editor.isCommitPending());
    EXPECT_EQ(editor.commitTimer().interval(), 250);
    // A second change 100 ms later: run the loop until then, then change again.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, [&] {
        const int left = editor.commitTimer().remainingTime();
        editor.setValue(1, 20);
        // The gate keeps the first change's deadline.
        EXPECT_LE(editor.commitTimer().remainingTime(), left);
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(r.commits.empty());
    r.waitForCommit();
    ASSERT_EQ(r.commits, (std::vector<Commit>{{1, 20, 0}}));
    EXPECT_FALSE(editor.isCommitPending());
    EXPECT_TRUE(editor.isSequenceWindowOpen());
    EXPECT_EQ(editor.sequenceTimer().interval(), 5000);
}

TEST(GatedEditor, SwitchingPropertyCommitsThePendingEditAtOnceAndStartsANewSequence)
{
    GatedEditor<int, int> editor;
    Recorder r(editor);
    editor.setValue(1, 10);
    EXPECT_EQ(editor.sequenceNumber(), 0u); // the first property does not move it
    editor.setValue(2, 30);
    ASSERT_EQ(r.commits, (std::vector<Commit>{{1, 10, 0}}));
    EXPECT_EQ(editor.sequenceNumber(), 1u);
    r.waitForCommit();
    EXPECT_EQ(r.commits.back(), (Commit{2, 30, 1}));

    // The same property again changes nothing; a switch without a pending edit still moves on.
    editor.setProperty(2);
    EXPECT_EQ(editor.sequenceNumber(), 1u);
    editor.setProperty(3);
    EXPECT_EQ(editor.sequenceNumber(), 2u);
    EXPECT_EQ(r.commits.size(), 2u);
}

TEST(GatedEditor, CommitsWithinTheWindowKeepTheSequenceAndTheWindowMovesItOn)
{
    GatedEditor<int, int> editor;
    Recorder r(editor);
    editor.setValueAndCommit(1, 5);
    editor.setValueAndCommit(1, 6);
    EXPECT_EQ(r.commits, (std::vector<Commit>{{1, 5, 0}, {1, 6, 0}}));
    // The window ending moves the sequence on (its timeout runs incrementSequenceNumber).
    QMetaObject::invokeMethod(const_cast<QTimer*>(&editor.sequenceTimer()), "timeout", Qt::DirectConnection);
    editor.setValueAndCommit(1, 7);
    EXPECT_EQ(r.commits.back(), (Commit{1, 7, 1}));
}

TEST(GatedEditor, CommitWithoutPropertyOrCallbackCallsNothingButOpensTheWindow)
{
    GatedEditor<int, int> bare;
    bare.commit();
    EXPECT_TRUE(bare.isSequenceWindowOpen());

    GatedEditor<int, int> editor;
    Recorder r(editor);
    editor.commit();
    EXPECT_TRUE(r.commits.empty());
    EXPECT_TRUE(editor.isSequenceWindowOpen());
}

TEST(GatedEditor, ADelayReplacesTheGateIntervalAndARunningTimerKeepsItsDeadline)
{
    GatedEditor<int, int> editor;
    Recorder r(editor);
    editor.setValue(1, 1, 40);
    EXPECT_EQ(editor.commitTimer().interval(), 40);
    editor.setValue(1, 2, 3000);
    EXPECT_EQ(editor.commitTimer().interval(), 40);
    r.waitForCommit();
    EXPECT_EQ(r.commits, (std::vector<Commit>{{1, 2, 0}}));
}

TEST(GatedEditor, DestroyingTheEditorCommitsAPendingEdit)
{
    std::vector<Commit> commits;
    {
        auto editor = std::make_unique<GatedEditor<int, int>>();
        editor->setCallback([&](const int& p, const int& v, quint32 s) { commits.push_back({p, v, s}); });
        editor->setValue(4, 44);
    }
    EXPECT_EQ(commits, (std::vector<Commit>{{4, 44, 0}}));
}

// An owner of the older form: it keeps the value and pushes nothing when it has nothing.
class Owner : public Nimbet::Deprecated::GatedEditor {
public:
    ~Owner() override { setGatedProperty(0); }
    std::vector<Commit>* log = nullptr;
    int value = 0;
    QEventLoop* loop = nullptr;

protected:
    bool commit(int property, quint32 sequence) override
    {
        if (property == 0)
            return false;
        log->push_back({property, value, sequence});
        if (loop)
            loop->quit();
        return true;
    }
};

TEST(DeprecatedGatedEditor, FollowsTheSameRulesWithTheOwnersValues)
{
    std::vector<Commit> commits;
    auto owner = std::make_unique<Owner>();
    owner->log = &commits;
    EXPECT_EQ(owner->sequenceNumber(), 0u);
    owner->setGatedProperty(7); // the first non-zero property moves 0 to 1
    EXPECT_EQ(owner->sequenceNumber(), 1u);
    owner->setGatedProperty(7);
    EXPECT_EQ(owner->sequenceNumber(), 1u);

    owner->value = 70;
    owner->scheduleCommit(250);
    const int deadline = owner->commitTimer().remainingTime();
    owner->scheduleCommit(5000);
    EXPECT_LE(owner->commitTimer().remainingTime(), deadline);
    QEventLoop loop;
    owner->loop = &loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    owner->loop = nullptr;
    ASSERT_EQ(commits, (std::vector<Commit>{{7, 70, 1}}));
    EXPECT_TRUE(owner->isSequenceWindowOpen());

    owner->value = 71;
    EXPECT_TRUE(owner->commitNow());
    EXPECT_EQ(commits.back(), (Commit{7, 71, 1}));

    // A pending edit is committed when the property switches, and when the owner goes away.
    owner->value = 72;
    owner->scheduleCommit(250);
    owner->setGatedProperty(8);
    EXPECT_EQ(commits.back(), (Commit{7, 72, 1}));
    EXPECT_EQ(owner->sequenceNumber(), 2u);
    owner->value = 80;
    owner->scheduleCommit(250);
    owner.reset();
    EXPECT_EQ(commits.back(), (Commit{8, 80, 2}));
}

} // namespace
