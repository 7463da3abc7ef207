#include "orchelin/BrevixApp.h"
#include "nimbet_core/Branding.h"
#include "widgets/style/BrevixStyle.h"
#include "orchelin/BrevixAppModels.h"
#include "orchelin/BrevixAppBrowser.h"
#include "browser/BrowserRowHeight.h"
#include "appengine/ControllerProjectSave.h"
#include "appengine/upload/OutputLiveManager.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixAppEngine.h"
#include "appengine/IoModuleRuntimeHooks.h"
#include "appengine/BrevixPreferences.h"
#include "appengine/BrevixOrchelinProject.h"
#include "appengine/ProjectColours.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/EngineProjectLink.h"
#include "appengine/usage_tracker/EngineLookups.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "nimbet_core/VersionedSettings.h"
#include "appengine/fixups/ProjectInitialiser.h"
#include "appengine/fixups/ProjectOpenHooks.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "archive/project/ProjectFileHeader.h"
#include "archive/project/ResourceTypes.h"
#include "io/TriggerManager.h"
#include "model/ProjectProperties.h"
#include "output/ProjectReplication.h"
#include "playback/DynamicTextRegistry.h"
#include "programming/presets/BuildWork.h"
#include "io_modules/IoModuleLibrary.h"
#include "io_modules/runtime/IoM.h"
#include "programming/presets/TimelineBuilder.h"
#include "nimbet_core/LogFile.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_widgets/RememberedFileDialog.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/SplashScreen.h"
#include "widgets/BrevixPopoverWidgetDelegate.h"
#include "orchelin/HeadlessConsole.h"
#include "orchelin/BrevixGUI.h"
#include "widgets/ChangedResourcesDialog.h"
#include "widgets/CustomFixtureUrlHandler.h"
#include "orchelin/BrevixWindow.h"
#include "orchelin/HelpActions.h"
#include "appengine/PatchCreatedEvent.h"
#include "object_models/ArchiveObjectEvent.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/BridgeServiceCheck.h"
#include <QtCore/QSettings>
#include "orchelin/NewProjectContent.h"
#include "output/drivers/OutputDriverGroup.h"
#include "playback/LiveVideoInput.h"
#include "playback/media/AudioOutputs.h"
#include "playback/media/CompositorElement.h"
#include "playback/KernelManager.h"
#include "playback/DmxRecordingFolder.h"
#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"
#include "widgets/ComputeDeviceSwitch.h"
#include "programming/Curves.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QResource>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QImageReader>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QStyle>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool gDeveloperMode = false;
std::unique_ptr<LogFile> gLogFile;
int gSignalPipe[2] = {-1, -1};

// Every log line also goes to standard error, as it is: the program's console.
void consoleLine(unsigned int, long, const char* text, void*)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void onSignal(int number)
{
    const char byte = char(number);
    if (gSignalPipe[1] != -1)
        (void)!::write(gSignalPipe[1], &byte, 1);
}

void logOpenCl(const char* text) { NimbetApp::log(QString::fromLocal8Bit(text)); }

QString settingsText(const char* key, const QString& fallback)
{
    return VersionedSettings::instance()->value(QLatin1String(key), fallback).toString();
}

// The copy database of an archive: the arrays an archive copy rewrites.
const Archive::ArrayDefinition* copyArrayTable()
{
    static const Archive::ArrayDefinition table[] = {
        {0, 0x80000000u, QStringLiteral("misc"), 25},
        {35, 0x80000000u, QStringLiteral("user_interface_state"), 16},
        {42, 0x80000000u, QStringLiteral("project_replication"), 100},
        {37, 0xBFFFFFFFu, QStringLiteral("usage_tracker"), 41},
        {-1, 0, QString(), 0},
    };
    return table;
}

QDate parseBuildDate(const QString& text)
{
    return QLocale(QStringLiteral("en_US")).toDate(text.simplified(), QStringLiteral("MMM d yyyy"));
}

} // namespace

QEvent::Type ApplicationLaunchedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

quint32 CommandLineOptions::parseDumpLength(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok && value <= 0xFFFFFFFFull ? quint32(value) : 0;
}

bool BrevixApp::developerMode() { return gDeveloperMode; }

