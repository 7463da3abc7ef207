#include "archive/project/ArchiveProject.h"

#include "archive/ArchiveAccess.h"
#include "archive/BinaryStream.h"
#include "archive/project/ModelInterfaces.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "os/FileUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <atomic>

namespace {

const int kLegacyMetaType = qRegisterMetaType<LegacyStreamedDataPtr>("std::shared_ptr<LegacyStreamedData>");

QString tr(const char* text) { return QCoreApplication::translate("QObject", text); }

QString databaseFolder(const QString& folder) { return folder + u'/' + QLatin1String(ProjectFolderNames::Database); }

} // namespace

namespace {
std::atomic<LegacyStreamedDataFactory> legacyFactory{nullptr};
} // namespace

void setLegacyStreamedDataFactory(LegacyStreamedDataFactory factory)
{
    legacyFactory.store(factory);
}

LegacyStreamedDataPtr makeLegacyStreamedData()
{
    const LegacyStreamedDataFactory factory = legacyFactory.load();
    return factory != nullptr ? factory() : std::make_shared<LegacyStreamedDataBase>();
}

LegacyStreamedDataPtr legacyStreamedData(const QVariant& contextValue)
{
    if (contextValue.metaType() != QMetaType::fromType<LegacyStreamedDataPtr>())
        return {};
    return contextValue.value<LegacyStreamedDataPtr>();
}

// ArchiveProject

ArchiveProject::ArchiveProject(bool keepFolder, int maxFolders)
    : WorkingFolder(keepFolder, maxFolders)
{
}

void ArchiveProject::setUuid(const QUuid& uuid)
{
    if (uuid == m_uuid)
        return;
    m_uuid = uuid;
    uuidChanged(uuid);
}

void ArchiveProject::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    modifiedChanged(modified);
}

void ArchiveProject::prepareLoad(Archive::DatabaseLoadRequest&, bool) {}
void ArchiveProject::modifiedChanged(bool) {}
void ArchiveProject::uuidChanged(const QUuid&) {}

// BrevixBaseProject

BrevixBaseProject::BrevixBaseProject(qint8 productKind, qint8 productFlag, bool keepFolder)
    : ArchiveProject(keepFolder, MaxFolders)
    , m_header(productKind, productFlag)
{
}

QUuid BrevixBaseProject::uuid() const { return m_header.identity; }

QString BrevixBaseProject::rootFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/projects/");
}

bool BrevixBaseProject::writeHeader(QIODevice* device) { return m_header.write(device); }

int BrevixBaseProject::readHeader(QIODevice* device, QString& error) { return m_header.read(device, error); }

bool BrevixBaseProject::afterExpand(const QString& folder)
{
    const QString base = databaseFolder(folder);
    const QString present = base + QStringLiteral("/static_scene.molt");
    if (QFileInfo::exists(base + QStringLiteral("/palette.molt")))
        QFile::rename(base + QStringLiteral("/palette.molt"), present);
    if (m_header.formatVersion >= 3)
        return true;
    if (QFileInfo::exists(base + QStringLiteral("/scene.molt")))
        QFile::rename(base + QStringLiteral("/scene.molt"), present); // fails when present exists
    return true;
}

void BrevixBaseProject::uuidChanged(const QUuid& uuid) { m_header.identity = uuid; }

// BrevixEditorProject

BrevixEditorProject::BrevixEditorProject(qint8 productKind, qint8 productFlag, bool keepFolder)
    : BrevixBaseProject(productKind, productFlag, keepFolder)
{
}

BrevixEditorProject::~BrevixEditorProject()
{
    m_postLoadData.reset();
    m_legacyData.reset();
}

QDateTime BrevixEditorProject::lastModified(const QString& folder) const
{
    const QFileInfo header(databaseFolder(folder) + u'/' + QLatin1String(ProjectFolderNames::DatabaseHeader));
    return header.exists() ? header.lastModified() : QDateTime();
}

void BrevixEditorProject::prepareLoad(Archive::DatabaseLoadRequest& request, bool isNew)
{
    if (isNew)
        return;
    m_legacyData = makeLegacyStreamedData();
    request.context = QVariant::fromValue(m_legacyData);
}

// Free functions

int removeCacheFolders(const QString& folder, const QStringList& names, QString& error)
{
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!removePathRecursively(path, false)) {
            error = tr("Failed to remove old cached data");
            return 1;
        }
    }
    return 0;
}

bool writeMatrixEffects(const ArchiveProject& project, FileArchive& archive, qint32 controllerId,
                        const std::set<QUuid>& alreadyPresent, ProgressHandler* progress)
{
    const int db = project.databaseId();
    if (Archive::objectCount(ProjectArrays::FrameArray, db) == 0)
        return true;
    const Archive::ConstObjectPtr<> controller =
        Archive::getObject(ProjectArrays::Controller, Archive::ObjectId(controllerId), db);
    const auto* model = dynamic_cast<const ProjectModel::ControllerModel*>(controller.get());
    if (!model)
        return true;
    switch (model->productModelId()) {
    case 1: case 2: case 3: case 7: case 10: break;
    default: return true;
    }
    std::vector<QUuid> uuids;
    Archive::ArrayPtr frames = Archive::getArray(ProjectArrays::FrameArray, db);
    while (frames.next()) {
        const auto* frameArray = dynamic_cast<const ProjectModel::FrameArrayUuids*>(frames.current().get());
        uuids.push_back(frameArray ? frameArray->getUuid(controllerId) : QUuid());
    }
    if (progress) {
        progress->beginStage(uuids.size());
        progress->setDetail(tr("Saving matrix effects..."));
    }
    ScopedProgressStage stage(progress);
    const QString cache = project.folderPath() + u'/' + QLatin1String(ProjectFolderNames::FrameArrays) + u'/';
    for (const QUuid& uuid : uuids) {
        const QString id = uuid.toString(QUuid::WithBraces);
        const QString entry = QLatin1String(ProjectFolderNames::FrameArrays) + u'/' + id + QStringLiteral(".fa");
        if (alreadyPresent.count(uuid))
            archive.addEmptyFile(entry);
        else if (QFileInfo::exists(cache + id + QStringLiteral(".ffa")))
            archive.addPath(cache + id + QStringLiteral(".ffa"), entry);
        if (progress) {
            if (progress->isCancelRequested())
                return false;
            progress->advance(1);
        }
    }
    return true;
}

QByteArray MigrationManifest::write(const ControllerSaveRequest& request)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out;
        out.setDevice(&buffer);
        out << Magic << CurrentVersion << quint32(request.controllerId) << quint32(request.value);
    }
    return buffer.data();
}

MigrationManifest MigrationManifest::read(const QByteArray& bytes)
{
    MigrationManifest manifest;
    QDataStream in(bytes);
    quint32 magic = 0;
    in >> magic >> manifest.version >> manifest.controllerId;
    if (in.status() != QDataStream::Ok || magic != Magic || manifest.version >= 2)
        return MigrationManifest();
    if (manifest.version >= 1) {
        in >> manifest.value;
        if (in.status() != QDataStream::Ok)
            return MigrationManifest();
    }
    manifest.valid = true;
    return manifest;
}

bool writeMigrationManifest(const ArchiveProject&, FileArchive& archive, const ControllerSaveRequest& request)
{
    return archive.addData(MigrationManifest::write(request), QLatin1String(ProjectFolderNames::MigrationManifest));
}
