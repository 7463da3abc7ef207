#include "orchelin/BrevixGUI.h"

#include "nimbet_core/Branding.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/PatchCreatedEvent.h"
#include "object_models/ArchiveObjectEvent.h"
#include "appengine/BrevixAppEngine.h"
#include "appengine/NimbetApp.h"
#include "appengine/ProjectListModels.h"
#include "nimbet_core/VersionedSettings.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/fixtures/PatchRecords.h"
#include "orchelin/BrevixApp.h"
#include "orchelin/BrevixWindow.h"
#include "orchelin/EditClipboardActions.h"
#include "orchelin/HelpActions.h"
#include "output/Universe.h"
#include "widgets/BrevixViewTabBar.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/ModeView.h"
#include "widgets/ProjectBrowser.h"
#include "nimbet_widgets/containers/SmoothResizingContainer.h"
#include "appengine/LayoutManager.h"
#include "appengine/ControllerUniverseData.h"
#include "nimbet_widgets/popover/PopoverWidgetAction.h"
#include "widgets/PlaybackGroupManagementWidget.h"
#include "widgets/SplitterGeometryManager.h"
#include "widgets/ToolBarActions.h"
#include "widgets/OutputLiveMaskWidget.h"
#include "widgets/ToolWindows.h"

#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace bmi = boost::multi_index;

namespace {
// The project's DALI interfaces; the output live mask offers its DALI filter while there are any.
constexpr quint32 DaliInterfaceArray = 12;

BrevixGUI* gInstance = nullptr;
quint32 gNextWindowNumber = 1;
VersionedSettings* gGeometrySettings = nullptr;

// The application base, when the application is one (tests run the GUI object on a plain one).
NimbetApp* nimbet() { return qobject_cast<NimbetApp*>(QCoreApplication::instance()); }

VersionedSettings& geometrySettings() { return gGeometrySettings ? *gGeometrySettings : *VersionedSettings::instance(); }

// The GUI feature each mode holds while it is shown (-1: none).
int featureOfMode(ViewMode mode)
{
    switch (mode) {
    case Mode::Dali: return 5;
    case Mode::Scene: return 6;
    case Mode::Interface: return 8;
    default: return -1;
    }
}

bool hasBrowser(ViewMode mode) { return mode >= Mode::Layout && mode <= Mode::Timeline; }

// The preferences page of each mode.
constexpr int PreferencesPage[Mode::Count] = {0, 2, 4, 3, 0, 0, 5, 0, 0, 6, 7};

constexpr quint32 NoProjectVisible = 1025;   // Project and Network
constexpr quint32 NoProjectLocked = 1022;    // modes 1 to 9

void progressFanOut(uint64_t done, uint64_t total, void*)
{
    if (BrevixGUI* gui = BrevixGUI::instance())
        for (const BrevixGUI::WindowRecord* r : gui->records())
            r->window->showProgress(int(std::min<uint64_t>(done, INT_MAX)), int(std::min<uint64_t>(total, INT_MAX)));
}

void messageFanOut(const QString& title, const QString& detail, void*)
{
    if (BrevixGUI* gui = BrevixGUI::instance())
        for (const BrevixGUI::WindowRecord* r : gui->records())
            r->window->setProgressText(title, detail);
}

struct StageEnd {
    ProgressHandler& progress;
    ~StageEnd() { progress.endStage(); }
};

} // namespace

// ---- Registry: unique by window, by mode and by name

struct BrevixGUI::Registry {
    struct ByWindow {};
    struct ByMode {};
    struct ByName {};
    using Container = bmi::multi_index_container<
        WindowRecord*,
        bmi::indexed_by<
            bmi::ordered_unique<bmi::tag<ByWindow>, bmi::member<WindowRecord, BrevixWindow*, &WindowRecord::window>>,
            bmi::ordered_unique<bmi::tag<ByMode>, bmi::member<WindowRecord, ViewMode, &WindowRecord::mode>>,
            bmi::ordered_unique<bmi::tag<ByName>, bmi::member<WindowRecord, QString, &WindowRecord::name>>>>;
    Container records;
    ~Registry()
    {
        for (WindowRecord* r : records)
            delete r;
    }
};

// ---- Creation

void BrevixGUI::create(BrevixAppEngine* engine, ProgressHandler& progress)
{
    if (gInstance)
        return;
    new BrevixGUI(engine, progress);
    gInstance->applyTheme();
}

BrevixGUI* BrevixGUI::instance() { return gInstance; }

void BrevixGUI::setGeometrySettings(VersionedSettings* settings) { gGeometrySettings = settings; }

void BrevixGUI::resetWindowNumbers() { gNextWindowNumber = 1; }

void BrevixGUI::destroy()
{
    delete gInstance;
    gInstance = nullptr;
}

BrevixGUI::BrevixGUI(BrevixAppEngine* engine, ProgressHandler& launchProgress)
    : QObject(nullptr), GuiFeatureListener(*engine->guiFeaturesManager()), m_engine(engine),
      m_progress(&progressFanOut, &messageFanOut, nullptr), m_windows(std::make_unique<Registry>())
{
    gInstance = this;
    BrevixViewTabBar::setModeNames({QCoreApplication::translate("QObject", "Project"),
                                    QCoreApplication::translate("QObject", "Layout"),
                                    QCoreApplication::translate("QObject", "Mapping"),
                                    QCoreApplication::translate("QObject", "Patch"),
                                    QCoreApplication::translate("QObject", "DALI"),
                                    QCoreApplication::translate("QObject", "Scene"),
                                    QCoreApplication::translate("QObject", "Timeline"),
                                    QCoreApplication::translate("QObject", "Interface"),
                                    QCoreApplication::translate("QObject", "Trigger"),
                                    QCoreApplication::translate("QObject", "Simulate"),
                                    QCoreApplication::translate("QObject", "Network")});
    for (int id = 0; id < 8; ++id)
        m_browserFilters[std::size_t(id)] = new BrowserModelProxy(id, *engine->guiFeaturesManager(), this);
    // The Layout and composition modes follow the current layout (and through it its controller);
    // the Patch mode follows the controller chosen in the patch view.
    if (LayoutManager* layouts = engine->layoutManager())
        for (int id : {0, 2})
            connect(layouts, &LayoutManager::currentChanged, m_browserFilters[std::size_t(id)],
                    &BrowserModelProxy::setCurrentLayout);
    if (ControllerUniverseData* controllers = engine->controllerUniverseData())
        connect(controllers, &ControllerUniverseData::controllerChanged, m_browserFilters[3],
                &BrowserModelProxy::setCurrentController);
    m_scrollTracker = new BrowserScrollTracker(this);
    m_playbackGroupsWidget = std::make_unique<PlaybackGroupManagementWidget>();
    auto* outputLiveContainer = new SmoothResizingContainer;
    m_outputLiveContainer.reset(outputLiveContainer);
    m_outputLiveMaskWidget = new OutputLiveMaskWidget(engine->universeModel(), outputLiveContainer);
    outputLiveContainer->setWidget(m_outputLiveMaskWidget);

    createActions();
    createViews(launchProgress);
    // Every view has registered its splitters by now.
    SplitterGeometryManager::instance()->restoreAll(&geometrySettings());
    createMenuBar();

    createWindow(Mode::Project, nullptr);
    updateTitles();
    createToolWindows();

    if (auto* patch = qobject_cast<PatchViewWidget*>(view(Mode::Patch)))
        connect(patch->rdmDiscoveryAction(), &QAction::triggered, this, [this] {
            if (m_rdmDiscovery) {
                m_rdmDiscovery->show();
                m_rdmDiscovery->raise();
            }
        });
    if (NimbetApp* app = nimbet())
        connect(app, &NimbetApp::projectPathChanged, this, [this] { updateTitles(); });
    if (m_primaryWindow)
        m_primaryWindow->show();
    for (int feature : {5, 6, 8, 12, 13, 33})
        watchFeature(feature, true);
}

