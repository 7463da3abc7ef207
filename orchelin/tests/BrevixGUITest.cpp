// The main GUI object in process, offscreen, over a real project database and an initialised
// application engine, with window geometry in a private settings file: the primary window's
// place, the tab states with and without a project, pop-out and closing, titles, window names
// and their geometry, the browser's filters and shared scrolling, and the notification routing.

#include "orchelin/BrevixGUI.h"

#include "object_models/ArchiveObjectEvent.h"
#include "appengine/BrevixAppEngine.h"
#include "nimbet_core/VersionedSettings.h"
#include "appengine/GuiFeaturesManager.h"
#include "model/GuiFeatures.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "orchelin/BrevixWindow.h"
#include "orchelin/ViewRouting.h"
#include "testsupport/TempDir.h"
#include "widgets/BrevixViewTabBar.h"
#include "widgets/ModeView.h"
#include "widgets/ProjectBrowser.h"

#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include "widgets/ToolWindows.h"
#include <QtGui/QAction>

#include <gtest/gtest.h>

namespace {

using TestSupport::TempDir;
using Target = ViewRouting::Target;

class Gui : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        settings = std::make_unique<VersionedSettings>(
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat),
            SoftwareVersion::currentVersion().toString());
        BrevixGUI::setGeometrySettings(settings.get());
        BrevixGUI::resetWindowNumbers();
        BrevixAppEngine::Environment e;
        e.isProjectOpen = [this] { return m_db != -1; };
        e.projectFolder = [this] { return m_dir.filePath(QStringLiteral("project")); };
        e.downloadsFolder = m_dir.filePath(QStringLiteral("data/downloads"));
        e.downloadedIoModuleFolder = m_dir.filePath(QStringLiteral("data/downloads/io_modules"));
        engine.initialise(e, m_dir.filePath(QStringLiteral("user")));
        ProgressHandler progress(nullptr, nullptr, nullptr);
        BrevixGUI::create(&engine, progress);
        gui = BrevixGUI::instance();
        ASSERT_NE(gui, nullptr);
        gui->setNotificationObserver([this](Target t, const char* what, qint64) {
            told.emplace_back(t, std::string(what));
        });
    }
    void TearDown() override
    {
        BrevixGUI::destroy();
        BrevixGUI::setGeometrySettings(nullptr);
        UsageDatabase::TearDown();
    }

    const BrevixGUI::WindowRecord& primary() const { return *gui->record(gui->primaryWindow()); }
    std::vector<Target> targets(const char* what) const
    {
        std::vector<Target> list;
        for (const auto& [t, w] : told)
            if (w == what)
                list.push_back(t);
        return list;
    }
    BrevixWindow* popOut(int mode)
    {
        const std::size_t before = gui->records().size();
        EXPECT_TRUE(primary().tabBar->requestPopOut(mode));
        EXPECT_EQ(gui->records().size(), before + 1);
        const BrevixGUI::WindowRecord* r = gui->recordForMode(mode);
        return r ? r->window : nullptr;
    }
    void deliverDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TempDir m_dir;
    std::unique_ptr<VersionedSettings> settings;
    BrevixAppEngine engine;
    BrevixGUI* gui = nullptr;
    std::vector<std::pair<Target, std::string>> told;
};

TEST(GuiGeometry, ThePrimaryWindowsDefaultPlaceIsCentredAndAtMost1024By768)
{
    EXPECT_EQ(BrevixGUI::defaultWindowRect(QSize(1440, 875)), QRect(208, 53, 1024, 768));
    EXPECT_EQ(BrevixGUI::defaultWindowRect(QSize(800, 600)), QRect(0, 0, 800, 600));
    EXPECT_EQ(BrevixGUI::defaultWindowRect(QSize(1024, 768)), QRect(0, 0, 1024, 768));
}

TEST(GuiGeometry, TitlesWithAndWithoutAFile)
{
    EXPECT_EQ(BrevixGUI::baseTitleFor(false, QString()), QStringLiteral("Orchelin"));
    EXPECT_EQ(BrevixGUI::baseTitleFor(true, QString()), QStringLiteral("Unsaved - Orchelin"));
    EXPECT_EQ(BrevixGUI::baseTitleFor(true, QStringLiteral("/shows/Bridge.vq2")), QStringLiteral("Bridge.vq2 - Orchelin"));
}

TEST(GuiGeometry, TabVisibilityFollowsTheFeatures)
{
    EXPECT_EQ(BrevixGUI::tabVisibilityMask(true, true, true), 0x7FFu);
    EXPECT_EQ(BrevixGUI::tabVisibilityMask(false, true, true), 0x7EFu);
    EXPECT_EQ(BrevixGUI::tabVisibilityMask(false, false, true), 0x7CFu);
    EXPECT_EQ(BrevixGUI::tabVisibilityMask(false, true, false), 0x76Fu);
}

