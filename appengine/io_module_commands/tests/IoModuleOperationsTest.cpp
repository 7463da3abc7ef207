// The IO module project operations and the instance commands on a real project database with
// its usage tracker and type tracker, and the module library over real folders.

#include "appengine/io_module_commands/IoMInstanceCommands.h"
#include "appengine/io_module_commands/tests/IoModuleCommandTestSupport.h"
#include "programming/TriggerRateLimit.h"

#include <gtest/gtest.h>

using namespace IoModuleCommandTest;

namespace {

class Operations : public Project {};

TEST_F(Operations, ModuleTypesAreNumberedTriggersFirstAndASwapBackRestoresThem)
{
    PackageSpec spec;
    spec.triggers = QJsonArray{tca("Press"), tca("Hold")};
    spec.conditions = QJsonArray{};
    spec.actions = QJsonArray{tca("Switch")};
    const qint32 id = addModule(spec);
    ASSERT_GE(id, 0);
    const auto m = module(id);
    EXPECT_EQ(m->typeNumber(16, 0), 0);
    EXPECT_EQ(m->typeNumber(16, 1), 1);
    EXPECT_EQ(m->typeNumber(18, 0), 0);
    EXPECT_EQ(m->templateIndexByType().size(), 3u);
    EXPECT_EQ(tracker().findType({16, 1}), quint32(id));
    EXPECT_EQ(tracker().findType({18, 0}), quint32(id));
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), id);
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(27));

    // A module without templates takes no number.
    PackageSpec bare;
    bare.uuid = QUuid::fromString(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}"));
    bare.triggers = bare.conditions = bare.actions = QJsonArray{};
    const qint32 bareId = addModule(bare);
    EXPECT_TRUE(module(bareId)->templateIndexByType().empty());

    // Swap in a copy with new numbers, then back: the first numbers return.
    const IoMTypeTracker before = tracker();
    IoModuleUndoRecord record;
    record.library = &library;
    record.moduleId = id;
    {
        auto* copy = new IoModule(*module(id));
        copy->setSourcePath(QStringLiteral("/updated/package.json"));
        record.savedModule = Archive::ConstObjectPtr<>(Archive::ObjectPtr(copy));
    }
    edit([&] { BrevixOperations::swapIoModule(record, true); });
    EXPECT_EQ(module(id)->sourcePath(), QStringLiteral("/updated/package.json"));
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), id);
    edit([&] { BrevixOperations::swapIoModule(record, false); });
    EXPECT_TRUE(tracker() == before);
    EXPECT_EQ(module(id)->typeNumber(16, 1), 1);
    EXPECT_NE(module(id)->sourcePath(), QStringLiteral("/updated/package.json"));

    // Removal frees the numbers and the UUID; restoring takes them again.
    IoModuleUndoRecord removal;
    removal.moduleId = id;
    edit([&] { BrevixOperations::removeIoModule(removal); });
    EXPECT_FALSE(module(id));
    EXPECT_EQ(tracker().findType({16, 0}), IoMTypeTracker::NoModule);
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), -1);
    edit([&] { BrevixOperations::restoreIoModule(removal); });
    EXPECT_TRUE(tracker() == before);
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(RelayUuid), id);
    EXPECT_FALSE(removal.savedModule);
}