BrevixGUI::~BrevixGUI()
{
    SplitterGeometryManager::instance()->saveAll(&geometrySettings());
    // The primary window's close road; its deletion cannot wait for an event loop that may be gone.
    const QPointer<BrevixWindow> primary = m_primaryWindow;
    m_destroying = true;
    ColourPickerWidget::destroySharedInstance();
    if (m_primaryWindow)
        closeWindow(m_primaryWindow);
    // Windows whose close was refused go now, the primary window (their parent) last; none may
    // keep a view.
    std::vector<WindowRecord*> left(m_windows->records.begin(), m_windows->records.end());
    std::stable_partition(left.begin(), left.end(), [this](const WindowRecord* r) { return r->window != m_primaryWindow; });
    for (WindowRecord* r : left) {
        detachMode(*r);
        removeRecord(r, true);
    }
    delete primary.data();
    m_windows.reset();
    for (ToolWindow* tool : {m_audioViewer.data(), m_controllerLogViewer.data(), m_outputViewer.data(),
                             static_cast<ToolWindow*>(m_rdmDiscovery.data()), m_timecodeViewer.data()})
        delete tool;
    for (int mode = 0; mode < Mode::Count; ++mode) {
        if (m_ownsSideWidget[std::size_t(mode)])
            delete m_sideWidgets[std::size_t(mode)].data();
        delete m_views[std::size_t(mode)].data();
    }
    m_menuBar.reset();
    delete m_mainMenu;
    m_outputLiveContainer.reset();
    m_playbackGroupsWidget.reset();
    if (gInstance == this)
        gInstance = nullptr;
}

void BrevixGUI::applyTheme()
{
    if (QAction* outputLive = action(QStringLiteral("outputLiveControl")))
        outputLive->setIcon(QIcon(QStringLiteral("vlmr:/icons/output_live_mask.svg")));
}

void BrevixGUI::createActions()
{
    const auto make = [this](const QString& objectName, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(objectName);
        m_actions[objectName] = a;
        return a;
    };
    const auto viewer = [this](QPointer<ToolWindow>& window) {
        return [&window](bool on) {
            if (window)
                window->setVisible(on);
        };
    };
    QAction* audio = make(QStringLiteral("audioViewer"), tr("Audio Viewer"));
    audio->setCheckable(true);
    audio->setVisible(false);
    connect(audio, &QAction::toggled, this, viewer(m_audioViewer));
    QAction* timecode = make(QStringLiteral("timecodeViewer"), tr("Timecode Viewer"));
    timecode->setCheckable(true);
    timecode->setVisible(false);
    connect(timecode, &QAction::toggled, this, viewer(m_timecodeViewer));
    QAction* output = make(QStringLiteral("outputViewer"), tr("Output Viewer"));
    output->setCheckable(true);
    output->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(output, &QAction::toggled, this, viewer(m_outputViewer));
    QAction* log = make(QStringLiteral("controllerLogViewer"), tr("Controller Log Viewer"));
    log->setCheckable(true);
    connect(log, &QAction::toggled, this, viewer(m_controllerLogViewer));

    QAction* import = make(QStringLiteral("importObject"), tr("Import Object..."));
    import->setEnabled(false);
    connect(import, &QAction::triggered, this, [] { NimbetApp::log(QStringLiteral("The object import is not built yet")); });
    QAction* exportObject = make(QStringLiteral("exportObject"), tr("Export Object..."));
    exportObject->setEnabled(false);
    connect(exportObject, &QAction::triggered, this,
            [] { NimbetApp::log(QStringLiteral("The object export is not built yet")); });

    if (QAction* preferences = NimbetApp::preferencesAction()) {
        preferences->setShortcut(QKeySequence::Preferences);
        preferences->setMenuRole(QAction::PreferencesRole);
        preferences->setIcon(QIcon(QStringLiteral("vlmr:/icons/preferences.svg")));
        connect(preferences, &QAction::triggered, this, [this] { openPreferences(); });
    }
    if (QAction* help = NimbetApp::helpAction()) {
        help->setIcon(QIcon(QStringLiteral("vlmr:/icons/help_questionmark.svg")));
        connect(help, &QAction::triggered, this, [this] { openHelp(); });
    }
    if (QAction* about = NimbetApp::aboutAction()) {
        about->setMenuRole(QAction::AboutRole);
        connect(about, &QAction::triggered, this, [this] {
            showMode(Mode::Project);
            if (auto* project = qobject_cast<ProjectViewWidget*>(view(Mode::Project)))
                project->showPage(ProjectViewWidget::About);
        });
    }
    QAction* update = make(QStringLiteral("updateSoftware"), tr("Update Software..."));
    update->setToolTip(tr("There is a newer version of software available"));
    update->setVisible(false);
    connect(update, &QAction::triggered, this, [this] {
        showMode(Mode::Project);
        if (auto* project = qobject_cast<ProjectViewWidget*>(view(Mode::Project)))
            project->showPage(ProjectViewWidget::Update);
    });
    // The output live mask editor opens in a popover.
    auto* outputLive = new PopoverWidgetAction(m_outputLiveContainer.get(), this);
    outputLive->setText(tr("Output Live Control..."));
    outputLive->setObjectName(QStringLiteral("outputLiveControl"));
    m_actions[outputLive->objectName()] = outputLive;
    outputLive->setIconText(tr("Output Live Control..."));
    // The playback group list opens in a popover from its tool button.
    auto* groups = new PopoverWidgetAction(m_playbackGroupsWidget.get(), this);
    groups->setText(tr("Manage Playback Groups..."));
    groups->setObjectName(QStringLiteral("managePlaybackGroups"));
    m_actions[groups->objectName()] = groups;
    groups->setIconText(tr("Manage..."));
    groups->setToolTip(tr("Find and edit the playback groups in the project"));
    // Shown while the project has a remote site, with the login state as icon and tool tip.
    m_cloudLoginAction = new CloudLoginAction(m_engine->cloudConnection(), this);
    m_cloudLoginAction->setText(tr("Log In..."));
    m_cloudLoginAction->setObjectName(QStringLiteral("cloudLogin"));
    m_actions[m_cloudLoginAction->objectName()] = m_cloudLoginAction;
}

