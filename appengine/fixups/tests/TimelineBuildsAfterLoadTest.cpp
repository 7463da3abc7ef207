// A timeline read from a file holds no time index: the load repair builds it (so the build queue
// finds the cue times and edits find their time points), and the activation's pending builds are
// the change keys of every timeline the build queue takes.

#include "appengine/fixups/ProjectOpenHooks.h"
#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "programming/ChangeKeys.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"

namespace {

using namespace FixupTest;

class TimelineBuildsAfterLoad : public ProjectFixture {
protected:
    // A timeline of 10 s with one colour element from 1 s to 3 s, as a file gives it back.
    quint32 addStoredTimeline(quint32 id)
    {
        Timeline timeline;
        timeline.setLength(10000);
        TimelineEl colour;
        colour.setType(11);
        colour.linkedRows = {FixOrGroupKey::fixture(1)};
        ChangeKeys keys;
        timeline.addElement(colour, 1000, 3000, 0, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
        std::unique_ptr<Timeline> read = ModelTest::roundTrip(timeline, ModelTest::Form::Binary);
        EXPECT_TRUE(read);
        EXPECT_EQ(read->elements().size(), 1u);
        EXPECT_TRUE(read->sequence().empty()); // the index is never stored
        add(Timeline::ArrayId, read.release(), id);
        add(Cuelist::ArrayId, new Cuelist(), id);
        return id;
    }
};

TEST_F(TimelineBuildsAfterLoad, TheRepairBuildsTheTimeIndexOfASoundTimelineAndASecondOpenEditsNothing)
{
    addStoredTimeline(4);
    const LoadRepairLog log = open(CurrentStreamVersion);
    EXPECT_TRUE(log.timelineRepairs.empty()); // nothing was wrong with it
    const auto timeline = get<Timeline>(Timeline::ArrayId, 4);
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(timeline->getSequencePoint(1000));
    ASSERT_TRUE(timeline->getSequencePoint(3000));
    EXPECT_EQ(timeline->getSequencePoint(1000)->starts.size(), 1u);
    EXPECT_EQ(timeline->getSequencePoint(3000)->ends.size(), 1u);
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

TEST_F(TimelineBuildsAfterLoad, PendingBuildsHoldEveryTimelineBelowTheLimitWithItsKeys)
{
    addStoredTimeline(2);
    addStoredTimeline(7); // beyond the limit given
    add(Timeline::ArrayId, new Timeline(), 5); // nothing to build
    open(0);
    const auto builds = ProjectOpenHooks::collectTimelineBuilds(m_db, 7);
    ASSERT_EQ(builds.size(), 1u);
    ASSERT_TRUE(builds.count(2));
    ChangeKeys expected;
    collectAllKeys(*get<Timeline>(Timeline::ArrayId, 2), expected);
    EXPECT_EQ(builds.at(2), expected);
    EXPECT_TRUE(builds.at(2).count(0x20000000u | 1000u)); // the element's start
    EXPECT_TRUE(builds.at(2).count(0x20000000u | 3000u)); // and end
}

} // namespace
