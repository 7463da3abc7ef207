#pragma once
// The one application object of the main program: its names, command line, OpenCL decision,
// resource search paths, style, splash screen and optional log file, the launch once the event
// loop runs, and the answers to the application base's project hooks.
//
// Until the main window exists the program runs without windows; it still opens, saves and
// closes projects, activates them in the playback engine and, with "pbtest_dump2file" and a
// dump length, plays the open project headless and quits when the engine's tick reaches it.

#include "appengine/NimbetApp.h"
#include "orchelin/EventRouter.h"
#include "orchelin/NewProjectContent.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtNetwork/QNetworkProxy>

#include <optional>

#include <memory>

class BrevixAppEngine;
namespace ChangeListeners {
struct Receivers;
}
class NodeKey;
struct ProjectFileHeader;
class EngineProjectLink;
class OutputLiveManager;
class HeadlessConsole;
class QSocketNotifier;
class SplashScreen;

// The launch, posted by the constructor with high priority so that it runs before the file
// given on the command line is opened.
class ApplicationLaunchedEvent : public QEvent {
public:
    ApplicationLaunchedEvent() : QEvent(type()) {}
    static QEvent::Type type();
};

// What the command line asks for.
struct CommandLineOptions {
    QString projectPath; // absolute; empty when none was given
    bool noSplash = false;
    bool developer = false;
    bool disableOpenCl = false;
    QString themeRcc;
    bool maximise = false;
    bool dumpToFile = false;
    quint32 dumpLength = 0; // centiseconds; 0 when absent or invalid
    bool singleStep = false;
    bool noWaits = false;

    // The value of "pbtest_dumpLen" as an unsigned 32-bit decimal number; 0 when malformed or out
    // of range.
    static quint32 parseDumpLength(const QString& text);
};

class BrevixApp : public NimbetApp {
    Q_OBJECT
public:
    BrevixApp(int& argc, char** argv);
    ~BrevixApp() override;

    static BrevixApp* instance() { return static_cast<BrevixApp*>(QCoreApplication::instance()); }
    static bool developerMode();

    const CommandLineOptions& options() const { return m_options; }
    // The current folder when the program started (the launch changes it).
    const QString& startFolder() const { return m_startFolder; }
    // The search list of the "vlmr" and "nimbet" resource prefixes for a theme and an external
    // theme resource root.
    static QStringList resourceSearchPaths(const QString& theme, const QString& themeResourceName);
    bool openClLoadFailed() const { return m_openClLoadFailed; }
    // The application engine: created with the application, initialised at the launch.
    BrevixAppEngine* appEngine() const { return m_appEngine.get(); }

    // The name shown for the open project: the file's complete base name without a trailing
    // ".archive", or "unnamed" without a file.
    QString projectDisplayName() const;
    static QString displayNameOf(const QString& projectFilePath);
    // The text fields a clock tick at now changes, given the previous tick (invalid at the first).
    static QStringList clockFields(const QDateTime& previous, const QDateTime& now);
    // The SOCKS 5 proxy that preferences 49 to 53 ask for: wanted when the proxy is switched on,
    // the host is named and the port is 1 to 65535 (any other port means no proxy).
    static std::optional<QNetworkProxy> proxyFromPreferences(bool use, const QString& host, qulonglong port,
                                                             const QString& user, const QString& password);
    // The proxy the update checks are given (none when not wanted).
    const std::optional<QNetworkProxy>& networkProxy() const { return m_networkProxy; }
    // Rebuilds networkProxy from the preferences.
    void applyNetworkProxy();

