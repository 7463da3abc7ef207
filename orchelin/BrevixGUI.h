#pragma once
// The single GUI object of the main program: the eleven mode views, the viewer tool windows, the
// shared actions, the menu bar and main menu, the eight browser filters, the scroll position the
// browser shares with the timeline rows, and the registry of the top-level windows that show the
// views. A window shows one mode at a time and a mode is shown in at most one window. The object
// turns the opening and closing of projects and the switching of GUI features into window and
// tab states, and passes change notifications on to the views in a fixed order (ViewRouting).

#include "appengine/GuiFeaturesManager.h"
#include "browser/BrowserScrollTracker.h"
#include "archive/Transponders.h"
#include "nimbet_core/ProgressHandler.h"
#include "orchelin/ViewRouting.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <array>
#include <functional>
#include <memory>
#include <set>

class ArchiveObjectEvent;
class BrevixAppEngine;
class BrevixViewTabBar;
class BrevixWindow;
class BrowserButtonBar;
class BrowserModelProxy;
class BrowserView;
class IdChangeSet;
class ModeView;
class OutputLiveMaskWidget;
class PatchCreatedEvent;
class PlaybackGroupManagementWidget;
class QAbstractSlider;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QVBoxLayout;
class RdmDiscoveryWidget;
class ToolWindow;
class TriggerViewState;

using ViewMode = qint32;
namespace Mode {
enum : ViewMode {
    Project = 0,
    Layout = 1,
    Mapping = 2,
    Patch = 3,
    Dali = 4,
    Scene = 5,
    Timeline = 6,
    Interface = 7,
    Trigger = 8,
    Simulate = 9,
    Network = 10,
    NoMode = 11,
};
inline constexpr int Count = 11;
} // namespace Mode

class BrevixGUI : public QObject, public GuiFeatureListener {
public:
    // One top-level window.
    struct WindowRecord {
        QString name;
        BrevixWindow* window = nullptr;
        BrevixViewTabBar* tabBar = nullptr;
        QWidget* leftPanel = nullptr;
        BrowserView* browserView = nullptr;
        BrowserButtonBar* buttonBar = nullptr;
        QVBoxLayout* leftHeaderLayout = nullptr;
        QVBoxLayout* leftPanelLayout = nullptr;
        ViewMode mode = Mode::NoMode;
        QHBoxLayout* headerRowLayout = nullptr;
        QGridLayout* contentLayout = nullptr;
        ModeView* view = nullptr;
    };

    static void create(BrevixAppEngine* engine, ProgressHandler& progress);
    static BrevixGUI* instance();
    static void destroy();
    // Where window geometry is remembered (the version-scoped settings unless set; tests).
    static void setGeometrySettings(class VersionedSettings* settings);
    // The process-wide window counter starts again at 1 (tests).
    static void resetWindowNumbers();

    void applyTheme();
    BrevixWindow* createWindow(ViewMode mode, QWidget* anchor);
    void switchMode(ViewMode mode, BrevixWindow* window);
    void showMode(ViewMode mode);
    void raiseWindowForMode(ViewMode mode);
    ViewMode currentMode() const;
    BrowserView* activeBrowserView() const;
    QWidget* activeWindowOrPrimary() const;
    BrevixWindow* primaryWindow() const { return m_primaryWindow; }
    ProgressHandler& progressHandler() { return m_progress; }
    // A new handler that reports to every window's overlay, as this object's own does.
    std::unique_ptr<ProgressHandler> makeProgressHandler();
    BrowserScrollTracker* scrollTracker() const { return m_scrollTracker; }
    BrowserModelProxy* browserFilter(int id) const;
    void updateTitles();
    void setWindowsModified(bool modified);

    void projectChanged(int databaseId);
    void prepareViews(ProgressHandler& progress);
    void cleanViews(ProgressHandler& progress);
    void guiFeaturesChanged() override;
    void updateModeTabs();

    // Notifications (ViewRouting holds the tables).
    void onObjectCreated(const ArchiveObjectEvent& event);
    void onObjectEditRequest(const ArchiveObjectEvent& event);
    void onPatchCreated(const PatchCreatedEvent& event);
    void objectChanged(const Archive::ObjectChangeSignal& signal);
    void arrayChanged(const Archive::ArrayChangeSignal& signal);
    void flushAfterEdit();
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void selectedPixtureContainerChanged();
    void issuesChanged();
    void applyTriggerViewState(const TriggerViewState& state);
    void setProjectFolder(const QString& path);
    // Sees every target a notification reaches, before it is told (diagnostics and tests).
    using Observer = std::function<void(ViewRouting::Target target, const char* what, qint64 id)>;
    void setNotificationObserver(Observer observer) { m_observer = std::move(observer); }

