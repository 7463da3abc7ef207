#pragma once
// The IO module library: the module folders the program reads (the open project's own
// "io_modules" folder and the system, user and downloaded module folders) and the loading of
// their modules at each project activation, as a stage of four steps on the caller's progress.
//
// Reading the packages themselves is the package reader's work; it is installed as the folder
// loader. Until it is, the steps visit the folders and load nothing. Parse problems of the
// project's own modules go to the parse-error reporter (the application shows them) before the
// library folders are read.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>
#include <vector>

class ProgressHandler;

class IoModuleLibrary {
public:
    enum FolderKind { ProjectModules = 0, SystemModules = 1, UserModules = 2, DownloadedModules = 3 };
    static constexpr const char* ProjectFolderName = "io_modules";

    // Loads the modules of one folder; gives the parse problems found.
    using FolderLoader = std::function<QStringList(const QString& folder, FolderKind kind)>;
    using ParseErrorReporter = std::function<void(const QStringList& problems)>;

    IoModuleLibrary(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder);

    void setFolderLoader(FolderLoader loader) { m_loader = std::move(loader); }
    void setParseErrorReporter(ParseErrorReporter reporter) { m_reporter = std::move(reporter); }

    // Forgets the previous project's modules, makes the project's module folder (when the
    // project folder exists), and loads the project's modules and then the library's three
    // folders, one progress step each.
    void activateProject(const QString& projectFolder, ProgressHandler& progress);
    // Forgets the project's module folder.
    void deactivateProject();

    QString folder(FolderKind kind) const;
    const QString& projectModuleFolder() const { return m_projectFolder; }
    // The folders loaded by the last activation, in order.
    const std::vector<std::pair<FolderKind, QString>>& loadedFolders() const { return m_loaded; }
    const QStringList& projectParseProblems() const { return m_projectProblems; }

private:
    void load(FolderKind kind);

    QString m_system;
    QString m_user;
    QString m_downloads;
    QString m_projectFolder;
    FolderLoader m_loader;
    ParseErrorReporter m_reporter;
    std::vector<std::pair<FolderKind, QString>> m_loaded;
    QStringList m_projectProblems;
};