BrevixApp::BrevixApp(int& argc, char** argv)
    : NimbetApp(argc, argv)
{
    Logging::installLogCallback(&consoleLine, nullptr);
    setOrganizationName(Branding::organisationName);
    setApplicationName(Branding::applicationVersionName);
    setApplicationDisplayName(Branding::applicationName);
    setApplicationVersion(SoftwareVersion::currentVersion().toString());
    parseCommandLine();
    // "customfixture:" links of the fixture library views open the custom fixture file.
    CustomFixtureUrlHandler::install();
    m_appEngine = std::make_unique<BrevixAppEngine>();

    // The OpenCL decision, before any thread that computes starts.
    const bool disabled = m_options.disableOpenCl ||
                          BrevixPreferences::instance()->value(BrevixPreferences::OpenClDisabled).toBool();
    if (disabled) {
        useDummyKernelManager();
        log(QStringLiteral("OpenCL disabled: the dummy compute engine is used"));
    } else if (!loadOpenClEngine(&logOpenCl)) {
        m_openClLoadFailed = true;
        log(QStringLiteral("OpenCL: the previous start failed while loading the compute library; the dummy engine is used"));
    } else if (getKernelManager() && getKernelManager()->isDummy()) {
        log(QStringLiteral("OpenCL: no compute library loaded; the dummy engine is used"));
    }
    gDeveloperMode = m_options.developer;
    QImageReader::setAllocationLimit(1024);

    if (gDeveloperMode && !m_options.themeRcc.isEmpty()) {
        if (!QResource::registerResource(m_options.themeRcc, QStringLiteral("/theme")))
            log(QStringLiteral("Theme resources %1 could not be registered").arg(m_options.themeRcc));
        m_themeResourceName = QStringLiteral("/theme/") + QFileInfo(m_options.themeRcc).baseName();
    }
    applyResourcePaths();
    QDirIterator fonts(QStringLiteral("vlmr:/fonts"), QDir::Files);
    while (fonts.hasNext())
        QFontDatabase::addApplicationFont(fonts.next());
    applyStyle();
    QDir::setSearchPaths(QStringLiteral("firmware"),
                         {QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/firmware")});
    if (!m_options.noSplash)
        showSplash();

    BrevixOrchelinProject::setLockQuestion([](const QString& title, const QString& text, const QString& informative) {
        return NimbetApp::instance()->ask(title, text, informative, QMessageBox::Cancel, QMessageBox::Cancel,
                                          QCoreApplication::translate("BrevixOrchelinProject", "Break Lock")) ==
               QMessageBox::Yes;
    });
    installSignalHandlers();
    // Uploads save projects for their controllers through this application.
    installControllerSave();

    postEvent(this, new ApplicationLaunchedEvent, Qt::HighEventPriority);
    if (!m_options.projectPath.isEmpty())
        postEvent(this, new FileOpenedEvent(m_options.projectPath), Qt::NormalEventPriority);
    if (SoftwareVersion::currentVersion().tag() != 0)
        openLogFile();
}

BrevixApp::~BrevixApp()
{
    // Quitting waits for a compute device switch: it drives the engine torn down below.
    ComputeEngineSwitch::instance().wait();
    // The windows and views go first; closing the primary window closes the project.
    BrevixGUI::destroy();
    // The open project goes first, while the engine link that serves it still exists.
    if (isProjectOpen()) {
        std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        closeProject(project()->databaseId(), *progress);
    }
    m_engineLink.reset();
    TimelineBuilder::shutdown();
    m_outputLiveManager.reset();
    m_appEngine.reset();
    destroyKernelManager();
    delete m_splash;
    m_splash = nullptr;
    CustomFixtureUrlHandler::uninstall();
    BrevixOrchelinProject::setLockQuestion(nullptr);
    if (m_signalNotifier) {
        delete m_signalNotifier;
        for (int& fd : gSignalPipe) {
            ::close(fd);
            fd = -1;
        }
    }
    gLogFile.reset();
    Logging::removeLogCallback(&consoleLine, nullptr);
}

void BrevixApp::parseCommandLine()
{
    m_startFolder = QDir::currentPath();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("project"), tr("Project file to open"), QString());
    const QCommandLineOption nosplash(QStringLiteral("nosplash"), tr("Suppress the splash screen"));
    const QCommandLineOption nohighdpi(QStringLiteral("nohighdpiscaling"), tr("Suppress high DPI scaling"));
    const QCommandLineOption developer({QStringLiteral("d"), QStringLiteral("developer")}, tr("Enable developer mode"));
    const QCommandLineOption noOpenCl(QStringLiteral("disable_opencl"), tr("Disable OpenCL"));
    const QCommandLineOption theme(QStringLiteral("theme_rcc"), tr("Path to theme resources"), tr("path"));
    const QCommandLineOption dump(QStringLiteral("pbtest_dump2file"), tr("Playback test - dump output data to csv"));
    const QCommandLineOption dumpLength(QStringLiteral("pbtest_dumpLen"), tr("Playback test - how many centisecs to dump"),
                                        tr("cs"));
    const QCommandLineOption singleStep(QStringLiteral("pbtest_single_step"),
                                        tr("Playback test - single step playback engine"));
    const QCommandLineOption noWaits(QStringLiteral("pbtest_no_waits"), tr("Playback test - run with no waits"));
    const QCommandLineOption maximise(QStringLiteral("maximise"), tr("Open main window maximised"));
    for (const QCommandLineOption* option :
         {&nosplash, &nohighdpi, &developer, &noOpenCl, &theme, &dump, &dumpLength, &singleStep, &noWaits, &maximise})
        parser.addOption(*option);
    parser.process(arguments());

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        // Absolute now: the launch makes the program's folder the current folder.
        m_options.projectPath = QFileInfo(positional.first()).absoluteFilePath();
    }
    m_options.noSplash = parser.isSet(nosplash);
    m_options.developer = parser.isSet(developer);
    m_options.disableOpenCl = parser.isSet(noOpenCl);
    m_options.themeRcc = parser.value(theme);
    m_options.maximise = parser.isSet(maximise);
    m_options.dumpToFile = parser.isSet(dump);
    if (m_options.dumpToFile)
        m_options.dumpLength = CommandLineOptions::parseDumpLength(parser.value(dumpLength));
    m_options.singleStep = parser.isSet(singleStep);
    m_options.noWaits = parser.isSet(noWaits);
}

QStringList BrevixApp::resourceSearchPaths(const QString& theme, const QString& themeResourceName)
{
    QStringList paths{QStringLiteral(":/")};
    if (!theme.isEmpty())
        paths.prepend(QStringLiteral(":/") + theme);
    if (!themeResourceName.isEmpty())
        paths.prepend(u':' + themeResourceName);
    return paths;
}

void BrevixApp::applyResourcePaths()
{
    const QStringList paths =
        resourceSearchPaths(settingsText("Preference/System/Theme", QStringLiteral("light")), m_themeResourceName);
    QDir::setSearchPaths(QStringLiteral("vlmr"), paths);
    QDir::setSearchPaths(QStringLiteral("nimbet"), paths);
    log(QStringLiteral("Resource search paths: %1").arg(paths.join(QStringLiteral(", "))));
}

void BrevixApp::applyStyle()
{
    QPixmapCache::clear();
    // The theme tree is chosen by the resource search paths set just before.
    auto* style = new BrevixStyle;
    setPalette(style->standardPalette());
    setStyle(style);
    setFont(BrevixStyle::normalFont);
    BrevixAppBrowser::reloadIcons();
    // Every popover of the program draws its frame from the theme's images; one delegate for life.
    static BrevixPopoverWidgetDelegate* popoverFrame = nullptr;
    if (popoverFrame) {
        popoverFrame->loadImages();
    } else {
        popoverFrame = new BrevixPopoverWidgetDelegate;
        Popover::setDefaultDelegate(popoverFrame);
    }
}