    // The simulation test pattern the preferences ask for: the frame size cut to 16 bits a side,
    // the pattern kind and its parameter (kinds 1 to 3: the grid exponent; kind 0: the repeat in
    // 16.16 fixed point); nothing for any other kind.
    struct TestPattern {
        quint16 width = 0;
        quint16 height = 0;
        quint32 kind = 0;
        qint32 parameter = 0;
        friend bool operator==(const TestPattern&, const TestPattern&) = default;
    };
    static std::optional<TestPattern> testPatternFromPreferences(quint32 kind, const QSize& frameSize, double repeat,
                                                                 qint32 gridExponent);
    // Reads preferences 41 to 44 into testPattern (kept as it was for a kind it does not know).
    void applySimulationTestPattern();
    // What the live-video test source is given.
    const std::optional<TestPattern>& testPattern() const { return m_testPattern; }

    // Whether a file that failed to open was saved by a build dated after this one (build dates as
    // the compiler writes them, "Oct  2 2026"): it then gets the newer-build text, not the archive
    // error.
    static bool savedByNewerBuild(const QString& savedBuildDate, const QString& ownBuildDate);

    // Whether a changed resource's source path may be read in again: a regular file (also through
    // a link) of at most MaxReloadableSourceBytes, never a folder, device or pipe.
    static constexpr qint64 MaxReloadableSourceBytes = qint64(4) << 30;
    static bool isReloadableSource(const QString& path);
    // Where this workstation keeps its answer to a project's "Always update from source path".
    static QString alwaysUpdateSettingsKey(const QUuid& project);

    // Id of the one-second clock; 0 while no project is active.
    int clockTimerId() const { return m_clockTimerId; }

    // Reads preference 4 and the bridge service's installed marker, then probes whether the
    // service runs (asynchronously) and sets the issue tracker's bridge-service flag.
    void checkBridgeService();
    // The bridge service's settings (organisation and "Portvane") and unit name.
    static constexpr const char* BridgeServiceApplication = "Portvane";
    static QString bridgeServiceUnit();

    // Quits (through the close road) with the given exit status.
    void quitWithStatus(int status);

    // ---- Saving for a controller (the upload and the export for upload) ----------------------
    // Writes what one controller needs of the open project to the device (after the header when
    // one is given). With a node, called off the GUI thread, the controller is first asked which
    // resources it already holds (at most 2000 ms), and those travel as empty entries.
    bool saveProjectForController(quint32 controllerId, quint32 controllerValue, QIODevice* device,
                                  const ProjectFileHeader* header, const NodeKey& node, quint32 resourceTypes,
                                  quint64& bytesWritten, ProgressHandler* progress);
    // The open project's commit preparation without the file-related updates, before uploads.
    bool prepareProjectForUpload(MessageHandler& handler);
    // Makes saveProjectForController the save of every upload manager.
    void installControllerSave();

signals:
    // Each second while a project is active: the text fields ("time", and "date" when the day
    // changed) that the dynamic texts must show anew.
    void clockFieldsChanged(const QStringList& fields);

protected:
    bool event(QEvent* event) override;
public:
    bool notify(QObject* receiver, QEvent* event) override;
protected:

    std::unique_ptr<ProgressHandler> createProgressHandler() override;
    QString projectFileExtension() const override;
    void initialiseApplication(ProgressHandler& progress) override;
    std::unique_ptr<ArchiveProject> createProject(bool forFile) override;
    Archive::DatabaseLoadRequest databaseDescriptor(const QString& workingFolder, bool forOpen) override;
    int createProjectDatabase() override;
    bool reportOpenFailure(const Archive::DatabaseLoadRequest& descriptor, const Archive::archive_exception& e,
                           MessageHandler& handler) override;
    SoftwareVersion projectVersionFromHeader(const Archive::DatabaseLoadRequest& descriptor) const override;
    quint16 archiveFormatVersion() const override;
    unsigned numBackupsToKeep() const override;
    QString chooseProjectToOpen() override;
    QString defaultSaveAsPath() const override;
    void attachDatabaseToFolder(const QString& workingFolder, const QUuid& uuid, int databaseId) override;
    int createArchiveDatabase(const QString& workingFolder, const QUuid& uuid, MessageHandler& handler) override;
    std::vector<TransponderRegistration> transponderRegistrations() const override;
    void prepareDatabase(int databaseId) override;
    std::unique_ptr<ArchiveProjectInitialiser> createProjectInitialiser() override;
    void initialiseNewProject(int databaseId, ArchiveProjectInitialiser& initialiser) override;
    int fixUpLoadedProject(ArchiveProject& project, quint16 storedFormatVersion, ProgressHandler& progress,
                           MessageHandler& handler) override;
    bool initialiseProject(int databaseId, ProgressHandler& progress) override;
    void closeProject(int databaseId, ProgressHandler& progress) override;
    void onArchiveEdit() override;
    bool commitProject(CommitType type, const QString& path, ArchiveProject& project,
                       MessageHandler& handler) const override;
    void setProjectModified(bool modified) override;
    void databaseChanged(int databaseId) override;
    void aboutToSaveAs(ProgressHandler& progress) override;
    void saveAsFinished(bool succeeded) override;
    void aboutToArchive(ProgressHandler& progress) override;
    void archiveFinished(bool succeeded) override;

private:
    bool checkChangedResources(int databaseId);
    // The 73 change listeners and what their receivers do (once, at start-up).
    void initialiseTransponders();
    // The services of other libraries the application starts once and steps in the activation
    // and close (BrevixAppServices.cpp).
    void startServices();
    void activateServicesBeforeEngine(int databaseId);
    void activateScripting(int databaseId);
    void activateServicesAfterEngine(int databaseId);
    void deactivateServicesOnDisconnect();
    void deactivateServicesOfEnvironment();
    void deactivateScripting();
    void deactivateServicesAfterEngine();
    void flushServices();
    // Takes over the builds the load left pending and queues them from the event loop.
    void queuePendingBuilds(int databaseId);
    void setCloseDetail(ProgressHandler& progress, const QString& detail);
    static void logStep(const QString& text);
    void onClockTick(const QDateTime& now);
    void handlePreferenceValueChange(quint32 id, const QVariant& value);
    void parseCommandLine();
    void applyResourcePaths();
    void applyStyle();
    void showSplash();
    void openLogFile();
    void launch();
    void installSignalHandlers();
    void startHeadlessPlay();
    void checkHeadlessPlay();
    void reportIdle();

    CommandLineOptions m_options;
    QString m_themeResourceName;
    QString m_startFolder;
    // The splash deletes itself once hidden.
    QPointer<SplashScreen> m_splash;
    bool m_openClLoadFailed = false;
    std::unique_ptr<BrevixAppEngine> m_appEngine;
    std::unique_ptr<EngineProjectLink> m_engineLink;
    // Output Live and Highlight; after the application engine, so it goes before the node
    // controller it sends through.
    std::unique_ptr<OutputLiveManager> m_outputLiveManager;
    QSocketNotifier* m_signalNotifier = nullptr;
    HeadlessConsole* m_console = nullptr;
    int m_playTimer = 0;
    int m_clockTimerId = 0;
    EventRouter m_router;
    std::optional<QNetworkProxy> m_networkProxy;
    std::optional<TestPattern> m_testPattern;
    QDateTime m_lastClockTick;
    bool m_playing = false;
    std::shared_ptr<ChangeListeners::Receivers> m_listenerReceivers;
    // The controllers the next new project starts with (from its initialiser's making).
    std::vector<NewControllerSpec> m_newProjectControllers;
    std::vector<TransponderRegistration> m_transponderRegistrations;
    class BridgeServiceCheck* m_bridgeCheck = nullptr;
    // Headless play waits for the build queue to turn idle.
    bool m_waitingForBuilds = false;
    bool m_quitting = false;
    int m_quitStatus = 0;
    // Set by the new-project step of the open in progress: its fix-ups run as for version 0.
    bool m_openingNewProject = false;

protected:
    void timerEvent(QTimerEvent* event) override;
};