// Only a local file is opened, and only the first URL counts.
TEST(GuiGeometry, ADropOpensOnlyTheFirstLocalFile)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/shows/A.vq2"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/shows/B.vq2"));
    const QUrl web(QStringLiteral("https://example.com/C.vq2"));
    EXPECT_EQ(BrevixWindow::droppedProjectFile({a, b}), QStringLiteral("/shows/A.vq2"));
    EXPECT_EQ(BrevixWindow::droppedProjectFile({web, a}), QString());
    EXPECT_EQ(BrevixWindow::droppedProjectFile({}), QString());
}

TEST_F(Gui, WithoutAProjectOnlyProjectAndNetworkAreShown)
{
    const BrevixGUI::WindowRecord& r = primary();
    EXPECT_EQ(r.name, QStringLiteral("1"));
    EXPECT_EQ(r.mode, Mode::Project);
    EXPECT_EQ(r.tabBar->visibleTabs(), 1025u);
    EXPECT_FALSE(r.tabBar->isPopOutEnabled());
    EXPECT_FALSE(r.leftPanel->isVisibleTo(r.window));
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("Project - Orchelin [Primary Window][*]"));
    // The Layout tab is neither visible nor selectable: choosing it does nothing.
    r.tabBar->setCurrentTab(Mode::Layout);
    EXPECT_EQ(primary().mode, Mode::Project);
    EXPECT_FALSE(r.tabBar->requestPopOut(Mode::Network));
    // The window starts on the primary screen's available area, at least 900 wide.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected = BrevixGUI::defaultWindowRect(area.size()).translated(area.topLeft());
    EXPECT_EQ(r.window->pos(), expected.topLeft());
    EXPECT_GE(r.window->width(), std::max(900, expected.width()));
    EXPECT_EQ(r.window->minimumWidth(), 900);
}

TEST_F(Gui, OpeningAProjectSwitchesToLayoutAndPopOutLocksTheTabElsewhere)
{
    gui->projectChanged(m_db);
    const BrevixGUI::WindowRecord& first = primary();
    EXPECT_EQ(first.mode, Mode::Layout);
    EXPECT_TRUE(first.tabBar->isPopOutEnabled());
    EXPECT_EQ(first.browserView->mode(), 0);
    EXPECT_EQ(first.browserView->proxy(), gui->browserFilter(0));
    EXPECT_TRUE(first.leftPanel->isVisibleTo(first.window));
    EXPECT_EQ(first.window->windowTitle(), QStringLiteral("Layout - Unsaved - Orchelin [Primary Window][*]"));

    BrevixWindow* timeline = popOut(Mode::Timeline);
    ASSERT_NE(timeline, nullptr);
    const BrevixGUI::WindowRecord* second = gui->record(timeline);
    EXPECT_EQ(second->name, QStringLiteral("2"));
    EXPECT_EQ(timeline->windowTitle(), QStringLiteral("Timeline - Unsaved - Orchelin[*]"));
    EXPECT_FALSE(first.tabBar->isTabAvailable(Mode::Timeline));
    EXPECT_FALSE(second->tabBar->isTabAvailable(Mode::Layout));
    // The locked tab only asks for the other window; the mode stays where it is.
    int raised = -1;
    QObject::connect(first.tabBar, &BrevixViewTabBar::activateRequested, [&raised](int m) { raised = m; });
    first.tabBar->setCurrentTab(Mode::Timeline);
    EXPECT_EQ(raised, int(Mode::Timeline));
    EXPECT_EQ(primary().mode, Mode::Layout);
    // A mode shown elsewhere is never switched to.
    gui->switchMode(Mode::Timeline, gui->primaryWindow());
    EXPECT_EQ(primary().mode, Mode::Layout);

    // Closing the pop-out frees its tab everywhere and its name.
    timeline->move(timeline->pos() + QPoint(17, 11));
    const QPoint placed = timeline->pos();
    EXPECT_TRUE(gui->closeWindow(timeline));
    deliverDeferredDeletes();
    EXPECT_TRUE(first.tabBar->isTabAvailable(Mode::Timeline));
    EXPECT_EQ(gui->freeWindowNames(), QStringList{QStringLiteral("2")});
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/2/Position")).toPoint(), placed);

    // The next pop-out takes the freed name and its place.
    BrevixWindow* patch = popOut(Mode::Patch);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(gui->record(patch)->name, QStringLiteral("2"));
    EXPECT_EQ(patch->pos(), placed);
    EXPECT_TRUE(gui->freeWindowNames().isEmpty());
}

