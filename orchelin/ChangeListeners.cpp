#include "orchelin/ChangeListeners.h"

#include "appengine/NimbetApp.h"

namespace ChangeListeners {

namespace {

// Receiver names: the service each stands for.
constexpr const char* Issues = "IssueTracker";
constexpr const char* Browser = "BrowserModel";
constexpr const char* Engine = "PlaybackEngine";
constexpr const char* Simulation = "SimulationController";
constexpr const char* PlanScenes = "PlanSceneCache";
constexpr const char* Cloud = "CloudConnection";
constexpr const char* Gui = "BrevixGUI";
constexpr const char* Features = "GuiFeaturesManager";
constexpr const char* Reports = ReportsWindow;
constexpr const char* AddFixture = "AddFixtureTool";
constexpr const char* TextSlots = "TextSlotModel";
constexpr const char* NonLocalAddresses = "NonLocalControllerAddressModel";
constexpr const char* DirectAddresses = "NodeController";
constexpr const char* TriggerTypes = "TriggerTypeModel";
constexpr const char* ConditionTypes = "TriggerConditionTypeModel";
constexpr const char* ActionTypes = "TriggerActionTypeModel";
constexpr const char* Painter = "TimelinePainter";
constexpr const char* Layouts = "LayoutManager";
constexpr const char* Interfaces = "InterfaceManager";
constexpr const char* Rdm = "RdmMonitor";
constexpr const char* Patch = "PatchCache";
constexpr const char* Controllers = "ControllerModel";
constexpr const char* UniverseData = "ControllerUniverseData";
constexpr const char* DaliPorts = "DaliPortModel";
constexpr const char* Dali = "DaliController";
constexpr const char* LayoutList = "LayoutModel";
constexpr const char* ContentTargets = "ContentTargetPropertyModel";
constexpr const char* OutputLive = "OutputLiveManager";
constexpr const char* LiveMask = "OutputLiveMask";
constexpr const char* RemoteDevices = "RemoteDeviceModel";
constexpr const char* Universes = "UniverseModel";
constexpr const char* Selection = "BrevixSelectionManager";
constexpr const char* LiveEditor = "Editor";
constexpr const char* DaliEdit = "DaliEditor";
constexpr const char* SelectedFixtures = "SelectedFixturePropertyModel";
constexpr const char* SelectedPixtures = "SelectedPixturePropertyModel";
constexpr const char* Feedback = "PlanFeedback";
constexpr const char* FixtureGeometry = "PlanFixtureGeometryCache";
constexpr const char* PixtureGeometry = "PlanPixtureGeometryCache";
constexpr const char* ContentGeometry = "PlanContentTargetGeometryCache";
constexpr const char* AdjustmentGeometry = "PlanAdjustmentGeometryCache";
constexpr const char* Groups = "GroupModel";
constexpr const char* GroupProperties = "GroupPropertyModel";
constexpr const char* Scenes = "SceneModel";
constexpr const char* SceneEdit = "SceneEditor";
constexpr const char* MediaData = "MediaMetaDataProvider";
constexpr const char* MediaClips = "MediaClipModel";
constexpr const char* PixelMatrices = "GenericObjectModel<PixelMatrix>";
constexpr const char* CustomPresets = "CustomPresetModel";
constexpr const char* Fonts = "GenericObjectModel<FontData>";
constexpr const char* DaliInterfaces = "DaliInterfaceModel";
constexpr const char* DaliPresets = "DaliPresetModel";
constexpr const char* Timelines = "GenericObjectModel<Timeline>";
constexpr const char* Flags = "TimelineFlagModel";
constexpr const char* Triggers = "GenericObjectModel<Trigger>";
constexpr const char* TriggerTable = "TriggerManager";
constexpr const char* Scripting = "LuaController";
constexpr const char* KinetSupplies = "BrevixKinetPowerSupplyModel";
constexpr const char* Discovered = "DiscoveredKinetPowerSupplies";
constexpr const char* Configurations = "GenericObjectModel<InterfaceConfiguration>";
constexpr const char* Clipboard = "Clipboard";
constexpr const char* Switchers = "InterfacePageSwitcherModel";
constexpr const char* Controls = "InterfaceControlModel";
constexpr const char* Skins = "InterfaceSkinModel";
constexpr const char* Recordings = "DmxRecordingModel";
constexpr const char* Scripts = "TriggerScriptModel";
constexpr const char* DriverTypes = "OutputDriverTypeModel";
constexpr const char* ProtocolControllers = "UniverseProtocolControllerModel";
constexpr const char* Compositions = "GenericObjectModel<Composition>";
constexpr const char* IoModuleInstances = "GenericObjectModel<IoMInstance>";
constexpr const char* IoModules = "IoModuleRuntime";
constexpr const char* AdjustmentProperties = "AdjustmentPropertyModel";
constexpr const char* Adjustments = "GenericObjectModel<Adjustment>";
constexpr const char* PlaybackGroups = "PlaybackGroupModel";
constexpr const char* EdmxBuses = "GenericObjectModel<EdmxPassThroughBus>";
constexpr const char* ColourTags = "ColourTagModel";
constexpr const char* FixtureCustomProperties = "SelectedCustomPropertiesPropertyModel(fixtures)";
constexpr const char* LayoutCustomProperties = "SelectedCustomPropertiesPropertyModel(layouts)";
constexpr const char* SceneCustomProperties = "SelectedCustomPropertiesPropertyModel(scenes)";
constexpr const char* TimelineCustomProperties = "SelectedCustomPropertiesPropertyModel(timelines)";
// The universe model's update, with the universe data's refresh held back around it.
constexpr const char* HoldUniverseData = "ControllerUniverseData(hold)";
constexpr const char* ReleaseUniverseData = "ControllerUniverseData(release)";
// After the pixture-container receivers: the engine forgets its selected pixtures.
constexpr const char* ForgetSelectedPixtures = "SelectedPixtures(clear)";

Receiver typed(const char* name) { return Receiver{name, true}; }

std::vector<Listener> buildTable()
{
    return {
        // Objects.
        {0, 0, {{Issues}, {Browser}, {Engine}, {Simulation}, {PlanScenes}, {Cloud}, {Gui}}},
        {0, 2, {{Features}}},
        {0, 3, {{Issues}, {Gui}}},
        {0, 4, {{Issues}, {Gui}}},
        {0, 5, {{Issues}, {Gui}}},
        {0, 6, {{Gui}}},
        {0, 7, {{Gui}, {Reports}}},
        {0, 9, {{Gui}}},
        {0, 10, {{Gui}, {FixtureCustomProperties}, {LayoutCustomProperties}, {SceneCustomProperties},
                 {TimelineCustomProperties}, {AddFixture}, {Reports}}},
        {0, 11, {{Engine}, {TextSlots}}},
        {0, 13, {{NonLocalAddresses}, {DirectAddresses}}},
        {0, 14, {{TriggerTypes}, {ConditionTypes}, {ActionTypes}}},
        {0, 15, {{Gui}}},
        {0, 8, {{Painter}}},
        {0, 21, {{Gui}}},
        {35, 2, {{Layouts}}},
        {35, 3, {{Interfaces}}},
        {35, 11, {{Gui}}},
        {35, 6, {{Gui}}},
        {35, 7, {{Gui}}},
        {35, 8, {{Simulation}, {Gui}}},
        {35, 9, {{Gui}}},
        {35, 15, {{Gui}}},
        {37, 1, {{Engine}}},
        {37, 10, {{Features}}},
        {37, 22, {{Issues}, {Simulation}}},
        // Arrays.
        {19, -1, {{Layouts}, {Browser}, {Engine}, {Rdm}, {Patch}, {Issues}, {Controllers}, {UniverseData}, {DaliPorts},
                  {Dali}, {LayoutList}, {ContentTargets}, {OutputLive}, {LiveMask}, {Gui}, {Reports}}},
        {20, -1, {{Issues}, {DaliPorts}, {Dali}, {Rdm}, {RemoteDevices}, {Universes}, {LiveMask}, {Gui}, {Reports}}},
        {2, -1, {{Selection}, {LiveEditor}, {Engine}, {DaliEdit}, {Browser}, {PlanScenes}, {SelectedFixtures}, {Issues},
                 {Gui}, {Reports}}},
        {3, -1, {{Selection}, {PlanScenes}, {Feedback}, {LiveEditor}, {Engine}, {LiveMask}, {Gui}, {Reports}}},
        {4, -1, {{Selection}, typed(FixtureGeometry), typed(PlanScenes), typed(LiveMask), typed(SelectedFixtures),
                 typed(Gui), {Reports}}},
        {9, -1, {{Engine}}},
        {5, -1, {{Engine}, {Browser}, {Groups}, {GroupProperties}, {LiveMask}, {Gui}, {Reports}}},
        {6, -1, {{Engine}, {Painter}, {Browser}, {Scenes}, {SceneEdit}, {Gui}, {Reports}}},
        {7, -1, {{Issues}, {Painter}, {MediaData}, {MediaClips}, {Gui}}},
        {8, -1, {{Engine}, {Patch}, {Browser}, {PixelMatrices}, {Issues}, {Gui}, {Reports}}},
        {10, -1, {{CustomPresets}, {Painter}, {Gui}}},
        {11, -1, {{Fonts}, {Issues}, {Gui}, {Reports}}},
        {12, -1, {{Browser}, {Dali}, {DaliInterfaces}, {Universes}, {LiveMask}, {Gui}, {Reports}}},
        {13, -1, {{DaliEdit}, {DaliPresets}, {Gui}}},
        {14, -1, {{Engine}, {Issues}, {Browser}, {TextSlots}, {Timelines}, {Flags}, {Simulation}, {Gui}, {Reports}}},
        {16, -1, {{Issues}, {Triggers}, {TriggerTable}, {Gui}, {Reports}}},
        {17, -1, {{Issues}, {Scripting}, {Gui}, {Reports}}},
        {18, -1, {{Issues}, {Scripting}, {Gui}, {Reports}}},
        {23, -1, {{Engine}, {FixtureGeometry}, {Layouts}, {LayoutList}, {PlanScenes}, {SelectedFixtures},
                  {SelectedPixtures}, {LiveMask}, {Gui}, {Reports}}},
        {21, -1, {{Issues}, {KinetSupplies}, {Universes}, {Discovered}, {Gui}, {Reports}}},
        {22, -1, {{Interfaces}, {Configurations}, {Issues}, {Gui}}},
        {39, -1, {{Interfaces}, {Issues}, {Gui}}},
        {24, -1, {{Interfaces}, {Issues}, {Clipboard}}},
        {25, -1, {{Interfaces}, {Switchers}, {Clipboard}, {Gui}}},
        {26, -1, {{Selection}, {Interfaces}, {Controls}, {Issues}, {Clipboard}, {Gui}}},
        {27, -1, {{Skins}}},
        {28, -1, {{CustomPresets}, {Recordings}, {MediaClips}, {Scenes}, {Gui}}},
        {29, -1, {{Issues}, {Scripts}, {Scripting}, {Gui}, {Reports}}},
        {30, -1, {{Engine}, {Patch}, {Dali}, {Rdm}, {KinetSupplies}, {HoldUniverseData}, {Universes},
                  {ReleaseUniverseData}, {UniverseData}, {DriverTypes}, {ProtocolControllers}, {OutputLive}, {LiveMask},
                  {Gui}, {Issues}, {Reports}}},
        {15, -1, {{Engine}}},
        {32, -1, {{Engine}}},
        {31, -1, {{Engine}}},
        {33, -1, {{Engine}}},
        {34, -1, {{Gui}, {Reports}}},
        {36, -1, {{Issues}, {Browser}, {Engine}, {Compositions}, {ContentGeometry}, {PlanScenes}, {ContentTargets}, {Gui}}},
        {38, -1, {{Selection}, {Engine}, {PixtureGeometry}, {PlanScenes}, {Browser}, {Issues}, {SelectedPixtures}, {Gui},
                  {Reports}, {ForgetSelectedPixtures}}},
        {41, -1, {{Issues}, {IoModuleInstances}, {IoModules}, {Gui}, {Reports}}},
        {40, -1, {{Issues}, {Gui}, {IoModules}, {Reports}}},
        {42, -1, {{Issues}, typed(Gui), {Reports}}},
        {43, -1, {{Issues}, {Engine}, {AdjustmentGeometry}, {Browser}, {PlanScenes}, {AdjustmentProperties},
                  typed(Adjustments), typed(Gui)}},
        {44, -1, {{Browser}, {GroupProperties}}},
        {51, -1, {typed(Layouts), typed(PlanScenes), typed(Gui)}},
        {54, -1, {{Issues}, {PlaybackGroups}, {Engine}, {Gui}, {Reports}}},
        {55, -1, {{Issues}, {Recordings}, {Painter}, {Gui}}},
        {57, -1, {{EdmxBuses}, {Issues}, {Gui}}},
        {58, -1, {{Issues}, {Gui}}},
        {59, -1, {{ColourTags}, {GroupProperties}, {Browser}, {Gui}}},
    };
}

template <class Signal, class Call>
void dispatch(const Listener& listener, const Receivers& receivers, const Signal& signal, Call call)
{
    for (const Receiver& receiver : listener.receivers) {
        if (receiver.name == Reports && !(receivers.reportsWindowOpen && receivers.reportsWindowOpen()))
            continue;
        if (receivers.observer)
            receivers.observer(listener.arrayId, listener.objectId, receiver.name, receiver.typed);
        const auto found = receivers.actions.find(receiver.name);
        if (found != receivers.actions.end())
            call(found->second, signal);
    }
}

} // namespace

const std::vector<Listener>& table()
{
    static const std::vector<Listener> listeners = buildTable();
    return listeners;
}

void dispatchArray(const Listener& listener, const Receivers& receivers, const Archive::ArrayChangeSignal& signal)
{
    dispatch(listener, receivers, signal, [](const Action& action, const Archive::ArrayChangeSignal& s) {
        if (action.onArray)
            action.onArray(s);
    });
}

void dispatchObject(const Listener& listener, const Receivers& receivers, const Archive::ObjectChangeSignal& signal)
{
    dispatch(listener, receivers, signal, [](const Action& action, const Archive::ObjectChangeSignal& s) {
        if (action.onObject)
            action.onObject(s);
    });
}

std::vector<TransponderRegistration> registrations(const std::shared_ptr<Receivers>& receivers)
{
    std::vector<TransponderRegistration> list;
    list.reserve(table().size());
    for (const Listener& listener : table()) {
        const Listener* row = &listener;
        if (listener.objectId < 0)
            list.emplace_back(listener.arrayId, [row, receivers](const Archive::ArrayChangeSignal& signal) {
                dispatchArray(*row, *receivers, signal);
            });
        else
            list.emplace_back(listener.arrayId, listener.objectId, [row, receivers](const Archive::ObjectChangeSignal& signal) {
                dispatchObject(*row, *receivers, signal);
            });
    }
    return list;
}

} // namespace ChangeListeners