TEST_F(Operations, InstanceRemoveAndRestoreKeepIdUserNumberAndUses)
{
    const qint32 moduleId = addModule();
    const qint32 first = addInstance(moduleId, {{QStringLiteral("host"), QStringLiteral("10.0.0.9")}});
    const qint32 second = addInstance(moduleId);
    EXPECT_EQ(instance(first)->userObjectId().getUserNumber(), 1);
    EXPECT_EQ(instance(second)->userObjectId().getUserNumber(), 2);
    EXPECT_EQ(instance(first)->moduleNumber(), quint32(moduleId));
    EXPECT_EQ(instance(first)->propertyValue(QStringLiteral("host")).toString(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(users(40, quint32(moduleId), 41), (std::set<quint32>{quint32(first), quint32(second)}));

    const quint32 trigger = addTca(16, 0, first, moduleId);
    IoMInstanceUndoRecord record;
    record.instanceId = first;
    edit([&] { BrevixOperations::removeIoMInstance(record); });
    EXPECT_FALSE(instance(first));
    EXPECT_EQ(users(40, quint32(moduleId), 41), std::set<quint32>{quint32(second)});
    EXPECT_TRUE(UsageTracker::isNumberFree(41, 1, quint32(moduleId)));
    // The operations leave the triggers alone.
    EXPECT_EQ(ioMInstanceOf(16, trigger), quint32(first));

    // Restoring with links points them at the instance again; the number is taken again.
    record.links[16] = {trigger};
    edit([&] {
        BrevixOperations::relinkIoMInstance(first, record.links, false);
    });
    EXPECT_EQ(ioMInstanceOf(16, trigger), 0xFFFFFFFFu);
    edit([&] { BrevixOperations::restoreIoMInstance(record); });
    EXPECT_EQ(instance(first)->userObjectId().getUserNumber(), 1);
    EXPECT_FALSE(UsageTracker::isNumberFree(41, 1, quint32(moduleId)));
    EXPECT_EQ(ioMInstanceOf(16, trigger), quint32(first));
    EXPECT_EQ(users(40, quint32(moduleId), 41), (std::set<quint32>{quint32(first), quint32(second)}));
    EXPECT_EQ(addInstance(moduleId), second + 1);
    EXPECT_EQ(instance(second + 1)->userObjectId().getUserNumber(), 3);
}

TEST_F(Operations, LoadingFromALibraryFolderMovesTheEntryToTheProject)
{
    ASSERT_TRUE(writeIom(user + QStringLiteral("/relay.iom"), {}));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(working, progress);
    ASSERT_EQ(library.location(RelayUuid), 1);
    const IoModuleLibraryEntry entry = *library.findEntry(RelayUuid);
    qint32 id = -1;
    edit([&] { id = BrevixOperations::loadIoModule(library, entry, {}); });
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_EQ(module(id)->sourcePath(), user + QStringLiteral("/relay.iom"));
}

TEST_F(Operations, AnIoModuleTriggerAllowsARateLimitAsItsParsedTemplateSays)
{
    PackageSpec spec;
    spec.triggers = QJsonArray{QJsonObject{{"name", "Press"}, {"rate-limit", true}}, tca("Hold")};
    const qint32 id = addModule(spec);
    setIoModuleRateLimitLookup([this](quint16 n) { return library.templateRateLimit({16, n}); });
    TriggerData press;
    press.setType(TriggerData::IoModule);
    press.ioModuleRecord()->typeIndex = module(id)->typeNumber(16, 0);
    TriggerData hold = press;
    hold.ioModuleRecord()->typeIndex = module(id)->typeNumber(16, 1);
    EXPECT_TRUE(triggerSupportsRateLimit(press));
    EXPECT_FALSE(triggerSupportsRateLimit(hold));
    setIoModuleRateLimitLookup({});
    EXPECT_FALSE(triggerSupportsRateLimit(press));
}

// ---- Instance commands

class InstanceCommands : public Project {};

TEST_F(InstanceCommands, NewInstanceRedoGivesTheSameIdAndNumberAndPostsOneEvent)
{
    const qint32 moduleId = addModule();
    addInstance(moduleId);
    NewIoMInstanceCommand command(moduleId, {{QStringLiteral("host"), QStringLiteral("1.2.3.4")}});
    ASSERT_TRUE(command.prepare());
    command.redo();
    const qint32 id = command.instanceId();
    ASSERT_TRUE(instance(id));
    EXPECT_EQ(instance(id)->userObjectId().getUserNumber(), 2);
    command.undo();
    EXPECT_FALSE(instance(id));
    command.redo();
    EXPECT_EQ(command.instanceId(), id);
    EXPECT_EQ(instance(id)->userObjectId().getUserNumber(), 2);
    EXPECT_EQ(instance(id)->propertyValue(QStringLiteral("host")).toString(), QStringLiteral("1.2.3.4"));

    // A module without a number pool counts as full, silently.
    NewIoMInstanceCommand refused(moduleId + 100, {});
    EXPECT_FALSE(refused.prepare());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InstanceCommands, DeletingAnInstanceDetachesItsUsersAndUndoRelinksThem)
{
    const qint32 moduleId = addModule();
    const qint32 kept = addInstance(moduleId);
    const qint32 gone = addInstance(moduleId);
    const quint32 trigger = addTca(16, 0, gone, moduleId);
    const quint32 action = addTca(18, 0, gone, moduleId, {}, qint32(trigger));
    const quint32 other = addTca(16, 0, kept, moduleId);

    IoMIdBits bits(64);
    bits.set(quint32(gone));
    DeleteIoMInstancesCommand command(bits);
    ASSERT_TRUE(command.prepare());
    command.redo();
    EXPECT_FALSE(instance(gone));
    EXPECT_EQ(ioMInstanceOf(16, trigger), 0xFFFFFFFFu);
    EXPECT_EQ(ioMInstanceOf(18, action), 0xFFFFFFFFu);
    EXPECT_EQ(ioMInstanceOf(16, other), quint32(kept));
    EXPECT_TRUE(users(41, quint32(gone), 16).empty());
    EXPECT_TRUE(users(41, quint32(gone), 18).empty());
    EXPECT_EQ(command.detachedLinks().at(16), (std::map<quint32, quint32>{{trigger, quint32(gone)}}));
    EXPECT_TRUE(command.detachedLinks().at(17).empty());

    command.undo();
    ASSERT_TRUE(instance(gone));
    EXPECT_EQ(instance(gone)->userObjectId().getUserNumber(), 2);
    EXPECT_EQ(ioMInstanceOf(16, trigger), quint32(gone));
    EXPECT_EQ(ioMInstanceOf(18, action), quint32(gone));
    EXPECT_EQ(users(41, quint32(gone), 16), std::set<quint32>{trigger});
    EXPECT_EQ(users(41, quint32(gone), 18), std::set<quint32>{action});

    command.redo();
    EXPECT_FALSE(instance(gone));
    EXPECT_EQ(ioMInstanceOf(16, trigger), 0xFFFFFFFFu);
}

TEST_F(InstanceCommands, APropertyCommandTouchesOnlyInstancesItChanges)
{
    const qint32 moduleId = addModule();
    const QString host = QStringLiteral("host");
    const qint32 a = addInstance(moduleId, {{host, QStringLiteral("10.0.0.5")}});
    const qint32 b = addInstance(moduleId, {{host, QStringLiteral("10.0.0.5")}});
    const qint32 c = addInstance(moduleId, {{host, QStringLiteral("10.0.0.1")}});
    IoMIdBits bits(64);
    bits.set(quint32(a)).set(quint32(b)).set(quint32(c));

    SetIoMInstancePropertyValueCommand command(bits, host, QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(command.prepare());
    EXPECT_EQ(command.pendingValues().size(), 1u);
    command.redo();
    EXPECT_EQ(instance(c)->propertyValue(host).toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(command.pendingValues().at(quint32(c)).toString(), QStringLiteral("10.0.0.1"));
    command.undo();
    EXPECT_EQ(instance(c)->propertyValue(host).toString(), QStringLiteral("10.0.0.1"));
    command.redo();
    EXPECT_EQ(instance(c)->propertyValue(host).toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(command.pendingValues().at(quint32(c)).toString(), QStringLiteral("10.0.0.1"));

    // Nothing to change, or a property no instance holds: refused.
    SetIoMInstancePropertyValueCommand same(bits, host, QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(same.prepare());
    SetIoMInstancePropertyValueCommand unknown(bits, QStringLiteral("port"), 80);
    EXPECT_FALSE(unknown.prepare());
}

} // namespace
