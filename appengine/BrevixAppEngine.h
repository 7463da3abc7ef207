#pragma once
// The application engine: the services of the main program that live as long as the process
// and serve whichever project is open (item models, managers, libraries, caches, the node
// controller, the cloud connection and the reports window). The application creates it zeroed,
// initialises it once at start-up, activates it at every project open and deactivates it at
// every close; the change listeners keep its members current in between.
//
// Members are held in EngineSlot owners so that a slot can be declared for a service whose
// class is not built yet: such a slot stays empty, and its activation and deactivation steps do
// nothing until the owner of that service fills them in place. The step lists keep their fixed
// lengths (35 and 38) either way.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <set>

class NimbetApp;
class ProgressHandler;

// Built members.
class CityModel;
class ColourTagModel;
class ControllerUniverseData;
class DaliPortModel;
class DiscoveredKinetPowerSupplies;
class FixtureResourceLibrary;
class GuiFeaturesManager;
class IoModuleLibrary;
class LayoutManager;
class KinetPowerSupplyLibrary;
class KinetPowerSupplyModel;
class NonLocalControllerAddressModel;
class OutputDriverTypeModel;
class TimeZoneModel;
class UniverseModel;
class UniverseProtocolControllerModel;

// Members whose services are not built yet (empty slots).
class AddFixtureTool;
class BrowserRowHeight;
class Clipboard;
class CloudConnection;
class CloudDeviceDiscovery;
class CustomPresetModel;
class DaliController;
class DaliEditor;
class DmxRecordingModel;
class FixtureLibrary;
class FixtureToolTipGenerator;
class InterfaceManager;
class IssueTracker;
class MediaClipModel;
class MediaMetaDataProvider;
class NetworkModel;
class NodeController;
class OnlineCloudProviderLibrary;
class OnlineFixtureLibrary;
class OutputLiveManager;
class PlanAdjustmentGeometryCache;
class PlanContentTargetGeometryCache;
class PlanFeedback;
class PlanFixtureGeometryCache;
class PlanPixtureGeometryCache;
class PlanSceneCache;
class RdmMonitor;
class RecentFixtureLibraryModel;
class SceneEditor;
class SceneModel;
class SelectedCustomPropertiesPropertyModel;
class SelectedFixturePropertyModel;
class SelectedPixturePropertyModel;
class SimulationController;
class TimelinePainter;
class TriggerActionTypeModel;
class TriggerConditionTypeModel;
class TriggerTypeModel;

// Sole owner of one engine member. The deleter is fixed where the object is handed over, so
// the slot may be declared (and destroyed empty) where its class is still incomplete.
template <class T>
class EngineSlot {
public:
    EngineSlot() = default;
    ~EngineSlot() { reset(); }
    EngineSlot(const EngineSlot&) = delete;
    EngineSlot& operator=(const EngineSlot&) = delete;

    // Takes the object, deleting the one held before.
    template <class U>
    void reset(U* object)
    {
        reset();
        m_object = object;
        m_delete = [](T* p) { delete static_cast<U*>(p); };
    }
    void reset()
    {
        if (T* p = m_object) {
            m_object = nullptr;
            m_delete(p);
        }
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
    void (*m_delete)(T*) = nullptr;
};

class BrevixAppEngine {
public:
    static constexpr int ActivationStepCount = 35;
    static constexpr int DeactivationStepCount = 38;

    // What initialise takes from the application: whether a project is open and its working
    // folder, and the library folders.
    struct Environment {
        std::function<bool()> isProjectOpen;
        std::function<QString()> projectFolder;
        QString systemLibraryFolder;   // "system_library" among the program's resources; may be empty
        QString systemIoModuleFolder;  // "system_library/io_modules"; may be empty
        QString downloadsFolder;       // application data + "/downloads"
        QString downloadedIoModuleFolder;
        QString kinetList = QStringLiteral(":/kinet/power_supplies.txt");
        QString geoFolder = QStringLiteral(":/geo");
    };
    // The application's environment: its resource lookup and the platform's data location.
    static Environment environmentOf(NimbetApp& application);

    // Makes the reports window (parented to the main window); installed by its owner.
    using ReportsWindowFactory = std::function<QWidget*(BrevixAppEngine& engine)>;

    BrevixAppEngine();
    ~BrevixAppEngine();
    BrevixAppEngine(const BrevixAppEngine&) = delete;
    BrevixAppEngine& operator=(const BrevixAppEngine&) = delete;

    // Builds every member, in the fixed order. Runs once, on the GUI thread.
    void initialise(NimbetApp& application, const QString& userFolder);
    void initialise(const Environment& environment, const QString& userFolder);
    bool isInitialised() const { return m_initialised; }

    // Brings the members up to date with the open project: 35 steps on the progress handler.
    void activateProject(const QString& projectFolder, ProgressHandler& progress);
    // Closes the reports window (uncounted), then empties the members: 38 steps. Every step
    // copes with members that were never built or never activated.
    void deactivateProject(ProgressHandler& progress);

