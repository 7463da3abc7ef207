// The application's link between the open project, the playback engine and the KiNET list, on a
// real project database with real commits.

#include "appengine/EngineProjectLink.h"
#include "appengine/KinetPowerSupplyModel.h"

#include "archive/ArchiveAccess.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/KinetPowerSupply.h"
#include "playback/EngineSync.h"
#include "playback/PlaybackEngine.h"
#include "programming/Cuelist.h"
#include "programming/Timeline.h"

#include <gtest/gtest.h>

namespace {

class EngineLink : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        link.deactivateProject();
        ProjectDatabase::TearDown();
    }

    quint32 addTimelineWithCues(qint32 number)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr timeline(new Timeline());
        timeline.as<Timeline>()->setUserObjectId(UserObjectId(number, QString()));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Timeline::ArrayId, id, timeline);
        Archive::ObjectPtr cues(new Cuelist());
        cues.as<Cuelist>()->cues().push_back(Cue(0));
        Archive::ObjectId same = id;
        Archive::addObject(Cuelist::ArrayId, same, cues);
        t.commit();
        return id;
    }

    PlaybackEngine& engine = PlaybackEngine::get();
    KinetPowerSupplyModel list;
    EngineProjectLink link{&list};
};

} // namespace

TEST_F(EngineLink, EditsReachTheEngineAndTheListUntilDeactivation)
{
    add(0, ProjectProperties(), 0);
    link.activateProject(QStringLiteral("/show"), false);
    ASSERT_TRUE(link.isActive());
    EXPECT_TRUE(engine.isHalted());

    const quint32 timeline = addTimelineWithCues(5);
    EXPECT_EQ(engine.pendingChanges(), PlaybackEngine::HoldBit | ChangeBit::Cuelists | ChangeBit::Timelines);
    engine.applyProjectChanges(); // still held: the edit has not ended
    EXPECT_EQ(engine.timelinePlayback(timeline), nullptr);
    link.onArchiveEdit();
    engine.applyProjectChanges();
    EXPECT_NE(engine.timelinePlayback(timeline), nullptr);

    // The override priority follows the project properties at once.
    {
        Archive::EditTransaction t;
        Archive::editObject(0, 0).as<ProjectProperties>()->setOverridePriority(7);
        t.commit();
    }
    EXPECT_EQ(engine.fixedPlayback(PlaybackEngine::OverridePlayback)->settings.priority, 7);
    link.onArchiveEdit();

    KinetPowerSupply supply;
    supply.setSupplyType({QStringLiteral("PDS-150e"), 1, 1, false});
    add(KinetPowerSupply::ArrayId, supply);
    EXPECT_EQ(list.rowCount(), 1);
    link.onArchiveEdit();

    link.deactivateProject();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.timelinePlaybacks().size(), 0u);
    EXPECT_EQ(list.rowCount(), 0);
    engine.applyProjectChanges();
    addTimelineWithCues(6);
    EXPECT_EQ(engine.pendingChanges(), 0u);
}
