#include "appengine/io_module_commands/CreateIoModuleCommands.h"

#include "appengine/UserPrompts.h"
#include "io_modules/IoModuleApiVersions.h"
#include "io_modules/IoModuleFile.h"
#include "io_modules/IoModulePackage.h"
#include "object_models/ArchiveObjectEvent.h"
#include "nimbet_core/Branding.h"
#include "object_models/ControllerApiVersion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSignalBlocker>

#include <stdexcept>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CreateIoModuleCommand", text);
}

QString packageFilePath(const QString& folder)
{
    return folder + u'/' + QLatin1String(IoModulePackageFiles::PackageFileName);
}

// Blocks the library's signals for a scope and gives the previous state back, also on failure.
class BlockedLibrary {
public:
    explicit BlockedLibrary(IoModuleLibrary* library) : m_blocker(library) {}

private:
    QSignalBlocker m_blocker;
};

} // namespace

bool checkControllerApiVersion(const IoModule& description)
{
    const quint16 required = description.package().controllerApiVersion;
    const quint16 current = currentControllerApiVersion();
    if (current >= required)
        return true;
    UserPrompts::current().information(
        QCoreApplication::translate("QObject", "Add IO module to project"),
        QCoreApplication::translate("QObject", "%1 requires a controller API version of %2 or later.\nThe current version is %3.")
            .arg(description.package().name, controllerApiVersionText(required), controllerApiVersionText(current)));
    return false;
}

void announceCreatedIoModule(IoModuleLibrary* library, qint32 moduleId, qint32 instanceId)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QCoreApplication::postEvent(app, new ObjectCreatedEvent(IoModule::ArrayId, quint32(moduleId)));
        QCoreApplication::postEvent(app, new ObjectCreatedEvent(41, quint32(instanceId)));
    }
    if (library)
        emit library->libraryChanged();
}

// ---- CreateIoModuleCommand

CreateIoModuleCommand::CreateIoModuleCommand(const QString& sourcePath, IoModuleLibrary* library, QUndoCommand* parent)
    : ArchiveCommand(tr("Create IO module from a directory or .%1 file")
                         .arg(QLatin1String(IoModulePackageFiles::IoModuleFileExtension)),
                     parent)
    , m_library(library)
    , m_sourcePath(sourcePath)
    , m_snapshot(std::make_unique<QTemporaryDir>())
{
    m_module.library = library;
}

CreateIoModuleCommand::~CreateIoModuleCommand() = default;

bool CreateIoModuleCommand::prepare()
{
    const bool moduleRoom = BrevixOperations::checkIoModuleCapacity(1);
    const bool instanceRoom = BrevixOperations::checkIoMInstanceCapacity(1);
    UserPrompts& prompts = UserPrompts::current();
    if (!moduleRoom) {
        prompts.information(tr("Create IO module"), tr("There is no more capacity for IO modules in the project."));
        return false;
    }
    if (!instanceRoom) {
        prompts.information(tr("Create IO module"), tr("There is no more capacity for IO module instances in the project."));
        return false;
    }
    if (!m_library || !m_snapshot->isValid())
        return false;

    QString packageFolder;
    if (QFileInfo(m_sourcePath).isDir()) {
        m_sourceKind = 0;
        packageFolder = m_sourcePath;
    } else {
        m_sourceKind = 1;
        QFile file(m_sourcePath);
        IoModuleFile iom;
        if (!file.open(QIODevice::ReadOnly) || !iom.read(&file) || !iom.extractTo(m_snapshot->path()))
            return false;
        packageFolder = m_snapshot->path();
    }
    IoModulePackage package(packageFolder);
    package.load();
    if (m_sourceKind == 0 && !package.copyTo(m_snapshot->path(), false))
        return false;
    m_uuid = package.module().package().uuid;
    if (!m_uuid.isNull() && m_library->contains(m_uuid) && m_library->location(m_uuid) == IoModuleLibrary::Project) {
        prompts.information(tr("Create IO module"), tr("A module with this UUID already exists in the project."));
        return false;
    }
    if (package.isValid())
        return checkControllerApiVersion(package.module());
    const SoftwareVersion api = package.module().package().ioModuleApiVersion;
    if (api != SoftwareVersion() && !isKnownIoModuleApiVersion(api)) {
        prompts.information(tr("Create IO module"),
                            tr("This module uses IO modules API version %1, which is not supported.\nA later version "
                               "of %2 is required to use this module.")
                                .arg(api.toString(), QString(Branding::applicationName)));
        return false;
    }
    prompts.information(tr("Create IO module"), tr("This module has errors. Please contact the module author."));
    return false;
}