    // Shows the reports window, raising it when it exists.
    void showReports();
    static void setReportsWindowFactory(ReportsWindowFactory factory);
    QWidget* reportsWindow() const { return m_reportsWindow.data(); }

    const QString& userFolder() const { return m_userFolder; }
    const Environment& environment() const { return m_environment; }

    // Built members (null before initialise).
    CityModel* cityModel() const { return m_cityModel.get(); }
    ColourTagModel* colourTagModel() const { return m_colourTagModel.get(); }
    MediaMetaDataProvider* mediaMetaDataProvider() const { return m_mediaMetaDataProvider.get(); }
    ControllerUniverseData* controllerUniverseData() const { return m_controllerUniverseData.get(); }
    DaliPortModel* daliPortModel() const { return m_daliPortModel.get(); }
    DiscoveredKinetPowerSupplies* discoveredKinetPowerSupplies() const { return m_discoveredKinetPowerSupplies.get(); }
    GuiFeaturesManager* guiFeaturesManager() const { return m_guiFeaturesManager.get(); }
    IoModuleLibrary* ioModuleLibrary() const { return m_ioModuleLibrary.get(); }
    KinetPowerSupplyLibrary* kinetPowerSupplyLibrary() const { return m_kinetPowerSupplyLibrary.get(); }
    KinetPowerSupplyModel* kinetPowerSupplyModel() const { return m_kinetPowerSupplyModel.get(); }
    LayoutManager* layoutManager() const { return m_layoutManager.get(); }
    NonLocalControllerAddressModel* nonLocalControllerAddressModel() const { return m_nonLocalControllerAddressModel.get(); }
    OutputDriverTypeModel* outputDriverTypeModel() const { return m_outputDriverTypeModel.get(); }
    std::set<quint32>* selectedPixtures() const { return m_selectedPixtures.get(); }
    FixtureResourceLibrary* fixtureResourceLibrary() const { return m_fixtureResourceLibrary.get(); }
    NodeController* nodeController() const { return m_nodeController.get(); }
    CloudConnection* cloudConnection() const { return m_cloudConnection.get(); }
    TimeZoneModel* timeZoneModel() const { return m_timeZoneModel.get(); }
    UniverseModel* universeModel() const { return m_universeModel.get(); }
    UniverseProtocolControllerModel* universeProtocolControllerModel() const
    {
        return m_universeProtocolControllerModel.get();
    }

    // Members whose classes live in libraries built on this one: their owners fill the slots at
    // start-up (and activate them in the project activation).
    EngineSlot<IssueTracker>& issueTrackerSlot() { return m_issueTracker; }
    EngineSlot<NodeController>& nodeControllerSlot() { return m_nodeController; }
    IssueTracker* issueTracker() const { return m_issueTracker.get(); }
    // The row height shared by every browser and timeline view (its library builds on this one).
    EngineSlot<BrowserRowHeight>& browserRowHeightSlot() { return m_browserRowHeight; }
    BrowserRowHeight* browserRowHeight() const { return m_browserRowHeight.get(); }
    SimulationController* simulationController() const { return m_simulationController.get(); }
    SceneEditor* sceneEditor() const { return m_sceneEditor.get(); }

    // The clipboard (its library builds on this one): its owner fills the slot at start-up and
    // gives the project steps that activate and deactivate it.
    EngineSlot<Clipboard>& clipboardSlot() { return m_clipboard; }
    EngineSlot<TimelinePainter>& timelinePainterSlot() { return m_timelinePainter; }
    TimelinePainter* timelinePainter() const { return m_timelinePainter.get(); }
    Clipboard* clipboard() const { return m_clipboard.get(); }
    void setClipboardSteps(std::function<void()> activate, std::function<void()> deactivate)
    {
        m_clipboardActivate = std::move(activate);
        m_clipboardDeactivate = std::move(deactivate);
    }