void BrevixApp::showSplash()
{
    if (m_splash)
        return;
    m_splash = new SplashScreen(nullptr, QPixmap(QStringLiteral("vlmr:/splash.png")), Qt::WindowStaysOnTopHint);
    m_splash->setMessageTop(184);
    m_splash->setMessageMargin(24);
    m_splash->setProgressTop(136);
    m_splash->setProgressMargin(84);
    m_splash->setProgressVisible(true);
    m_splash->showMessage(QStringLiteral("%1 %2").arg(Branding::applicationName, SoftwareVersion::currentVersion().toString()),
                          0x84, QColor(QString(Branding::splashTextColour)));
    m_splash->show();
}

void BrevixApp::openLogFile()
{
    const FileDialogMemory memory{QStringLiteral("LogFolder"), QStandardPaths::DocumentsLocation,
                                  Branding::organisationName + u'/' + Branding::applicationVersionName +
                                      QStringLiteral("/Logs")};
    const QString folder = rememberedFolder(memory, true);
    const QString name = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd_MMMM_d_yyyy_hh_mm_ss")) +
                         QStringLiteral(".log");
    gLogFile.reset();
    gLogFile = std::make_unique<LogFile>(folder + u'/' + name, false);
    Logging::_gLog(130, "%s %s started", Branding::applicationName.data(), qPrintable(SoftwareVersion::currentVersion().toString()));
}