TEST_F(Gui, ClosingTheProjectClosesSecondaryWindows)
{
    gui->projectChanged(m_db);
    ASSERT_NE(popOut(Mode::Timeline), nullptr);
    ASSERT_NE(popOut(Mode::Patch), nullptr);
    EXPECT_EQ(gui->records().size(), 3u);
    gui->projectChanged(-1);
    deliverDeferredDeletes();
    ASSERT_EQ(gui->records().size(), 1u);
    const BrevixGUI::WindowRecord& r = primary();
    EXPECT_EQ(r.mode, Mode::Project);
    EXPECT_EQ(r.tabBar->visibleTabs(), 1025u);
    EXPECT_FALSE(r.tabBar->isPopOutEnabled());
    EXPECT_FALSE(r.tabBar->isTabAvailable(Mode::Layout));
    // Replacing an open project brings Layout forward but keeps the windows.
    gui->projectChanged(m_db);
    ASSERT_NE(popOut(Mode::Mapping), nullptr);
    gui->switchMode(Mode::Trigger, gui->primaryWindow());
    gui->projectChanged(m_db);
    EXPECT_EQ(gui->records().size(), 2u);
}

TEST_F(Gui, TimelineSharesTheBrowsersScrollPositionAndMappingRetargetsItsBrowser)
{
    gui->projectChanged(m_db);
    BrevixWindow* window = gui->primaryWindow();
    const BrevixGUI::WindowRecord& r = primary();
    QScrollBar* browserBar = r.browserView->verticalScrollBar();
    auto* timeline = static_cast<TimelineViewWidget*>(gui->view(Mode::Timeline));
    gui->switchMode(Mode::Timeline, window);
    EXPECT_EQ(r.browserView->mode(), 7);
    EXPECT_TRUE(gui->scrollTracker()->holds(browserBar));
    EXPECT_GT(r.leftPanelLayout->contentsMargins().bottom(), 0);
    gui->scrollTracker()->setRange(0, 500);
    timeline->verticalScrollBar()->setValue(120);
    EXPECT_EQ(browserBar->value(), 120);
    browserBar->setValue(40);
    EXPECT_EQ(timeline->verticalScrollBar()->value(), 40);
    EXPECT_EQ(gui->scrollTracker()->value(), 40);

    gui->switchMode(Mode::Mapping, window);
    EXPECT_FALSE(gui->scrollTracker()->holds(browserBar));
    EXPECT_EQ(r.leftPanelLayout->contentsMargins().bottom(), 0);
    EXPECT_EQ(r.browserView->mode(), 1);
    auto* mapping = static_cast<SubModeView*>(gui->view(Mode::Mapping));
    mapping->setSubMode(2);
    EXPECT_EQ(r.browserView->mode(), 2);
    EXPECT_EQ(r.buttonBar->context(), 2);
    mapping->setSubMode(1);
    EXPECT_EQ(r.browserView->mode(), 1);
    EXPECT_EQ(gui->sideWidget(Mode::Mapping)->parentWidget() != nullptr, true);

    gui->switchMode(Mode::Trigger, window);
    EXPECT_EQ(r.browserView->mode(), BrowserModelProxy::NoBrowser);
    EXPECT_FALSE(r.leftPanel->isVisibleTo(window));
    EXPECT_EQ(gui->sideWidget(Mode::Mapping)->parentWidget(), nullptr);
}

TEST_F(Gui, SwitchingBetweenDaliAndSceneMovesTheFeatureUse)
{
    gui->projectChanged(m_db);
    BrevixWindow* window = gui->primaryWindow();
    gui->switchMode(Mode::Dali, window);
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(5));
    gui->switchMode(Mode::Scene, window);
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(5));
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(6));
    gui->switchMode(Mode::Layout, window);
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(6));
}

