#include "appengine/io_module_commands/IoModuleOperations.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "commands/TriggerRemoval.h"
#include "commands/operations/ArrayCapacity.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModuleLibrary.h"
#include "os/FileUtils.h"
#include "programming/Trigger.h"

namespace BrevixOperations {

namespace {

constexpr quint32 ModuleArray = IoModule::ArrayId;
constexpr quint32 InstanceArray = IoMInstance::ArrayId;
constexpr quint32 NoId = 0xFFFFFFFFu;

IoMTypeTracker* editTypeTracker()
{
    Archive::ObjectPtr object = Archive::editObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId);
    IoMTypeTracker* tracker = object.as<IoMTypeTracker>();
    if (!tracker)
        throw Archive::archive_exception(26, IoMTypeTracker::ObjectId, IoMTypeTracker::ArrayId, 0);
    return tracker;
}

// Kinds 16, 17, 18, each template list in order: one new type number per template.
void allocateTypes(IoModule& module, quint32 moduleId, IoMTypeTracker& tracker)
{
    for (quint32 kind : {16u, 17u, 18u}) {
        const IoMTemplateList& templates = module.findTemplates(kind);
        for (std::size_t i = 0; i < templates.size(); ++i)
            module.setTemplateIndexOfType(IoMTypeKey{kind, tracker.allocateType(kind, moduleId)}, quint16(i));
    }
}

} // namespace

qint32 createIoMInstance(qint32 moduleId, const IoMPropertyValues& values)
{
    auto* instance = new IoMInstance;
    Archive::ObjectPtr object(instance);
    instance->setModuleNumber(quint32(moduleId));
    instance->setPropertyValues(values);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(InstanceArray, id, object);
    instance->userObjectId().setUserNumber(qint32(UsageTracker::allocateNumber(InstanceArray, quint32(moduleId))));
    UsageTracker::addUse(ModuleArray, quint32(moduleId), InstanceArray, id);
    UsageTracker::addGuiFeatureUse(IoModuleFeature);
    return qint32(id);
}

void removeIoMInstance(IoMInstanceUndoRecord& record)
{
    const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObject(InstanceArray, quint32(record.instanceId)));
    if (!instance)
        throw Archive::archive_exception(26, quint32(record.instanceId), InstanceArray, 0);
    record.savedInstance = Archive::ConstObjectPtr<>(instance);
    Archive::removeObject(InstanceArray, instance);
    UsageTracker::removeUse(ModuleArray, instance->moduleNumber(), InstanceArray, quint32(record.instanceId));
    UsageTracker::releaseNumber(InstanceArray, quint32(instance->userObjectId().getUserNumber()),
                                instance->moduleNumber());
    UsageTracker::removeGuiFeatureUse(IoModuleFeature);
}

void restoreIoMInstance(IoMInstanceUndoRecord& record)
{
    const Archive::ConstObjectPtr<IoMInstance> instance(record.savedInstance);
    if (!instance)
        throw Archive::archive_exception(23, quint32(record.instanceId), InstanceArray, 0);
    Archive::restoreObject(InstanceArray, instance, 0xFFFFFFFFu);
    relinkIoMInstance(record.instanceId, record.links, true);
    UsageTracker::addUse(ModuleArray, instance->moduleNumber(), InstanceArray, quint32(record.instanceId));
    UsageTracker::claimNumber(InstanceArray, quint32(instance->userObjectId().getUserNumber()), false,
                              instance->moduleNumber());
    UsageTracker::addGuiFeatureUse(IoModuleFeature);
    record.savedInstance = {};
}

bool setIoMInstanceNumberOf(quint32 arrayId, quint32 objectId, quint32 instance)
{
    Archive::ObjectPtr object = Archive::editObject(arrayId, objectId);
    if (auto* t = object.as<Trigger>(); t && t->triggerData().ioModuleRecord()) {
        t->setIoMInstanceNumber(instance);
        return true;
    }
    if (auto* c = object.as<TriggerCondition>(); c && c->conditionData().ioModuleRecord()) {
        c->setIoMInstanceNumber(instance);
        return true;
    }
    if (auto* a = object.as<TriggerAction>(); a && a->actionData().ioModuleRecord()) {
        a->setIoMInstanceNumber(instance);
        return true;
    }
    return false;
}

const IoMTriggerData* ioMTriggerDataOf(const Archive::ConstObjectPtr<>& object, quint32 arrayId)
{
    return ioModuleRecordOf(arrayId, object);
}

bool editIoMTriggerData(quint32 arrayId, quint32 objectId, const std::function<void(IoMTriggerData&)>& change)
{
    Archive::ObjectPtr object = Archive::editObject(arrayId, objectId);
    auto apply = [&](auto data, auto set) {
        IoMTriggerData* record = data.ioModuleRecord();
        if (!record)
            return false;
        change(*record);
        set(data);
        return true;
    };
    if (auto* t = object.as<Trigger>())
        return apply(t->triggerData(), [t](const TriggerData& d) { t->setTriggerData(d); });
    if (auto* c = object.as<TriggerCondition>())
        return apply(c->conditionData(), [c](const TriggerConditionData& d) { c->setConditionData(d); });
    if (auto* a = object.as<TriggerAction>())
        return apply(a->actionData(), [a](const TriggerActionData& d) { a->setActionData(d); });
    return false;
}

