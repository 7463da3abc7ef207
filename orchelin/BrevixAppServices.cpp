// The application's side of the project-wide services that other libraries build: the change
// listeners' receivers, the services started once at launch (issue checker, node controller,
// engine hooks) and their steps in the project activation and close.

#include "orchelin/BrevixApp.h"
#include "orchelin/ChangeListeners.h"
#include "orchelin/BrevixAppModels.h"
#include "orchelin/BrevixAppBrowser.h"
#include "browser/BrowserRowHeight.h"

#include "appengine/BrevixAppEngine.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/ControllerUniverseData.h"
#include "appengine/DiscoveredKinetPowerSupplies.h"
#include "appengine/GuiFeaturesManager.h"
#include "appengine/PixtureChangeTracker.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/KinetPowerSupplyModel.h"
#include "appengine/OutputLiveMaskLink.h"
#include "appengine/NonLocalControllerAddressModel.h"
#include "appengine/ProjectListModels.h"
#include "appengine/SceneEditor.h"
#include "appengine/SimulationController.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/EngineProjectLink.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/usage_tracker/NodeUsage.h"
#include "appengine/upload/OutputLiveManager.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "common/comms/NodeController.h"
#include "common/comms/NodeNetworkSettings.h"
#include "editor/Editor.h"
#include "editor/OutputLiveMask.h"
#include "editor/timeline/TimelinePainter.h"
#include "io/LogMessage.h"
#include "io/DmxRecordings.h"
#include "io/TextGenerator.h"
#include "io/TriggerManager.h"
#include "io/UserApiVersion.h"
#include "media/library/MediaMetaDataProvider.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "output/KinetPowerSupply.h"
#include "output/drivers/OutputDriver.h"
#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"
#include "script/LuaController.h"
#include "orchelin/BrevixGUI.h"
#include "orchelin/EditClipboardActions.h"

#include <QtCore/QSettings>

namespace {

// The script API level when no project is open.
constexpr quint32 ProjectPropertiesArray = 0;
constexpr quint32 DirectConnectAddressesObject = 13;

// The controller that carries a controller's DMX output: the proxy the usage index records.
qint32 dmxRedirectOf(qint32 controllerId) { return UsageTracker::controllerIndexLookup(controllerId, false); }

std::set<QString> directConnectAddresses(int databaseId)
{
    if (!Archive::findArray(ProjectPropertiesArray, databaseId))
        return {};
    const Archive::ConstObjectPtr<DirectConnectAddresses> addresses(
        Archive::getObject(ProjectPropertiesArray, DirectConnectAddressesObject, databaseId));
    return addresses ? addresses->addresses() : std::set<QString>();
}

} // namespace