void BrevixApp::installSignalHandlers()
{
    if (::pipe(gSignalPipe) != 0)
        return;
    for (int fd : gSignalPipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    m_signalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(gSignalPipe[0], &byte, 1) != 1)
            return;
        log(QStringLiteral("Signal %1: quitting through the close road").arg(int(byte)));
        quitWithStatus(0);
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void BrevixApp::quitWithStatus(int status)
{
    // A question of the close road may run a nested event loop: one quit at a time.
    if (m_quitting)
        return;
    m_quitting = true;
    if (requestCloseProject()) {
        log(QStringLiteral("Quitting with status %1").arg(status));
        QCoreApplication::exit(status);
    }
    m_quitting = false;
}

// ---- Events

bool BrevixApp::event(QEvent* e)
{
    if (e->type() == ApplicationLaunchedEvent::type()) {
        launch();
        return true;
    }
    if (e->type() == FileOpenedEvent::type())
        log(QStringLiteral("File opened: %1").arg(static_cast<FileOpenedEvent*>(e)->path()));
    if (e->type() == ObjectCreatedEvent::eventType() || e->type() == ObjectEditRequestEvent::eventType() ||
        e->type() == PatchCreatedEvent::type()) {
        if (BrevixGUI* gui = BrevixGUI::instance()) {
            if (e->type() == ObjectCreatedEvent::eventType())
                gui->onObjectCreated(*static_cast<ArchiveObjectEvent*>(e));
            else if (e->type() == ObjectEditRequestEvent::eventType())
                gui->onObjectEditRequest(*static_cast<ArchiveObjectEvent*>(e));
            else
                gui->onPatchCreated(*static_cast<PatchCreatedEvent*>(e));
        }
        return true;
    }
    if (e->type() == TimelineBuilder::QueueEvent::type()) {
        const bool busy = static_cast<TimelineBuilder::QueueEvent*>(e)->isBusy();
        logStep(busy ? QStringLiteral("Build queue busy") : QStringLiteral("Build queue idle"));
        if (!busy && m_waitingForBuilds)
            startHeadlessPlay();
        return true;
    }
    return NimbetApp::event(e);
}

bool BrevixApp::notify(QObject* receiver, QEvent* e)
{
    // Open popovers see every event first; one they swallow (a press on the anchor that would
    // reopen the popover, a wheel turn behind it) is not delivered.
    if (Popover::filterApplicationEvent(receiver, e))
        return true;
    return m_router.route(receiver, e, [this](QObject* r, QEvent* ev) { return NimbetApp::notify(r, ev); });
}

void BrevixApp::launch()
{
    log(QStringLiteral("Launched"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    ProgressHandler local(nullptr, nullptr, nullptr);
    ProgressHandler& progress = m_splash ? m_splash->progress() : local;
    progress.beginStage(std::vector<uint64_t>{3, 1});
    initialise(progress);
    progress.advance(1);
    BrevixGUI::create(m_appEngine.get(), progress);
    if (BrevixGUI* gui = BrevixGUI::instance()) {
        connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, gui,
                [gui](const IdChangeSet& deselected, const IdChangeSet& selected) {
                    gui->selectionChanged(deselected, selected);
                });
        connect(&BrevixSelectionManager::instance(), &BrevixSelectionManager::pixtureContainerChanged, gui,
                [gui] { gui->selectedPixtureContainerChanged(); });
        if (IssueTracker* issues = m_appEngine->issueTracker())
            connect(issues, &AbstractIssueTracker::issuesChanged, gui, [gui] { gui->issuesChanged(); });
        if (m_options.maximise && gui->primaryWindow())
            gui->primaryWindow()->showMaximized();
        log(QStringLiteral("Main window open: %1").arg(gui->primaryWindow()->windowTitle().remove(QStringLiteral("[*]"))));
    }
    // The last report may hide (and so delete) the splash that is the handler: report first.
    progress.endStage();
    if (m_splash) {
        m_splash->hide();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
    if (gDeveloperMode && !isInteractive())
        m_console = new HeadlessConsole(this);
    // Runs once the events queued behind the launch (the project of the command line) are done.
    QTimer::singleShot(0, this, [this] { reportIdle(); });
}

void BrevixApp::reportIdle()
{
    log(QStringLiteral("Idle"));
    if (m_options.dumpToFile && m_options.dumpLength != 0 && !isProjectOpen()) {
        log(QStringLiteral("Playback test: no project to play"));
        quitWithStatus(1);
    }
}

// ---- Hooks

std::unique_ptr<ProgressHandler> BrevixApp::createProgressHandler()
{
    // Long operations report in the overlay of every window.
    if (BrevixGUI* gui = BrevixGUI::instance())
        return gui->makeProgressHandler();
    return std::make_unique<ProgressHandler>(nullptr, nullptr, nullptr);
}

QString BrevixApp::projectFileExtension() const { return QStringLiteral("vq2"); }

void BrevixApp::initialiseApplication(ProgressHandler& progress)
{
    if (m_openClLoadFailed) {
        tell(tr("Application error"),
             tr("The application previously failed to start due to an error attempting to load OpenCL drivers"),
             tr("Check your graphics driver is up to date. OpenCL has been disabled. You can change this in "
                "Preferences under the Simulate tab."));
        BrevixPreferences::instance()->setValue(BrevixPreferences::OpenClDisabled, true);
    }
    progress.beginStage(std::vector<uint64_t>{4, 2, 1, 3});
    struct End {
        ProgressHandler& p;
        ~End() { p.endStage(); }
    } end{progress};
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' +
                               Branding::organisationName + u'/' + Branding::applicationVersionName;
    log(QStringLiteral("User folder: %1").arg(userFolder));
    m_appEngine->initialise(*this, userFolder);
    connect(BrevixPreferences::instance(), &Preferences::valueChanged, this, &BrevixApp::handlePreferenceValueChange);
    applyNetworkProxy();
    applySimulationTestPattern();
    m_engineLink = std::make_unique<EngineProjectLink>(m_appEngine->kinetPowerSupplyModel());
    initialiseTransponders();
    HelpActions::createHelpActions(*this, *m_appEngine);
    progress.advance(1);
    progress.advance(1);
    progress.advance(1);
    PlaybackAPI::setTestOptions(m_options.dumpToFile, m_options.singleStep, m_options.noWaits, m_options.dumpLength);
    PlaybackEngine& engine = PlaybackEngine::get();
    if (!engine.isRunning()) {
        installOutputDrivers(engine);
        installCompositorElements(engine);
        installAudioOutputs(engine);
    }
    startServices();
    checkBridgeService();
    // The DMX driver writes its dump files into "dump" under the current folder (the program's).
    if (m_options.dumpToFile && !QDir().mkpath(QStringLiteral("dump")))
        log(QStringLiteral("Playback test: cannot create the dump folder %1").arg(QDir::current().filePath(QStringLiteral("dump"))));
    log(QStringLiteral("Playback test options: dump to file %1, single step %2, no waits %3, dump length %4")
            .arg(int(engine.dumpOutput()))
            .arg(int(engine.isStepping()))
            .arg(int(engine.hasNoWaits()))
            .arg(engine.outputStopTick()));
}

std::unique_ptr<ArchiveProject> BrevixApp::createProject(bool forFile)
{
    return std::make_unique<BrevixOrchelinProject>(forFile);
}

Archive::DatabaseLoadRequest BrevixApp::databaseDescriptor(const QString& workingFolder, bool forOpen)
{
    Archive::DatabaseLoadRequest request;
    request.path = workingFolder + u'/' + QLatin1String(ProjectFolderNames::Database);
    request.expectedVersion = CurrentStreamVersion;
    request.openExisting = forOpen;
    request.applicationHeader = BuildInfo::current().toBytes();
    return request;
}

int BrevixApp::createProjectDatabase()
{
    return Archive::createDatabase(makeBrevixDatabaseConfig(5000, 60000), Archive::projectArrayTable(), -1);
}

bool BrevixApp::savedByNewerBuild(const QString& savedBuildDate, const QString& ownBuildDate)
{
    const QDate savedDate = parseBuildDate(savedBuildDate);
    const QDate ownDate = parseBuildDate(ownBuildDate);
    return savedDate.isValid() && ownDate.isValid() && ownDate < savedDate;
}

bool BrevixApp::reportOpenFailure(const Archive::DatabaseLoadRequest& descriptor, const Archive::archive_exception&,
                                  MessageHandler& handler)
{
    const BuildInfo saved = BuildInfo::read(descriptor.applicationHeader);
    if (!savedByNewerBuild(saved.buildDate, BuildInfo::current().buildDate))
        return false;
    handler.handleStringMessage(
        tr("The project appears to have been saved in a more recently released version of %1 for an older minor "
           "version.\nA newer point release of %1 will be needed to open this project.")
            .arg(Branding::applicationName));
    return true;
}

SoftwareVersion BrevixApp::projectVersionFromHeader(const Archive::DatabaseLoadRequest& descriptor) const
{
    return BuildInfo::read(descriptor.applicationHeader).version;
}

quint16 BrevixApp::archiveFormatVersion() const { return CurrentStreamVersion; }

unsigned BrevixApp::numBackupsToKeep() const
{
    return BrevixPreferences::instance()->value(BrevixPreferences::NumBackupsToKeep).toUInt();
}

QString BrevixApp::chooseProjectToOpen()
{
    return chooseOpenFile(tr("Choose a project to open"),
                          QStringLiteral("%1 project (*.%2 *.%3)")
                              .arg(Branding::applicationName, Branding::currentProjectExtension, Branding::ombrelProjectExtension),
                          QStringLiteral("File/LastProject"));
}

QString BrevixApp::defaultSaveAsPath() const
{
    const QString path = projectFilePath();
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String("oq2")))
        name.chop(4);
    return info.absolutePath() + u'/' + name;
}

void BrevixApp::attachDatabaseToFolder(const QString& workingFolder, const QUuid& uuid, int databaseId)
{
    BrevixOrchelinProject::copyProjectFolders(projectFolderPath(), workingFolder);
    Archive::saveDatabaseAs(workingFolder + u'/' + QLatin1String(ProjectFolderNames::Database), CurrentStreamVersion, 0, 0,
                            &uuid, databaseId);
}

int BrevixApp::createArchiveDatabase(const QString& workingFolder, const QUuid& uuid, MessageHandler& handler)
{
    const QString path = workingFolder + u'/' + QLatin1String(ProjectFolderNames::Database);
    int id = -1;
    try {
        BrevixOrchelinProject::copyProjectFolders(projectFolderPath(), workingFolder);
        Archive::saveDatabaseCopy(path, CurrentStreamVersion, 0, 0, &uuid, 0);
        id = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), copyArrayTable(), -1);
        Archive::DatabaseLoadRequest request = databaseDescriptor(workingFolder, true);
        Archive::loadDatabase(request, id);
        const Archive::ConstObjectPtr<> manager = Archive::getObject(37, 27, 0);
        if (manager) {
            Archive::EditTransaction transaction(id);
            Archive::ObjectPtr copy(manager->clone());
            Archive::ObjectId objectId = 27;
            Archive::addObject(37, objectId, copy, id);
            transaction.commit();
        }
        return id;
    } catch (const std::exception& e) {
        if (id != -1 && Archive::databaseExists(id))
            Archive::deleteDatabase(id);
        handler.handleStringMessage(QString::fromLocal8Bit(e.what()));
        return -1;
    }
}


