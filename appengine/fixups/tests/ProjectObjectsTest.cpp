#include "appengine/fixups/ProjectInitialiser.h"
#include "appengine/fixups/tests/FixupTestSupport.h"
#include "fixtures/Function.h"
#include "model/ColourTag.h"
#include "model/GuiFeatures.h"
#include "model/Group.h"
#include "model/ObjectFolder.h"
#include "model/ProjectProperties.h"
#include "output/ProjectReplication.h"
#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "testsupport/Environment.h"

#include <typeinfo>

using namespace FixupTest;

namespace {

class ProjectObjectsTest : public ProjectFixture {};

TEST_F(ProjectObjectsTest, FreshDatabaseGetsEveryRequiredObjectAndASecondOpenChangesNothing)
{
    open(CurrentStreamVersion);

    ASSERT_TRUE(get<ProjectProperties>(0, 0));
    for (quint32 id : {2u, 3u, 4u, 5u, 6u, 10u, 11u, 13u, 15u, 17u, 18u, 21u})
        EXPECT_TRUE(get<Archive::ObjectBase>(0, id)) << "array 0 object " << id;
    EXPECT_TRUE(get<Archive::ObjectBase>(37, 27));
    EXPECT_EQ(get<ProjectReplication>(42, 0)->getUuid(), Archive::databaseUuid(m_db));

    ASSERT_EQ(Archive::objectCount(59, m_db), 6u);
    for (quint32 i = 0; i < 6; ++i)
        EXPECT_EQ(get<ColourTag>(59, i + 1)->getColour(), ProjectObjects::DefaultColourTags[i]);
    EXPECT_EQ(get<ColourTag>(59, 1)->getColour(), 0xFFE18383u);
    EXPECT_EQ(get<ColourTag>(59, 6)->getColour(), 0xFFB47CB4u);

    const auto allGroups = get<Group>(Group::ArrayId, 0);
    ASSERT_TRUE(allGroups);
    EXPECT_EQ(allGroups->getUserName(), QStringLiteral("All Groups"));
    EXPECT_TRUE(allGroups->isInternal());
    EXPECT_EQ(allGroups->members(), std::vector<FixOrGroupKey>{FixOrGroupKey::group(1)});
    EXPECT_EQ(get<Group>(Group::ArrayId, 1)->getUserName(), QStringLiteral("All Fixtures"));
    EXPECT_EQ(get<Group>(Group::ArrayId, 2)->getUserName(), QStringLiteral("All Pixel Matrices"));

    for (quint32 folder = 0; folder < 4; ++folder)
        EXPECT_TRUE(get<ObjectFolder>(ObjectFolder::ArrayId, folder));
    for (quint32 state : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u, 13u, 14u, 15u})
        EXPECT_TRUE(get<Archive::ObjectBase>(35, state)) << "view state " << state;
    EXPECT_FALSE(get<Archive::ObjectBase>(35, 10));
    EXPECT_EQ(Archive::objectCount(31, m_db), 8u);
    EXPECT_EQ(Archive::objectCount(32, m_db), 14u);
    EXPECT_EQ(Archive::objectCount(33, m_db), 18u);
    // Not a new project: no functions, no playback groups.
    EXPECT_EQ(Archive::objectCount(Function::ArrayId, m_db), 0u);

    const quint32 key = get<ProjectProperties>(0, 0)->getSecurePasswordKey();
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
    open(CurrentStreamVersion);
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getSecurePasswordKey(), key);
    EXPECT_EQ(Archive::objectCount(59, m_db), 6u);
}

TEST_F(ProjectObjectsTest, AnyColourTagKeepsTheDefaultsAway)
{
    add(59, new ColourTag(0xFF123456), 9);
    open(0);
    EXPECT_EQ(Archive::objectCount(59, m_db), 1u);
    EXPECT_EQ(get<ColourTag>(59, 9)->getColour(), 0xFF123456u);
}

TEST_F(ProjectObjectsTest, AllFixturesJoinsTheEndOfAnExistingAllGroupsOnlyWhenCreated)
{
    auto* allGroups = new Group();
    allGroups->setInternal();
    allGroups->setUserName(QStringLiteral("Mine"));
    allGroups->insertKey(FixOrGroupKey::group(7), -1);
    add(Group::ArrayId, allGroups, 0);
    open(0);
    EXPECT_EQ(get<Group>(Group::ArrayId, 0)->getUserName(), QStringLiteral("Mine"));
    EXPECT_EQ(get<Group>(Group::ArrayId, 0)->members(),
              (std::vector<FixOrGroupKey>{FixOrGroupKey::group(7), FixOrGroupKey::group(1)}));

    // "All Fixtures" present: "All Groups" is left alone.
    {
        Archive::EditTransaction t(m_db);
        Archive::ObjectPtr g = Archive::editObject(Group::ArrayId, 0, m_db);
        g.as<Group>()->removeKey(FixOrGroupKey::group(1));
        t.commit();
    }
    open(CurrentStreamVersion);
    EXPECT_EQ(get<Group>(Group::ArrayId, 0)->members(), std::vector<FixOrGroupKey>{FixOrGroupKey::group(7)});
}