void BrevixApp::initialiseTransponders()
{
    auto receivers = std::make_shared<ChangeListeners::Receivers>();
    auto& actions = receivers->actions;
    BrevixAppEngine* engine = m_appEngine.get();
    const auto engineActive = [this] { return m_engineLink && m_engineLink->isActive(); };
    actions["PlaybackEngine"] = {[engineActive](const Archive::ArrayChangeSignal& s) {
                                     if (engineActive())
                                         PlaybackAPI::onArrayChanged(s);
                                 },
                                 [engineActive](const Archive::ObjectChangeSignal& s) {
                                     if (engineActive())
                                         PlaybackAPI::onObjectChanged(s);
                                 }};
    // The views hear of changes through the GUI object, once it exists.
    actions["BrevixGUI"] = {[](const Archive::ArrayChangeSignal& s) {
                                if (BrevixGUI* gui = BrevixGUI::instance())
                                    gui->arrayChanged(s);
                            },
                            [](const Archive::ObjectChangeSignal& s) {
                                if (BrevixGUI* gui = BrevixGUI::instance())
                                    gui->objectChanged(s);
                            }};
    actions["PatchCache"].onArray = [](const Archive::ArrayChangeSignal& s) {
        PatchCache& cache = PatchCache::instance();
        if (s.arrayId == Controller::ArrayId)
            cache.onControllersChanged(s);
        else if (s.arrayId == 8)
            cache.onPixelMatricesChanged(s);
        else if (s.arrayId == 30)
            cache.onUniversesChanged(s);
    };
    actions["LuaController"].onArray = [](const Archive::ArrayChangeSignal& s) {
        LuaController& scripting = LuaController::instance();
        if (s.arrayId == LuaController::ConditionArray)
            scripting.onConditionsChanged(s);
        else if (s.arrayId == LuaController::ActionArray)
            scripting.onActionsChanged(s);
        else if (s.arrayId == LuaController::ScriptArray)
            scripting.onScriptsChanged(s);
    };
    actions["TriggerManager"].onArray = [](const Archive::ArrayChangeSignal& s) {
        TriggerManager::instance().onTriggersChanged(s);
    };
    actions["OutputLiveMask"].onArray = [](const Archive::ArrayChangeSignal& s) {
        if (s.arrayId == Controller::ArrayId)
            OutputLiveMask::instance().onControllersChanged(s);
        else if (s.arrayId == 12)
            OutputLiveMask::instance().onDaliInterfacesChanged(s);
    };
    actions["SimulationController"] = {[engine](const Archive::ArrayChangeSignal&) {
                                           if (SimulationController* simulation = engine->simulationController())
                                               simulation->onTimelinesChanged();
                                       },
                                       [engine](const Archive::ObjectChangeSignal& s) {
                                           SimulationController* simulation = engine->simulationController();
                                           if (!simulation)
                                               return;
                                           if (s.arrayId == ProjectPropertiesArray)
                                               simulation->onProjectPropertiesChanged();
                                           else if (s.arrayId == 37)
                                               simulation->onTimelineUsageChanged();
                                       }};
    // The live look editor follows fixture and element changes; the scene editor its scenes.
    actions["Editor"].onArray = [](const Archive::ArrayChangeSignal& s) {
        Editor* editor = Editor::instance();
        if (!editor)
            return;
        if (s.arrayId == Fixture::ArrayId)
            editor->onFixturesChanged(s);
        else if (s.arrayId == FixtureElement::ArrayId)
            editor->onFixtureElementsChanged(s);
    };
    actions["SceneEditor"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (SceneEditor* scenes = engine->sceneEditor())
            scenes->onStaticScenesChanged(s);
    };
    actions["BrevixKinetPowerSupplyModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        KinetPowerSupplyModel* model = engine->kinetPowerSupplyModel();
        if (!model)
            return;
        if (s.arrayId == KinetPowerSupply::ArrayId)
            model->onKinetPowerSupplyArrayChanged(s);
        else
            model->onUniverseArrayChanged(s);
    };
    actions["DiscoveredKinetPowerSupplies"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (DiscoveredKinetPowerSupplies* table = engine->discoveredKinetPowerSupplies(); table && s.arrayId == KinetPowerSupply::ArrayId)
            table->onKinetPowerSupplyArrayChanged(s);
    };
    // Removed interface pages, page switchers and controls reach the clipboard.
    actions["Clipboard"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        Clipboard* clipboard = engine ? engine->clipboard() : nullptr;
        if (!clipboard)
            return;
        if (s.arrayId == 24)
            clipboard->onInterfacePagesChanged(s);
        else if (s.arrayId == 25)
            clipboard->onPageSwitchersChanged(s);
        else if (s.arrayId == 26)
            clipboard->onInterfaceControlsChanged(s);
    };
    // The painting tool stops when what it paints goes, and follows renamed sources.
    actions["TimelinePainter"] = {[engine](const Archive::ArrayChangeSignal& s) {
                                      TimelinePainter* painter = engine->timelinePainter();
                                      if (!painter)
                                          return;
                                      switch (s.arrayId) {
                                      case 6: painter->onStaticScenesChanged(s); break;
                                      case 7: painter->onMediaClipsChanged(s); break;
                                      case 10: painter->onCustomPresetsChanged(s); break;
                                      case 55: painter->onRecordingsChanged(s); break;
                                      default: break;
                                      }
                                  },
                                  [engine](const Archive::ObjectChangeSignal& s) {
                                      if (TimelinePainter* painter = engine->timelinePainter())
                                          painter->onDaliScenesChanged(s);
                                  }};
    actions["MediaMetaDataProvider"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (MediaMetaDataProvider* media = engine->mediaMetaDataProvider())
            media->onMediaClipArrayChanged(s);
    };
    actions["UniverseModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (UniverseModel* model = engine->universeModel())
            model->onArrayChanged(s);
    };
    actions["ControllerUniverseData(hold)"].onArray = [engine](const Archive::ArrayChangeSignal&) {
        if (ControllerUniverseData* data = engine->controllerUniverseData())
            data->holdUpdates(true);
    };
    actions["ControllerUniverseData(release)"].onArray = [engine](const Archive::ArrayChangeSignal&) {
        if (ControllerUniverseData* data = engine->controllerUniverseData())
            data->holdUpdates(false);
    };
    actions["ControllerUniverseData"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        ControllerUniverseData* data = engine->controllerUniverseData();
        if (data && s.arrayId == Controller::ArrayId)
            data->onControllerArrayChanged(s);
        else if (data && s.arrayId == Universe::ArrayId)
            data->onUniverseArrayChanged(s);
    };
    actions["DaliPortModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (DaliPortModel* model = engine->daliPortModel())
            model->onArrayChanged(s);
    };
    actions["OutputDriverTypeModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (OutputDriverTypeModel* model = engine->outputDriverTypeModel())
            model->onArrayChanged(s);
    };
    actions["UniverseProtocolControllerModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (UniverseProtocolControllerModel* model = engine->universeProtocolControllerModel())
            model->onArrayChanged(s);
    };
    actions["ColourTagModel"].onArray = [engine](const Archive::ArrayChangeSignal& s) {
        if (ColourTagModel* model = engine->colourTagModel())
            model->onArrayChanged(s);
    };
    actions["NonLocalControllerAddressModel"].onObject = [engine](const Archive::ObjectChangeSignal& s) {
        if (NonLocalControllerAddressModel* model = engine->nonLocalControllerAddressModel())
            model->onObjectChanged(s);
    };
    actions["NodeController"].onObject = [engine](const Archive::ObjectChangeSignal& s) {
        NodeController* nodes = engine->nodeController();
        if (nodes && s.arrayId == ProjectPropertiesArray && s.objectId == DirectConnectAddressesObject)
            nodes->setDirectNodes(directConnectAddresses(s.databaseId));
    };
    // Output Live follows the project's controllers (availability) and universes (Highlight).
    actions["OutputLiveManager"].onArray = [this](const Archive::ArrayChangeSignal& s) {
        if (!m_outputLiveManager)
            return;
        if (s.arrayId == Controller::ArrayId)
            m_outputLiveManager->updateAvailability();
        else if (s.arrayId == Universe::ArrayId)
            m_outputLiveManager->onUniversesChanged(s);
    };
    actions["SelectedPixtures(clear)"].onArray = [engine](const Archive::ArrayChangeSignal&) {
        if (std::set<quint32>* selected = engine->selectedPixtures())
            selected->clear();
        // The pixture changes of the commit have been read by every receiver of the containers.
        BrevixAppBrowser::pixtureChanges().clear();
    };
    BrevixAppBrowser::installReceivers(*receivers);
    BrevixAppModels::installReceivers(*receivers);
    BrevixAppModels::setApplication(this);
    receivers->reportsWindowOpen = [engine] { return engine->reportsWindow() != nullptr; };
    m_listenerReceivers = receivers;
    m_transponderRegistrations = ChangeListeners::registrations(receivers);

    // The engine link gives the engine only the changes of the arrays and objects the listeners
    // do not give it.
    std::set<unsigned> arrays;
    std::set<std::pair<unsigned, unsigned>> objects;
    for (const ChangeListeners::Listener& listener : ChangeListeners::table()) {
        for (const ChangeListeners::Receiver& receiver : listener.receivers) {
            if (std::string_view(receiver.name) != "PlaybackEngine" && std::string_view(receiver.name) != "BrevixKinetPowerSupplyModel")
                continue;
            if (listener.objectId < 0)
                arrays.insert(listener.arrayId);
            else
                objects.insert({listener.arrayId, unsigned(listener.objectId)});
        }
    }
    if (m_engineLink)
        m_engineLink->setListenedElsewhere(arrays, objects);
}

