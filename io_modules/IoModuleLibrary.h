#pragma once
// The register of every IO module the program knows while a project is open: the project's own
// modules (location 0) and the modules offered by the user, downloaded and system library
// folders (locations 1, 2, 3). Every known module is expanded into a folder of its own, named by
// its UUID in braces form, under the working folder's "io_modules" folder, so that commands and
// editors read module files from one place.
//
// The library is rebuilt at each project activation, imports ".iom" files and package folders,
// exports modules, writes the project's modules into the project file and supplies icons. It
// never throws: every failure is a message in the returned report. GUI thread only.

#include "io_modules/IoModule.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QIcon>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class FileArchive;
class ProgressHandler;

// What loading and importing found: per package folder its three message lists
// (configuration, package description, files), the module name shown for the folder, and
// messages that concern no one folder.
struct IoModuleParseReport {
    std::map<QString, std::array<QStringList, 3>> folderMessages;
    std::map<QString, QString> folderNames;
    QStringList generalMessages;

    bool isEmpty() const;
    // Every message, general ones first, each folder's prefixed by its folder path.
    QStringList allMessages() const;
};

struct IoModuleImportResult {
    QUuid uuid; // null when the package was not accepted
    SoftwareVersion version;
    IoModuleParseReport report;
};

struct IoModuleLibraryEntry {
    IoModule module; // the parsed description; not an archive object
    QString sourcePath;
    QUuid uuid;
    QString name;
    int location = 4;
    int moduleId = -1;
    std::array<QStringList, 3> messages;
    // Icons loaded so far, by icon file name.
    std::map<QString, QIcon> iconCache;
    // Position in the order of its location (insertion order).
    quint64 order = 0;
};

class IoModuleLibrary : public QObject {
    Q_OBJECT
public:
    enum Location { Project = 0, User = 1, Downloaded = 2, System = 3, Unknown = 4 };
    enum ImportFlag { ReplaceAtProjectLocation = 1, AcceptMessagesAtProjectLocation = 256 };
    static constexpr const char* ProjectFolderName = "io_modules";
    // Library files larger than this are not read (the payload limit of an ".iom" file plus its
    // header).
    static constexpr qint64 MaxLibraryFileBytes = (qint64(256) << 20) + 64;

    // How the problems of the project's own modules reach the user at activation (the
    // application shows them in a dialog; without one they go to the log).
    using ParseErrorReporter = std::function<void(const IoModuleParseReport& report)>;

    IoModuleLibrary(const QString& systemFolder, const QString& userFolder, const QString& downloadedFolder,
                    QObject* parent = nullptr);
    ~IoModuleLibrary() override;

    void setParseErrorReporter(ParseErrorReporter reporter) { m_reporter = std::move(reporter); }
    // Called before each of the four activation steps with the location it loads (0 to 3).
    void setActivationObserver(std::function<void(int location)> observer) { m_observer = std::move(observer); }

    // Rebuilds the library: the project's modules, then the user, downloaded and system folders.
    void activateProject(const QString& workingFolder, ProgressHandler& progress);
    // Forgets every module and the project module folder.
    void deactivateProject();
    void setProjectModuleFolder(const QString& path) { m_projectFolder = path; }

    IoModuleImportResult importModuleFile(int location, const QString& filePath);
    IoModuleImportResult importModuleFolder(const QString& folder, int location, const QString& sourcePath, int flags);
    IoModuleParseReport exportModule(const QUuid& uuid, const QString& targetPath);
    bool saveProjectModules(FileArchive& archive) const;

    QString moduleFolder(const QUuid& uuid) const;
    const IoModuleLibraryEntry* findEntry(const QUuid& uuid) const;
    bool contains(const QUuid& uuid) const { return findEntry(uuid) != nullptr; }
    int location(const QUuid& uuid) const;
    int libraryFileLocation(const QUuid& uuid) const;
    void setLocation(const QUuid& uuid, int location);
    void removeModule(const QUuid& uuid);
    void removeProjectModule(const QUuid& uuid);

    QIcon icon(const QUuid& uuid, const QString& iconFileName);
    QIcon templateIcon(const IoMTypeKey& key);
    const QIcon& defaultIcon() const { return m_defaultIcon; }

    // Whether the project's IO-module trigger type allows a rate limit: the flag of its template
    // in the module's parsed package (the stored template does not keep it). Empty when the
    // type or its module is unknown.
    std::optional<bool> templateRateLimit(const IoMTypeKey& key) const;

    // The entries of a location in insertion order.
    std::vector<const IoModuleLibraryEntry*> entriesAt(int location) const;
    std::vector<QUuid> uuids() const;

    QString folder(int location) const;
    const QString& projectModuleFolder() const { return m_projectFolder; }
    // The module folder name of a UUID: "{...}".
    static QString folderName(const QUuid& uuid);

    struct LibraryFile {
        int location = 4;
        QString path;
        SoftwareVersion version;
    };
    const std::map<QUuid, LibraryFile>& libraryFiles() const { return m_libraryFiles; }
    // The report of the last load of each library folder (1 to 3); the activation drops them,
    // they are kept only for inspection.
    const IoModuleParseReport& libraryFolderReport(int location) const;
    const IoModuleParseReport& projectReport() const { return m_projectReport; }

signals:
    void libraryChanged();

private:
    IoModuleParseReport loadProjectModules(ProgressHandler* progress);
    IoModuleParseReport loadLibraryFolder(int location, ProgressHandler* progress);
    // Deletes the module folder and forgets the entry; no signal.
    void erase(const QUuid& uuid);
    void insert(IoModuleLibraryEntry entry);

    QString m_system;
    QString m_user;
    QString m_downloaded;
    QString m_projectFolder;
    QIcon m_defaultIcon;
    std::map<QUuid, IoModuleLibraryEntry> m_entries;
    std::map<QUuid, LibraryFile> m_libraryFiles;
    quint64 m_nextOrder = 0;
    ParseErrorReporter m_reporter;
    std::function<void(int)> m_observer;
    IoModuleParseReport m_projectReport;
    std::array<IoModuleParseReport, 4> m_folderReports;
};