TEST_F(ProjectObjectsTest, TimelinesWithoutCueListsGetEmptyOnesAtTheirIds)
{
    add(Timeline::ArrayId, new Timeline(), 3);
    add(Timeline::ArrayId, new Timeline(), 7);
    add(Cuelist::ArrayId, new Cuelist(), 5);
    open(0);
    EXPECT_TRUE(get<Cuelist>(Cuelist::ArrayId, 3));
    EXPECT_TRUE(get<Cuelist>(Cuelist::ArrayId, 7));
    EXPECT_TRUE(get<Cuelist>(Cuelist::ArrayId, 5));
    EXPECT_EQ(Archive::objectCount(Cuelist::ArrayId, m_db), 3u);
}

TEST_F(ProjectObjectsTest, ASlotHoldingAnotherClassRefusesTheOpenAndNothingIsCommitted)
{
    add(35, new ColourTag(1), 0); // where the colour data state belongs
    EXPECT_THROW(open(0), Archive::archive_exception);
    EXPECT_FALSE(get<ProjectProperties>(0, 0));
    EXPECT_EQ(Archive::objectCount(59, m_db), 0u);
}

TEST_F(ProjectObjectsTest, NewProjectGetsFunctionsPlaybackGroupsAndTheWizardChoices)
{
    TestSupport::ScopedLocale british("en_GB");
    auto initialiser = ProjectInitialiser::make();
    ProjectInitialiser::setTexts(*initialiser, QStringLiteral("Bridge\nNorth"), QStringLiteral("A.\nPerson"),
                                 QStringLiteral("line 1\nline 2"));
    LocationData place;
    place.latitude = GeoCoord::fromParts(false, 51, 30, 26);
    place.longitude = GeoCoord::fromParts(true, 0, 7, 39);
    place.utcOffset = -300;
    place.name = QStringLiteral("Somewhere");
    place.dstStart = DstTransitionRule{3, 0, 0, 1, 60};
    place.dstEnd = DstTransitionRule{10, 0, 0, 1, 120};
    place.dstEnabled = true;
    ProjectInitialiser::setLocation(*initialiser, place);
    EXPECT_EQ(ProjectInitialiser::location(*initialiser), place);

    open(0, nullptr, initialiser.get());

    ASSERT_EQ(Archive::objectCount(Function::ArrayId, m_db), 28u);
    for (const auto& row : ProjectObjects::builtInFunctionTable()) {
        const auto function = get<Function>(Function::ArrayId, row.id);
        ASSERT_TRUE(function) << row.id;
        EXPECT_EQ(function->name, QLatin1String(row.name));
        EXPECT_EQ(function->kind, 1u << row.groupBit);
    }
    EXPECT_EQ(get<Function>(Function::ArrayId, 11)->name, QStringLiteral("Colour"));
    EXPECT_EQ(get<Function>(Function::ArrayId, 5)->kind, 0x80u);

    ASSERT_EQ(Archive::objectCount(PlaybackGroup::ArrayId, m_db), 8u);
    Archive::ObjectIterator<PlaybackGroup> groups(Archive::getArray(PlaybackGroup::ArrayId, m_db));
    int n = 0;
    while (groups.next()) {
        ++n;
        EXPECT_EQ(groups.current()->userObjectId.getUserNumber(), n);
        EXPECT_EQ(groups.current()->userObjectId.getUserName(), QString(QChar(64 + n)));
    }
    EXPECT_EQ(n, 8);

    const auto properties = get<ProjectProperties>(0, 0);
    EXPECT_EQ(properties->getUserName(), QStringLiteral("Bridge North"));
    EXPECT_EQ(properties->getAuthor(), QStringLiteral("A. Person"));
    EXPECT_EQ(properties->getNotes(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(properties->getLocation(), place);
    EXPECT_EQ(properties->getUserApiVersion(), 12);
    EXPECT_EQ(properties->getLocale().dateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(properties->getCloudProviderOrigin().isEmpty());
    EXPECT_FALSE(properties->getCloudProviderApiDomain().isEmpty());
}

TEST_F(ProjectObjectsTest, NewProjectDateFormatFollowsTheLocale)
{
    TestSupport::ScopedLocale american("en_US");
    auto initialiser = ProjectInitialiser::make();
    open(0, nullptr, initialiser.get());
    EXPECT_EQ(get<ProjectProperties>(0, 0)->getLocale().dateFormat, QStringLiteral("MM/dd/yyyy"));
    EXPECT_TRUE(get<ProjectProperties>(0, 0)->getLocale().twelveHourClock);
}

TEST_F(ProjectObjectsTest, AnInitialiserOfAnotherClassIsABadCastAndLeavesNothing)
{
    ArchiveProjectInitialiser plain;
    EXPECT_THROW(open(0, nullptr, &plain), std::bad_cast);
    EXPECT_FALSE(get<ProjectProperties>(0, 0));
}

TEST(ProjectInitialiserTest, AFreshRecordHasUnsetCoordinatesAndNoOffset)
{
    const auto record = ProjectInitialiser::make();
    EXPECT_EQ(record->number, 255);
    EXPECT_EQ(record->code, 255);
    EXPECT_FALSE(record->uuid.isNull());
    const LocationData location = ProjectInitialiser::location(*record);
    EXPECT_FALSE(location.latitude.isSet());
    EXPECT_FALSE(location.longitude.isSet());
    EXPECT_EQ(location.utcOffset, 0);
}

} // namespace
