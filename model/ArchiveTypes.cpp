#include "model/ArchiveTypes.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace Model {

namespace {

// Every archive type of the project model, in registration order. The order is not always
// ascending (335 between 205 and 206, 379 between 353 and 354, 710 between 407 and 408, the tag
// ids interleaved): it decides which id a stored name shared by several ids gives.
constexpr TypeEntry Entries[] = {
    {100, "GuiFeatures", false},
    {101, "ProjectProperties", false},
    {102, "TimelineProperties", false},
    {103, "UserInterfaceState", false},
    {104, "TimecodeBuses", false},
    {105, "AudioBuses", false},
    {106, "EthernetSources", false},
    {107, "Trigger", false},
    {108, "TriggerCondition", false},
    {109, "TriggerAction", false},
    {110, "Timeline", false},
    {111, "Controller", false},
    {112, "RangeMode", false},
    {113, "ParamRange", false},
    {114, "Parameter", false},
    {115, "ConstChanInfo", false},
    {116, "PatchPointData", false},
    {117, "TimecodeBuses", false},
    {118, "GeoCoord", false},
    {119, "DaylightSavingRule", false},
    {120, "Fixture", false},
    {121, "FixtureModelSpec", false},
    {122, "FixtureInstance", false},
    {123, "Function", false},
    {124, "PatchMapEntry", false},
    {125, "FixtureElement", false},
    {126, "Group", false},
    {127, "FixOrGroupKey", false},
    {128, "PixelMatrix", false},
    {129, "LegacyStreamedData", false},
    {130, "FixtureModelElement", false},
    {131, "Layout", false},
    {132, "DaliGroup", false},
    {133, "DaliScene", false},
    {134, "DaliInterface", false},
    {135, "InterfaceConfigurationHeader", false},
    {136, "InterfaceConfiguration", false},
    {137, "InterfaceControl", true},
    {138, "InterfaceButton", false},
    {139, "InterfaceSlider", false},
    {140, "InterfaceColourPicker", false},
    {141, "InterfaceKeypad", false},
    {142, "InterfaceLabel", false},
    {143, "InterfaceClock", false},
    {144, "NavigationButtons", false},
    {145, "InterfacePage", false},
    {146, "InterfacePageSwitcher", false},
    {147, "SkinTransition", false},
    {148, "InterfaceSkin", false},
    {149, "InterfaceSkinSet", false},
    {150, "SkinPropertyKey", false},
    {151, "SkinProperty", true},
    {152, "IntSkinProperty", false},
    {153, "DoubleSkinProperty", false},
    {154, "BoolSkinProperty", false},
    {155, "StringSkinProperty", false},
    {156, "ColourSkinProperty", false},
    {157, "ImageSkinProperty", false},
    {158, "ImageData", false},
    {159, "SharedImageData", false},
    {160, "InterfaceTheme", false},
    {161, "DateTimeMask", false},
    {162, "RDKey", false},
    {163, "MidiMessage", false},
    {164, "SerialString", false},
    {165, "PlanTransformData", false},
    {166, "RemoteDevice", false},
    {167, "FrameArray", false},
    {168, "TriggerWildcard", false},
    {169, "LayoutProperties", false},
    {170, "TriggerDirectory", false},
    {171, "Lkel", false},
    {172, "LookSequence", false},
    {173, "Look", false},
    {174, "Cue", false},
    {175, "TimelineOptions", false},
    {176, "Cuelist", false},
    {177, "WebInterfaceProperties", false},
    {178, "PixmatFixtureInfo", false},
    {179, "ObjectFolder", false},
    {180, "MediaClip", false},
    {181, "DaliProjectProperties", false},
    {182, "CustomPreset", false},
    {183, "CustomPreset", false},
    {184, "CustomPreset", false},
    {185, "ColourGradient", false},
    {186, "RGBData", false},
    {187, "TriggerScript", false},
    {188, "DaliTestSchedule", false},
    {189, "Universe", false},
    {190, "Universe", false},
    {191, "StaticScene", false},
    {192, "TimelineTransformData", false},
    {193, "TimelineEl", false},
    {194, "ContourParameters", false},
    {195, "TextProperties", false},
    {196, "TimelineFragment", false},
    {197, "DynamicText", false},
    {198, "DynamicTextPart", false},
    {199, "DaliFixtureProperties", false},
    {200, "KinetPowerSupply", false},
    {201, "DaliSceneDirectory", false},
    {202, "FontData", false},
    {203, "CustomProperties", false},
    {204, "BitmapFont", false},
    {205, "LegacyBitmapFontMetrics", false},
    {335, "BitmapFont", false},
    {206, "DaliTestSettings", false},
    {207, "TextSlotValues", false},
    {208, "CrossfadePath", false},
    {209, "FxTable", false},
    {210, "DimmerCurve", false},
    {211, "ResourceKeys", false},
    {212, "DirectConnectAddresses", false},
    {213, "DaliMonitoring", false},
    {214, "DaliMonitoring", true},
    {215, "DaliMonitoring", false},
    {216, "DaliMonitoring", false},
    {230, "FixtureModel", false},
    {250, "Composition", false},
    {251, "LookFragment", false},
    {252, "QmzPatchRecord", false},
    {253, "ContentTarget", false},
    {254, "FreeUserNumbers", false},
    {255, "PixtureContainer", false},
    {256, "Pixture", false},
    {257, "ContentTargetInstance", false},
    {258, "LegacyStreamedData", false},
    {259, "ColourDataState", false},
    {260, "BrowserState", false},
    {261, "LayoutManagerState", false},
    {262, "InterfaceManagerState", false},
    {263, "ReportWidgetState", false},
    {264, "ExportWizardState", false},
    {265, "PixelMatrixViewState", false},
    {266, "DaliViewState", false},
    {267, "TimelineViewState", false},
    {268, "TriggerViewState", false},
    {269, "BrowserModelPath", false},
    {270, "HueTable", false},
    {271, "NewInterfacePageData", false},
    {272, "NavigationButtonData", false},
    {273, "ParticleSystem", false},
    {274, "CueMacro", false},
    {275, "DaliEl", false},
    {276, "IoModule", false},
    {277, "IoMPropertyEditorTemplate", false},
    {278, "IoMPropertyTemplate", false},
    {279, "IoMTriggerConditionActionTemplate", false},
    {280, "IoMConfiguration", false},
    {281, "IoMInstance", false},
    {282, "IoMContributor", false},
    {283, "IoMPackage", false},
    {284, "IoMTypeTracker", false},
    {285, "SourceCodeEditorData", false},
    {295, "InterfaceFont", false},
    {296, "NewInterfaceData", false},
    {297, "RdmKey", false},
    {298, "Look", false},
    {299, "DuplicateChanInfo", false},
    {330, "IoMManagerState", false},
    {331, "IoMTypeKey", false},
    {332, "WaypointSection", false},
    {333, "WaypointSection", false},
    {334, "PatchViewState", false},
    {336, "ProjectReplication", false},
    {350, "Vask", false},
    {351, "Vask", false},
    {352, "Vask", false},
    {353, "Vask", false},
    {379, "Vask", false},
    {354, "Scheduling", false},
    {355, "Vask", false},
    {356, "Vask", true},
    {357, "Vask", false},
    {358, "Vask", false},
    {359, "Vask", false},
    {360, "Vask", false},
    {361, "Vask", false},
    {362, "Vask", false},
    {363, "Vask", false},
    {364, "Scheduling", false},
    {365, "ProjectProvenance", false},
    {366, "ProvenanceRecord", false},
    {376, "Vask", false},
    {377, "Vask", false},
    {378, "LocationData", false},
    {380, "NodeKey", false},
    {381, "Vask", false},
    {382, "Vask", false},
    {400, "LegacyStreamedData", false},
    {401, "Adjustment", false},
    {402, "OutputMask", false},
    {403, "DaliMacro", false},
    {404, "Vask", false},
    {405, "Vask", false},
    {406, "PixtureGroup", false},
    {407, "Controller", false},
    {710, "EdmxPassThroughBus", false},
    {408, "DaliEl", false},
    {420, "IoMInstanceStatusVariable", false},
    {421, "FixtureModelKey", false},
    {441, "UserObjectId", false},
    {442, "Space", false},
    {443, "Tag", false},
    {459, "AstroOrActualTimeTag", false},
    {505, "DaysOfWeekTag", false},
    {507, "AnnualEventTag", false},
    {444, "TagSet", false},
    {457, "CustomTagSet", false},
    {501, "OccupancyTagSet", false},
    {458, "DayNightTagSet", false},
    {463, "TwentyFourHourRhythmTagSet", false},
    {462, "EmergencyTagSet", false},
    {503, "RotaryDialTagSet", false},
    {506, "TypeOfDayTagSet", false},
    {508, "SeasonTagSet", false},
    {445, "SpaceLocation", false},
    {446, "Scene", false},
    {447, "FixtureSampler", false},
    {448, "FixtureSamplerGeometry", false},
    {449, "StationModelClass", false},
    {450, "StationModel", false},
    {451, "Station", false},
    {455, "PhysicalStation", false},
    {452, "PageTemplateType", false},
    {453, "PageSet", false},
    {454, "TouchStation", false},
    {456, "LegacyStreamedData", false},
    {460, "BackgroundElement", false},
    {461, "Theme", false},
    {500, "HarvelConfigData", false},
    {502, "PresetTemplateState", false},
    {504, "LegacyStreamedData", false},
    {509, "Tamsk", false},
    {510, "PatchRecord", false},
    {511, "Vask", false},
    {512, "OpeningTimesTagSet", false},
    {513, "OpenPeriod", false},
    {514, "ScheduleViewState", false},
    {515, "ComplexScheduleTag", false},
    {516, "Scheduling", false},
    {517, "OnboardingState", false},
    {518, "Scheduling", false},
    {519, "HardwareInputTagSet", false},
    {520, "PlanItemMaskState", false},
    {521, "InteractionPropertyKey", false},
    {522, "InteractionBinding", false},
    {523, "LocaleData", false},
    {526, "SceneEqualityTransformDefinition", false},
    {528, "TagEqualityTransformDefinition", false},
    {524, "FractionPairTransformDefinition", false},
    {525, "FractionThresholdTransformDefinition", false},
    {527, "ScenePairTransformDefinition", false},
    {529, "TagPairTransformDefinition", false},
    {530, "FractionRaiseLowerTransformDefinition", false},
    {550, "PageIdentifier", false},
    {551, "TagAdvanceTransformDefinition", false},
    {552, "SceneAdvanceTransformDefinition", false},
    {553, "SimpleEthernetApiSettings", false},
    {555, "WelcomePageZoneSettings", false},
    {554, "WelcomePageSettings", false},
    {570, "SceneLookupTransformDefinition", false},
    {571, "TouchStation", false},
    {572, "SceneNumberTransformDefinition", false},
    {585, "TagFractionTransformDefinition", false},
    {620, "PlaybackGroup", false},
    {621, "DmxRecording", false},
    {622, "TagLookupTransformDefinition", false},
    {623, "AbLoopRegion", false},
    {650, "NLightOutputs", false},
    {651, "NLightOutputs", false},
    {652, "Scheduling", false},
    {653, "TestSchedule", false},
    {654, "RdmProjectProperties", false},
    {655, "NLightScenes", false},
    {656, "NLightOutputTagSet", false},
    {670, "FixtureOverrides", false},
    {671, "DaliDeviceInstances", false},
    {672, "DaliDeviceInstances", false},
    {673, "TaggableObject", false},
    {674, "FixtureToolTipOptionsState", false},
    {690, "NLightScene", false},
    {691, "FlipBoolTransformDefinition", false},
    {692, "FixtureOverrides", false},
    {711, "ThemeImageSourceLookup", false},
    {712, "Group", false},
    {750, "DaliIntegrationSettings", false},
    {751, "DaliIntegrationSettings", false},
    {752, "ThirdPartyDevice", false},
    {753, "ThirdPartyDeviceKey", false},
    {754, "ThirdPartyDevices", false},
    {755, "Advatek", false},
    {756, "MqttIntegrationSettings", false},
    {757, "ThirdPartyDevices", false},
    {758, "ColourTag", false},
};

constexpr std::size_t EntryCount = std::size(Entries);

// Factories supplied by the classes; zero before any dynamic initialisation runs, so registrars
// in any source file may fill them in any order.
constinit std::array<Factory, EntryCount> suppliedFactories{};

constexpr std::size_t indexOf(quint32 id)
{
    for (std::size_t i = 0; i < EntryCount; ++i)
        if (Entries[i].id == id)
            return i;
    return EntryCount;
}

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

Archive::ObjectBase* makeEntry(std::size_t index)
{
    const TypeEntry& entry = Entries[index];
    const Factory factory = suppliedFactories[index];
    if (factory == nullptr)
        fail(QStringLiteral("No class is built for id %1 (%2)").arg(entry.id).arg(QLatin1String(entry.name)));
    Archive::ObjectBase* made = factory();
    if (made == nullptr || made->typeId() != entry.id) {
        const quint32 madeId = made != nullptr ? made->typeId() : 0;
        delete made;
        throw std::logic_error(QStringLiteral("Factory of id %1 made an object of id %2")
                                   .arg(entry.id)
                                   .arg(madeId)
                                   .toStdString());
    }
    return made;
}

// The registry keeps plain function pointers, one per id.
template <std::size_t I>
Archive::ObjectBase* makeAt()
{
    return makeEntry(I);
}

template <std::size_t... I>
constexpr std::array<Factory, sizeof...(I)> entryFactories(std::index_sequence<I...>)
{
    return {&makeAt<I>...};
}

constexpr auto EntryFactories = entryFactories(std::make_index_sequence<EntryCount>());

struct Registration {
    Registration()
    {
        for (std::size_t i = 0; i < EntryCount; ++i)
            Archive::registerType({int(Entries[i].id), QString::fromLatin1(Entries[i].name),
                                   Entries[i].abstract ? nullptr : EntryFactories[i]});
    }
};

const Registration registration;

} // namespace

std::span<const TypeEntry> typeEntries()
{
    return Entries;
}

const TypeEntry* typeEntry(quint32 id)
{
    const std::size_t i = indexOf(id);
    return i < EntryCount ? &Entries[i] : nullptr;
}

void provideFactory(quint32 id, Factory factory)
{
    const std::size_t i = indexOf(id);
    if (i == EntryCount)
        throw std::logic_error(QStringLiteral("No model type has id %1").arg(id).toStdString());
    if (Entries[i].abstract)
        throw std::logic_error(QStringLiteral("Model type %1 is abstract").arg(id).toStdString());
    if (suppliedFactories[i] != nullptr || factory == nullptr)
        throw std::logic_error(QStringLiteral("Duplicate factory for code %1").arg(id).toStdString());
    suppliedFactories[i] = factory;
}

bool isTypeBuilt(quint32 id)
{
    const std::size_t i = indexOf(id);
    return i < EntryCount && suppliedFactories[i] != nullptr;
}

QStringList ProjectFolder::savedFolders()
{
    return {Resources, FrameArrays, MediaImages, WebInterface, CustomTheme, CustomCertificate,
            IoModules, Gobos, DmxRecordings};
}

} // namespace Model