TEST_F(Gui, ChangesReachTheirViewsInOrder)
{
    gui->projectChanged(m_db);
    ASSERT_NE(popOut(Mode::Timeline), nullptr);
    told.clear();
    Archive::ArrayChangeSignal fixtures;
    fixtures.arrayId = 4;
    gui->arrayChanged(fixtures);
    EXPECT_EQ(targets("arrayChanged"), (std::vector<Target>{Target::EveryBrowser, Target::LayoutView}));

    told.clear();
    Archive::ObjectChangeSignal properties;
    properties.arrayId = 0;
    properties.objectId = 0;
    gui->objectChanged(properties);
    EXPECT_EQ(targets("objectChanged"), (std::vector<Target>{Target::ProjectView, Target::NetworkView,
                                                             Target::TriggerView, Target::PatchView}));
    told.clear();
    properties.objectId = 12;
    gui->objectChanged(properties);
    EXPECT_TRUE(told.empty());

    gui->flushAfterEdit();
    EXPECT_EQ(targets("flush"), (std::vector<Target>{Target::RdmDiscovery, Target::PatchView, Target::TriggerView,
                                                      Target::SimulateView}));

    // An edit request for a project-level object other than 0, or for several, does nothing.
    told.clear();
    gui->onObjectEditRequest(ObjectEditRequestEvent(0, 1u));
    gui->onObjectEditRequest(ObjectEditRequestEvent(0, ArchiveObjectEvent::ObjectIds(2, 0b11ul)));
    EXPECT_TRUE(told.empty());
    // With two windows, the active one switches.
    QApplication::setActiveWindow(gui->primaryWindow());
    gui->onObjectEditRequest(ObjectEditRequestEvent(0, 0u));
    EXPECT_EQ(targets("editRequest"), std::vector<Target>{Target::ProjectView});
    EXPECT_EQ(primary().mode, Mode::Project);
    // A group created while the active window shows a browser reaches that browser; in Trigger
    // mode nobody is told.
    told.clear();
    gui->switchMode(Mode::Layout, gui->primaryWindow());
    gui->onObjectCreated(ObjectCreatedEvent(5, 2u));
    EXPECT_EQ(targets("objectCreated"), std::vector<Target>{Target::ActiveBrowser});
    told.clear();
    gui->switchMode(Mode::Trigger, gui->primaryWindow());
    gui->onObjectCreated(ObjectCreatedEvent(5, 2u));
    EXPECT_TRUE(told.empty());

    // A trigger edit request brings Trigger forward in the only window that can show it.
    told.clear();
    gui->onObjectEditRequest(ObjectEditRequestEvent(16, 3u));
    EXPECT_EQ(targets("editRequest"), std::vector<Target>{Target::TriggerView});
}

TEST_F(Gui, ActionsFollowTheProjectAndTheMenusHoldTheirEntries)
{
    QAction* import = gui->action(QStringLiteral("importObject"));
    ASSERT_NE(import, nullptr);
    EXPECT_FALSE(import->isEnabled());
    gui->projectChanged(m_db);
    EXPECT_TRUE(import->isEnabled());
    gui->projectChanged(-1);
    EXPECT_FALSE(import->isEnabled());
    ASSERT_NE(gui->menuBar(), nullptr);
    QStringList menus;
    for (QAction* a : gui->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                  QStringLiteral("Help")}));
    EXPECT_EQ(gui->mainMenu()->objectName(), QStringLiteral("mainMenu"));
    // The Output Viewer's action shows its window, and hiding the window clears the mark.
    QAction* output = gui->action(QStringLiteral("outputViewer"));
    output->setChecked(true);
    ASSERT_NE(gui->toolWindow(QStringLiteral("OutputViewer")), nullptr);
    EXPECT_TRUE(gui->toolWindow(QStringLiteral("OutputViewer"))->isVisible());
    gui->toolWindow(QStringLiteral("OutputViewer"))->hide();
    EXPECT_FALSE(output->isChecked());
}

// The DALI tab follows its feature in every window, on the turn of the event loop after the
// change; the viewer actions follow theirs at once.
TEST_F(Gui, TabsAndViewerActionsFollowTheFeatures)
{
    gui->projectChanged(m_db);
    ASSERT_NE(popOut(Mode::Timeline), nullptr);
    EXPECT_FALSE(primary().tabBar->isTabVisible(Mode::Dali));
    GuiFeatures features;
    features.setFeatureState(5, GuiFeatures::Enabled);
    features.setFeatureState(13, GuiFeatures::Enabled);
    engine.guiFeaturesManager()->recompute(features);
    EXPECT_TRUE(gui->action(QStringLiteral("audioViewer"))->isVisible());
    EXPECT_FALSE(primary().tabBar->isTabVisible(Mode::Dali));
    QCoreApplication::processEvents();
    for (const BrevixGUI::WindowRecord* r : gui->records())
        EXPECT_TRUE(r->tabBar->isTabVisible(Mode::Dali)) << qPrintable(r->name);
    features.setFeatureState(5, GuiFeatures::Disabled);
    features.setFeatureState(13, GuiFeatures::Disabled);
    engine.guiFeaturesManager()->recompute(features);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gui->action(QStringLiteral("audioViewer"))->isVisible());
    for (const BrevixGUI::WindowRecord* r : gui->records())
        EXPECT_FALSE(r->tabBar->isTabVisible(Mode::Dali)) << qPrintable(r->name);
}

