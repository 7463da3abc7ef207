#pragma once
// The application base: a QApplication that knows how a project file is created, opened, kept
// open, saved, archived, backed up and closed, but not what a project holds. The main program
// derives from it and answers the project-specific steps through the hooks below.
//
// Every question and message of the project commands is modal over the active window. Without a
// display (the "offscreen" or "minimal" platform) nobody could answer: each question then takes
// its safe answer, each message and question goes to the log, and file dialogs answer with the
// paths queued by queueFileDialogAnswer (else they are cancelled).

#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "archive/Transponders.h"
#include "nimbet_core/MessageHandler.h"
#include "nimbet_core/ScopeLockable.h"
#include "nimbet_core/SoftwareVersion.h"
#include "nimbet_widgets/MessageBoxMessageHandler.h"

#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class ArchiveProject;
struct ArchiveProjectInitialiser;
class PersistentRecentFiles;
class ProgressHandler;
class QAction;
class RecentFiles;

// Asks the application to open a file once the event loop runs (posted at start and for
// document-open requests that come before the launch finished).
class FileOpenedEvent : public QEvent {
public:
    explicit FileOpenedEvent(const QString& path) : QEvent(type()), m_path(path) {}
    static QEvent::Type type();
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Hands work to the GUI thread: the application runs the callable and then completes the
// promise (with the callable's exception when it threw), so a waiting sender is always released.
class RunOnMainEvent : public QEvent {
public:
    RunOnMainEvent(std::function<void()> callable, std::promise<void>* promise)
        : QEvent(type()), m_callable(std::move(callable)), m_promise(promise)
    {
    }
    static QEvent::Type type();
    std::function<void()>& callable() { return m_callable; }
    std::promise<void>* promise() const { return m_promise; }
    // Runs the callable and completes the promise: with its exception when it threw.
    void run();

private:
    std::function<void()> m_callable;
    std::promise<void>* m_promise;
};

// One change subscription of the application, turned into a transponder after each activation.
struct TransponderRegistration {
    TransponderRegistration(quint32 array, const char* slot) : slot(slot), arrayId(array) {}
    TransponderRegistration(quint32 array, qint32 object, const char* slot)
        : slot(slot), arrayId(array), objectId(object)
    {
    }
    TransponderRegistration(quint32 array, std::function<void(const Archive::ArrayChangeSignal&)> handler)
        : arrayHandler(std::move(handler)), arrayId(array)
    {
    }
    TransponderRegistration(quint32 array, qint32 object,
                            std::function<void(const Archive::ObjectChangeSignal&)> handler)
        : objectHandler(std::move(handler)), arrayId(array), objectId(object)
    {
    }
    const char* slot = nullptr;
    std::function<void(const Archive::ArrayChangeSignal&)> arrayHandler;
    std::function<void(const Archive::ObjectChangeSignal&)> objectHandler;
    quint32 arrayId = 0;
    qint32 objectId = -1;
};

// Messages of a command shown as a box titled after the command; logged when there is no display.
class AppMessageHandler : public MessageBoxMessageHandler {
public:
    using MessageBoxMessageHandler::MessageBoxMessageHandler;
    void handleStringMessage(const QString& detail) override;
};

class NimbetApp : public QApplication {
    Q_OBJECT
public:
    enum class CommitType { Save = 0, SaveAsNew = 1, Archive = 2 };
    // Answers of checkReopen.
    enum ReopenResult { ReopenCancelled = 0, ReopenClosed = 1, ReopenOtherFile = 2 };

    NimbetApp(int& argc, char** argv);
    ~NimbetApp() override;

    static NimbetApp* instance() { return static_cast<NimbetApp*>(QCoreApplication::instance()); }

    // The File actions.
    static QAction* newAction();
    static QAction* openAction();
    static QAction* saveAction();
    static QAction* saveAsNewAction();
    static QAction* archiveAction();
    static QAction* closeAction();
    static QAction* quitAction();
    static QAction* preferencesAction();
    static QAction* aboutAction();
    static QAction* helpAction();

    // Once, when the concrete application has launched: the application's folder becomes the
    // current folder, the recent files are loaded, then initialiseApplication runs.
    void initialise(ProgressHandler& progress);
    bool isInitialised() const { return m_initialised; }

    bool isProjectOpen() const;
    const QString& projectFilePath() const;
    QString projectFolderPath() const;
    SoftwareVersion projectVersion() const;
    bool isProjectModified() const;
    ArchiveProject* project() const { return m_project.get(); }
    RecentFiles* recentFiles() const;
    static QString resourcePath(const QString& name);

    // ---- Project commands
    bool newProject();
    bool openProjectDialog();
    bool openProjectFile(const QString& path);
    bool openProject(const QString& path, ArchiveProjectInitialiser* initialiser, ProgressHandler& progress);
    bool saveProject();
    void saveProjectAsNew();
    void archiveProject();
    bool requestCloseProject();
    bool quit();
    bool maybeSaveChanges();
    int checkReopen(const QString& path, bool fromDialog);

    // ---- Backups
    bool offerBackupBeforeUpgrade(const QString& path, const SoftwareVersion& storedVersion);
    void pruneBackups(const QString& path, unsigned keep);
    void backUpProjectFile();
    // The timestamped backup name of the project file at that moment.
    static QString backupFileName(const QString& path, const QDateTime& when);

    void setModified(bool modified);
    void setProjectVersion(const SoftwareVersion& version);
    void announceProjectPath(const QString& path);
    void setProjectActionsEnabled(int databaseId);
    void clearTransponders();
    bool commitForSave(CommitType type, const QString& path, ArchiveProject& project, MessageHandler& handler);
    void runCloseHooks();
    void retranslateActions();
    static void setActionText(QAction* action, const QString& text);