void BrevixApp::prepareDatabase(int databaseId)
{
    m_openingNewProject = false;
    ProjectOpenHooks::initialiseDatabase(databaseId);
}

std::unique_ptr<ArchiveProjectInitialiser> BrevixApp::createProjectInitialiser()
{
    // There is no new-project wizard yet: every new project starts as one made without it.
    m_newProjectControllers = NewProjectContent::defaultControllers();
    return ProjectInitialiser::make();
}

void BrevixApp::initialiseNewProject(int databaseId, ArchiveProjectInitialiser& initialiser)
{
    m_openingNewProject = true;
    ProjectOpenHooks::initialiseNewProject(databaseId, initialiser);
    NewProjectContent::apply(databaseId, std::exchange(m_newProjectControllers, {}));
}

int BrevixApp::fixUpLoadedProject(ArchiveProject& project, quint16 storedFormatVersion, ProgressHandler&,
                                  MessageHandler&)
{
    // The pass's own messages: a box over the active window, or the log without a display.
    class CriticalMessages : public MessageHandler {
    public:
        explicit CriticalMessages(BrevixApp& app) : m_app(app) {}
        void handleStringMessage(const QString& text) override { m_app.tell(QString(), text); }
        void handleCaptionedMessage(const QString& caption, const QString& text) override { m_app.tell(caption, text); }

    private:
        BrevixApp& m_app;
    } critical(*this);
    const quint16 version = m_openingNewProject ? 0 : storedFormatVersion;
    m_openingNewProject = false;
    // A project object of another class is refused: a failed open, never a wrong cast.
    auto* editorProject = dynamic_cast<BrevixOrchelinProject*>(&project);
    if (!editorProject) {
        critical.handleStringMessage(tr("The project cannot be opened by this program."));
        return 1;
    }
    editorProject->setRepairLog(ProjectOpenHooks::fixUpLoadedProject(*editorProject, version, LoadFixupLibraries(), critical));
    // The repair leaves every timeline to be compiled again: the activation queues these.
    editorProject->setPendingBuilds(
        ProjectOpenHooks::collectTimelineBuilds(editorProject->databaseId(), TimelineBuilder::TimelineLimit));
    return 0;
}

namespace {

// Ends the progress stage a step opened, also when the step throws.
struct StageEnd {
    ProgressHandler& progress;
    ~StageEnd() { progress.endStage(); }
};

} // namespace

QString BrevixApp::displayNameOf(const QString& projectFilePath)
{
    if (projectFilePath.isEmpty())
        return tr("unnamed");
    QString name = QFileInfo(projectFilePath).completeBaseName();
    const QLatin1String archiveSuffix(".archive");
    if (name.endsWith(archiveSuffix))
        name.chop(archiveSuffix.size());
    return name;
}

QString BrevixApp::projectDisplayName() const { return displayNameOf(projectFilePath()); }

bool BrevixApp::isReloadableSource(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= MaxReloadableSourceBytes;
}

QString BrevixApp::alwaysUpdateSettingsKey(const QUuid& project)
{
    return QStringLiteral("Resources/AlwaysUpdateFromSource/") + project.toString(QUuid::WithoutBraces);
}

bool BrevixApp::checkChangedResources(int databaseId)
{
    const Archive::ObjectPtr managerObject = Archive::editObject(37, 27, databaseId);
    auto* manager = managerObject ? managerObject.as<BrevixProjectResourceManager>() : nullptr;
    if (!manager)
        return false;
    manager->activateProject(projectFolderPath(), databaseId);
    if (manager->changedResources().empty())
        return false;

    const Archive::ObjectPtr propertiesObject = Archive::editObject(0, 0, databaseId);
    auto* properties = dynamic_cast<ProjectProperties*>(propertiesObject.get());
    const QString key = alwaysUpdateSettingsKey(Archive::databaseUuid(databaseId));
    ChangedResourcesPrompts prompts;
    prompts.parent = activeWindow();
    // The choice travels with the project, but the source paths are this workstation's: a
    // project that says "always update" is confirmed once on each workstation, and the answer is
    // kept there.
    prompts.confirmAlwaysUpdate = [this, manager, &key] {
        QVariant confirmed = VersionedSettings::instance()->value(key);
        if (!confirmed.isValid()) {
            QStringList paths;
            for (const ChangedResource& changed : manager->changedResources())
                paths << changed.path;
            confirmed = ask(tr("Changed Resources"),
                            tr("This project updates its resources from their source paths. Take over the changed "
                               "sources found on this computer now and from now on?"),
                            paths.join(u'\n'), QMessageBox::Yes | QMessageBox::No, QMessageBox::No, tr("Update")) ==
                        QMessageBox::Yes;
            VersionedSettings::instance()->setValue(key, confirmed);
        }
        return confirmed.toBool();
    };
    // Without a display nothing is reloaded: the safe answer.
    prompts.run = [](ChangedResourcesDialog& dialog) { return isInteractive() && dialog.exec() == QDialog::Accepted; };
    const ChangedResourcesChoice choice = chooseChangedResources(*manager, properties, prompts);
    // Choosing "Always update" in the dialog is this workstation's confirmation of it.
    if (choice.choiceChanged && properties &&
        properties->getResourceUpdateChoice() == quint32(ResourceUpdateChoice::AlwaysUpdate))
        VersionedSettings::instance()->setValue(key, true);

    // Only regular files of bounded size are read in: a device, pipe or folder at a source path
    // is left alone.
    QList<QUuid> unreadable;
    for (const ChangedResource& changed : manager->changedResources())
        if (!isReloadableSource(changed.path))
            unreadable << changed.uuid;
    manager->excludeFromReload(unreadable);
    const bool reloaded = manager->reloadChangedResources(databaseId, choice.userChose);
    return reloaded || choice.choiceChanged;
}

