#include "appengine/ControllerProjectSave.h"

#include "appengine/BrevixOrchelinProject.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/BinaryStream.h"
#include "archive/Stream.h"
#include "archive/project/ArchiveProject.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "archive/project/ModelInterfaces.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/ObjectFolder.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/FixtureResourceLibrary.h"
#include "nimbet_core/MessageHandler.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/SoftwareVersion.h"
#include "nimbet_core/io/FileArchive.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>

#include <mutex>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("BrevixOrchelinProject", text); }

// Held while a controller save lists the archive folder, so that a concurrent save of the
// project does not rewrite the array files under it.
std::mutex& contentMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool cancelled(const ProgressHandler* progress) { return progress && progress->isCancelRequested(); }

void setDetail(ProgressHandler* progress, const QString& text)
{
    if (progress)
        progress->setDetail(text);
}

void advance(ProgressHandler* progress)
{
    if (progress)
        progress->advance();
}

// The archive arrays of the project with the controller's own cuelist as "cuelist.molt". The
// cuelist goes through a private temporary folder, never a file of the working folder. False
// when an entry could not be added.
bool addArchiveFolder(const QString& workingFolder, FileArchive& archive, qint32 controllerId, int databaseId,
                      ProgressHandler* progress)
{
    const QString database = QLatin1String(ProjectFolderNames::Database);
    const QString folder = workingFolder + u'/' + database;
    if (controllerId < 0)
        return !QFileInfo::exists(folder) || archive.addPath(folder, database);

    std::lock_guard lock(contentMutex());
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QFileInfoList regular;
    for (const QFileInfo& file : files)
        if (!file.isSymLink() && file.fileName() != QLatin1String("cuelist.molt"))
            regular.append(file);
    if (progress)
        progress->beginStage(uint64_t(regular.size()) + 1);
    bool ok = true;
    for (const QFileInfo& file : regular) {
        ok = archive.addPath(file.filePath(), database + u'/' + file.fileName()) && ok;
        advance(progress);
    }
    QTemporaryDir cuelistFolder;
    const Archive::ArrayId cuelistArray = Archive::ArrayId(100 + controllerId);
    try {
        if (!cuelistFolder.isValid() || !Archive::findArray(cuelistArray, databaseId)
            || !Archive::saveArrayCopy(cuelistArray, cuelistFolder.path(), databaseId))
            throw Archive::archive_exception(2);
        const QStringList written = QDir(cuelistFolder.path()).entryList(QDir::Files);
        if (written.size() != 1
            || !archive.addPath(cuelistFolder.filePath(written.first()), database + QStringLiteral("/cuelist.molt")))
            throw Archive::archive_exception(2);
    } catch (const std::exception&) {
        ok = false;
    }
    if (progress)
        progress->endStage();
    return ok;
}

} // namespace

namespace ControllerProjectSave {

QByteArray manifest(const ControllerSaveOptions& options)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out;
        out.setDevice(&buffer);
        out << ManifestTag << ManifestVersion << quint32(options.controllerId) << options.controllerValue;
    }
    return buffer.data();
}

std::set<QUuid> mediaResourcesOfController(quint32 controllerId)
{
    std::set<QUuid> uuids;
    for (const auto& [clipId, flags] : UsageTracker::mediaClipsForController(controllerId)) {
        (void)flags;
        const Archive::ConstObjectPtr<MediaClip> clip(Archive::getObject(ProjectArrays::MediaClip, clipId));
        if (clip && !clip->resourceUuid().isNull())
            uuids.insert(clip->resourceUuid());
    }
    return uuids;
}