    // Accessors for the program's console and tests.
    ModeView* view(ViewMode mode) const;
    QWidget* sideWidget(ViewMode mode) const;
    const WindowRecord* record(const QWidget* window) const;
    const WindowRecord* recordForMode(ViewMode mode) const;
    std::vector<const WindowRecord*> records() const;
    bool isProjectOpen() const { return m_projectOpen; }
    QMenu* mainMenu() const { return m_mainMenu; }
    QMenuBar* menuBar() const { return m_menuBar.get(); }
    QAction* action(const QString& objectName) const;
    ToolWindow* toolWindow(const QString& geometryName) const;
    const QStringList& freeWindowNames() const { return m_freeWindowNames; }
    // The window title rules.
    QString baseTitle() const;
    static QString baseTitleFor(bool projectOpen, const QString& projectFile);
    void updateTitle(const WindowRecord& record);
    // The window name of the next window (the first free name, else the next number).
    QString takeWindowName();
    // The primary window's default place on an available area of that size (origin at 0, 0).
    static QRect defaultWindowRect(const QSize& available);
    void centreOnPrimaryWindowScreen(QWidget* widget) const;
    // Closes a registered window through its close road; whether it closed.
    bool closeWindow(BrevixWindow* window);
    // The visibility mask of the tabs the features allow.
    quint32 tabVisibilityMask() const;
    static quint32 tabVisibilityMask(bool dali, bool scene, bool interface);
    bool isExiting() const { return m_exiting; }
    // The preferences page a window in the mode opens on ("System", 0, for modes without one).
    static int preferencesPage(ViewMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BrevixGUI(BrevixAppEngine* engine, ProgressHandler& progress);
    ~BrevixGUI() override;

    struct Registry;
    void createActions();
    void createViews(ProgressHandler& progress);
    void createMenuBar();
    void createToolWindows();
    void setUpTabBar(BrevixViewTabBar* tabBar, ViewMode mode);
    void applyTabVisibility(BrevixViewTabBar* tabBar);
    void detachMode(WindowRecord& record);
    void attachMode(WindowRecord& record);
    void retargetBrowser(ViewMode mode, int subMode);
    void updateViewerActions();
    void openPreferences();
    void openHelp();
    void removeRecord(WindowRecord* record, bool immediately);
    WindowRecord* find(const QWidget* window) const;
    WindowRecord* findMode(ViewMode mode) const;
    void tell(ViewRouting::Target target, const char* what, qint64 id, const std::function<void(ModeView&)>& call);
    bool observe(ViewRouting::Target target, const char* what, qint64 id);

    BrevixAppEngine* m_engine;
    ProgressHandler m_progress;
    std::unique_ptr<PlaybackGroupManagementWidget> m_playbackGroupsWidget;
    OutputLiveMaskWidget* m_outputLiveMaskWidget = nullptr;
    std::unique_ptr<QWidget> m_outputLiveContainer;
    std::array<QPointer<ModeView>, Mode::Count> m_views{};
    std::array<QPointer<QWidget>, Mode::Count> m_sideWidgets{};
    std::array<bool, Mode::Count> m_ownsSideWidget{};
    std::array<QPointer<QWidget>, Mode::Count> m_headerWidgets{};
    std::array<BrowserModelProxy*, 8> m_browserFilters{};
    BrowserScrollTracker* m_scrollTracker = nullptr;
    QMenu* m_mainMenu = nullptr;
    std::unique_ptr<QMenuBar> m_menuBar;
    QPointer<ToolWindow> m_audioViewer;
    QPointer<ToolWindow> m_controllerLogViewer;
    QPointer<ToolWindow> m_outputViewer;
    QPointer<RdmDiscoveryWidget> m_rdmDiscovery;
    QPointer<ToolWindow> m_timecodeViewer;
    std::unique_ptr<Registry> m_windows;
    QStringList m_freeWindowNames;
    BrevixWindow* m_primaryWindow = nullptr;
    bool m_projectOpen = false;
    bool m_closingForProjectClose = false;
    bool m_exiting = false;
    // Set by the destructor: the windows close without the exit question.
    bool m_destroying = false;
    QAction* m_cloudLoginAction = nullptr;
    Observer m_observer;
    std::map<QString, QAction*> m_actions;
};