bool BrevixApp::initialiseProject(int databaseId, ProgressHandler& progress)
{
    // A compute device switch still reloading the engine finishes before another project loads.
    ComputeEngineSwitch::instance().wait();
    const QString folder = projectFolderPath();
    progress.beginStage(std::vector<uint64_t>{1, 10, 1, 1}, 0);
    StageEnd end{progress};
    progress.setTitle(tr("Initialising Application"));
    progress.setDetail(QString());
    logStep(QStringLiteral("Activation: usage index and resources"));

    // The usage index and the resource check are one edit: both change project objects.
    bool changed = false;
    {
        Archive::EditTransaction transaction(databaseId);
        UsageTracker::activateProject();
        changed = checkChangedResources(databaseId);
        transaction.commit();
    }

    if (auto* editorProject = dynamic_cast<BrevixOrchelinProject*>(project())) {
        ProjectColours& colours = editorProject->colours();
        colours.setModifiedHook([this] { setModified(true); });
        colours.activate(databaseId);
    }

    // The build queue and the engine's look-ups come before the engine loads the project.
    logStep(QStringLiteral("Activation: build queue and playback engine"));
    activateServicesBeforeEngine(databaseId);
    TriggerManager::instance().activate(PlaybackEngine::get());
    TimelineBuilder::initialise(folder);
    BuildWork::install();
    EngineLookups::install();
    if (m_engineLink)
        m_engineLink->activateProject(folder);
    logStep(QStringLiteral("Activation: scripting and patch cache"));
    activateScripting(databaseId);
    progress.advance(1);

    // The IO modules' thread loads every module and instance before the item models see them.
    logStep(QStringLiteral("Activation: IO module runtime"));
    if (!startIoModuleRuntime(folder))
        log(QStringLiteral("IO module runtime already running; not restarted"));

    logStep(QStringLiteral("Activation: application engine"));
    if (m_appEngine->isInitialised())
        m_appEngine->activateProject(folder, progress);
    progress.advance(1);
    logStep(QStringLiteral("Activation: issues, output live mask and direct-connect addresses"));
    activateServicesAfterEngine(databaseId);
    BrevixAppModels::activateProject();
    // The browser's tree reads the usage index and the patch cache, both filled by now.
    // The stored row heights first: the browser's activation rebuilds every view's rows.
    if (BrowserRowHeight* heights = m_appEngine ? m_appEngine->browserRowHeight() : nullptr)
        heights->loadFactors();
    BrevixAppBrowser::activateProject();

    if (m_clockTimerId == 0)
        m_clockTimerId = startTimer(1000, Qt::CoarseTimer);
    logStep(QStringLiteral("Activation: clock started"));

    progress.setTitle(tr("Initialising Views"));
    progress.setDetail(QString());
    progress.advance(1);
    if (BrevixGUI* gui = BrevixGUI::instance())
        gui->prepareViews(progress);
    TimelineBuilder::resume();
    queuePendingBuilds(databaseId);
    log(QStringLiteral("Project active: %1 (database %2)")
            .arg(projectFilePath().isEmpty() ? QStringLiteral("new project") : projectFilePath())
            .arg(databaseId));
    if (m_options.dumpToFile && m_options.dumpLength != 0)
        QTimer::singleShot(0, this, [this] { startHeadlessPlay(); });
    return changed;
}

void BrevixApp::aboutToSaveAs(ProgressHandler& progress)
{
    // The copy must not catch a frame-array file half-written: finish the work in progress and
    // hold the rest of the queue until the copy is done.
    progress.setTitle(tr("Waiting for background tasks to finish..."));
    progress.setDetail(QString());
    TimelineBuilder::suspend(true, &progress);
}

void BrevixApp::saveAsFinished(bool succeeded)
{
    if (succeeded) {
        // Everything that keeps files in the working folder follows the project to its new one.
        const QString folder = projectFolderPath();
        IoM::setIoModulesFolder(folder + QStringLiteral("/io_modules"));
        if (IoModuleLibrary* modules = m_appEngine ? m_appEngine->ioModuleLibrary() : nullptr)
            modules->setProjectModuleFolder(folder + u'/' + QLatin1String(IoModuleLibrary::ProjectFolderName));
        PlaybackAPI::setProjectFolder(folder);
        if (BrevixGUI* gui = BrevixGUI::instance())
            gui->setProjectFolder(folder);
        if (m_outputLiveManager)
            m_outputLiveManager->updateAvailability();
        TimelineBuilder::initialise(folder);
        setDmxRecordingFolder(folder);
    }
    TimelineBuilder::resume();
}

void BrevixApp::aboutToArchive(ProgressHandler& progress) { aboutToSaveAs(progress); }

void BrevixApp::archiveFinished(bool) { TimelineBuilder::resume(); }

void BrevixApp::queuePendingBuilds(int databaseId)
{
    auto* editorProject = dynamic_cast<BrevixOrchelinProject*>(project());
    if (!editorProject)
        return;
    // The project holds them no longer: a second activation of the same project builds nothing twice.
    auto builds = std::make_shared<TimelineBuilder::OperationsMap>(editorProject->takePendingBuilds());
    if (builds->empty())
        return;
    logStep(QStringLiteral("Activation: %1 timelines to build").arg(builds->size()));
    // From the event loop, once the activation has returned; not when the project closed meanwhile.
    QTimer::singleShot(0, this, [this, databaseId, builds] {
        if (!isProjectOpen() || project()->databaseId() != databaseId)
            return;
        TimelineBuilder::queueOperations(*builds);
    });
}

