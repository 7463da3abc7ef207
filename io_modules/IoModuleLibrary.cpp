#include "io_modules/IoModuleLibrary.h"

#include "nimbet_core/ProgressHandler.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

IoModuleLibrary::IoModuleLibrary(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder)
    : m_system(systemFolder)
    , m_user(userFolder)
    , m_downloads(downloadsFolder)
{
}

QString IoModuleLibrary::folder(FolderKind kind) const
{
    switch (kind) {
    case ProjectModules:
        return m_projectFolder;
    case SystemModules:
        return m_system;
    case UserModules:
        return m_user;
    case DownloadedModules:
        return m_downloads;
    }
    return QString();
}

void IoModuleLibrary::activateProject(const QString& projectFolder, ProgressHandler& progress)
{
    m_loaded.clear();
    m_projectProblems.clear();
    m_projectFolder = projectFolder + u'/' + QLatin1String(ProjectFolderName);
    if (!projectFolder.isEmpty() && QFileInfo(projectFolder).isDir())
        QDir().mkpath(m_projectFolder);
    // The downloads folder is the library's own: it is made when missing, the others are read only.
    if (!m_downloads.isEmpty())
        QDir().mkpath(m_downloads);

    runProgressSteps(&progress, {
                                    [this] {
                                        load(ProjectModules);
                                        if (!m_projectProblems.isEmpty() && m_reporter)
                                            m_reporter(m_projectProblems);
                                    },
                                    [this] { load(SystemModules); },
                                    [this] { load(UserModules); },
                                    [this] { load(DownloadedModules); },
                                });
}

void IoModuleLibrary::deactivateProject()
{
    m_projectFolder.clear();
    m_loaded.clear();
    m_projectProblems.clear();
}

void IoModuleLibrary::load(FolderKind kind)
{
    const QString path = folder(kind);
    m_loaded.emplace_back(kind, path);
    if (!m_loader || path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const QStringList problems = m_loader(path, kind);
    if (kind == ProjectModules)
        m_projectProblems = problems;
}