std::vector<TransponderRegistration> BrevixApp::transponderRegistrations() const { return m_transponderRegistrations; }

void BrevixApp::startServices()
{
    // The engine asks the text generator for the project's slots when it loads a project.
    PlaybackEngine& playback = PlaybackEngine::get();
    EngineHooks hooks = playback.hooks();
    hooks.reloadTextSlots = [] { TextGenerator::instance().loadProjectSlots(); };
    playback.setHooks(std::move(hooks));
    // Text areas sample the text generator; recorded DMX plays from the project's unpacked recordings.
    installTextGeneratorHooks();
    installDmxRecordings();

    BrevixAppEngine& engine = *m_appEngine;
    if (GuiFeaturesManager* features = engine.guiFeaturesManager())
        BrevixAppBrowser::create(*features);
    // One row height for every browser and timeline view.
    if (!engine.browserRowHeightSlot())
        engine.browserRowHeightSlot().reset(new BrowserRowHeight());
    if (!engine.issueTrackerSlot()) {
        IssueTrackerServices services;
        services.features = engine.guiFeaturesManager();
        services.patchCache = &PatchCache::instance();
        services.media = engine.mediaMetaDataProvider();
        engine.issueTrackerSlot().reset(new IssueTracker(services));
    }
    if (!engine.nodeControllerSlot()) {
        // Where discovery and node messages go: the settings of the running version may move them
        // (to the loopback network, for example).
        QSettings settings;
        settings.beginGroup(SoftwareVersion::currentVersion().toString(true));
        NodeNetworkSettings::setCurrent(NodeNetworkSettings::fromSettings(settings));
        auto* nodes = new NodeController();
        nodes->setProjectLookups(std::make_shared<ProjectNodeLookups>());
        engine.nodeControllerSlot().reset(nodes);
        if (NonLocalControllerAddressModel* addresses = engine.nonLocalControllerAddressModel())
            addresses->setNodeController(nodes);
        nodes->start();
    }
    if (!engine.timelinePainterSlot()) {
        // The one element painting tool of the timeline views; it reads the media clips' lengths.
        engine.timelinePainterSlot().reset(new TimelinePainter(engine.mediaMetaDataProvider()));
    }
    if (!engine.clipboardSlot()) {
        // The clipboard: activated with every project, told of selection changes, and behind
        // the Edit menu's cut, copy and paste.
        auto* clipboard = new Clipboard(&engine);
        engine.clipboardSlot().reset(clipboard);
        engine.setClipboardSteps([clipboard] { clipboard->activate(); }, [clipboard] { clipboard->deactivate(); });
        connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, clipboard,
                [clipboard](const IdChangeSet& deselected, const IdChangeSet& selected) {
                    clipboard->onSelectionChanged(deselected, selected);
                });
        EditClipboardActions::install(clipboard, clipboard);
        BrevixAppModels::setClipboard(clipboard);
    }
    if (!m_outputLiveManager && engine.nodeController()) {
        m_outputLiveManager = std::make_unique<OutputLiveManager>(engine.nodeController());
        // Highlight rebuilds when the fixture or pixture selection changes.
        connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, m_outputLiveManager.get(),
                &OutputLiveManager::selectionChanged);
        // The look being edited is applied again whenever Output Live changes.
        m_outputLiveManager->setEditorReload([] {
            if (Editor* editor = Editor::instance(); editor && editor->hasLookProvider())
                editor->reload();
        });
    }
}