bool CreateIoModuleCommand::importSnapshot()
{
    const IoModuleImportResult result = m_library->importModuleFolder(
        m_snapshot->path(), IoModuleLibrary::Project, packageFilePath(m_sourcePath), IoModuleLibrary::ReplaceAtProjectLocation);
    m_importReport = result.report;
    if (!result.uuid.isNull())
        m_uuid = result.uuid;
    return result.report.isEmpty() && !result.uuid.isNull();
}

void CreateIoModuleCommand::doArchiveEdit()
{
    if (!m_ok)
        return;
    BlockedLibrary blocked(m_library);
    if (!importSnapshot()) {
        // Nothing was added to the project: the edit ends and the command leaves the stack;
        // editFailed tells the user why.
        m_ok = false;
        throw std::runtime_error("the IO module could not be imported into the working folder");
    }
    try {
        if (lastRun() == NeverRun) {
            const IoModuleLibraryEntry* found = m_library->findEntry(m_uuid);
            if (!found)
                throw std::runtime_error("the imported IO module is not in the library");
            const IoModuleLibraryEntry entry = *found;
            m_module.moduleId = BrevixOperations::loadIoModule(*m_library, entry, entry.module.defaultModulePropertyValues());
            m_instance.instanceId = BrevixOperations::createIoMInstance(m_module.moduleId,
                                                                        entry.module.defaultInstancePropertyValues());
        } else {
            BrevixOperations::restoreIoModule(m_module);
            BrevixOperations::restoreIoMInstance(m_instance);
        }
    } catch (...) {
        // The edit rolls back: so does the import into the working folder.
        m_library->removeProjectModule(m_uuid);
        throw;
    }
}

void CreateIoModuleCommand::undoArchiveEdit()
{
    if (!m_ok)
        return;
    BrevixOperations::removeIoMInstance(m_instance);
    BrevixOperations::removeIoModule(m_module);
    // Last, so an archive error above leaves the module files in place.
    const Archive::ConstObjectPtr<IoModule> removed(m_module.savedModule);
    m_library->removeProjectModule(removed ? removed->package().uuid : m_uuid);
}

void CreateIoModuleCommand::contextCommitted()
{
    if (lastRun() == NeverRun && m_ok)
        announceCreatedIoModule(m_library, m_module.moduleId, m_instance.instanceId);
}

void CreateIoModuleCommand::editFailed()
{
    if (!m_ok && !m_importReport.isEmpty())
        UserPrompts::current().messageList(QStringLiteral("CreateIoModuleErrors"), tr("Create IO module"),
                                           m_importReport.allMessages());
}

// ---- LoadIoModuleAndCreateInstanceCommand

LoadIoModuleAndCreateInstanceCommand::LoadIoModuleAndCreateInstanceCommand(const IoModuleLibraryEntry& entry,
                                                                           IoModuleLibrary* library,
                                                                           const IoMPropertyValues& instanceValues,
                                                                           QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("LoadIoModuleAndCreateInstanceCommand", "Load and create IO module instance"),
                     parent)
    , m_library(library)
    , m_instanceValues(instanceValues)
    , m_entry(entry)
{
    m_module.library = library;
}

bool LoadIoModuleAndCreateInstanceCommand::prepare()
{
    m_savedLocation = m_entry.location;
    return m_library && checkControllerApiVersion(m_entry.module) && BrevixOperations::checkIoModuleCapacity(1)
           && BrevixOperations::checkIoMInstanceCapacity(1);
}

void LoadIoModuleAndCreateInstanceCommand::doArchiveEdit()
{
    BlockedLibrary blocked(m_library);
    try {
        if (lastRun() == NeverRun) {
            m_module.moduleId = BrevixOperations::loadIoModule(*m_library, m_entry,
                                                               m_entry.module.defaultModulePropertyValues());
            m_instance.instanceId = BrevixOperations::createIoMInstance(m_module.moduleId, m_instanceValues);
        } else {
            BrevixOperations::restoreIoModule(m_module);
            m_library->setLocation(m_entry.uuid, IoModuleLibrary::Project);
            BrevixOperations::restoreIoMInstance(m_instance);
        }
    } catch (...) {
        m_library->setLocation(m_entry.uuid, m_savedLocation);
        throw;
    }
}

void LoadIoModuleAndCreateInstanceCommand::undoArchiveEdit()
{
    BrevixOperations::removeIoMInstance(m_instance);
    BrevixOperations::removeIoModule(m_module);
    m_library->setLocation(m_entry.uuid, m_savedLocation);
}

void LoadIoModuleAndCreateInstanceCommand::contextCommitted()
{
    if (lastRun() == NeverRun)
        announceCreatedIoModule(m_library, m_module.moduleId, m_instance.instanceId);
}