void BrevixApp::closeProject(int, ProgressHandler& progress)
{
    // A compute device switch must not reload the engine for a project that is going away.
    ComputeEngineSwitch::instance().wait();
    // Every step tolerates a service that never came up: a failed activation ends here too.
    progress.setTitle(tr("Closing Project"));
    setCloseDetail(progress, tr("Cleaning views"));
    progress.beginStage(std::vector<uint64_t>{1, 12, 1, 1, 10, 1}, 1000);
    StageEnd end{progress};
    if (BrevixGUI* gui = BrevixGUI::instance())
        gui->cleanViews(progress);

    if (m_playTimer) {
        killTimer(m_playTimer);
        m_playTimer = 0;
    }
    m_playing = false;
    m_waitingForBuilds = false;
    // Queued builds are dropped, running ones cancelled and waited for.
    TimelineBuilder::suspend(false);

    setCloseDetail(progress, tr("Disconnecting node controller"));
    progress.advance(1);
    if (m_clockTimerId != 0) {
        killTimer(m_clockTimerId);
        m_clockTimerId = 0;
    }
    deactivateServicesOnDisconnect();

    setCloseDetail(progress, tr("Resetting models"));
    progress.advance(1);
    BrevixAppModels::deactivateProject();
    if (BrowserRowHeight* heights = m_appEngine ? m_appEngine->browserRowHeight() : nullptr)
        heights->stopSaving();
    BrevixAppBrowser::deactivateProject();

    setCloseDetail(progress, tr("Resetting application environment"));
    progress.advance(1);
    deactivateServicesOfEnvironment();
    if (m_appEngine && m_appEngine->isInitialised())
        m_appEngine->deactivateProject(progress);

    setCloseDetail(progress, tr("Cleaning undo stack"));
    progress.advance(1);
    UndoController::instance().clear();

    setCloseDetail(progress, tr("Shutting down playback engine"));
    progress.advance(1);
    deactivateScripting();
    if (m_engineLink && m_engineLink->isActive())
        m_engineLink->deactivateProject();
    TriggerManager::instance().deactivate();
    // After the engine: no refresh or trigger call can reach the modules once they are gone.
    stopIoModuleRuntime();
    deactivateServicesAfterEngine();
    EngineLookups::uninstall();
    DynamicTextRegistry::clear();
    if (auto* editorProject = dynamic_cast<BrevixOrchelinProject*>(project()))
        editorProject->colours().deactivate();

    BrevixSelectionManager::instance().clearKind(-1);
    log(QStringLiteral("Project closed"));
}

std::optional<QNetworkProxy> BrevixApp::proxyFromPreferences(bool use, const QString& host, qulonglong port,
                                                             const QString& user, const QString& password)
{
    // A port that does not fit 16 bits is not cut down to some other port: no proxy at all.
    if (!use || host.isEmpty() || port == 0 || port > 0xFFFF)
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, host, quint16(port), user, password);
}

void BrevixApp::applyNetworkProxy()
{
    const BrevixPreferences* preferences = BrevixPreferences::instance();
    bool portOk = false;
    const qulonglong port = preferences->value(BrevixPreferences::NetworkProxyPort).toULongLong(&portOk);
    m_networkProxy = proxyFromPreferences(preferences->value(BrevixPreferences::UseNetworkProxy).toBool(),
                                          preferences->value(BrevixPreferences::NetworkProxyHostName).toString(),
                                          portOk ? port : 0,
                                          preferences->value(BrevixPreferences::NetworkProxyUsername).toString(),
                                          preferences->value(BrevixPreferences::NetworkProxyPassword).toString());
}

std::optional<BrevixApp::TestPattern> BrevixApp::testPatternFromPreferences(quint32 kind, const QSize& frameSize,
                                                                           double repeat, qint32 gridExponent)
{
    TestPattern pattern;
    pattern.width = quint16(frameSize.width());
    pattern.height = quint16(frameSize.height());
    pattern.kind = kind;
    if (kind >= 1 && kind <= 3)
        pattern.parameter = gridExponent;
    else if (kind == 0)
        pattern.parameter = qint32(repeat * 65536.0);
    else
        return std::nullopt;
    return pattern;
}

void BrevixApp::applySimulationTestPattern()
{
    const BrevixPreferences* preferences = BrevixPreferences::instance();
    const std::optional<TestPattern> pattern = testPatternFromPreferences(
        preferences->value(BrevixPreferences::SimulateTestPattern).toUInt(),
        preferences->value(BrevixPreferences::SimulateTestPatternFrameSize).toSize(),
        preferences->value(BrevixPreferences::SimulateTestPatternRepeat).toDouble(),
        preferences->value(BrevixPreferences::SimulateTestPatternGridExponent).toInt());
    // A kind this program does not know changes nothing.
    if (pattern) {
        m_testPattern = pattern;
        LiveVideoIn::get().generateTestPattern(pattern->width, pattern->height, 0, int(pattern->kind),
                                               quint32(pattern->parameter));
    }
}

void BrevixApp::handlePreferenceValueChange(quint32 id, const QVariant&)
{
    if (id >= BrevixPreferences::UseNetworkProxy && id <= BrevixPreferences::NetworkProxyPassword) {
        applyNetworkProxy();
    } else if (id >= BrevixPreferences::SimulateTestPattern && id <= BrevixPreferences::SimulateTestPatternGridExponent) {
        applySimulationTestPattern();
    } else if (id == BrevixPreferences::Theme) {
        applyResourcePaths();
        applyStyle();
        if (BrevixGUI* gui = BrevixGUI::instance())
            gui->applyTheme();
    } else if (id == BrevixPreferences::ShowPortvaneServiceError) {
        // The warning option checks again at once (and clears the warning when switched off).
        checkBridgeService();
    }
}

QStringList BrevixApp::clockFields(const QDateTime& previous, const QDateTime& now)
{
    // The first tick compares with an invalid date and so always reports the date too.
    if (!previous.isValid() || previous.date() != now.date())
        return {QStringLiteral("time"), QStringLiteral("date")};
    return {QStringLiteral("time")};
}

void BrevixApp::onClockTick(const QDateTime& now)
{
    const QStringList fields = clockFields(m_lastClockTick, now);
    m_lastClockTick = now;
    emit clockFieldsChanged(fields);
}

void BrevixApp::setCloseDetail(ProgressHandler& progress, const QString& detail)
{
    progress.setDetail(detail);
    logStep(QStringLiteral("Closing Project: %1").arg(detail));
}

