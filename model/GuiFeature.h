#pragma once
// The project features by id (0-51), as the stored feature states, the usage index's counts and
// the feature manager name them. Their display names: GuiFeatures::featureName.

#include <QtCore/QObject>

namespace GuiFeature {
Q_NAMESPACE

enum Feature : qint32 {
    Trellnet = 0,
    ArtNet = 1,
    Kinet = 2,
    Sacn = 3,
    ZekDmx = 4,
    Dali = 5,
    Scene = 6,
    Media = 7,
    TouchDevices = 8,
    DigitalAnalogIo = 9,
    Serial = 10,
    Midi = 11,
    Timecode = 12,
    Audio = 13,
    Ethernet = 14,
    DmxIn = 15,
    ButtonPanelStation = 16,
    Zek = 17,
    TriggerVariables = 18,
    LuaScript = 19,
    CustomPresets = 20,
    EdmxPassThrough = 21,
    DmxProxy = 22,
    EtcUnisonVerezizi = 23,
    DviDisplayPort = 24,
    QmzVideo = 25,
    QmzPlusVideo = 26,
    IoModules = 27,
    IoModuleCreator = 28,
    LiveVideo = 29,
    InstallReplications = 30,
    TriggerControllerEdit = 31,
    TimelineAudio = 32,
    Layouts = 33,
    TridonicCustomDaliCommands = 34,
    AdditionalContentTargets = 35,
    Fov = 36,
    RemoteSiteIntegration = 37,
    Unnamed38 = 38,
    Unnamed39 = 39,
    Refresh60Hz = 40,
    Stations = 41,
    Tags = 42,
    Scheduling = 43,
    DynamicScene = 44,
    TimelineScene = 45,
    Interactions = 46,
    DmxRecordings = 47,
    MultiController = 48,
    ZekD4 = 49,
    TriggerRateLimiting = 50,
    AdvatekPixLite = 51,
};
Q_ENUM_NS(Feature)

// Hint keys beyond the features: the two capabilities that together offer DmxProxy.
inline constexpr qint32 ProxyCapabilityA = 53;
inline constexpr qint32 ProxyCapabilityB = 54;

} // namespace GuiFeature