bool write(BrevixOrchelinProject& project, const ControllerSaveOptions& options, QIODevice* device,
           const ProjectFileHeader* header, quint64& bytesWritten, ProgressHandler* progress,
           const FixtureResourceLibrary* gobos)
{
    bytesWritten = 0;
    if (!device || (header && !header->write(device)))
        return false;
    FileArchive archive;
    archive.setProgressHandler(progress);
    if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
        return false;
    const bool forController = options.controllerId != -1;
    const QString working = project.folderPath();
    if (progress) {
        progress->setTitle(tr("Saving project"));
        progress->beginStage(forController ? 8 : 6);
    }
    const auto fail = [&] {
        archive.close();
        if (progress)
            progress->endStage();
        return false;
    };
    setDetail(progress, tr("Saving archive..."));
    const bool arraysOk = addArchiveFolder(working, archive, options.controllerId, project.databaseId(), progress);
    if (cancelled(progress))
        return fail();

    advance(progress);
    setDetail(progress, tr("Saving resources..."));
    try {
        const Archive::ConstObjectPtr<BrevixProjectResourceManager> resources(
            Archive::getObject(ProjectArrays::UsageTracker, ProjectArrays::ResourceManagerObject, project.databaseId()));
        if (resources) {
            BrevixProjectResourceManager copy(*resources);
            if (!copy.writeToArchive(archive, QLatin1String(ProjectFolderNames::Resources), options.resourceTypes,
                                     options.includedResources, options.presentResources, progress))
                return fail();
        }
    } catch (const Archive::archive_exception&) {
        return fail();
    }
    if (cancelled(progress))
        return fail();

    advance(progress);
    setDetail(progress, tr("Saving Gobos..."));
    if (gobos
        && !gobos->exportUsedGobos([&](const QString& entry, const QByteArray& data) { return archive.addData(data, entry); },
                                   QStringLiteral("gobos"), project.databaseId()))
        return fail();
    if (cancelled(progress))
        return fail();

    advance(progress);
    setDetail(progress, tr("Saving custom web interface..."));
    for (const char* name : {"custom_theme", "custom_certificate", "web_interface"}) {
        const QString path = working + u'/' + QLatin1String(name);
        const QFileInfo info(path);
        if (info.exists() && !info.isSymLink() && !archive.addPath(path, QLatin1String(name)))
            return fail();
    }
    if (cancelled(progress))
        return fail();

    advance(progress);
    setDetail(progress, tr("Saving IO modules..."));
    const QFileInfo modules(working + QStringLiteral("/io_modules"));
    if (modules.isDir() && !modules.isSymLink() && !archive.addPath(modules.filePath(), QStringLiteral("io_modules")))
        return fail();
    if (cancelled(progress))
        return fail();

    advance(progress);
    if (forController) {
        if (!writeMatrixEffects(project, archive, options.controllerId, options.presentResources, progress))
            return fail();
        advance(progress);
        setDetail(progress, tr("Saving manifest..."));
        if (!archive.addData(manifest(options), QLatin1String(ProjectFolderNames::MigrationManifest)))
            return fail();
        advance(progress);
    }
    const bool closed = archive.close();
    bytesWritten = quint64(archive.totalBytes());
    if (progress)
        progress->endStage();
    return closed && arraysOk;
}

bool prepareCommit(BrevixOrchelinProject& project, int saveKind, const QString& path, bool newFile,
                   MessageHandler& handler)
{
    const int db = project.databaseId();
    const bool modified = project.isModified();
    try {
        Archive::EditTransaction transaction(db);
        if (modified) {
            const Archive::ObjectPtr object =
                Archive::editObject(ProjectArrays::Misc, ProjectArrays::ProjectProvenanceObject, db);
            if (auto* provenance = object.as<ProjectProvenance>()) {
                ProvenanceRecord record;
                record.softwareVersion = SoftwareVersion::currentVersion();
                record.buildRevision = BuildInfo::current().commit;
                record.streamerVersion = CurrentStreamVersion;
                record.platform = QSysInfo::prettyProductName();
                provenance->addRevision(record);
                project.header().provenanceNumber = qint32(provenance->getLatestRevision());
            }
        } else if (newFile) {
            const Archive::ConstObjectPtr<ProjectProvenance> provenance(
                Archive::getObjectInContext(ProjectArrays::Misc, ProjectArrays::ProjectProvenanceObject, db));
            if (provenance)
                project.header().provenanceNumber = qint32(provenance->getLatestRevision());
        }
        if (saveKind == 1 || saveKind == 2) {
            const Archive::ConstObjectPtr<ProjectProperties> properties(
                Archive::getObjectInContext(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, db));
            if (properties) {
                const QString fileName = QFileInfo(path).fileName();
                const bool renamed = properties->getFileName() != fileName;
                const bool widen = saveKind == 2 && properties->getResourceTypeMask() != 0xFFFF;
                if (renamed || widen) {
                    const Archive::ObjectPtr edited =
                        Archive::editObject(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject, db);
                    if (auto* p = edited.as<ProjectProperties>()) {
                        if (renamed)
                            p->setFileName(fileName);
                        if (widen)
                            p->setResourceTypeMask(0xFFFF);
                    }
                }
            }
        }
        transaction.commit();
        Archive::saveDatabase(db, modified ? Archive::SAVE_NEW_SECOND_UUID : 0);
    } catch (const Archive::archive_exception& e) {
        handler.handleStringMessage(QString::fromUtf8(e.what()));
        return false;
    }
    project.setModified(false);
    return true;
}

} // namespace ControllerProjectSave