    // The node controller's question whether a project is open (set at initialise).
    const std::function<bool()>& projectOpenQuestion() const { return m_isProjectOpen; }

private:
    // Members in their fixed order (the numbers of the member table).
    EngineSlot<TriggerActionTypeModel> m_triggerActionTypeModel;                 // 1
    EngineSlot<AddFixtureTool> m_addFixtureTool;                                 // 2
    EngineSlot<BrowserRowHeight> m_browserRowHeight;                             // 3
    EngineSlot<CityModel> m_cityModel;                                           // 4
    EngineSlot<Clipboard> m_clipboard;                                           // 5
    EngineSlot<CloudConnection> m_cloudConnection;                               // 6
    EngineSlot<CloudDeviceDiscovery> m_cloudDeviceDiscovery;                     // 7
    EngineSlot<ColourTagModel> m_colourTagModel;                                 // 8
    EngineSlot<ControllerUniverseData> m_controllerUniverseData;                 // 9
    EngineSlot<CustomPresetModel> m_customPresetModel;                           // 10
    EngineSlot<DaliController> m_daliController;                                 // 11
    EngineSlot<DaliEditor> m_daliEditor;                                         // 12
    EngineSlot<DaliPortModel> m_daliPortModel;                                   // 13
    EngineSlot<DiscoveredKinetPowerSupplies> m_discoveredKinetPowerSupplies;     // 14
    EngineSlot<DmxRecordingModel> m_dmxRecordingModel;                           // 15
    EngineSlot<FixtureLibrary> m_fixtureLibrary;                                 // 16
    EngineSlot<FixtureToolTipGenerator> m_fixtureToolTipGenerator;               // 17
    EngineSlot<GuiFeaturesManager> m_guiFeaturesManager;                         // 18
    EngineSlot<InterfaceManager> m_interfaceManager;                             // 19
    EngineSlot<IoModuleLibrary> m_ioModuleLibrary;                               // 20
    EngineSlot<IssueTracker> m_issueTracker;                                     // 21
    EngineSlot<KinetPowerSupplyLibrary> m_kinetPowerSupplyLibrary;               // 22
    EngineSlot<LayoutManager> m_layoutManager;                                   // 23
    EngineSlot<PlanSceneCache> m_planSceneCache;                                 // 24
    EngineSlot<KinetPowerSupplyModel> m_kinetPowerSupplyModel;                   // 25
    EngineSlot<MediaClipModel> m_mediaClipModel;                                 // 26
    EngineSlot<MediaMetaDataProvider> m_mediaMetaDataProvider;                   // 27
    EngineSlot<NetworkModel> m_networkModel;                                     // 28
    EngineSlot<NodeController> m_nodeController;                                 // 29
    EngineSlot<NonLocalControllerAddressModel> m_nonLocalControllerAddressModel; // 30
    EngineSlot<OnlineCloudProviderLibrary> m_onlineCloudProviderLibrary;         // 31
    EngineSlot<OnlineFixtureLibrary> m_onlineFixtureLibrary;                     // 32
    EngineSlot<OutputDriverTypeModel> m_outputDriverTypeModel;                   // 33
    EngineSlot<OutputLiveManager> m_outputLiveManager;                           // 34
    EngineSlot<std::set<quint32>> m_selectedPixtures;                            // 35
    EngineSlot<PlanAdjustmentGeometryCache> m_planAdjustmentGeometryCache;       // 36
    EngineSlot<PlanContentTargetGeometryCache> m_planContentTargetGeometryCache; // 37
    EngineSlot<PlanFeedback> m_planFeedback;                                     // 38
    EngineSlot<PlanFixtureGeometryCache> m_planFixtureGeometryCache;             // 39
    EngineSlot<PlanPixtureGeometryCache> m_planPixtureGeometryCache;             // 40
    EngineSlot<RdmMonitor> m_rdmMonitor;                                         // 41
    EngineSlot<RecentFixtureLibraryModel> m_recentFixtureLibraryModel;           // 42
    std::shared_ptr<SceneEditor> m_sceneEditor;                                  // 43
    EngineSlot<SceneModel> m_sceneModel;                                         // 44
    EngineSlot<SelectedCustomPropertiesPropertyModel> m_fixtureCustomProperties; // 45
    EngineSlot<SelectedCustomPropertiesPropertyModel> m_layoutCustomProperties;  // 46
    EngineSlot<SelectedCustomPropertiesPropertyModel> m_sceneCustomProperties;   // 47
    EngineSlot<SelectedCustomPropertiesPropertyModel> m_timelineCustomProperties; // 48
    EngineSlot<SelectedFixturePropertyModel> m_selectedFixturePropertyModel;     // 49
    EngineSlot<SelectedPixturePropertyModel> m_selectedPixturePropertyModel;     // 50
    EngineSlot<SimulationController> m_simulationController;                     // 51
    EngineSlot<FixtureResourceLibrary> m_fixtureResourceLibrary;                 // 52
    EngineSlot<TimeZoneModel> m_timeZoneModel;                                   // 53
    EngineSlot<TimelinePainter> m_timelinePainter;                               // 54
    EngineSlot<TriggerConditionTypeModel> m_triggerConditionTypeModel;           // 55
    EngineSlot<TriggerTypeModel> m_triggerTypeModel;                             // 56
    EngineSlot<UniverseModel> m_universeModel;                                   // 57
    EngineSlot<UniverseProtocolControllerModel> m_universeProtocolControllerModel; // 58
    QPointer<QWidget> m_reportsWindow;                                           // 59
    bool m_initialised = false;                                                  // 60

    Environment m_environment;
    QString m_userFolder;
    std::function<bool()> m_isProjectOpen;
    std::function<void()> m_clipboardActivate;
    std::function<void()> m_clipboardDeactivate;
};
