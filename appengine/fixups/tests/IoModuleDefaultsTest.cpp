// The IO-module type tracker of every project, and its release and claim of a module's numbers
// through the real archive database.
#include "appengine/fixups/tests/FixupTestSupport.h"
#include "io_modules/IoMTypeTracker.h"

using namespace FixupTest;

namespace {

class IoModuleDefaultsTest : public ProjectFixture {};

TEST_F(IoModuleDefaultsTest, EveryProjectGetsATrackerWithAllNumbersFree)
{
    open(CurrentStreamVersion);
    const auto tracker = get<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    ASSERT_TRUE(tracker);
    ASSERT_EQ(tracker->freeNumbers().size(), 3u);
    for (quint32 kind : {16u, 17u, 18u}) {
        EXPECT_EQ(tracker->freeNumbers().at(kind).size(), 32768u) << kind;
        EXPECT_TRUE(tracker->freeNumbers().at(kind).all()) << kind;
    }
    EXPECT_TRUE(tracker->typeOwners().empty());
}

TEST_F(IoModuleDefaultsTest, RemovingAndRestoringAModuleFreesAndTakesItsNumbers)
{
    open(CurrentStreamVersion);
    quint32 moduleId = 0;
    {
        // Import: numbers from the tracker, recorded in the module.
        Archive::EditTransaction t(m_db);
        auto* module = new IoModule();
        Archive::ObjectPtr object(module);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(IoModule::ArrayId, id, object, m_db);
        moduleId = id;
        Archive::ObjectPtr trackerObject = Archive::editObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId, m_db);
        auto* tracker = trackerObject.as<IoMTypeTracker>();
        Archive::ObjectPtr moduleObject = Archive::editObject(IoModule::ArrayId, moduleId, m_db);
        for (quint16 i = 0; i < 3; ++i)
            moduleObject.as<IoModule>()->setTemplateIndexOfType({16, tracker->allocateType(16, moduleId)}, i);
        t.commit();
    }
    const IoMTypeTracker taken = *get<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    EXPECT_EQ(taken.findType({16, 2}), moduleId);

    // Removal: the module leaves the edit first; its committed state gives the numbers.
    const Archive::ConstObjectPtr<> saved = Archive::getObject(IoModule::ArrayId, moduleId, m_db);
    {
        Archive::EditTransaction t(m_db);
        Archive::removeObject(IoModule::ArrayId, saved, m_db);
        Archive::ObjectPtr trackerObject = Archive::editObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId, m_db);
        trackerObject.as<IoMTypeTracker>()->releaseModuleTypes(moduleId);
        t.commit();
    }
    auto tracker = get<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    EXPECT_TRUE(tracker->typeOwners().empty());
    EXPECT_TRUE(tracker->freeNumbers().at(16).all());

    // Undo: the module is back in the edit, and its numbers are taken again.
    {
        Archive::EditTransaction t(m_db);
        Archive::restoreObject(IoModule::ArrayId, saved, 0xFFFFFFFFu, m_db);
        Archive::ObjectPtr trackerObject = Archive::editObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId, m_db);
        trackerObject.as<IoMTypeTracker>()->claimModuleTypes(moduleId);
        // A number that is not a module changes nothing.
        trackerObject.as<IoMTypeTracker>()->claimModuleTypes(moduleId + 40);
        t.commit();
    }
    tracker = get<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    EXPECT_TRUE(*tracker == taken);
}

} // namespace
