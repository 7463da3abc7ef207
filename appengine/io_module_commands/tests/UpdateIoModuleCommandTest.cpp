// Updating a project module to another version: template and property matching by name and
// alias, value conversion, removals the user must agree to, and exact undo and redo.

#include "appengine/io_module_commands/UpdateIoModuleCommand.h"
#include "appengine/io_module_commands/tests/IoModuleCommandTestSupport.h"
#include "archive/project/IoMVariable.h"
#include "io_modules/IoModulePackage.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace IoModuleCommandTest;

namespace {

class UpdateCommand : public Project {
protected:
    QString writeVersion(const char* name, const PackageSpec& spec)
    {
        const QString folder = dir.filePath(QLatin1String(name));
        writePackage(folder, spec);
        return folder;
    }
    static PackageSpec newer()
    {
        PackageSpec spec;
        spec.version = QStringLiteral("1.3.0");
        return spec;
    }
    const IoMTriggerData& data(quint32 kind, quint32 id) const
    {
        return *BrevixOperations::ioMTriggerDataOf(Archive::getObject(kind, id), kind);
    }
};

TEST_F(UpdateCommand, AmbiguousTemplatesAndPropertiesAreRefused)
{
    PackageSpec old;
    old.triggers = QJsonArray{tca("Press"), tca("Hold")};
    addModule(old);

    PackageSpec byTwo = newer();
    byTwo.triggers = QJsonArray{tca("Press", {}, QJsonArray{"Hold"})};
    UpdateIoModuleCommand command(RelayUuid, writeVersion("two", byTwo), &library);
    EXPECT_FALSE(command.prepare());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("Unable to update the IO module. A Trigger template exists in the updated version which could "
                             "be matched against multiple property templates in the current version."));

    prompts.shown.clear();
    PackageSpec byProperty = newer();
    byProperty.triggers = old.triggers;
    QJsonObject attempts = spinbox("attempts", 0, 9, 3);
    attempts.insert("aka", QJsonArray{"retries", "count"});
    byProperty.moduleProperties = QJsonArray{attempts};
    // A renamed property whose alias is the old name matches it.
    UpdateIoModuleCommand fine(RelayUuid, writeVersion("ok", byProperty), &library);
    EXPECT_TRUE(fine.prepare());
    EXPECT_TRUE(prompts.shown.empty()) << prompts.texts().join(u'|').toStdString();

    // A different UUID.
    PackageSpec other = newer();
    other.uuid = QUuid::fromString(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000002}"));
    UpdateIoModuleCommand mismatch(RelayUuid, writeVersion("other", other), &library);
    EXPECT_FALSE(mismatch.prepare());
    EXPECT_EQ(prompts.texts().back(), QStringLiteral("The UUIDs of these modules do not match."));

    // A broken package shows all its messages.
    PackageSpec broken = newer();
    broken.instanceProperties = QJsonArray{QJsonObject{{"name", "x"}, {"type", "int"}}};
    UpdateIoModuleCommand refused(RelayUuid, writeVersion("broken", broken), &library);
    EXPECT_FALSE(refused.prepare());
    EXPECT_EQ(prompts.shown.back().kind, QStringLiteral("list"));
    EXPECT_FALSE(prompts.shown.back().text.isEmpty());
}