void BrevixGUI::createViews(ProgressHandler& progress)
{
    progress.beginStage(2, 0);
    StageEnd end{progress};
    m_views[0] = new ProjectViewWidget(m_engine);
    m_views[1] = new LayoutViewWidget(m_engine);
    m_views[2] = new MappingViewWidget(m_engine);
    m_views[3] = new PatchViewWidget(m_engine);
    m_views[4] = new DaliViewWidget(m_engine);
    m_views[5] = new SceneViewWidget(m_engine);
    m_views[6] = new TimelineViewWidget(m_engine);
    m_views[7] = new InterfaceViewWidget(m_engine);
    m_views[8] = new TriggerViewWidget(m_engine);
    m_views[9] = new SimulateViewWidget(m_engine);
    m_views[10] = new NetworkViewWidget(m_engine);

    auto* mapping = static_cast<MappingViewWidget*>(m_views[2].data());
    auto* dali = static_cast<DaliViewWidget*>(m_views[4].data());
    auto* timeline = static_cast<TimelineViewWidget*>(m_views[6].data());
    QObject::connect(mapping, &SubModeView::modeChanged, this, [this](int sub) { retargetBrowser(Mode::Mapping, sub); });
    QObject::connect(dali, &SubModeView::modeChanged, this, [this](int sub) { retargetBrowser(Mode::Dali, sub); });
    timeline->setBrowserFilter(m_browserFilters[7]);
    m_scrollTracker->addSlider(timeline->verticalScrollBar());
    progress.setProgress(1);

    for (ViewMode mode : {Mode::Layout, Mode::Patch, Mode::Scene, Mode::Timeline}) {
        m_sideWidgets[std::size_t(mode)] = new QWidget;
        m_ownsSideWidget[std::size_t(mode)] = true;
    }
    m_sideWidgets[Mode::Mapping] = mapping->modeSelector();
    m_sideWidgets[Mode::Dali] = dali->modeSelector();
    for (int mode = 0; mode < Mode::Count; ++mode) {
        QWidget* header = m_views[std::size_t(mode)]->headerWidget();
        m_headerWidgets[std::size_t(mode)] = header;
        if (header)
            header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    m_mainMenu = new QMenu;
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    QAction* upload = static_cast<NetworkViewWidget*>(m_views[10].data())->uploadAction();
    const auto add = [this](QAction* a) {
        if (a)
            m_mainMenu->addAction(a);
    };
    add(NimbetApp::saveAction());
    add(NimbetApp::saveAsNewAction());
    add(NimbetApp::archiveAction());
    add(upload);
    m_mainMenu->addSeparator();
    for (const char* name : {"audioViewer", "timecodeViewer", "outputViewer", "controllerLogViewer"})
        add(action(QLatin1String(name)));
    m_mainMenu->addSeparator();
    add(action(QStringLiteral("importObject")));
    add(action(QStringLiteral("exportObject")));
    add(NimbetApp::preferencesAction());
    add(action(QStringLiteral("updateSoftware")));
    add(NimbetApp::helpAction());
    add(HelpActions::sendFeedbackAction());
    add(NimbetApp::aboutAction());
    m_mainMenu->addSeparator();
    add(NimbetApp::quitAction());
}

void BrevixGUI::createMenuBar()
{
    m_menuBar = std::make_unique<QMenuBar>();
    const auto add = [](QMenu* menu, QAction* a) {
        if (a)
            menu->addAction(a);
    };
    QMenu* file = m_menuBar->addMenu(tr("File"));
    add(file, NimbetApp::newAction());
    add(file, NimbetApp::openAction());
    file->addSeparator();
    add(file, NimbetApp::closeAction());
    add(file, NimbetApp::saveAction());
    add(file, NimbetApp::saveAsNewAction());
    add(file, NimbetApp::archiveAction());
    file->addSeparator();
    add(file, action(QStringLiteral("importObject")));
    add(file, action(QStringLiteral("exportObject")));
    add(file, HelpActions::reportsAction());
    file->addSeparator();
    add(file, static_cast<NetworkViewWidget*>(view(Mode::Network))->uploadAction());
    add(file, NimbetApp::preferencesAction());
    add(file, NimbetApp::aboutAction());
    add(file, NimbetApp::quitAction());
    QMenu* edit = m_menuBar->addMenu(tr("Edit"));
    add(edit, UndoController::instance().undoAction());
    add(edit, UndoController::instance().redoAction());
    if (const std::vector<QAction*> clipboard = EditClipboardActions::actions(); !clipboard.empty()) {
        edit->addSeparator();
        for (QAction* a : clipboard)
            add(edit, a);
    }
    QMenu* viewMenu = m_menuBar->addMenu(tr("View"));
    for (const char* name : {"audioViewer", "timecodeViewer", "outputViewer", "controllerLogViewer"})
        add(viewMenu, action(QLatin1String(name)));
    QMenu* help = m_menuBar->addMenu(tr("Help"));
    add(help, NimbetApp::helpAction());
    add(help, HelpActions::sendFeedbackAction());
}

void BrevixGUI::createToolWindows()
{
    m_audioViewer = new AudioFeedbackWidget(true, nullptr);
    m_controllerLogViewer = new ControllerLogWidget(m_engine, m_primaryWindow);
    m_outputViewer = new OutputViewerWidget(m_engine->universeModel(), m_primaryWindow);
    m_timecodeViewer = new TimecodeViewerWidget(true, nullptr);
    m_rdmDiscovery = new RdmDiscoveryWidget(m_engine, m_primaryWindow);
    m_audioViewer->setAction(action(QStringLiteral("audioViewer")));
    m_controllerLogViewer->setAction(action(QStringLiteral("controllerLogViewer")));
    m_outputViewer->setAction(action(QStringLiteral("outputViewer")));
    m_timecodeViewer->setAction(action(QStringLiteral("timecodeViewer")));
}

QAction* BrevixGUI::action(const QString& objectName) const
{
    const auto found = m_actions.find(objectName);
    return found == m_actions.end() ? nullptr : found->second;
}

ToolWindow* BrevixGUI::toolWindow(const QString& name) const
{
    for (ToolWindow* tool : {m_audioViewer.data(), m_controllerLogViewer.data(), m_outputViewer.data(),
                             static_cast<ToolWindow*>(m_rdmDiscovery.data()), m_timecodeViewer.data()})
        if (tool && tool->geometryName() == name)
            return tool;
    return nullptr;
}

ModeView* BrevixGUI::view(ViewMode mode) const
{
    return mode >= 0 && mode < Mode::Count ? m_views[std::size_t(mode)].data() : nullptr;
}

QWidget* BrevixGUI::sideWidget(ViewMode mode) const
{
    return mode >= 0 && mode < Mode::Count ? m_sideWidgets[std::size_t(mode)].data() : nullptr;
}

BrowserModelProxy* BrevixGUI::browserFilter(int id) const
{
    return id >= 0 && id < 8 ? m_browserFilters[std::size_t(id)] : nullptr;
}

// ---- Registry look-ups

BrevixGUI::WindowRecord* BrevixGUI::find(const QWidget* window) const
{
    const auto& index = m_windows->records.get<Registry::ByWindow>();
    const auto it = index.find(static_cast<BrevixWindow*>(const_cast<QWidget*>(window)));
    return it == index.end() ? nullptr : *it;
}

BrevixGUI::WindowRecord* BrevixGUI::findMode(ViewMode mode) const
{
    const auto& index = m_windows->records.get<Registry::ByMode>();
    const auto it = index.find(mode);
    return it == index.end() ? nullptr : *it;
}

const BrevixGUI::WindowRecord* BrevixGUI::record(const QWidget* window) const { return find(window); }

const BrevixGUI::WindowRecord* BrevixGUI::recordForMode(ViewMode mode) const { return findMode(mode); }

std::vector<const BrevixGUI::WindowRecord*> BrevixGUI::records() const
{
    if (!m_windows)
        return {};
    return {m_windows->records.begin(), m_windows->records.end()};
}

// ---- Windows

QRect BrevixGUI::defaultWindowRect(const QSize& available)
{
    const int w = std::min(available.width(), 1024);
    const int h = std::min(available.height(), 768);
    return QRect((available.width() - w) / 2, (available.height() - h) / 2, w, h);
}

QString BrevixGUI::takeWindowName()
{
    if (!m_freeWindowNames.isEmpty())
        return m_freeWindowNames.takeFirst();
    return QString::number(gNextWindowNumber++);
}

BrevixWindow* BrevixGUI::createWindow(ViewMode mode, QWidget* anchor)
{
    const int spacing = QApplication::style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    auto* window = new BrevixWindow(m_primaryWindow);
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->installEventFilter(this);
    if (m_projectOpen && nimbet() && nimbet()->isProjectModified())
        window->setWindowModified(true);
    window->setObjectName(QStringLiteral("topLevelWidget"));

    auto record = std::make_unique<WindowRecord>();
    record->window = window;
    record->tabBar = new BrevixViewTabBar(window);
    setUpTabBar(record->tabBar, mode);

    auto* toolbar = new MainToolbar;
    toolbar->setObjectName(QStringLiteral("controlsToolBar"));
    const auto addTool = [toolbar](QAction* a) {
        if (a)
            toolbar->addAction(a);
    };
    addTool(HelpActions::saveNotificationAction());
    addTool(HelpActions::rebuildProgressAction());
    addTool(m_cloudLoginAction);
    if (IssueTracker* issues = m_engine->issueTracker())
        addTool(issues->showIssuesAction());
    addTool(NimbetApp::helpAction());
    toolbar->addSeparator();
    addTool(UndoController::instance().undoAction());
    addTool(UndoController::instance().redoAction());
    auto* menuButton = new QToolButton(toolbar);
    menuButton->setMenu(m_mainMenu);
    menuButton->setObjectName(QStringLiteral("mainMenuButton"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setIcon(QIcon(QStringLiteral("vlmr:/icons/menu.svg")));
    menuButton->setText(tr("Menu"));
    toolbar->addWidget(menuButton);
    if (auto* network = qobject_cast<NetworkViewWidget*>(view(Mode::Network)))
        window->addAction(network->uploadAction());

    record->browserView = new BrowserView(*m_engine);
    record->buttonBar = new BrowserButtonBar(m_engine);
    auto* browserHeader = new QWidget;
    if (auto* timeline = qobject_cast<TimelineViewWidget*>(view(Mode::Timeline)))
        browserHeader->setFixedHeight(timeline->headerHeight());
    record->leftHeaderLayout = new QVBoxLayout(browserHeader);
    record->leftHeaderLayout->setContentsMargins(0, 0, 0, spacing);
    record->leftHeaderLayout->addStretch(1);
    record->leftHeaderLayout->addWidget(record->buttonBar);

    record->leftPanel = new QWidget;
    record->leftPanelLayout = new QVBoxLayout(record->leftPanel);
    record->leftPanelLayout->setContentsMargins(0, 0, 0, 0);
    record->leftPanelLayout->setSpacing(0);
    record->leftPanelLayout->addWidget(browserHeader);
    record->leftPanelLayout->addWidget(record->browserView, 1);

    auto* content = new QWidget;
    record->contentLayout = new QGridLayout(content);
    record->contentLayout->setContentsMargins(0, 0, 0, 0);

    auto* splitter = new QSplitter;
    splitter->addWidget(record->leftPanel);
    splitter->addWidget(content);
    splitter->setChildrenCollapsible(false);
    splitter->setOpaqueResize(true);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    record->headerRowLayout = new QHBoxLayout;
    record->headerRowLayout->setSpacing(0);
    record->headerRowLayout->addWidget(toolbar, 0, Qt::AlignRight);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addLayout(record->headerRowLayout);
    column->addWidget(splitter, 1);

    auto* outer = new QHBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(record->tabBar);
    outer->addLayout(column, 1);

    record->name = takeWindowName();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QRect defaultRect = defaultWindowRect(screen ? screen->availableGeometry().size() : QSize(1024, 768));
    if (screen)
        defaultRect.translate(screen->availableGeometry().topLeft());
    restoreWidgetGeometry(geometrySettings(), window, record->name, defaultRect, anchor);

    WindowRecord* registered = record.release();
    m_windows->records.insert(registered);
    if (!m_primaryWindow)
        m_primaryWindow = window;

    // The tab bar's own signals reach the GUI object from now on.
    BrevixViewTabBar* tabBar = registered->tabBar;
    connect(tabBar, &BrevixViewTabBar::activated, this, [this, window](int m) { switchMode(m, window); });
    connect(tabBar, &BrevixViewTabBar::activateRequested, this, [this](int m) { raiseWindowForMode(m); });
    connect(tabBar, &BrevixViewTabBar::popOutRequested, this, [this, tabBar](int m) {
        if (BrevixWindow* popped = createWindow(m, tabBar))
            popped->show();
    });
    switchMode(mode, window);

    int minimumWidth = 900;
    for (const auto& v : m_views)
        if (v)
            minimumWidth = std::max(minimumWidth, v->minimumSizeHint().width());
    window->setMinimumWidth(minimumWidth);
    return window;
}

void BrevixGUI::setUpTabBar(BrevixViewTabBar* tabBar, ViewMode mode)
{
    for (const WindowRecord* r : m_windows->records)
        if (r->mode != Mode::NoMode)
            tabBar->setTabAvailable(r->mode, false);
    if (m_projectOpen) {
        tabBar->setPopOutEnabled(true);
        applyTabVisibility(tabBar);
    } else {
        tabBar->setPopOutEnabled(false);
        tabBar->setTabsAvailable(NoProjectLocked, false);
        tabBar->setVisibleTabs(NoProjectVisible);
    }
    // Not connected yet: the selection only marks the tab; createWindow switches explicitly.
    tabBar->setCurrentTab(mode);
}

quint32 BrevixGUI::tabVisibilityMask(bool dali, bool scene, bool interface)
{
    quint32 mask = 0x7EF;
    if (dali)
        mask |= 1u << Mode::Dali;
    if (!scene)
        mask &= ~(1u << Mode::Scene);
    if (!interface)
        mask &= ~(1u << Mode::Interface);
    return mask;
}

quint32 BrevixGUI::tabVisibilityMask() const
{
    const bool dali = isFeatureEnabled(5);
    const bool scene = isFeatureEnabled(6) || (!isFeatureDisabled(6) && isFeatureEnabled(33));
    const bool interface = isFeatureEnabled(8);
    return tabVisibilityMask(dali, scene, interface);
}

void BrevixGUI::applyTabVisibility(BrevixViewTabBar* tabBar) { tabBar->setVisibleTabs(tabVisibilityMask()); }

void BrevixGUI::switchMode(ViewMode mode, BrevixWindow* window)
{
    if (findMode(mode))
        return;
    WindowRecord* r = find(window);
    if (!r)
        return;
    detachMode(*r);
    auto& byWindow = m_windows->records.get<Registry::ByWindow>();
    byWindow.modify(byWindow.find(window), [mode, this](WindowRecord* record) {
        record->mode = mode;
        record->view = view(mode);
    });
    attachMode(*r);
}

void BrevixGUI::detachMode(WindowRecord& r)
{
    const ViewMode old = r.mode;
    if (old == Mode::NoMode)
        return;
    for (const WindowRecord* other : m_windows->records)
        other->tabBar->setTabAvailable(old, true);
    if (r.view) {
        r.contentLayout->removeWidget(r.view);
        r.view->hide();
        r.view->setParent(nullptr);
    }
    if (QWidget* header = m_headerWidgets[std::size_t(old)]) {
        r.headerRowLayout->removeWidget(header);
        header->hide();
        header->setParent(nullptr);
    }
    if (QWidget* side = m_sideWidgets[std::size_t(old)]) {
        r.leftHeaderLayout->removeWidget(side);
        side->hide();
        side->setParent(nullptr);
    }
    if (r.browserView->proxy() == m_browserFilters[7]) {
        m_scrollTracker->removeSlider(r.browserView->verticalScrollBar());
        r.browserView->setScrollTracker(nullptr);
    }
    if (!m_exiting && !m_closingForProjectClose) {
        const int feature = featureOfMode(old);
        if (feature >= 0 && m_projectOpen)
            UsageTracker::removeGuiFeatureUse(feature);
    }
    auto& byWindow = m_windows->records.get<Registry::ByWindow>();
    byWindow.modify(byWindow.find(r.window), [](WindowRecord* record) {
        record->mode = Mode::NoMode;
        record->view = nullptr;
    });
}

void BrevixGUI::attachMode(WindowRecord& r)
{
    const ViewMode mode = r.mode;
    if (QWidget* header = m_headerWidgets[std::size_t(mode)]) {
        r.headerRowLayout->insertWidget(0, header);
        header->show();
    }
    if (r.view) {
        r.contentLayout->addWidget(r.view, 0, 0);
        r.view->show();
    }
    if (QWidget* side = m_sideWidgets[std::size_t(mode)]) {
        r.leftHeaderLayout->insertWidget(0, side);
        side->show();
    }
    if (hasBrowser(mode)) {
        int id = -1;
        switch (mode) {
        case Mode::Layout: id = 0; break;
        case Mode::Mapping: {
            const int sub = static_cast<SubModeView*>(view(Mode::Mapping))->subMode();
            id = sub == 1 ? 1 : sub == 2 ? 2 : -1;
            break;
        }
        case Mode::Patch: id = 3; break;
        case Mode::Dali: {
            const int sub = static_cast<SubModeView*>(view(Mode::Dali))->subMode();
            id = sub == 1 ? 4 : sub == 0 ? 5 : -1;
            break;
        }
        case Mode::Scene: id = 6; break;
        case Mode::Timeline: id = 7; break;
        default: break;
        }
        if (mode == Mode::Timeline) {
            // The Timeline browser scrolls with the timeline lanes.
            m_scrollTracker->addSlider(r.browserView->verticalScrollBar());
            r.browserView->setScrollTracker(m_scrollTracker);
        }
        if (id >= 0) {
            r.browserView->setMode(id, m_browserFilters[std::size_t(id)]);
            r.buttonBar->setContext(id);
        }
    } else {
        r.browserView->setMode(BrowserModelProxy::NoBrowser, nullptr);
        r.buttonBar->setContext(BrowserModelProxy::NoBrowser);
    }
    r.leftPanel->setVisible(hasBrowser(mode));
    QMargins margins = r.leftPanelLayout->contentsMargins();
    margins.setBottom(mode == Mode::Timeline ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    r.leftPanelLayout->setContentsMargins(margins);
    for (const WindowRecord* other : m_windows->records)
        if (other != &r)
            other->tabBar->setTabAvailable(mode, false);
    const int feature = featureOfMode(mode);
    if (feature >= 0 && m_projectOpen)
        UsageTracker::addGuiFeatureUse(feature);
    updateTitle(r);
}

void BrevixGUI::retargetBrowser(ViewMode mode, int sub)
{
    WindowRecord* r = findMode(mode);
    if (!r)
        return;
    int id = -1;
    if (mode == Mode::Mapping)
        id = sub == 2 ? 2 : sub == 1 ? 1 : -1;
    else if (mode == Mode::Dali)
        id = sub == 1 ? 4 : sub == 0 ? 5 : -1;
    if (id < 0)
        return;
    r->browserView->setMode(id, m_browserFilters[std::size_t(id)]);
    r->buttonBar->setContext(id);
}

void BrevixGUI::showMode(ViewMode mode)
{
    if (findMode(mode)) {
        raiseWindowForMode(mode);
        return;
    }
    if (const WindowRecord* active = find(QApplication::activeWindow()))
        active->tabBar->setCurrentTab(mode);
    else if (m_windows->records.size() == 1 && !QApplication::activeWindow())
        // Without a focused window (no display, or the program in the background) the only
        // window is the one the user sees.
        (*m_windows->records.begin())->tabBar->setCurrentTab(mode);
}

void BrevixGUI::raiseWindowForMode(ViewMode mode)
{
    const WindowRecord* r = findMode(mode);
    if (!r)
        return;
    if (r->window->isMinimized())
        r->window->showNormal();
    r->window->raise();
    r->window->activateWindow();
}

ViewMode BrevixGUI::currentMode() const
{
    const WindowRecord* r = find(QApplication::activeWindow());
    return r ? r->mode : Mode::NoMode;
}

BrowserView* BrevixGUI::activeBrowserView() const
{
    const WindowRecord* r = find(QApplication::activeWindow());
    return r && hasBrowser(r->mode) ? r->browserView : nullptr;
}

QWidget* BrevixGUI::activeWindowOrPrimary() const
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_primaryWindow;
}

// ---- Titles

QString BrevixGUI::baseTitleFor(bool projectOpen, const QString& projectFile)
{
    QString title = QString(Branding::applicationName);
    if (!projectFile.isEmpty())
        title = QFileInfo(projectFile).fileName() + QStringLiteral(" - ") + title;
    else if (projectOpen)
        title = QCoreApplication::translate("BrevixGUI", "Unsaved") + QStringLiteral(" - ") + title;
    return title;
}

QString BrevixGUI::baseTitle() const
{
    NimbetApp* app = nimbet();
    const bool open = app ? app->isProjectOpen() : m_projectOpen;
    return baseTitleFor(open, open && app ? app->projectFilePath() : QString());
}

void BrevixGUI::updateTitle(const WindowRecord& r)
{
    QString title = baseTitle();
    if (r.mode != Mode::NoMode)
        title = BrevixViewTabBar::modeName(r.mode) + QStringLiteral(" - ") + title;
    if (r.window == m_primaryWindow)
        title += u' ' + QCoreApplication::translate("BrevixGUI", "[Primary Window]");
    // The modified mark of the platform goes where the placeholder stands.
    r.window->setWindowTitle(title + QStringLiteral("[*]"));
}

void BrevixGUI::updateTitles()
{
    for (const WindowRecord* r : m_windows->records)
        updateTitle(*r);
}

void BrevixGUI::setWindowsModified(bool modified)
{
    for (const WindowRecord* r : m_windows->records)
        r->window->setWindowModified(modified);
}

void BrevixGUI::centreOnPrimaryWindowScreen(QWidget* widget) const
{
    const QScreen* screen = m_primaryWindow ? m_primaryWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen || !widget)
        return;
    const QRect area = screen->availableGeometry();
    QRect rect(QPoint(0, 0), widget->geometry().size().boundedTo(area.size()));
    rect.moveCenter(area.center());
    widget->setGeometry(rect);
}

// ---- Closing windows

bool BrevixGUI::closeWindow(BrevixWindow* window)
{
    if (!find(window))
        return false;
    // The close road of eventFilter decides; a window that stays keeps its record.
    window->close();
    return !find(window);
}

void BrevixGUI::removeRecord(WindowRecord* r, bool immediately)
{
    m_windows->records.get<Registry::ByWindow>().erase(r->window);
    BrevixWindow* window = r->window;
    window->removeEventFilter(this);
    if (immediately)
        delete window;
    else
        window->deleteLater();
    delete r;
}

bool BrevixGUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    WindowRecord* r = find(qobject_cast<QWidget*>(watched));
    if (!r)
        return QObject::eventFilter(watched, event);
    NimbetApp* app = nimbet();
    if (r->window == m_primaryWindow) {
        if (m_windows->records.size() > 1 && NimbetApp::isInteractive() && !m_destroying) {
            QMessageBox box(QMessageBox::Question, tr("Exit Orchelin"),
                            tr("Closing the primary window will exit the application."), QMessageBox::Cancel,
                            r->window);
            box.setInformativeText(QStringLiteral("Do you want to continue?"));
            QPushButton* exitButton = box.addButton(tr("Exit"), QMessageBox::AcceptRole);
            box.exec();
            if (box.clickedButton() != exitButton) {
                event->ignore();
                return true;
            }
        }
        m_exiting = true;
        if (app && !app->requestCloseProject()) {
            event->ignore();
            m_exiting = false;
            return true;
        }
        for (const char* name : {"audioViewer", "timecodeViewer", "outputViewer", "controllerLogViewer"})
            if (QAction* a = action(QLatin1String(name)))
                a->setChecked(false);
        const std::vector<WindowRecord*> others(m_windows->records.begin(), m_windows->records.end());
        for (WindowRecord* other : others) {
            if (other == r)
                continue;
            detachMode(*other);
            saveWidgetGeometry(geometrySettings(), other->window, other->name);
            removeRecord(other, true);
        }
        m_primaryWindow = nullptr;
    }
    detachMode(*r);
    saveWidgetGeometry(geometrySettings(), r->window, r->name);
    m_freeWindowNames.prepend(r->name);
    removeRecord(r, false);
    event->accept();
    return false;
}

// ---- Project and features

void BrevixGUI::projectChanged(int databaseId)
{
    if (m_exiting)
        return;
    const bool wasOpen = m_projectOpen;
    m_projectOpen = databaseId != -1;
    for (QAction* a : {HelpActions::reportsAction(), action(QStringLiteral("importObject")),
                       action(QStringLiteral("exportObject"))})
        if (a)
            a->setEnabled(m_projectOpen);
    if (!m_windows->records.empty()) {
        if (m_projectOpen && wasOpen) {
            showMode(Mode::Layout);
            for (const WindowRecord* r : m_windows->records)
                if (const int feature = featureOfMode(r->mode); feature >= 0)
                    UsageTracker::addGuiFeatureUse(feature);
        } else if (m_projectOpen) {
            WindowRecord* first = *m_windows->records.begin();
            first->tabBar->setTabsAvailable(BrevixViewTabBar::AllModes, true);
            applyTabVisibility(first->tabBar);
            first->tabBar->setCurrentTab(Mode::Layout);
            first->tabBar->setPopOutEnabled(true);
        } else {
            m_closingForProjectClose = true;
            const std::vector<WindowRecord*> all(m_windows->records.begin(), m_windows->records.end());
            for (WindowRecord* r : all)
                if (r->window != m_primaryWindow)
                    closeWindow(r->window);
            if (WindowRecord* primary = find(m_primaryWindow)) {
                primary->tabBar->setCurrentTab(Mode::Project);
                primary->tabBar->setTabsAvailable(NoProjectLocked, false);
                primary->tabBar->setVisibleTabs(NoProjectVisible);
                primary->tabBar->setPopOutEnabled(false);
            }
            m_closingForProjectClose = false;
        }
        updateTitles();
    }
    if (IssueTracker* issues = m_engine->issueTracker(); issues && !issues->loadCorrections.empty()) {
        if (QAction* show = issues->showIssuesAction())
            for (QObject* w : show->associatedObjects())
                if (auto* button = qobject_cast<QToolButton*>(w)) {
                    button->click();
                    break;
                }
    }
}

void BrevixGUI::prepareViews(ProgressHandler& progress)
{
    for (ViewMode mode : {Mode::Project, Mode::Layout, Mode::Mapping, Mode::Patch, Mode::Dali, Mode::Scene,
                          Mode::Timeline, Mode::Trigger, Mode::Simulate, Mode::Network})
        if (ModeView* v = view(mode))
            v->prepareForProject(progress);
    for (ToolWindow* tool : {m_audioViewer.data(), m_outputViewer.data(), m_timecodeViewer.data(),
                             m_controllerLogViewer.data()})
        if (tool)
            tool->prepareForProject(progress);
    if (m_outputLiveMaskWidget) {
        m_outputLiveMaskWidget->prepareForProject(progress);
        m_outputLiveMaskWidget->refreshDaliFilter(Archive::objectCount(DaliInterfaceArray) != 0);
    }
    if (m_rdmDiscovery)
        m_rdmDiscovery->prepareForProject(progress);
    updateModeTabs();
    updateViewerActions();
}

void BrevixGUI::cleanViews(ProgressHandler& progress)
{
    for (int mode = 0; mode < Mode::Count; ++mode)
        if (ModeView* v = view(mode))
            v->cleanForProject(progress);
    if (m_playbackGroupsWidget)
        m_playbackGroupsWidget->clearSelection();
    for (ToolWindow* tool : {m_audioViewer.data(), m_outputViewer.data(), m_timecodeViewer.data(),
                             m_controllerLogViewer.data(), static_cast<ToolWindow*>(m_rdmDiscovery.data())})
        if (tool)
            tool->cleanForProject(progress);
    if (m_rdmDiscovery)
        m_rdmDiscovery->hide();
    action(QStringLiteral("audioViewer"))->setVisible(false);
    action(QStringLiteral("timecodeViewer"))->setVisible(false);
}

void BrevixGUI::updateViewerActions()
{
    const auto follow = [this](const char* name, int feature, ToolWindow* window) {
        QAction* a = action(QLatin1String(name));
        const bool on = isFeatureEnabled(feature);
        a->setVisible(on);
        if (!on && window && window->isVisible())
            window->hide();
    };
    follow("audioViewer", 13, m_audioViewer);
    follow("timecodeViewer", 12, m_timecodeViewer);
}

void BrevixGUI::guiFeaturesChanged()
{
    updateViewerActions();
    // Closing windows here would pull them from under the features manager's notification.
    QTimer::singleShot(0, this, [this] { updateModeTabs(); });
}

void BrevixGUI::updateModeTabs()
{
    const quint32 mask = tabVisibilityMask();
    const auto visible = [mask](ViewMode mode) { return (mask >> mode & 1u) != 0; };
    const std::vector<WindowRecord*> all(m_windows->records.begin(), m_windows->records.end());
    for (WindowRecord* r : all) {
        if (!find(r->window))
            continue;
        const ViewMode mode = r->mode;
        if ((mode == Mode::Dali || mode == Mode::Scene || mode == Mode::Interface) && !visible(mode)) {
            if (m_windows->records.size() >= 2) {
                const bool primary = r->window == m_primaryWindow;
                const bool closed = closeWindow(r->window);
                if (primary && closed)
                    return;
                if (closed)
                    continue;
            } else {
                r->tabBar->setCurrentTab(Mode::Project);
            }
        }
        if (!m_projectOpen)
            continue;
        for (ViewMode m : {Mode::Dali, Mode::Scene, Mode::Interface})
            r->tabBar->setTabVisible(m, visible(m));
    }
}

// ---- Actions that open dialogs

int BrevixGUI::preferencesPage(ViewMode mode)
{
    return mode >= 0 && mode < Mode::Count ? PreferencesPage[mode] : 0;
}

void BrevixGUI::openPreferences()
{
    int page = 0;
    if (const WindowRecord* r = find(QApplication::activeWindow()))
        page = preferencesPage(r->mode);
    NimbetApp::log(QStringLiteral("Preferences: page %1 (the preferences window is not built yet)").arg(page));
}

void BrevixGUI::openHelp()
{
    const QString path = HelpActions::helpIndexPath();
    if (!QFileInfo::exists(path)) {
        NimbetApp::log(QStringLiteral("Help: no help document at %1").arg(path));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---- Notifications

bool BrevixGUI::observe(ViewRouting::Target target, const char* what, qint64 id)
{
    if (m_observer)
        m_observer(target, what, id);
    return true;
}

void BrevixGUI::tell(ViewRouting::Target target, const char* what, qint64 id, const std::function<void(ModeView&)>& call)
{
    observe(target, what, id);
    const int index = int(target);
    if (index >= 0 && index < Mode::Count) {
        if (ModeView* v = view(index))
            call(*v);
    }
}

void BrevixGUI::onObjectCreated(const ArchiveObjectEvent& event)
{
    for (const ViewRouting::Step& step : ViewRouting::objectCreated(event.arrayId())) {
        switch (step.kind) {
        case ViewRouting::Step::ShowMode:
            showMode(step.mode);
            break;
        case ViewRouting::Step::ShowPatchForZek:
            if (event.objectIds().any()) {
                const Archive::ConstObjectPtr<> object =
                    Archive::getObject(Universe::ArrayId, quint32(event.objectIds().find_first()));
                const auto* universe = dynamic_cast<const Universe*>(object.get());
                if (universe && universe->getKey().type == Patch::ProtocolZekDmx)
                    showMode(Mode::Patch);
            }
            break;
        case ViewRouting::Step::Tell:
            if (step.target == ViewRouting::Target::ActiveBrowser) {
                if (activeBrowserView())
                    observe(step.target, "objectCreated", event.arrayId());
            } else if (step.target == ViewRouting::Target::PlaybackGroups) {
                observe(step.target, "objectCreated", event.arrayId());
                // The posted event is the application's own: the list marks it when its panel takes the focus.
                if (m_playbackGroupsWidget)
                    m_playbackGroupsWidget->objectCreated(const_cast<ArchiveObjectEvent&>(event));
            } else {
                tell(step.target, "objectCreated", event.arrayId(), [&event](ModeView& v) { v.objectCreated(event); });
            }
            break;
        case ViewRouting::Step::FontEditor:
            break;
        }
    }
}

void BrevixGUI::onObjectEditRequest(const ArchiveObjectEvent& event)
{
    // The routing reads -1 for "none or several objects".
    const qint64 single =
        event.singleIndex() == ArchiveObjectEvent::NoObject ? -1 : qint64(event.singleIndex());
    for (const ViewRouting::Step& step : ViewRouting::editRequest(event.arrayId(), single)) {
        switch (step.kind) {
        case ViewRouting::Step::ShowMode:
            showMode(step.mode);
            break;
        case ViewRouting::Step::Tell:
            tell(step.target, "editRequest", event.arrayId(), [&event](ModeView& v) { v.editObjects(event); });
            break;
        case ViewRouting::Step::FontEditor: {
            observe(step.target, "fontEditor", single);
            if (!NimbetApp::isInteractive())
                break;
            QDialog dialog(activeWindowOrPrimary());
            dialog.setWindowTitle(tr("Font Editor"));
            // The font editor follows changes of the fonts while it runs.
            Archive::ArrayTransponder follow(11);
            follow.callback = [](const Archive::ArrayChangeSignal&) {};
            dialog.exec();
            break;
        }
        case ViewRouting::Step::ShowPatchForZek:
            break;
        }
    }
}

void BrevixGUI::onPatchCreated(const PatchCreatedEvent&)
{
    tell(ViewRouting::Target::PatchView, "patchCreated", -1, [](ModeView&) {});
}

void BrevixGUI::objectChanged(const Archive::ObjectChangeSignal& signal)
{
    for (ViewRouting::Target target : ViewRouting::objectChange(signal.arrayId, signal.objectId))
        tell(target, "objectChanged", signal.objectId, [&signal](ModeView& v) { v.objectChanged(signal); });
}

void BrevixGUI::arrayChanged(const Archive::ArrayChangeSignal& signal)
{
    for (ViewRouting::Target target : ViewRouting::arrayChange(signal.arrayId)) {
        tell(target, "arrayChanged", signal.arrayId, [&signal](ModeView& v) { v.arrayChanged(signal); });
        if (target == ViewRouting::Target::PlaybackGroups && m_playbackGroupsWidget)
            m_playbackGroupsWidget->arrayChanged(signal);
        if (target == ViewRouting::Target::OutputLiveMask && signal.arrayId == DaliInterfaceArray &&
            m_outputLiveMaskWidget)
            m_outputLiveMaskWidget->refreshDaliFilter(Archive::objectCount(DaliInterfaceArray) != 0);
    }
}

void BrevixGUI::flushAfterEdit()
{
    for (ViewRouting::Target target : ViewRouting::flushAfterEdit())
        tell(target, "flush", -1, [](ModeView& v) { v.flushAfterEdit(); });
}

void BrevixGUI::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    for (ViewRouting::Target target : ViewRouting::selectionChange())
        tell(target, "selection", -1, [&](ModeView& v) { v.selectionChanged(deselected, selected); });
}

void BrevixGUI::selectedPixtureContainerChanged()
{
    tell(ViewRouting::Target::PatchView, "pixtureContainer", -1, [](ModeView&) {});
}

void BrevixGUI::issuesChanged() { tell(ViewRouting::Target::TriggerView, "issues", -1, [](ModeView&) {}); }

void BrevixGUI::applyTriggerViewState(const TriggerViewState&)
{
    tell(ViewRouting::Target::TriggerView, "triggerViewState", -1, [](ModeView&) {});
}

void BrevixGUI::setProjectFolder(const QString& path)
{
    tell(ViewRouting::Target::ProjectView, "projectFolder", -1, [&path](ModeView& v) {
        if (auto* project = qobject_cast<ProjectViewWidget*>(&v))
            project->setProjectFolder(path);
    });
}

std::unique_ptr<ProgressHandler> BrevixGUI::makeProgressHandler()
{
    return std::make_unique<ProgressHandler>(&progressFanOut, &messageFanOut, nullptr);
}
