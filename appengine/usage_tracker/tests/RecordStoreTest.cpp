// The usage records in a real project database: which objects the array holds, edits that roll
// back or commit, readers that hold old versions, and the project feature counters with and
// without an open edit.

#include "UsageTestSupport.h"

#include "archive/ArchiveException.h"
#include "model/fixtures/PatchRecords.h"
#include "programming/TimelineEl.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;

constexpr quint64 GroupKey12 = 3 | (12ull << 16); // group 12, kind 3, id high byte first

class RecordStore : public UsageDatabase {};

TEST_F(RecordStore, EveryKindHasItsRecordAndTheGapsStayEmpty)
{
    EXPECT_EQ(Archive::objectCount(Usage::ArrayId), 36u);
    for (quint32 id : {27u, 33u, 34u, 37u, 39u})
        EXPECT_FALSE(Archive::getObject(Usage::ArrayId, id)) << id;
    EXPECT_TRUE(UsageTracker::committedRecord<GuiFeatureUsage>());
    EXPECT_TRUE(UsageTracker::committedRecord<ThirdPartyDeviceUsage>());
    EXPECT_EQ(UsageTracker::committedRecord<TimelineUsage>()->objectId, 22u);
    // Records are not archive types of their own.
    EXPECT_EQ(UsageTracker::committedRecord<StationUsage>()->typeId(), Archive::ObjectBase().typeId());

    // Adding them again keeps the records that are there.
    const auto before = UsageTracker::committedRecord<TimelineUsage>();
    edit([] { UsageTracker::addRecords(); });
    EXPECT_EQ(UsageTracker::committedRecord<TimelineUsage>().get(), before.get());

    // A clone shares nothing with its original.
    TimelineUsage original;
    original.addTargetUse(GroupKey12, 1, 2);
    std::unique_ptr<TimelineUsage> copy(original.clone());
    copy->addTargetUse(GroupKey12, 1, 3);
    copy->numbers.allocate();
    EXPECT_EQ(original.targets.at(GroupKey12).at(1).size(), 1u);
    EXPECT_EQ(original.numbers.usedCount(), 1u);
}

TEST_F(RecordStore, RollbackRestoresEveryRecordAndCommitLeavesOldHoldersAlone)
{
    const auto timelines = UsageTracker::committedRecord<TimelineUsage>();
    const auto features = UsageTracker::committedRecord<GuiFeatureUsage>();
    {
        Archive::EditTransaction t;
        EXPECT_EQ(UsageTracker::allocateNumber(14, -1), 1u);
        UsageTracker::updateTargetUse(GroupKey12, 4, 9, true);
        UsageTracker::addGuiFeatureUse(5);
        // The edit sees its own changes; committed readers do not.
        EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(5));
        EXPECT_EQ(UsageTracker::elementsTargeting(GroupKey12, 4).size(), 1u);
        EXPECT_FALSE(UsageTracker::committedRecord<GuiFeatureUsage>()->isUsed(5));
        EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->targets.empty());
    } // rolled back
    EXPECT_EQ(UsageTracker::committedRecord<TimelineUsage>().get(), timelines.get());
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>().get(), features.get());
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(5));
    EXPECT_TRUE(UsageTracker::timelineUsers(GroupKey12).empty());
    EXPECT_TRUE(UsageTracker::timelineLacksGroup(4, 12));
    EXPECT_EQ(UsageTracker::peekNextNumber(14, -1), 1u);

    // A reader holding the record, or a view into it, keeps the version it got.
    edit([] { UsageTracker::updateTargetUse(GroupKey12, 4, 9, true); });
    const UsageView<Usage::ElementUsers> held = UsageTracker::timelineUsers(GroupKey12);
    const auto heldRecord = UsageTracker::committedRecord<TimelineUsage>();
    edit([] {
        UsageTracker::updateTargetUse(GroupKey12, 4, 10, true);
        UsageTracker::updateTargetUse(GroupKey12, 5, 1, true);
        EXPECT_EQ(UsageTracker::allocateNumber(14, -1), 1u);
    });
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(held->at(4), Usage::ElementSet({9}));
    EXPECT_EQ(heldRecord->targets.at(GroupKey12).size(), 1u);
    EXPECT_TRUE(heldRecord->numbers.isFree(1));
    const auto now = UsageTracker::committedRecord<TimelineUsage>();
    EXPECT_NE(now.get(), heldRecord.get());
    EXPECT_EQ(now->targets.at(GroupKey12).at(4), Usage::ElementSet({9, 10}));
    EXPECT_FALSE(now->numbers.isFree(1));
}

TEST_F(RecordStore, ChangingOperationsNeedTheCallersEdit)
{
    try {
        UsageTracker::updateTargetUse(GroupKey12, 1, 1, true);
        FAIL() << "no error without an edit";
    } catch (const Archive::archive_exception& e) {
        EXPECT_EQ(e.code(), 14);
    }
    EXPECT_THROW(UsageTracker::allocateNumber(2, 1), Archive::archive_exception);
}

// ---- Feature counters

class FeatureCounts : public UsageDatabase {};