TEST_F(UpdateCommand, ValuesCarryOverByNameAndAliasAndConvertToTheNewEditors)
{
    PackageSpec old;
    old.instanceProperties = QJsonArray{lineEdit("host", "10.0.0.1"), spinbox("level", 0, 200, 10),
                                        spinbox("gain", 0, 200, 10), spinbox("bound", 0, 200, 10)};
    const qint32 moduleId = addModule(old);
    const QVariant variable = QVariant::fromValue(IoMVariable{4, 1});
    const qint32 high = addInstance(moduleId, {{"host", "10.9.9.9"}, {"level", 150}, {"gain", 150}, {"bound", variable}});
    const qint32 low = addInstance(moduleId, {{"host", "10.9.9.8"}, {"level", 50}, {"gain", 20}, {"bound", 5}});

    PackageSpec next = newer();
    QJsonObject address = lineEdit("address", "192.168.0.1");
    address.insert("aka", QJsonArray{"host"});
    next.instanceProperties = QJsonArray{address, spinbox("level", 0, 100, 42), lineEdit("gain", "x"),
                                         spinbox("bound", 0, 1, 0), lineEdit("extra", "new")};
    UpdateIoModuleCommand command(RelayUuid, writeVersion("next", next), &library);
    ASSERT_TRUE(command.prepare());
    command.redo();
    ASSERT_FALSE(command.hasFailed());
    const IoMPropertyValues a = instance(high)->propertyValues();
    EXPECT_EQ(a.at("address").toString(), QStringLiteral("10.9.9.9")); // renamed, alias
    EXPECT_EQ(a.at("level").toInt(), 42);                              // out of the new range
    EXPECT_EQ(a.at("gain").toString(), QStringLiteral("x"));           // other type: new default
    EXPECT_EQ(a.at("bound"), variable);                                // bound to a variable
    EXPECT_EQ(a.at("extra").toString(), QStringLiteral("new"));
    EXPECT_EQ(a.count("host"), 0u);
    EXPECT_EQ(instance(low)->propertyValue("level").toInt(), 50);
    EXPECT_EQ(instance(low)->propertyValue("bound").toInt(), 0);
    EXPECT_EQ(module(moduleId)->package().version.toString(true), QStringLiteral("1.3.0"));
    EXPECT_EQ(library.findEntry(RelayUuid)->module.package().version.toString(true), QStringLiteral("1.3.0"));

    // A property the instance never stored takes the new default instead of failing.
    const IoMPropertyValues missing = UpdateIoModuleCommand::convertPropertyValues(
        {}, module(moduleId)->configuration().instanceProperties(), module(moduleId)->configuration().instanceProperties(),
        {{0, 0}, {1, 1}});
    EXPECT_EQ(missing.at("level").toInt(), 42);
}

TEST_F(UpdateCommand, ADroppedConditionTypeAsksAndNoChangesNothing)
{
    const qint32 moduleId = addModule();
    const quint32 condition = addTca(17, module(moduleId)->typeNumber(17, 0), -1, moduleId);
    PackageSpec next = newer();
    next.conditions = QJsonArray{tca("Open")};
    const QString folder = writeVersion("next", next);
    prompts.answers = {false};
    UpdateIoModuleCommand declined(RelayUuid, folder, &library);
    EXPECT_FALSE(declined.prepare());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, QStringLiteral("question"));
    EXPECT_TRUE(Archive::getObject(17, condition));
    EXPECT_EQ(module(moduleId)->package().version.toString(true), QStringLiteral("1.2.0"));
    EXPECT_EQ(library.findEntry(RelayUuid)->module.package().version.toString(true), QStringLiteral("1.2.0"));

    prompts.answers = {true};
    UpdateIoModuleCommand accepted(RelayUuid, folder, &library);
    ASSERT_TRUE(accepted.prepare());
    accepted.redo();
    EXPECT_FALSE(Archive::getObject(17, condition));
    accepted.undo();
    EXPECT_TRUE(Archive::getObject(17, condition));
}