void BrevixApp::logStep(const QString& text)
{
    // The steps are for the developer's console only.
    if (gDeveloperMode)
        log(text);
}

void BrevixApp::databaseChanged(int databaseId)
{
    if (BrevixGUI* gui = BrevixGUI::instance())
        gui->projectChanged(databaseId);
}

void BrevixApp::setProjectModified(bool modified)
{
    if (BrevixGUI* gui = BrevixGUI::instance())
        gui->setWindowsModified(modified);
    if (auto* editorProject = dynamic_cast<BrevixEditorProject*>(project()))
        editorProject->setModified(modified);
}

bool BrevixApp::commitProject(CommitType type, const QString& path, ArchiveProject& project,
                              MessageHandler& handler) const
{
    // A project of another class cannot be committed by this program: a failed commit.
    auto* target = dynamic_cast<BrevixOrchelinProject*>(&project);
    if (!target) {
        handler.handleStringMessage(tr("The project cannot be saved by this program."));
        return false;
    }
    // A zoom made within the last second is stored with the project, not after it.
    if (BrowserRowHeight* heights = m_appEngine ? m_appEngine->browserRowHeight() : nullptr)
        heights->flushPending();
    // Provenance of a modified project, the stored file name of a new file, every resource type
    // in an archive copy.
    if (!ControllerProjectSave::prepareCommit(*target, int(type), path, type != CommitType::Save, handler))
        return false;
    if (type == CommitType::Save)
        return true;
    if (type == CommitType::Archive)
        target->header().origin = BrevixOrchelinProject::ArchiveFileKind;
    if (target->folderPath() != projectFolderPath() &&
        !BrevixOrchelinProject::copyProjectFolders(projectFolderPath(), target->folderPath())) {
        handler.handleStringMessage(tr("The project folders could not be copied."));
        return false;
    }
    // Each copy is its own installation: new identities for every replication.
    const int databaseId = target->databaseId();
    const QUuid identity = target->projectUuid();
    return Archive::runEditTransaction(
        [databaseId, identity] {
            const quint32 count = Archive::findArray(ProjectReplication::ArrayId, databaseId)
                                      ? Archive::arraySlotCount(ProjectReplication::ArrayId, databaseId)
                                      : 0;
            for (quint32 id = 0; id < count; ++id) {
                if (!Archive::getObject(ProjectReplication::ArrayId, id, databaseId))
                    continue;
                const Archive::ObjectPtr object = Archive::editObject(ProjectReplication::ArrayId, id, databaseId);
                if (auto* replication = object.as<ProjectReplication>())
                    replication->setUuid(id == ProjectReplication::DefaultReplication ? identity : QUuid::createUuid());
            }
        },
        [&handler] { handler.handleStringMessage(tr("The project's replications could not be renewed.")); }, {},
        databaseId);
}

void BrevixApp::onArchiveEdit()
{
    // What the listeners marked is sent once per edit, the engine's changes last.
    flushServices();
    BrevixAppBrowser::flushAfterCommit();
    if (m_engineLink && m_engineLink->isActive())
        m_engineLink->onArchiveEdit();
    if (BrevixGUI* gui = BrevixGUI::instance())
        gui->flushAfterEdit();
}

// ---- Headless play

void BrevixApp::startHeadlessPlay()
{
    if (m_playing || !isProjectOpen())
        return;
    // The timelines play what the build queue compiled: the test waits until the queue is idle.
    if (const qint32 pending = TimelineBuilder::pendingCount(); pending != 0) {
        if (!m_waitingForBuilds)
            log(QStringLiteral("Playback test: waiting for %1 builds").arg(pending));
        m_waitingForBuilds = true;
        return;
    }
    m_waitingForBuilds = false;
    m_playing = true;
    log(QStringLiteral("Playback test: simulating until tick %1").arg(m_options.dumpLength));
    // The activation leaves the engine halted; the simulation runs it.
    PlaybackAPI::unhalt();
    PlaybackAPI::startSimulation();
    m_playTimer = startTimer(10);
}

void BrevixApp::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_clockTimerId && m_clockTimerId != 0) {
        onClockTick(QDateTime::currentDateTime());
        return;
    }
    if (event->timerId() != m_playTimer) {
        NimbetApp::timerEvent(event);
        return;
    }
    checkHeadlessPlay();
}

void BrevixApp::checkHeadlessPlay()
{
    // The dump length counts from the play's first pass, as the engine's output stop does.
    const PlaybackEngine& engine = PlaybackEngine::get();
    const qint64 base = engine.outputBaseTick();
    const qint64 tick = engine.tick();
    if (base < 0 || tick - base < qint64(m_options.dumpLength))
        return;
    killTimer(m_playTimer);
    m_playTimer = 0;
    log(QStringLiteral("Playback test: tick %1 reached").arg(tick));
    quitWithStatus(0);
}

// ---- Bridge service

QString BrevixApp::bridgeServiceUnit()
{
    // The service manager's unit of the USB-Ethernet bridge: the brand's reverse-domain label.
    return QStringLiteral("com.velmar.portvane.service");
}

void BrevixApp::checkBridgeService()
{
    if (!m_bridgeCheck) {
        m_bridgeCheck = new BridgeServiceCheck(bridgeServiceUnit(), this);
        connect(m_bridgeCheck, &BridgeServiceCheck::finished, this, [this](bool raised) {
            IssueTracker* issues = m_appEngine ? m_appEngine->issueTracker() : nullptr;
            if (!issues)
                return;
            if (raised && issues->bridgeServiceState == 255)
                log(QStringLiteral("The bridge service %1 is installed but not running").arg(bridgeServiceUnit()));
            issues->bridgeServiceState = raised ? 1 : 255;
            issues->updateAction();
        });
    }
    const bool enabled = BrevixPreferences::instance()->value(BrevixPreferences::ShowPortvaneServiceError).toBool();
    bool installed = false;
    if (enabled) {
        const QSettings service{QString(Branding::organisationName), QString::fromLatin1(BridgeServiceApplication)};
        installed = BridgeServiceCheck::isInstalled(service);
    }
    m_bridgeCheck->run(enabled, installed);
}