// Closing the primary window closes every other window at once and stores each one's geometry
// under its name; the viewer windows are hidden.
TEST_F(Gui, ClosingThePrimaryWindowClosesTheOthersAndStoresTheirGeometry)
{
    gui->projectChanged(m_db);
    BrevixWindow* timeline = popOut(Mode::Timeline);
    ASSERT_NE(timeline, nullptr);
    timeline->move(timeline->pos() + QPoint(5, 7));
    const QPoint placed = timeline->pos();
    gui->action(QStringLiteral("outputViewer"))->setChecked(true);
    EXPECT_TRUE(gui->closeWindow(gui->primaryWindow()));
    EXPECT_TRUE(gui->records().empty());
    EXPECT_EQ(gui->primaryWindow(), nullptr);
    EXPECT_FALSE(gui->action(QStringLiteral("outputViewer"))->isChecked());
    EXPECT_EQ(settings->value(QStringLiteral("Geometry/2/Position")).toPoint(), placed);
    EXPECT_TRUE(settings->value(QStringLiteral("Geometry/1/Size")).isValid());
    EXPECT_EQ(gui->freeWindowNames(), QStringList{QStringLiteral("1")});
    deliverDeferredDeletes();
}

TEST(GuiGeometry, ThePreferencesOpenOnTheModesPage)
{
    EXPECT_EQ(BrevixGUI::preferencesPage(Mode::Patch), 3);
    EXPECT_EQ(BrevixGUI::preferencesPage(Mode::Trigger), 0);
    EXPECT_EQ(BrevixGUI::preferencesPage(Mode::Network), 7);
    EXPECT_EQ(BrevixGUI::preferencesPage(Mode::NoMode), 0);
}

// A dialog without stored geometry opens at its size hint centred on its parent's screen; a
// stored place that lies on no screen is moved onto the primary screen.
TEST(GuiGeometry, RestoringWithoutStoredValuesAndOffScreen)
{
    TempDir dir;
    VersionedSettings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat),
                               SoftwareVersion::currentVersion().toString());
    QWidget parent;
    QWidget dialog(&parent, Qt::Dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QWidget;
    content->setFixedSize(300, 200);
    layout->addWidget(content);
    restoreWidgetGeometry(settings, &dialog, QStringLiteral("Preferences"), QRect(0, 0, -1, -1));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dialog.size(), dialog.sizeHint());
    EXPECT_EQ(dialog.geometry().center(), area.center());

    settings.setValue(QStringLiteral("Geometry/Far/Position"), QPoint(-20000, -20000));
    settings.setValue(QStringLiteral("Geometry/Far/Size"), QSize(200, 100));
    QWidget far;
    restoreWidgetGeometry(settings, &far, QStringLiteral("Far"), QRect(0, 0, 100, 100));
    EXPECT_TRUE(area.intersects(far.geometry()));
    saveWidgetGeometry(settings, &far, QString());
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/Size")).toSize(), QSize(200, 100));
}

TEST(ViewRoutingTables, CreatedObjectsAndEditRequests)
{
    using ViewRouting::Step;
    EXPECT_EQ(ViewRouting::objectCreated(8),
              (std::vector<Step>{ViewRouting::tell(Target::MappingView), ViewRouting::tell(Target::ActiveBrowser)}));
    EXPECT_EQ(ViewRouting::objectCreated(22), std::vector<Step>{ViewRouting::show(7)});
    EXPECT_EQ(ViewRouting::objectCreated(30).front().kind, Step::ShowPatchForZek);
    EXPECT_TRUE(ViewRouting::objectCreated(99).empty());
    EXPECT_EQ(ViewRouting::editRequest(12, 3),
              (std::vector<Step>{ViewRouting::tell(Target::DaliView), ViewRouting::show(4)}));
    EXPECT_EQ(ViewRouting::editRequest(11, 2).front().kind, Step::FontEditor);
    EXPECT_TRUE(ViewRouting::editRequest(0, -1).empty());
    EXPECT_EQ(ViewRouting::arrayChange(30), (std::vector<Target>{Target::OutputViewer, Target::RdmDiscovery,
                                                                Target::NetworkView, Target::PatchView,
                                                                Target::TimelineView}));
    EXPECT_EQ(ViewRouting::objectChange(35, 8), (std::vector<Target>{Target::TimelineView, Target::SimulateView}));
    EXPECT_EQ(ViewRouting::selectionChange().front(), Target::EveryBrowser);
}

} // namespace
