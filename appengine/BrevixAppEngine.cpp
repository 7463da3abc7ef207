#include "appengine/BrevixAppEngine.h"
#include "appengine/CloudConnection.h"
#include "appengine/IoModuleRuntimeHooks.h"

#include "appengine/ControllerUniverseData.h"
#include "appengine/DiscoveredKinetPowerSupplies.h"
#include "appengine/GuiFeaturesManager.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/KinetPowerSupplyModel.h"
#include "appengine/LayoutManager.h"
#include "appengine/NimbetApp.h"
#include "appengine/NonLocalControllerAddressModel.h"
#include "appengine/ProjectListModels.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/SceneEditor.h"
#include "appengine/SimulationController.h"
#include "editor/Editor.h"
#include "astronomy/GeoLists.h"
#include "io_modules/IoModuleLibrary.h"
#include "media/library/MediaMetaDataProvider.h"
#include "programming/TriggerRateLimit.h"
#include "appengine/BrevixOrchelinProject.h"
#include "model/fixtures/FixtureResourceLibrary.h"
#include "model/fixtures/HueComponents.h"
#include "nimbet_core/ApplicationResourcePaths.h"
#include "nimbet_core/ProgressHandler.h"
#include "playback/DmxRecordingFolder.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QWidget>

#include <vector>

namespace {

BrevixAppEngine::ReportsWindowFactory& reportsFactory()
{
    static BrevixAppEngine::ReportsWindowFactory factory;
    return factory;
}

// A step of a member whose service is not built yet: it keeps its place in the list.
void emptySlot() {}

} // namespace

