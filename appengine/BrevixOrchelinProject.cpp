#include "appengine/BrevixOrchelinProject.h"

#include "appengine/ProjectColours.h"

#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

BrevixOrchelinProject::LockQuestion gLockQuestion = nullptr;

QString tr(const char* text) { return QCoreApplication::translate("BrevixOrchelinProject", text); }

bool copyTree(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (info.isSymLink())
        return true; // links are never followed out of the project
    if (info.isFile())
        return QFile::copy(source, target);
    if (!info.isDir() || !QDir().mkpath(target))
        return false;
    const QDir dir(source);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyTree(dir.filePath(entry), target + u'/' + entry))
            return false;
    return true;
}

} // namespace

BrevixOrchelinProject::BrevixOrchelinProject(bool forFile)
    : BrevixEditorProject(1, 0, false)
{
    (void)forFile;
    header().origin = ProjectFileHeader::EditorOrigin;
    header().productKind = 1;
}

BrevixOrchelinProject::~BrevixOrchelinProject() = default;

ProjectColours& BrevixOrchelinProject::colours()
{
    if (!m_colours)
        m_colours = std::make_unique<ProjectColours>();
    return *m_colours;
}

const QStringList& BrevixOrchelinProject::packedFolders()
{
    static const QStringList names{QLatin1String(ProjectFolderNames::Database), QLatin1String(ProjectFolderNames::Resources)};
    return names;
}

const QStringList& BrevixOrchelinProject::cachedEntries()
{
    static const QStringList names{QStringLiteral("archive.molt"), QStringLiteral("io_modules"),
                                   QStringLiteral("web_interface"), QStringLiteral("custom_theme"),
                                   QStringLiteral("custom_certificate"), QStringLiteral("gobos")};
    return names;
}

const QStringList& BrevixOrchelinProject::copiedFolders()
{
    static const QStringList names{QStringLiteral("resources"),     QStringLiteral("framearrays"),
                                   QStringLiteral("media_images"),  QStringLiteral("web_interface"),
                                   QStringLiteral("custom_theme"),  QStringLiteral("custom_certificate"),
                                   QStringLiteral("io_modules"),    QStringLiteral("gobos"),
                                   QStringLiteral("dmx_recordings")};
    return names;
}

void BrevixOrchelinProject::setLockQuestion(LockQuestion question) { gLockQuestion = question; }

namespace {
BrevixOrchelinProject::ContentWriter& contentWriter()
{
    static BrevixOrchelinProject::ContentWriter writer;
    return writer;
}
} // namespace

void BrevixOrchelinProject::setContentWriter(ContentWriter writer) { contentWriter() = std::move(writer); }

bool BrevixOrchelinProject::confirmBreakLock()
{
    const QString title = tr("Project is locked");
    const QString text =
        tr("This project is open in another instance of %1. Do you want to break the lock?").arg(QStringLiteral("Orchelin"));
    const QString informative = tr("Only break the lock if you are sure that the project is not in use. Otherwise, this "
                                   "could lead to corruption of the project if another application is editing it.");
    return gLockQuestion && gLockQuestion(title, text, informative);
}

int BrevixOrchelinProject::removeObsoleteData(const QString& folder, QString& error)
{
    return removeCacheFolders(folder, cachedEntries(), error);
}

bool BrevixOrchelinProject::writeContents(QIODevice* device, int64_t& sizeEstimate, ProgressHandler* progress)
{
    FileArchive archive;
    archive.setProgressHandler(progress);
    if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
        return false;
    for (const QString& name : packedFolders()) {
        const QString path = folderPath() + u'/' + name;
        if (QFileInfo::exists(path) && !archive.addPath(path)) {
            archive.close();
            return false;
        }
    }
    if (contentWriter() && !contentWriter()(archive)) {
        archive.close();
        return false;
    }
    if (!archive.close())
        return false;
    sizeEstimate = archive.blockBytes();
    return true;
}

bool BrevixOrchelinProject::copyProjectFolders(const QString& sourceFolder, const QString& targetFolder)
{
    for (const QString& name : copiedFolders()) {
        const QString target = targetFolder + u'/' + name;
        const QString source = sourceFolder + u'/' + name;
        if (QFileInfo::exists(target))
            removePathRecursively(target, false);
        if (QFileInfo::exists(source) && !copyTree(source, target))
            return false;
    }
    return true;
}