void relinkIoMInstance(qint32 instanceId, const std::map<quint32, std::set<quint32>>& links, bool set)
{
    for (quint32 arrayId : {16u, 17u, 18u}) {
        const auto it = links.find(arrayId);
        if (it == links.end())
            continue;
        for (quint32 objectId : it->second)
            setIoMInstanceNumberOf(arrayId, objectId, set ? quint32(instanceId) : NoId);
    }
}

bool checkIoMInstanceCapacity(quint32 count)
{
    return checkArrayCapacity(InstanceArray, count);
}

bool checkIoModuleCapacity(quint32 count)
{
    return checkArrayCapacity(ModuleArray, count);
}

QString moduleBackupPath(const QString& backupFolder)
{
    return backupFolder + QStringLiteral("/module");
}

const IoModuleLibraryEntry* backUpModuleFolder(const IoModuleLibrary& library, const QUuid& uuid,
                                               const QString& backupFolder)
{
    const IoModuleLibraryEntry* entry = library.findEntry(uuid);
    if (!entry || backupFolder.isEmpty())
        return nullptr;
    const QString folder = library.moduleFolder(uuid);
    if (folder.isEmpty() || !copyPathRecursively(folder, moduleBackupPath(backupFolder), true))
        return nullptr;
    return entry;
}

qint32 addIoModule(const IoModule& description, const QString& sourcePath, const IoMPropertyValues& values,
                   qint32 requestedId)
{
    auto* module = new IoModule(description);
    Archive::ObjectPtr object(module);
    module->clearTypeMappings();
    module->setSourcePath(sourcePath);
    module->setPropertyValues(values);
    Archive::ObjectId id = requestedId < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(requestedId);
    Archive::addObject(ModuleArray, id, object);
    UsageTracker::addGuiFeatureUse(IoModuleFeature);
    allocateTypes(*module, id, *editTypeTracker());
    UsageTracker::addIoModule(qint32(id), module->package().uuid);
    return qint32(id);
}

qint32 loadIoModule(IoModuleLibrary& library, const IoModuleLibraryEntry& entry, const IoMPropertyValues& values)
{
    // The entry may live in the library: copy what is needed before the library changes.
    const QUuid uuid = entry.uuid;
    const int location = entry.location;
    const qint32 id = addIoModule(entry.module, entry.sourcePath, values, -1);
    if (location != IoModuleLibrary::Project)
        library.setLocation(uuid, IoModuleLibrary::Project);
    return id;
}

void removeIoModule(IoModuleUndoRecord& record)
{
    const Archive::ConstObjectPtr<IoModule> module(Archive::getObject(ModuleArray, quint32(record.moduleId)));
    if (!module)
        throw Archive::archive_exception(26, quint32(record.moduleId), ModuleArray, 0);
    record.savedModule = Archive::ConstObjectPtr<>(module);
    Archive::removeObject(ModuleArray, module);
    IoMTypeTracker* tracker = editTypeTracker();
    UsageTracker::removeIoModule(module->package().uuid);
    tracker->releaseTypesOf(*module);
    UsageTracker::removeGuiFeatureUse(IoModuleFeature);
}

void restoreIoModule(IoModuleUndoRecord& record)
{
    const Archive::ConstObjectPtr<IoModule> saved(record.savedModule);
    if (!saved)
        throw Archive::archive_exception(23, quint32(record.moduleId), ModuleArray, 0);
    Archive::restoreObject(ModuleArray, saved, 0xFFFFFFFFu);
    const Archive::ConstObjectPtr<IoModule> module(Archive::getObjectInContext(ModuleArray, quint32(record.moduleId)));
    editTypeTracker()->claimTypesOf(*module, quint32(record.moduleId));
    UsageTracker::addIoModule(record.moduleId, module->package().uuid);
    UsageTracker::addGuiFeatureUse(IoModuleFeature);
    record.savedModule = {};
}

void swapIoModule(IoModuleUndoRecord& record, bool allocate)
{
    const quint32 id = quint32(record.moduleId);
    const Archive::ConstObjectPtr<IoModule> current(Archive::getObject(ModuleArray, id));
    const Archive::ConstObjectPtr<IoModule> incoming(record.savedModule);
    if (!current || !incoming)
        throw Archive::archive_exception(26, id, ModuleArray, 0);
    Archive::replaceObject(ModuleArray, id, current.sequenceNumber(), incoming);
    UsageTracker::removeIoModule(current->package().uuid);
    IoMTypeTracker* tracker = editTypeTracker();
    tracker->releaseTypesOf(*current);
    Archive::ObjectPtr object = Archive::editObject(ModuleArray, id);
    IoModule* module = object.as<IoModule>();
    if (!module)
        throw Archive::archive_exception(26, id, ModuleArray, 0);
    UsageTracker::addIoModule(record.moduleId, module->package().uuid);
    if (allocate) {
        module->clearTypeMappings();
        allocateTypes(*module, id, *tracker);
    } else {
        tracker->claimTypesOf(*module, id);
    }
    record.savedModule = Archive::ConstObjectPtr<>(current);
}

} // namespace BrevixOperations