BrevixAppEngine::Environment BrevixAppEngine::environmentOf(NimbetApp& application)
{
    Environment e;
    e.isProjectOpen = [&application] { return application.isProjectOpen(); };
    e.projectFolder = [&application] { return application.projectFolderPath(); };
    e.systemLibraryFolder = canonicalResourcePath(QStringLiteral("system_library"));
    e.systemIoModuleFolder = canonicalResourcePath(QStringLiteral("system_library/io_modules"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    e.downloadsFolder = data + QStringLiteral("/downloads");
    e.downloadedIoModuleFolder = data + QStringLiteral("/downloads/io_modules");
    return e;
}

void BrevixAppEngine::setReportsWindowFactory(ReportsWindowFactory factory) { reportsFactory() = std::move(factory); }

BrevixAppEngine::BrevixAppEngine() = default;

BrevixAppEngine::~BrevixAppEngine()
{
    // These follow other members (and the trigger type models the IO module library): they go
    // first. The rest go in the reverse of the member order.
    if (m_ioModuleLibrary) {
        setIoModuleRateLimitLookup({});
        BrevixOrchelinProject::setContentWriter({});
    }
    m_issueTracker.reset();
    m_layoutManager.reset();
    m_simulationController.reset();
    m_triggerActionTypeModel.reset();
    m_triggerConditionTypeModel.reset();
    m_triggerTypeModel.reset();
    if (QWidget* reports = m_reportsWindow.data()) {
        m_reportsWindow = nullptr;
        delete reports;
    }
}

void BrevixAppEngine::initialise(NimbetApp& application, const QString& userFolder)
{
    initialise(environmentOf(application), userFolder);
}

void BrevixAppEngine::initialise(const Environment& environment, const QString& userFolder)
{
    m_environment = environment;
    m_userFolder = userFolder;
    const QString& system = environment.systemLibraryFolder;
    const QString& downloads = environment.downloadsFolder;
    for (const QString& folder : {downloads, environment.downloadedIoModuleFolder})
        if (!folder.isEmpty())
            QDir().mkpath(folder);

    // 1. Browser row height, media metadata provider, media clip model: empty slots.
    // 2. The KiNET power-supply types; a list that does not open leaves the library empty.
    m_kinetPowerSupplyLibrary.reset(new KinetPowerSupplyLibrary(environment.kinetList));
    // 3.
    m_cityModel.reset(new CityModel(environment.geoFolder));
    m_discoveredKinetPowerSupplies.reset(new DiscoveredKinetPowerSupplies(m_kinetPowerSupplyLibrary.get()));
    m_kinetPowerSupplyModel.reset(new KinetPowerSupplyModel());
    m_layoutManager.reset(new LayoutManager());
    m_timeZoneModel.reset(new TimeZoneModel(environment.geoFolder));
    // 4. The GUI feature manager; simulation controller, node controller, DALI controller and
    //    editor and the scene editor are empty slots.
    m_guiFeaturesManager.reset(new GuiFeaturesManager());
    m_simulationController.reset(new SimulationController(*m_guiFeaturesManager.get()));
    m_simulationController->setIoModuleRuntime(
        std::make_shared<SimulationController::IoModuleRuntime>(ioModuleSimulationNotices()));
    // The scene editor (it makes the live editor); both follow the application selection.
    m_sceneEditor = std::make_shared<SceneEditor>(&BrevixSelectionManager::instance(), m_simulationController.get());
    QObject::connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, m_sceneEditor.get(),
                     &SceneEditor::onSelectionChanged);
    QObject::connect(&BrevixSelectionManager::instance(), &SelectionManager::selectionChanged, Editor::instance(),
                     &Editor::onSelectionChanged);
    // 5.
    m_ioModuleLibrary.reset(new IoModuleLibrary(environment.systemIoModuleFolder,
                                                userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("/IO Modules"),
                                                environment.downloadedIoModuleFolder));
    // IO-module triggers allow a rate limit as their module's parsed package says.
    setIoModuleRateLimitLookup([library = m_ioModuleLibrary.get()](quint16 typeNumber) {
        return library->templateRateLimit(IoMTypeKey{16, typeNumber});
    });
    // The project file carries the project's own module folders, never the library's.
    BrevixOrchelinProject::setContentWriter(
        [library = m_ioModuleLibrary.get()](FileArchive& archive) { return library->saveProjectModules(archive); });
    // 6. Issue tracker: empty slot.
    // 7. The fixture library and the online library are empty slots; the gobo and colour library
    //    and the hue components read the library folders.
    m_fixtureResourceLibrary.reset(new FixtureResourceLibrary());
    m_fixtureResourceLibrary->initialise(system, userFolder, downloads);
    loadHueComponents(system, userFolder, downloads);
    // 8. to 10. Custom-property models, layout manager, add-fixture tool, clipboard, interface
    //    manager: empty slots.
    // 11.
    m_selectedPixtures.reset(new std::set<quint32>());
    // 12. Custom preset, DMX recording, network, recent fixture and scene models and the two
    //     selection property models are empty slots.
    m_daliPortModel.reset(new DaliPortModel());
    m_nonLocalControllerAddressModel.reset(new NonLocalControllerAddressModel());
    m_universeModel.reset(new UniverseModel());
    m_outputDriverTypeModel.reset(new OutputDriverTypeModel());
    m_universeProtocolControllerModel.reset(new UniverseProtocolControllerModel());
    m_controllerUniverseData.reset(new ControllerUniverseData(m_universeModel.get()));
    // 13. The cloud connection (login and site state; no requests yet). 13. to 15. RDM, Output
    //     Live, trigger type models, plan feedback and scene cache, timeline painter: empty slots.
    m_cloudConnection.reset(new CloudConnection());
    // 16. The plan geometry caches and the tool-tip generator are empty slots.
    m_colourTagModel.reset(new ColourTagModel());
    m_mediaMetaDataProvider.reset(new MediaMetaDataProvider());
    // 17. The node controller's project-open question; 18. its start: it is an empty slot.
    m_isProjectOpen = environment.isProjectOpen;
    // 19.
    m_initialised = true;
}

void BrevixAppEngine::activateProject(const QString& projectFolder, ProgressHandler& progress)
{
    const std::vector<std::function<void()>> steps = {
        /* 1 */ [this, projectFolder] {
            if (m_fixtureResourceLibrary)
                m_fixtureResourceLibrary->reloadGobos(projectFolder);
        },
        /* 2 plan feedback, plan scene cache, layout manager */ emptySlot,
        /* 3 fixture library */ emptySlot,
        /* 4 */ [this] {
            if (m_clipboard && m_clipboardActivate)
                m_clipboardActivate();
        },
        /* 5 add-fixture tool */ emptySlot,
        /* 6 interface manager */ emptySlot,
        /* 7 DALI editor */ emptySlot,
        /* 8 cloud connection */ emptySlot,
        /* 9 */ [this, projectFolder, &progress] {
            if (m_ioModuleLibrary)
                m_ioModuleLibrary->activateProject(projectFolder, progress);
        },
        /* 10 Output Live manager */ emptySlot,
        /* 11 */ [this, projectFolder] {
            // The issue tracker follows at the application's activation, after the engine.
            if (m_mediaMetaDataProvider)
                m_mediaMetaDataProvider->setProjectFolder(projectFolder);
        },
        /* 12 */ [projectFolder] { setDmxRecordingFolder(projectFolder); },
        /* 13 trigger action types */ emptySlot,
        /* 14 trigger condition types */ emptySlot,
        /* 15 trigger types */ emptySlot,
        /* 16 */ [this] {
            if (m_nonLocalControllerAddressModel)
                m_nonLocalControllerAddressModel->activateProject();
        },
        /* 17 */ [this] {
            if (m_kinetPowerSupplyModel) {
                m_kinetPowerSupplyModel->deactivateProject();
                m_kinetPowerSupplyModel->activateProject();
            }
        },
        /* 18 custom presets */ emptySlot,
        /* 19 */ [this] {
            if (m_daliPortModel)
                m_daliPortModel->activateProject();
        },
        /* 20 DMX recordings */ emptySlot,
        /* 21 media clips */ emptySlot,
        /* 22 scenes */ emptySlot,
        /* 23 */ [this] {
            if (m_universeModel)
                m_universeModel->activateProject();
        },
        /* 24 */ [this] {
            if (m_outputDriverTypeModel)
                m_outputDriverTypeModel->activateProject();
        },
        /* 25 */ [this] {
            if (m_universeProtocolControllerModel)
                m_universeProtocolControllerModel->activateProject();
        },
        /* 26 */ [this] {
            if (m_controllerUniverseData)
                m_controllerUniverseData->activateProject();
        },
        /* 27 recent fixture types */ emptySlot,
        /* 28 custom properties of fixtures */ emptySlot,
        /* 29 of layouts */ emptySlot,
        /* 30 of static scenes */ emptySlot,
        /* 31 of timelines */ emptySlot,
        /* 32 */ [this] {
            if (m_guiFeaturesManager)
                m_guiFeaturesManager->connectToProject();
        },
        /* 33 browser row height */ emptySlot,
        /* 34 */ [this] {
            if (m_simulationController)
                m_simulationController->activate();
        },
        /* 35 */ [this] {
            if (m_colourTagModel)
                m_colourTagModel->activateProject();
        },
    };
    runProgressSteps(&progress, steps);
}

void BrevixAppEngine::deactivateProject(ProgressHandler& progress)
{
    if (QWidget* reports = m_reportsWindow.data()) {
        m_reportsWindow = nullptr;
        reports->close();
        delete reports;
    }
    const std::vector<std::function<void()>> steps = {
        /* 1 */ [this] {
            if (m_colourTagModel)
                m_colourTagModel->deactivateProject();
        },
        /* 2 */ [this] {
            if (m_simulationController)
                m_simulationController->deactivate();
        },
        /* 3 browser row height */ emptySlot,
        /* 4 */ [this] {
            if (m_guiFeaturesManager)
                m_guiFeaturesManager->disconnectFromProject();
        },
        /* 5 fixture library */ emptySlot,
        /* 6 */ [this] {
            if (m_clipboard && m_clipboardDeactivate)
                m_clipboardDeactivate();
        },
        /* 7 add-fixture tool */ emptySlot,
        /* 8 interface manager */ emptySlot,
        /* 9 DALI controller */ emptySlot,
        /* 10 DALI editor */ emptySlot,
        /* 11 Output Live manager */ emptySlot,
        /* 12 cloud connection */ emptySlot,
        /* 13 issue tracker */ emptySlot,
        /* 14 */ [] { clearDmxRecordingFolder(); },
        /* 15 trigger action types */ emptySlot,
        /* 16 trigger condition types */ emptySlot,
        /* 17 trigger types */ emptySlot,
        /* 18 */ [this] {
            if (m_nonLocalControllerAddressModel)
                m_nonLocalControllerAddressModel->deactivateProject();
        },
        /* 19 */ [this] {
            if (m_discoveredKinetPowerSupplies)
                m_discoveredKinetPowerSupplies->clearInProjectFlags();
        },
        /* 20 */ [this] {
            if (m_kinetPowerSupplyModel)
                m_kinetPowerSupplyModel->deactivateProject();
        },
        /* 21 */ [this] {
            if (m_controllerUniverseData)
                m_controllerUniverseData->deactivateProject();
        },
        /* 22 custom presets */ emptySlot,
        /* 23 */ [this] {
            if (m_daliPortModel)
                m_daliPortModel->deactivateProject();
        },
        /* 24 DMX recordings */ emptySlot,
        /* 25 media clips */ emptySlot,
        /* 26 scenes */ emptySlot,
        /* 27 */ [this] {
            if (m_universeModel)
                m_universeModel->deactivateProject();
        },
        /* 28 */ [this] {
            if (m_outputDriverTypeModel)
                m_outputDriverTypeModel->deactivateProject();
        },
        /* 29 */ [this] {
            if (m_universeProtocolControllerModel)
                m_universeProtocolControllerModel->deactivateProject();
        },
        /* 30 */ [this] {
            if (m_mediaMetaDataProvider)
                m_mediaMetaDataProvider->deactivateProject();
        },
        /* 31 layout manager */ emptySlot,
        /* 32 plan scene cache */ emptySlot,
        /* 33 plan feedback */ emptySlot,
        /* 34 recent fixture types */ emptySlot,
        /* 35 custom properties of fixtures */ emptySlot,
        /* 36 of layouts */ emptySlot,
        /* 37 of static scenes */ emptySlot,
        /* 38 of timelines */ emptySlot,
    };
    runProgressSteps(&progress, steps);
}

void BrevixAppEngine::showReports()
{
    if (QWidget* window = m_reportsWindow.data()) {
        window->activateWindow();
        window->raise();
        return;
    }
    const ReportsWindowFactory& factory = reportsFactory();
    if (!factory)
        return;
    QWidget* window = factory(*this);
    if (!window)
        return;
    m_reportsWindow = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