TEST_F(FeatureCounts, CountersCommitAloneOrJoinTheOpenEdit)
{
    // No edit open: each call commits at once.
    UsageTracker::addGuiFeatureUse(5);
    UsageTracker::addGuiFeatureUse(5);
    UsageTracker::addGuiFeatureHint(53);
    EXPECT_FALSE(Archive::isEditing());
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(5), 2);
    EXPECT_TRUE(UsageTracker::committedRecord<GuiFeatureUsage>()->hasHint(53));

    // Inside an edit the change joins it and goes with its rollback.
    {
        Archive::EditTransaction t;
        UsageTracker::removeGuiFeatureUse(5);
        UsageTracker::removeGuiFeatureUse(5);
        UsageTracker::addGuiFeatureUse(7);
        EXPECT_TRUE(Archive::isEditing());
        EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(5));
        EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(7));
        EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(5), 2);
    }
    EXPECT_EQ(UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(5), 2);
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(7));

    // Counts are reference counts: erased at 0, never below.
    UsageTracker::removeGuiFeatureUse(5);
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(5));
    UsageTracker::removeGuiFeatureUse(5);
    EXPECT_FALSE(UsageTracker::committedRecord<GuiFeatureUsage>()->useCounts.contains(5));
    UsageTracker::removeGuiFeatureUse(5);
    UsageTracker::removeGuiFeatureHint(54);
    EXPECT_TRUE(UsageTracker::committedRecord<GuiFeatureUsage>()->useCounts.empty());
    EXPECT_TRUE(UsageTracker::hasGuiFeatureHint(53));
}

TEST_F(FeatureCounts, ArchiveErrorsEndInTheirOwnEditAndReachTheCallersEdit)
{
    // A database without the usage array: every edit lookup of a record fails (error 8).
    const Archive::ArrayDefinition table[] = {
        {0, Archive::STORAGE_BINARY, QStringLiteral("misc"), 16},
        {-1, 0, QString(), 0},
    };
    const int bare = Archive::createDatabase(ModelTest::projectConfig(), table);
    Archive::setCurrentDatabase(bare);

    EXPECT_NO_THROW(UsageTracker::addGuiFeatureUse(5));
    EXPECT_NO_THROW(UsageTracker::removeGuiFeatureHint(5));
    EXPECT_FALSE(Archive::isEditing());
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(5));

    {
        Archive::EditTransaction t;
        try {
            UsageTracker::addGuiFeatureUse(5);
            FAIL() << "the caller's edit gets the error";
        } catch (const Archive::archive_exception& e) {
            EXPECT_EQ(e.code(), 8);
        }
        EXPECT_TRUE(Archive::isEditing()); // the caller's edit stays the caller's to end
    }
    EXPECT_FALSE(Archive::isEditing());
    Archive::deleteDatabase(bare);
    Archive::setCurrentDatabase(m_db);
}

TEST_F(FeatureCounts, DerivedRules)
{
    using Uses = std::map<qint32, qint32>;
    auto uses = [] { return UsageTracker::committedRecord<GuiFeatureUsage>()->useCounts; };
    auto universe = [](quint16 protocol) { return QVariant::fromValue(Patch::UniverseKey{protocol, 1, 0}); };
    const struct {
        const char* name;
        std::function<void()> change;
        Uses expected;
    } cases[] = {
        {"content target 0", [] { UsageTracker::updateContentTargetTypeFeatures(0, true); }, {{25, 1}}},
        {"content target 1", [] { UsageTracker::updateContentTargetTypeFeatures(1, true); }, {{25, 1}, {26, 1}}},
        {"content target 5", [] { UsageTracker::updateContentTargetTypeFeatures(5, true); },
         {{25, 1}, {26, 1}, {35, 1}}},
        {"content target 255", [] { UsageTracker::updateContentTargetTypeFeatures(255, true); }, {{25, 1}}},
        {"variable set", [] { UsageTracker::updateTriggerVariableFeatureUse(0xFFFF, 3); }, {{18, 1}}},
        {"variable to variable",
         [] {
             UsageTracker::updateTriggerVariableFeatureUse(0xFFFF, 3);
             UsageTracker::updateTriggerVariableFeatureUse(3, 4);
         },
         {{18, 1}}},
        {"variable to constant",
         [] {
             UsageTracker::setTriggerVariableFeatureUse(3, true);
             UsageTracker::setTriggerVariableFeatureUse(0xFFFF, true);
             UsageTracker::updateTriggerVariableFeatureUse(3, 0xFFFF);
         },
         {}},
        {"Art-Net to sACN",
         [&] {
             UsageTracker::updateUniverseValueFeatureUse(QVariant(), universe(Patch::ProtocolArtNet));
             UsageTracker::updateUniverseValueFeatureUse(universe(Patch::ProtocolArtNet), universe(Patch::ProtocolSacn));
         },
         {}},
        {"FOV DMX from a plain value", [&] { UsageTracker::updateUniverseValueFeatureUse(QVariant(7), universe(128)); },
         {{36, 1}}},
        {"no universe keys", [] { UsageTracker::updateUniverseValueFeatureUse(QVariant(1), QVariant(2)); }, {}},
        {"protocols",
         [] {
             for (quint32 p : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 6u})
                 UsageTracker::addProtocolFeatureUse(p);
         },
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {24, 1}, {36, 2}}},
        {"DALI sensors",
         [] {
             for (qint32 kind : {2, 3, 4, 5})
                 UsageTracker::updateDaliSensorFeatureUse(kind, true);
         },
         {{34, 2}}},
        {"controller references",
         [] {
             for (qint32 ref : {-7, -4, -2, -1, 0, 3})
                 UsageTracker::updateControllerReferenceFeatureUse(ref, true);
         },
         {{31, 2}}},
    };
    for (const auto& c : cases) {
        edit([] { *UsageTracker::editRecord<GuiFeatureUsage>() = GuiFeatureUsage(); });
        c.change();
        EXPECT_EQ(uses(), c.expected) << c.name;
    }
    // Removal with the same content target undoes exactly the same counts.
    edit([] { *UsageTracker::editRecord<GuiFeatureUsage>() = GuiFeatureUsage(); });
    UsageTracker::updateContentTargetTypeFeatures(5, true);
    UsageTracker::updateContentTargetTypeFeatures(5, false);
    EXPECT_TRUE(uses().empty());
}

} // namespace
