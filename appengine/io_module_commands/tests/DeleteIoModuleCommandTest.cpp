// Deleting a module with its dependants and undoing it; the removal set's trimming and list
// positions; module property values.

#include "appengine/io_module_commands/DeleteIoModuleCommands.h"
#include "appengine/io_module_commands/tests/IoModuleCommandTestSupport.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace IoModuleCommandTest;

namespace {

class DeleteCommands : public Project {
protected:
    QString moduleFolder() const { return working + QStringLiteral("/io_modules/") + IoModuleLibrary::folderName(RelayUuid); }
    std::vector<quint32> conditionsOf(quint32 trigger) const { return get<Trigger>(16, trigger)->getConditionIds(); }
    std::vector<quint32> actionsOf(quint32 trigger) const { return get<Trigger>(16, trigger)->getActionIds(); }
};

TEST_F(DeleteCommands, AModuleLeavesWithItsInstancesAndTriggersAndUndoBringsThemBackInPlace)
{
    const qint32 moduleId = addModule();
    const qint32 first = addInstance(moduleId);
    const qint32 second = addInstance(moduleId);
    const quint16 triggerType = module(moduleId)->typeNumber(16, 0);
    const quint16 conditionType = module(moduleId)->typeNumber(17, 0);
    const quint16 actionType = module(moduleId)->typeNumber(18, 0);
    const quint32 trigger = addTca(16, triggerType, first, moduleId);
    const quint32 condition = addTca(17, conditionType, first, moduleId, {}, qint32(trigger));
    const quint32 action = addTca(18, actionType, second, moduleId, {}, qint32(trigger));
    // A trigger of no module that holds one of this module's conditions between two others.
    const quint32 foreign = addTca(16, 999, -1, -1);
    const quint32 before = addTca(17, 998, -1, -1, {}, qint32(foreign));
    const quint32 ours = addTca(17, conditionType, second, moduleId, {}, qint32(foreign));
    const quint32 after = addTca(17, 997, -1, -1, {}, qint32(foreign));
    const IoMTypeTracker typesBefore = tracker();

    DeleteIoModuleCommand command(RelayUuid, &library);
    ASSERT_TRUE(command.prepare());
    EXPECT_EQ(command.moduleId(), moduleId);
    // The trigger's own members leave with it.
    EXPECT_TRUE(command.removalSet().triggers().test(trigger));
    EXPECT_FALSE(command.removalSet().conditions().test(condition));
    EXPECT_FALSE(command.removalSet().actions().test(action));
    EXPECT_TRUE(command.removalSet().conditions().test(ours));

    command.redo();
    EXPECT_FALSE(module(moduleId));
    EXPECT_FALSE(instance(first));
    EXPECT_FALSE(instance(second));
    for (auto [kind, id] : std::vector<std::pair<quint32, quint32>>{{16, trigger}, {17, condition}, {18, action}, {17, ours}})
        EXPECT_FALSE(Archive::getObject(kind, id)) << kind << " " << id;
    EXPECT_EQ(conditionsOf(foreign), (std::vector<quint32>{before, after}));
    EXPECT_FALSE(get<TriggerDirectory>(0, 7)->numberOf(trigger));
    EXPECT_FALSE(library.contains(RelayUuid));
    EXPECT_FALSE(QFileInfo::exists(moduleFolder()));
    EXPECT_EQ(tracker().findType({16, triggerType}), IoMTypeTracker::NoModule);

    command.undo();
    ASSERT_TRUE(module(moduleId));
    EXPECT_TRUE(instance(first));
    EXPECT_EQ(instance(second)->userObjectId().getUserNumber(), 2);
    EXPECT_EQ(conditionsOf(trigger), std::vector<quint32>{condition});
    EXPECT_EQ(actionsOf(trigger), std::vector<quint32>{action});
    EXPECT_EQ(conditionsOf(foreign), (std::vector<quint32>{before, ours, after}));
    EXPECT_EQ(get<TriggerDirectory>(0, 7)->numberOf(trigger), 10.0 * (trigger + 1));
    EXPECT_TRUE(tracker() == typesBefore);
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_TRUE(QFileInfo(moduleFolder() + QStringLiteral("/package.json")).isFile());
    EXPECT_EQ(users(40, quint32(moduleId), 41), (std::set<quint32>{quint32(first), quint32(second)}));
    EXPECT_EQ(users(40, quint32(moduleId), 17), (std::set<quint32>{condition, ours}));
    EXPECT_EQ(users(41, quint32(first), 16), std::set<quint32>{trigger});

    // Redo removes the same objects again.
    command.redo();
    EXPECT_FALSE(instance(first));
    EXPECT_FALSE(Archive::getObject(16, trigger));
    EXPECT_EQ(conditionsOf(foreign), (std::vector<quint32>{before, after}));
    command.undo();
    EXPECT_EQ(conditionsOf(foreign), (std::vector<quint32>{before, ours, after}));
}

TEST_F(DeleteCommands, ATriggerDeletedMeanwhileIsDroppedAndRemovedMembersReturnInOrder)
{
    const qint32 moduleId = addModule();
    const quint16 conditionType = module(moduleId)->typeNumber(17, 0);
    // Two of this module's conditions in one foreign trigger, around one of another type.
    const quint32 foreign = addTca(16, 999, -1, -1);
    const quint32 a = addTca(17, conditionType, -1, moduleId, {}, qint32(foreign));
    const quint32 other = addTca(17, 998, -1, -1, {}, qint32(foreign));
    const quint32 b = addTca(17, conditionType, -1, moduleId, {}, qint32(foreign));
    const quint32 trigger = addTca(16, module(moduleId)->typeNumber(16, 0), -1, moduleId);
    edit([&] {
        Archive::removeObject(16, Archive::getObject(16, trigger));
        Archive::editObject(0, 7).as<TriggerDirectory>()->release(trigger);
    });
    IoMTcaRemovalSet set;
    set.add(16, trigger);
    set.add(17, a);
    set.add(17, b);
    set.dropMissingTriggers();
    EXPECT_FALSE(set.triggers().test(trigger));
    EXPECT_TRUE(set.triggerOrderKeys().empty());
    edit([&] { set.remove(); });
    EXPECT_EQ(conditionsOf(foreign), std::vector<quint32>{other});
    // Put back in the reverse of the removal order, each lands at its old position.
    edit([&] { set.restore(); });
    EXPECT_EQ(conditionsOf(foreign), (std::vector<quint32>{a, other, b}));
}

TEST_F(DeleteCommands, UndoMakesTheProjectModuleCurrentAgainOverADownloadedCopy)
{
    ASSERT_TRUE(writeIom(dir.filePath(QStringLiteral("downloaded/relay.iom")), {}));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(working, progress);
    const IoModuleLibraryEntry entry = *library.findEntry(RelayUuid);
    qint32 moduleId = -1;
    edit([&] { moduleId = BrevixOperations::loadIoModule(library, entry, {}); });
    ASSERT_EQ(library.location(RelayUuid), 0);

    DeleteIoModuleCommand command(RelayUuid, &library);
    ASSERT_TRUE(command.prepare());
    command.redo();
    EXPECT_EQ(library.location(RelayUuid), 2);
    command.undo();
    EXPECT_EQ(library.location(RelayUuid), 0);
    EXPECT_EQ(library.findEntry(RelayUuid)->sourcePath, entry.sourcePath);
    EXPECT_TRUE(module(moduleId));
}

TEST_F(DeleteCommands, ModulePropertyCommandsRefuseNoChangeAndUnknownNames)
{
    const qint32 moduleId = addModule();
    const QString retries = QStringLiteral("retries");
    ASSERT_EQ(module(moduleId)->propertyValue(retries).toInt(), 3);
    SetIoModulePropertyValueCommand same(moduleId, retries, 3);
    EXPECT_FALSE(same.prepare());
    SetIoModulePropertyValueCommand unknown(moduleId, QStringLiteral("timeout"), 5);
    EXPECT_FALSE(unknown.prepare());

    SetIoModulePropertyValueCommand first(moduleId, retries, 5);
    ASSERT_TRUE(first.prepare());
    first.redo();
    EXPECT_EQ(module(moduleId)->propertyValue(retries).toInt(), 5);
    SetIoModulePropertyValueCommand second(moduleId, retries, 7);
    ASSERT_TRUE(second.prepare());
    second.redo();
    EXPECT_EQ(module(moduleId)->propertyValue(retries).toInt(), 7);
    second.undo();
    first.undo();
    EXPECT_EQ(module(moduleId)->propertyValue(retries).toInt(), 3);
    first.redo();
    EXPECT_EQ(module(moduleId)->propertyValue(retries).toInt(), 5);
}

} // namespace