TEST_F(UpdateCommand, UpdateUndoRedoUndoRestoresEverythingExactly)
{
    PackageSpec old;
    old.triggers = QJsonArray{tca("Press", QJsonArray{spinbox("count", 0, 200, 1)}), tca("Hold")};
    old.moduleProperties = QJsonArray{spinbox("retries", 0, 200, 3)};
    const qint32 moduleId = addModule(old);
    edit([&] {
        Archive::editObject(40, quint32(moduleId)).as<IoModule>()->setPropertyValues({{"retries", 150}});
    });
    const qint32 inst = addInstance(moduleId, {{"host", "10.1.1.1"}});
    const IoModule& m = *module(moduleId);
    const quint32 press = addTca(16, m.typeNumber(16, 0), inst, moduleId, {{"count", 150}});
    const quint32 hold = addTca(16, m.typeNumber(16, 1), inst, moduleId);
    const quint32 action = addTca(18, m.typeNumber(18, 0), inst, moduleId, {}, qint32(press));

    // The new version swaps the order of the triggers, drops "Hold" and narrows two ranges.
    PackageSpec next = newer();
    next.name = QStringLiteral("Relay II");
    next.triggers = QJsonArray{tca("Tap"), tca("Press", QJsonArray{spinbox("count", 0, 100, 7)})};
    next.moduleProperties = QJsonArray{spinbox("retries", 0, 100, 4)};
    prompts.answers = {true};
    UpdateIoModuleCommand command(RelayUuid, writeVersion("next", next), &library);
    ASSERT_TRUE(command.prepare());

    const IoModule before = *module(moduleId);
    const IoMInstance instanceBefore = *instance(inst);
    const IoMTriggerData pressBefore = data(16, press);
    const IoMTypeTracker typesBefore = tracker();

    command.redo();
    ASSERT_FALSE(command.hasFailed());
    const IoModule after = *module(moduleId);
    EXPECT_EQ(after.package().name, QStringLiteral("Relay II"));
    EXPECT_EQ(after.propertyValue("retries").toInt(), 4);
    EXPECT_FALSE(Archive::getObject(16, hold));
    EXPECT_EQ(data(16, press).values.at("count").toInt(), 7);
    EXPECT_EQ(after.templateIndexOfType({16, data(16, press).typeIndex}), 1);
    EXPECT_TRUE(Archive::getObject(18, action));
    const IoMTriggerData pressAfter = data(16, press);

    command.undo();
    EXPECT_TRUE(*module(moduleId) == before);
    EXPECT_TRUE(*instance(inst) == instanceBefore);
    EXPECT_TRUE(data(16, press) == pressBefore);
    EXPECT_TRUE(Archive::getObject(16, hold));
    EXPECT_TRUE(tracker() == typesBefore);
    EXPECT_EQ(library.findEntry(RelayUuid)->module.package().version.toString(true), QStringLiteral("1.2.0"));
    EXPECT_EQ(users(40, quint32(moduleId), 16), (std::set<quint32>{press, hold}));

    command.redo();
    EXPECT_TRUE(*module(moduleId) == after);
    EXPECT_TRUE(data(16, press) == pressAfter);
    EXPECT_FALSE(Archive::getObject(16, hold));

    command.undo();
    EXPECT_TRUE(*module(moduleId) == before);
    EXPECT_EQ(module(moduleId)->propertyValue("retries").toInt(), 150);
    EXPECT_TRUE(data(16, press) == pressBefore);
    EXPECT_TRUE(tracker() == typesBefore);
    EXPECT_TRUE(QFileInfo(working + QStringLiteral("/io_modules/") + IoModuleLibrary::folderName(RelayUuid)
                          + QStringLiteral("/package.json"))
                    .isFile());
}

TEST_F(UpdateCommand, AnUpdateWhoseEditRollsBackKeepsTheOldModuleFiles)
{
    addModule();
    UpdateIoModuleCommand command(RelayUuid, writeVersion("next", newer()), &library);
    ASSERT_TRUE(command.prepare());
    edit([] { Archive::removeObject(0, Archive::getObject(0, IoMTypeTracker::ObjectId)); });
    command.redo();
    EXPECT_TRUE(command.hasFailed());
    const IoModuleLibraryEntry* entry = library.findEntry(RelayUuid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location, 0);
    EXPECT_EQ(entry->module.package().version.toString(true), QStringLiteral("1.2.0"));
    IoModulePackage files(library.moduleFolder(RelayUuid));
    files.load();
    EXPECT_TRUE(files.isValid());
    EXPECT_EQ(files.module().package().version.toString(true), QStringLiteral("1.2.0"));
}

} // namespace