void BrevixApp::activateServicesBeforeEngine(int databaseId)
{
    // The project's KiNET power-supply types the library does not know yet.
    if (KinetPowerSupplyLibrary* library = m_appEngine->kinetPowerSupplyLibrary())
        library->addProjectTypes(databaseId);
    setControllerRedirectLookup(&dmxRedirectOf);
}

void BrevixApp::activateScripting(int databaseId)
{
    // The script API level of the project, then the Lua state that offers it.
    activateUserApiVersion(databaseId);
    LuaController::instance().initialise();
    PatchCache::instance().rebuild(databaseId);
}

void BrevixApp::activateServicesAfterEngine(int databaseId)
{
    if (IssueTracker* issues = m_appEngine->issueTracker())
        issues->activateProject();
    OutputLiveMaskLink::install();
    OutputLiveMask::instance().activate(databaseId);
    if (Editor* editor = Editor::instance())
        editor->rebuild();
    if (NodeController* nodes = m_appEngine->nodeController())
        nodes->setDirectNodes(directConnectAddresses(databaseId));
    if (m_outputLiveManager)
        m_outputLiveManager->activateProject();
}

void BrevixApp::deactivateServicesOnDisconnect()
{
    if (m_outputLiveManager)
        m_outputLiveManager->deactivateProject();
    if (NodeController* nodes = m_appEngine ? m_appEngine->nodeController() : nullptr)
        nodes->setDirectNodes({});
    OutputLiveMask::instance().deactivate();
    OutputLiveMaskLink::uninstall();
}

void BrevixApp::deactivateServicesOfEnvironment()
{
    PatchCache::instance().clear();
    TextGenerator::instance().reset();
    if (IssueTracker* issues = m_appEngine ? m_appEngine->issueTracker() : nullptr)
        issues->deactivateProject();
}

void BrevixApp::deactivateScripting()
{
    LuaController::instance().reset();
    deactivateUserApiVersion();
}

void BrevixApp::deactivateServicesAfterEngine()
{
    if (Editor* editor = Editor::instance())
        editor->clear();
    setControllerRedirectLookup(nullptr);
    if (KinetPowerSupplyLibrary* library = m_appEngine ? m_appEngine->kinetPowerSupplyLibrary() : nullptr)
        library->removeProjectTypes();
}

void BrevixApp::flushServices()
{
    PatchCache::instance().flushChanges();
    if (ControllerUniverseData* data = m_appEngine ? m_appEngine->controllerUniverseData() : nullptr)
        data->ensureController();
}
