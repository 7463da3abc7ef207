#include "appengine/io_module_commands/DeleteIoModuleCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "io_modules/IoModuleLibrary.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>

// ---- DeleteIoModuleCommand

DeleteIoModuleCommand::DeleteIoModuleCommand(const QUuid& uuid, IoModuleLibrary* library, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("DeleteIoModuleCommand", "Delete IO module"), parent)
    , m_uuid(uuid)
    , m_backup(std::make_unique<QTemporaryDir>())
    , m_library(library)
{
    m_module.library = library;
}

DeleteIoModuleCommand::~DeleteIoModuleCommand() = default;

bool DeleteIoModuleCommand::prepare()
{
    if (!m_backup->isValid() || !m_library)
        return false;
    const IoModuleLibraryEntry* entry = BrevixOperations::backUpModuleFolder(*m_library, m_uuid, m_backup->path());
    if (!entry)
        return false;
    m_savedSourcePath = entry->sourcePath;
    m_moduleId = UsageTracker::ioModuleWithUuid(m_uuid);
    if (m_moduleId < 0)
        return false;
    for (quint32 kind : {16u, 17u, 18u})
        for (quint32 id : UsageTracker::usersOf(40, quint32(m_moduleId), kind))
            m_removals.add(kind, id);
    m_removals.dropMissingTriggers();
    m_removals.dropAttachedMembers();
    return true;
}

void DeleteIoModuleCommand::aboutToCreateContext()
{
    if (lastRun() != RanRedo)
        m_removals.deselect();
}

void DeleteIoModuleCommand::doArchiveEdit()
{
    m_removals.remove();
    if (lastRun() == NeverRun) {
        const Usage::IdSet ids = *UsageTracker::usersOf(40, quint32(m_moduleId), 41);
        for (quint32 id : ids) {
            IoMInstanceUndoRecord record;
            record.instanceId = qint32(id);
            BrevixOperations::removeIoMInstance(record);
            m_instances.push_back(std::move(record));
        }
        m_module.moduleId = m_moduleId;
    } else {
        for (IoMInstanceUndoRecord& record : m_instances)
            BrevixOperations::removeIoMInstance(record);
    }
    BrevixOperations::removeIoModule(m_module);
    // Last: an archive error above leaves the module's files where they were. The backup taken
    // in prepare brings them back on undo.
    m_library->removeProjectModule(m_uuid);
}

void DeleteIoModuleCommand::undoArchiveEdit()
{
    m_library->removeModule(m_uuid);
    m_library->importModuleFolder(BrevixOperations::moduleBackupPath(m_backup->path()), IoModuleLibrary::Project,
                                  m_savedSourcePath, IoModuleLibrary::AcceptMessagesAtProjectLocation);
    try {
        BrevixOperations::restoreIoModule(m_module);
        for (IoMInstanceUndoRecord& record : m_instances)
            BrevixOperations::restoreIoMInstance(record);
        m_removals.restore();
    } catch (...) {
        // The edit rolls back and the module stays deleted: so do its files, and the library
        // offers its library-folder copy again.
        m_library->removeProjectModule(m_uuid);
        throw;
    }
}

// ---- SetIoModulePropertyValueCommand

SetIoModulePropertyValueCommand::SetIoModulePropertyValueCommand(qint32 moduleId, const QString& name,
                                                                 const QVariant& value, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("SetIoModulePropertyValueCommand", "Set IO module property value"), parent)
    , m_moduleId(moduleId)
    , m_name(name)
    , m_value(value)
{
}

bool SetIoModulePropertyValueCommand::prepare()
{
    const Archive::ConstObjectPtr<IoModule> module(Archive::getObject(IoModule::ArrayId, quint32(m_moduleId)));
    if (!module)
        return false;
    // Only a value the module stores can be exchanged: a name it does not hold is refused here
    // rather than failing inside the edit.
    const auto& values = module->propertyValues();
    const auto found = values.find(m_name);
    return found != values.end() && found->second != m_value;
}

void SetIoModulePropertyValueCommand::exchange()
{
    Archive::ObjectPtr object = Archive::editObject(IoModule::ArrayId, quint32(m_moduleId));
    IoModule* module = object.as<IoModule>();
    if (!module)
        throw Archive::archive_exception(26, quint32(m_moduleId), IoModule::ArrayId, 0);
    IoMPropertyValues values = module->propertyValues();
    std::swap(values.at(m_name), m_value);
    module->setPropertyValues(values);
}
