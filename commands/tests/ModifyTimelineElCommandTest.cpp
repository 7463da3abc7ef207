// "Modify Timeline Element" over a real project database and the real undo stack: records with
// mixed markers keep each element's own values, undo and redo give back the exact records, the
// canvas callback hears of each run, and merging follows the timeline and the sequence number.

#include "commands/ModifyTimelineElCommand.h"
#include "commands/TimelineElEditCallbackInterface.h"

#include "appengine/ArchiveCommand.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtGui/QUndoStack>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Canvas : TimelineElEditCallbackInterface {
    void setEditInProgress(bool inProgress) override { progress.push_back(inProgress); }
    void elementsModified(quint32 timelineId, const std::set<quint32>& ids) override
    {
        modified.push_back({timelineId, ids});
    }
    std::vector<bool> progress;
    std::vector<std::pair<quint32, std::set<quint32>>> modified;
};

class ModifyTimelineEl : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        UndoController::instance().clear();
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        ProjectDatabase::TearDown();
    }
    quint32 addTimeline(std::vector<quint32>& ids)
    {
        Timeline timeline;
        timeline.setLength(60000);
        ChangeKeys keys;
        for (quint16 i = 0; i < 2; ++i) {
            TimelineEl e;
            e.linkedRows.insert(makeRowKey(RowKind::Fixture, quint16(i + 1)));
            e.parameters.setType(11);
            e.parameters.record<ColourParameters>()->colour = RGBData(quint8(100 * i), 0, 0);
            e.path = i + 2;
            ids.push_back(timeline.addElement(e, i * 2000, i * 2000 + 1000, 0, 0, 0xFFFFFFFFu,
                                              TimelineFragment::NoFrameArray, keys));
        }
        return add(Timeline::ArrayId, timeline);
    }
    const TimelineEl& stored(quint32 timeline, quint32 id) { return get<Timeline>(Timeline::ArrayId, timeline)->getElement(id); }
    bool push(quint32 timeline, const ModifyTimelineElCommand::ElementMap& records, qint32 sequence,
              TimelineElEditCallbackInterface* callback = nullptr)
    {
        auto* command = new ModifyTimelineElCommand(timeline, records, sequence);
        command->setCallback(callback);
        return UndoController::instance().push(command);
    }
    QUndoStack& stack() { return UndoController::instance().stack(); }
};

TEST_F(ModifyTimelineEl, MixedFieldsKeepEachElementsValuesAndUndoIsExact)
{
    std::vector<quint32> ids;
    const quint32 t = addTimeline(ids);
    const TimelineEl a = stored(t, ids[0]);
    const TimelineEl b = stored(t, ids[1]);
    TimelineEl merged = a;
    merged.mergeMixed(b);
    ASSERT_EQ(merged.path, -1);
    merged.skewType = 5;

    Canvas canvas;
    ModifyTimelineElCommand::ElementMap records;
    for (quint32 id : ids) {
        records[id] = merged;
        records[id].linkedRows = stored(t, id).linkedRows;
    }
    ASSERT_TRUE(push(t, records, 3, &canvas));
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Timeline Element"));
    EXPECT_EQ(stored(t, ids[0]).path, 2);
    EXPECT_EQ(stored(t, ids[1]).path, 3);
    EXPECT_EQ(stored(t, ids[1]).parameters.record<ColourParameters>()->colour, RGBData(100, 0, 0));
    EXPECT_EQ(stored(t, ids[0]).skewType, 5);
    EXPECT_EQ(stored(t, ids[1]).linkedRows, b.linkedRows);
    EXPECT_EQ(canvas.progress, (std::vector<bool>{true, false}));
    ASSERT_EQ(canvas.modified.size(), 1u);
    EXPECT_EQ(canvas.modified[0].first, t);
    EXPECT_EQ(canvas.modified[0].second, (std::set<quint32>{ids[0], ids[1]}));

    stack().undo();
    EXPECT_EQ(stored(t, ids[0]), a);
    EXPECT_EQ(stored(t, ids[1]), b);
    stack().redo();
    EXPECT_EQ(stored(t, ids[1]).skewType, 5);
    EXPECT_EQ(canvas.modified.size(), 3u);
}

TEST_F(ModifyTimelineEl, MergingFollowsTimelineAndSequence)
{
    std::vector<quint32> first;
    std::vector<quint32> second;
    const quint32 t1 = addTimeline(first);
    const quint32 t2 = addTimeline(second);
    const auto edit = [&](quint32 t, quint32 id, qint32 skew) {
        TimelineEl e = stored(t, id);
        e.skewType = skew;
        return ModifyTimelineElCommand::ElementMap{{id, e}};
    };
    const TimelineEl original = stored(t1, first[0]);

    ASSERT_TRUE(push(t1, edit(t1, first[0], 1), 7));
    ASSERT_FALSE(push(t1, edit(t1, first[0], 2), 7)); // merged into the first
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stored(t1, first[0]).skewType, 2);
    ASSERT_TRUE(push(t2, edit(t2, second[0], 3), 7)); // another timeline
    ASSERT_TRUE(push(t1, edit(t1, first[0], 4), -1)); // -1 never merges
    ASSERT_TRUE(push(t1, edit(t1, first[0], 5), -1));
    EXPECT_EQ(stack().count(), 4);

    while (stack().canUndo())
        stack().undo();
    EXPECT_EQ(stored(t1, first[0]), original);
}

TEST_F(ModifyTimelineEl, AMissingTimelineOrElementChangesNothing)
{
    std::vector<quint32> ids;
    const quint32 t = addTimeline(ids);
    const TimelineEl a = stored(t, ids[0]);
    TimelineEl e = a;
    e.skewType = 6;
    // An element the timeline lost: the run is rolled back as a whole and leaves the stack.
    ArchiveCommand::ArchiveErrorHandler saved = ArchiveCommand::archiveErrorHandler();
    ArchiveCommand::UnknownErrorHandler savedUnknown = ArchiveCommand::unknownErrorHandler();
    int errors = 0;
    ArchiveCommand::archiveErrorHandler() = [&](const QString&, const Archive::archive_exception&) { ++errors; };
    ArchiveCommand::unknownErrorHandler() = [&](const QString&) { ++errors; };
    EXPECT_FALSE(push(t, {{ids[0], e}, {999, e}}, -1));
    ArchiveCommand::archiveErrorHandler() = saved;
    ArchiveCommand::unknownErrorHandler() = savedUnknown;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(stored(t, ids[0]), a);
    EXPECT_EQ(stack().count(), 0);

    // A timeline that is gone: nothing to change.
    push(555, {{ids[0], e}}, -1);
    EXPECT_EQ(stored(t, ids[0]), a);
}

} // namespace