    // ---- Questions, messages and file dialogs
    static bool isInteractive();
    // A modal question; without a display the safe answer. acceptText, when given, adds a button
    // with that text whose answer is QMessageBox::Yes.
    QMessageBox::StandardButton ask(const QString& title, const QString& text, const QString& informative,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton safeAnswer,
                                    const QString& acceptText = QString());
    void tell(const QString& title, const QString& text, const QString& informative = QString());
    void showArchiveError(const QString& title, const QString& text, const Archive::archive_exception& e);
    // The save dialog of the project commands: status 0 chosen, 1 the file cannot be replaced, 2
    // cancelled, 3 overwrite declined.
    QString chooseSaveFile(const QString& caption, const QString& filterName, const QString& extension,
                           const QString& proposedName, const QString& memoryKey, int* status = nullptr);
    QString chooseOpenFile(const QString& caption, const QString& filter, const QString& memoryKey);
    // The next file dialog (save or open) answers with this path when there is no display.
    void queueFileDialogAnswer(const QString& path) { m_fileAnswers.append(path); }
    // Writes one line to the program's log.
    static void log(const QString& text);

    virtual QString projectText(int id) const;

signals:
    void projectPathChanged(const QString& path);
    void projectVersionChanged(const SoftwareVersion& version);
    void projectModifiedChanged(bool modified);
    void saveOperationCompleted();

public slots:
    virtual void onArchiveEdit();

protected:
    bool event(QEvent* event) override;

    // ---- Hooks (see the project commands for where each is called)
    virtual std::unique_ptr<ProgressHandler> createProgressHandler();
    virtual QString projectFileExtension() const = 0;
    virtual QString archiveSuffix() const;
    virtual void initialiseApplication(ProgressHandler& progress);
    // None cancels New.
    virtual std::unique_ptr<ArchiveProjectInitialiser> createProjectInitialiser();
    virtual std::unique_ptr<ArchiveProject> createProject(bool forFile) = 0;
    virtual Archive::DatabaseLoadRequest databaseDescriptor(const QString& workingFolder, bool forOpen) = 0;
    virtual int createProjectDatabase() = 0;
    // True when it told the user itself.
    virtual bool reportOpenFailure(const Archive::DatabaseLoadRequest& descriptor, const Archive::archive_exception& e,
                                   MessageHandler& handler);
    virtual SoftwareVersion projectVersionFromHeader(const Archive::DatabaseLoadRequest& descriptor) const = 0;
    virtual quint16 archiveFormatVersion() const = 0;
    virtual unsigned numBackupsToKeep() const;
    virtual QString chooseProjectToOpen();
    virtual QString defaultSaveAsPath() const;
    virtual void attachDatabaseToFolder(const QString& workingFolder, const QUuid& uuid, int databaseId);
    // -1 when it failed (after telling the handler).
    virtual int createArchiveDatabase(const QString& workingFolder, const QUuid& uuid, MessageHandler& handler);
    virtual std::vector<TransponderRegistration> transponderRegistrations() const = 0;
    virtual void prepareDatabase(int databaseId);
    virtual void initialiseNewProject(int databaseId, ArchiveProjectInitialiser& initialiser);
    // 0 commits the load; 1 also drops the file from the recent files.
    virtual int fixUpLoadedProject(ArchiveProject& project, quint16 storedFormatVersion, ProgressHandler& progress,
                                   MessageHandler& handler);
    virtual void aboutToSaveAs(ProgressHandler& progress);
    virtual void saveAsFinished(bool succeeded);
    virtual void aboutToArchive(ProgressHandler& progress);
    virtual void archiveFinished(bool succeeded);
    virtual void aboutToReplaceProject();
    virtual void projectReplaced();
    virtual bool commitProject(CommitType type, const QString& path, ArchiveProject& project,
                               MessageHandler& handler) const;
    virtual void projectSwitched(const QString& workingFolder, const QUuid& databaseUuid);
    // True when the activation changed the project.
    virtual bool initialiseProject(int databaseId, ProgressHandler& progress);
    virtual void closeProject(int databaseId, ProgressHandler& progress);
    virtual void databaseChanged(int databaseId);
    virtual void setProjectModified(bool modified);
    virtual QString relaunchArguments() const;

    const Archive::DatabaseCallbacks& databaseCallbacks() const { return m_databaseCallbacks; }

private:
    int prepareLoadedProject(ArchiveProject& project, quint16 storedFormatVersion, ProgressHandler& progress,
                             MessageHandler& handler, ArchiveProjectInitialiser* initialiser);
    int activateOpenedProject(int databaseId, ProgressHandler& progress);
    void closeCurrentProject(ProgressHandler& progress);
    void connectTransponders();
    bool copyProjectTo(ArchiveProject& newProject, const QString& path, bool archive, ProgressHandler& progress,
                       MessageHandler& handler);
    void markModified(bool modified);
    void startSecondInstance(const QString& path);
    void openDeferredFiles();

    Archive::DatabaseCallbacks m_databaseCallbacks;
    std::map<quint32, std::unique_ptr<Archive::ArrayTransponder>> m_arrayTransponders;
    std::map<std::tuple<quint32, quint32, quint32>, std::unique_ptr<Archive::ObjectTransponder>> m_objectTransponders;
    std::unique_ptr<ArchiveProject> m_project;
    std::atomic<bool> m_holdsProject{false};
    SoftwareVersion m_projectVersion;
    PersistentRecentFiles* m_recentFiles = nullptr;
    ScopeLockable m_busyLock;
    bool m_initialised = false;
    // Files asked for while a project was being opened: opened one after the other afterwards,
    // never from inside the open (a nested event loop of a question may deliver such requests).
    bool m_opening = false;
    QStringList m_deferredOpens;
    QStringList m_fileAnswers;
};
