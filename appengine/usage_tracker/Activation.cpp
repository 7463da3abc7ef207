// The activation of a project: the 36 records are made and every object of the project is
// filed in them in one pass, inside the application's activation edit. Nothing is caught here:
// an error ends the pass and the caller's edit rolls the whole index back.

#include "appengine/usage_tracker/UsageInternal.h"

#include "archive/project/DmxRecordingIdentity.h"
#include "archive/project/ModelInterfaces.h"
#include "fixtures/Function.h"
#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "interactions/InteractionBinding.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "model/Composition.h"
#include "model/dali/DaliInterface.h"
#include "model/Group.h"
#include "model/GuiFeatures.h"
#include "model/Layout.h"
#include "model/ObjectFolder.h"
#include "model/PixelMatrix.h"
#include "model/ProjectProperties.h"
#include "model/ProjectSettings.h"
#include "model/RemoteDevice.h"
#include "model/Tags.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"
#include "programming/CustomPreset.h"
#include "programming/FontData.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "stations/Station.h"
#include "third_party_devices/ThirdPartyDevice.h"

#include <stdexcept>

using namespace UsageInternal;

namespace {

constexpr quint32 NoId = 0xFFFFFFFFu;
constexpr quint32 NoScope = 0xFFFFFFFFu;

// Arrays walked without a class of their own here.
constexpr quint32 DaliSceneArray = 13;
constexpr quint32 DaliSceneTypeId = 133;
constexpr quint32 LayoutArray = 23;
constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;
constexpr quint32 SpaceArray = 45;
constexpr quint32 TagSetArray = 46;
constexpr quint32 TagArray = 47;
constexpr quint32 SceneArray = 48;
constexpr quint32 MediaClipArray = 7;
constexpr quint32 FontArray = 11;
constexpr quint32 DmxRecordingArray = 55;
constexpr quint32 GuiFeaturesObject = 2;

// Each object of the array that is a T, in ascending id order; the archive's own errors pass on.
template <class T, class F>
void forEach(quint32 arrayId, F&& file)
{
    if (!Archive::findArray(arrayId))
        return;
    Archive::ObjectIterator<T> it(Archive::getArrayInContext(arrayId));
    while (it.next())
        file(*it.current());
}

// Each object of the array with the given stored type, whatever class carries it.
template <class F>
void forEachOfType(quint32 arrayId, quint32 typeId, F&& file)
{
    forEach<Archive::ObjectBase>(arrayId, [&](const Archive::ObjectBase& o) {
        if (o.typeId() == typeId)
            file(o);
    });
}

quint32 numberOf(qint32 userNumber)
{
    return quint32(userNumber);
}

// A running maximum of user numbers, handed to a next-number counter as maximum + 1.
struct RunningMax {
    quint32 value = 0;
    void raise(quint32 n) { value = std::max(value, n); }
    void store(Usage::NextNumber& counter) const { counter.set(value + 1); }
};

void use(qint32 feature) { UsageTracker::addGuiFeatureUse(feature); }

void claimIfSet(quint32 type, quint32 number, quint32 scope)
{
    if (number != 0)
        UsageTracker::claimNumber(type, number, true, scope);
}

template <class R>
R& record()
{
    R* r = UsageTracker::editRecord<R>();
    if (!r)
        throw std::runtime_error("The usage array holds an object of another class in place of a usage record");
    return *r;
}

// ---- The steps

void fileProjectProperties()
{
    const auto properties = contextObject<ProjectProperties>(0, ProjectArrays::ProjectPropertiesObject);
    if (!properties)
        return;
    if (properties->isSimulationAudioEnabled())
        use(32);
    if (!properties->getCloudSiteId().isEmpty())
        use(37);
    // The project's own backgrounds come first, so an element listed by a layout too keeps the
    // project as its owner.
    for (const Archive::ObjectId element : properties->backgroundIds())
        UsageTracker::recordBackgroundElement(qint32(element), 0, 0);
}

void fileFunctions()
{
    UsageTracker::resetFunctionIds();
    forEach<Function>(Function::ArrayId, [](const Function& f) { UsageTracker::takeFunctionIdOf(f.objectId); });
}

void fileDaliInterfaces()
{
    RunningMax next;
    forEach<DaliInterface>(DaliInterface::ArrayId, [&](const DaliInterface& dali) {
        next.raise(numberOf(dali.getUserNumber()));
        use(5);
    });
    next.store(record<DaliInterfaceUsage>().nextNumber);
}

void fileControllers()
{
    quint32 position = 0;
    forEach<Controller>(Controller::ArrayId, [&](const Controller& c) { UsageTracker::fileController(c, ++position); });
}

void fileLayouts()
{
    RunningMax next;
    forEach<Layout>(LayoutArray, [&](const Layout& layout) {
        next.raise(numberOf(layout.getUserNumber()));
        UsageTracker::recordLayoutSpace(layout);
        for (const Archive::ObjectId element : layout.backgroundIds())
            UsageTracker::recordBackgroundElement(qint32(element), qint32(LayoutArray), qint32(layout.objectId));
    });
    next.store(record<LayoutUsage>().nextNumber);
}

void fileFixtures()
{
    forEach<FixtureModel>(FixtureModel::ArrayId, [](const FixtureModel& m) { UsageTracker::addFixtureModel(m); });
    record<FixtureUsage>().numbers = FreeUserNumbers(100000);
    forEach<Fixture>(Fixture::ArrayId, [](const Fixture& f) { UsageTracker::addFixture(f); });
    forEach<FixtureInstance>(FixtureInstance::ArrayId, [](const FixtureInstance& i) { UsageTracker::addFixtureInstance(i); });
    forEach<PixtureContainer>(PixtureContainer::ArrayId, [](const PixtureContainer& c) { UsageTracker::addPixtureContainer(c); });
}

void fileGroups()
{
    record<GroupUsage>().numbers = FreeUserNumbers(100000);
    forEach<Group>(Group::ArrayId, [](const Group& g) {
        const quint32 id = g.objectId;
        if (const FixtureModelKey* key = g.getFixtureModelKey())
            UsageTracker::addFixtureModelGroup(key->word(), qint32(id));
        else
            claimIfSet(5, numberOf(g.getUserNumber()), NoScope);
        if (g.isManual())
            for (const FixOrGroupKey& member : g.members())
                if (member.kind() == FixOrGroupKey::Group)
                    UsageTracker::addUse(5, member.number(), 5, id);
        if (g.isSpaceGroup() && g.getFixtureSamplerNumber() != Group::None)
            UsageTracker::setSamplerUser(g.getFixtureSamplerNumber(), 5, id);
    });
}

void filePowerSupplies()
{
    record<KinetPowerSupplyUsage>().numbers = FreeUserNumbers(100000);
    forEach<KinetPowerSupply>(KinetPowerSupply::ArrayId, [](const KinetPowerSupply& s) {
        const quint32 number = numberOf(s.getUserNumber());
        if (number != 0) {
            UsageTracker::setPowerSupplyNumber(number, qint32(s.objectId), true);
            UsageTracker::claimNumber(21, number, true, NoScope);
        }
        UsageTracker::setPowerSupplyAddress(s.getAddress(), qint32(s.objectId), true);
    });
}

void fileContent()
{
    forEachOfType(DaliSceneArray, DaliSceneTypeId, [](const Archive::ObjectBase&) { use(5); });

    RunningMax matrices;
    forEach<PixelMatrix>(PixelMatrix::ArrayId, [&](const PixelMatrix& m) {
        matrices.raise(numberOf(m.getUserNumber()));
        use(39);
    });
    matrices.store(record<PixelMatrixUsage>().nextNumber);

    forEach<PixtureGroup>(PixtureGroup::ArrayId, [](const PixtureGroup& g) { UsageTracker::addPixtureGroup(g); });

    record<CompositionUsage>().numbers.clear();
    forEach<Composition>(CompositionArray, [](const Composition& c) {
        const quint32 controller = c.getControllerNumber();
        claimIfSet(36, numberOf(c.userId().getUserNumber()), controller);
        UsageTracker::setControllerComposition(c.objectId, controller, true);
        UsageTracker::updateCompositionTargetFeatures(c, true);
    });
    record<AdjustmentUsage>().numbers.clear();
    forEach<Adjustment>(AdjustmentArray, [](const Adjustment& a) {
        const quint32 controller = a.getControllerNumber();
        claimIfSet(43, numberOf(a.userId().getUserNumber()), controller);
        UsageTracker::setControllerAdjustment(a.objectId, controller, true);
    });

    RunningMax clips;
    forEach<MediaClip>(MediaClipArray, [&](const MediaClip& m) { clips.raise(numberOf(m.getUserNumber())); });
    clips.store(record<MediaClipUsage>().nextNumber);

    record<StaticSceneUsage>().numbers = FreeUserNumbers(100000);
    forEach<StaticScene>(StaticScene::ArrayId, [](const StaticScene& s) {
        claimIfSet(6, numberOf(s.userObjectId.getUserNumber()), NoScope);
        UsageTracker::addUse(54, s.playbackGroup, 6, s.objectId);
        use(6);
    });

    record<SpaceUsage>().numbers = FreeUserNumbers(100000);
    forEach<Space>(SpaceArray, [](const Space& s) {
        claimIfSet(45, numberOf(s.getUserNumber()), NoScope);
        UsageTracker::addSpace(s);
    });
}

void fileTimelines()
{
    record<TimelineUsage>().numbers = FreeUserNumbers(100000);
    forEach<Timeline>(Timeline::ArrayId, [](const Timeline& t) {
        claimIfSet(14, numberOf(t.userObjectId().getUserNumber()), NoScope);
        UsageTracker::fileTimelineElements(t);
        UsageTracker::setTimelineTimeSource(t.options().timeSource, t.objectId, true);
        UsageTracker::addUse(54, t.getPlaybackGroup(), 14, t.objectId);
    });
    RunningMax fonts;
    forEach<FontData>(FontArray, [&](const FontData& font) { fonts.raise(numberOf(font.id.getUserNumber())); });
    fonts.store(record<FontUsage>().nextNumber);
}

void fileIoModules()
{
    forEach<IoModule>(IoModule::ArrayId, [](const IoModule& m) {
        use(27);
        UsageTracker::addIoModule(qint32(m.objectId), m.package().uuid);
        record<IoMInstanceUsage>().numbers.try_emplace(m.objectId, FreeUserNumbers(257));
    });
    forEach<IoMInstance>(IoMInstance::ArrayId, [](const IoMInstance& i) {
        UsageTracker::addUse(40, i.moduleNumber(), 41, i.objectId);
        auto& pools = record<IoMInstanceUsage>().numbers;
        if (const auto pool = pools.find(i.moduleNumber()); pool != pools.end())
            pool->second.take(numberOf(i.userObjectId().getUserNumber()), false);
        for (const auto& [name, value] : i.propertyValues())
            UsageTracker::updateUniverseValueFeatureUse(QVariant(), value);
    });
}

void fileFolders()
{
    forEach<ObjectFolder>(ObjectFolder::ArrayId, [](const ObjectFolder& folder) {
        for (const Archive::ObjectTag& tag : folder.objects())
            UsageTracker::fileFolderContent(tag.arrayId, tag.objectId, qint32(folder.objectId));
    });
    forEach<ProjectReplication>(ProjectReplication::ArrayId, [](const ProjectReplication& r) {
        if (r.objectId != 0)
            use(30);
    });
}

void fileDevices()
{
    forEach<Universe>(Universe::ArrayId, [](const Universe& u) { UsageTracker::recordUniverse(u); });
    // Touch stations join their configuration's set inside recordRemoteDevice.
    forEach<RemoteDevice>(20, [](const RemoteDevice& d) { UsageTracker::recordRemoteDevice(d); });
    forEach<ThirdPartyDevice>(ThirdPartyDevice::ArrayId, [](const ThirdPartyDevice& d) {
        UsageTracker::recordThirdPartyDevice(d);
    });
    forEach<CustomPreset>(CustomPreset::ArrayId, [](const CustomPreset&) { use(20); });
    RunningMax scripts;
    forEach<TriggerScript>(TriggerScript::ArrayId, [&](const TriggerScript& s) {
        scripts.raise(numberOf(s.userObjectId().getUserNumber()));
        use(19);
    });
    scripts.store(record<TriggerScriptUsage>().nextNumber);
}

void fileInterfaces()
{
    RunningMax configurations;
    forEach<InterfaceConfiguration>(InterfaceConfigurationArrayId, [&](const InterfaceConfiguration& c) {
        configurations.raise(c.getUserNumber());
        for (quint8 slot = 0; slot < 4; ++slot)
            if (const quint32 font = c.getFontId(Interface::FontSlot(slot)); font != NoId)
                UsageTracker::setFontOwnerConfiguration(font, c.objectId);
        use(8);
    });
    configurations.store(record<InterfaceControlUsage>().nextInterfaceSerial);

    RunningMax fonts;
    forEach<InterfaceFont>(InterfaceFontArrayId, [&](const InterfaceFont& f) { fonts.raise(f.getNumber()); });
    fonts.store(record<InterfaceControlUsage>().nextFontSerial);

    forEach<InterfacePage>(InterfacePageArrayId, [](const InterfacePage& page) {
        const quint32 configuration = page.getConfigurationId();
        UsageTracker::claimNumber(24, numberOf(page.getUserNumber()), true, configuration);
        if (page.getPageSwitcherId() != NoId)
            UsageTracker::setPageSwitcherPage(page.getPageSwitcherId(), page.objectId, true);
        for (const quint32 controlId : page.getControlIds()) {
            const auto control = contextObject<InterfaceControl>(InterfaceControlArrayId, controlId);
            if (!control)
                continue;
            UsageTracker::addControlIrSlots(configuration, *control);
            UsageTracker::addControlKey(configuration, control->getControlKey(), controlId);
        }
    });
    forEach<InterfacePageSwitcher>(InterfacePageSwitcherArrayId, [](const InterfacePageSwitcher& s) {
        UsageTracker::claimNumber(25, numberOf(s.getUserNumber()), true, s.getConfigurationId());
    });
}

void fileTagsScenesStations()
{
    record<TagUsage>() = TagUsage();
    forEach<TagSet>(TagSetArray, [](const TagSet& set) {
        UsageTracker::addTagSet(set);
        for (const quint32 tagId : set.tags)
            if (const auto tag = contextObject<Tag>(TagArray, tagId))
                UsageTracker::addTag(*tag, set.objectId);
    });

    SceneUsage& scenes = record<SceneUsage>();
    scenes.numbers = FreeUserNumbers(100000);
    scenes.numberIndex.clear();
    forEach<Scene>(SceneArray, [](const Scene& s) {
        claimIfSet(48, numberOf(s.userObjectId.getUserNumber()), s.objectId);
        UsageTracker::addScene(s);
        if ((s.sceneType == 1 || s.sceneType == 2) && s.contentRef != NoId)
            record<TimelineUsage>().timelineScenes.try_emplace(s.contentRef, s.objectId);
    });

    StationUsage& stations = record<StationUsage>();
    stations.numbers = FreeUserNumbers(201);
    stations.numberIndex.clear();
    forEach<Station>(StationArrayId, [](const Station& s) {
        UsageTracker::claimNumber(50, numberOf(s.getUserNumber()), true, s.objectId);
        if (s.getLocation().reference != NoId)
            UsageTracker::addStationToSpace(s);
    });
}

void fileRest()
{
    forEach<InteractionBinding>(InteractionBinding::ArrayId, [](const InteractionBinding&) { use(46); });
    record<PlaybackGroupUsage>().numbers = FreeUserNumbers(100000);
    forEach<PlaybackGroup>(PlaybackGroup::ArrayId, [](const PlaybackGroup& g) {
        claimIfSet(54, numberOf(g.userObjectId.getUserNumber()), NoScope);
    });
    forEach<Archive::ObjectBase>(DmxRecordingArray, [](const Archive::ObjectBase& o) {
        if (const auto* recording = dynamic_cast<const ProjectModel::DmxRecordingIdentity*>(&o))
            UsageTracker::addDmxRecording(recording->recordingUuid(), qint32(o.objectId));
    });
}

// Feature 18 and 31 switch on when the project uses them and their state is Disabled.
void enableUsedFeatures()
{
    for (const qint32 feature : {18, 31}) {
        if (!UsageTracker::isGuiFeatureUsed(feature))
            continue;
        const auto features = contextObject<GuiFeatures>(0, GuiFeaturesObject);
        if (!features || features->getFeatureState(feature) != GuiFeatures::Disabled)
            continue;
        if (GuiFeatures* edited = Archive::editObject(0, GuiFeaturesObject).as<GuiFeatures>())
            edited->setFeatureState(feature, GuiFeatures::Enabled);
    }
}

} // namespace

void UsageTracker::updateCompositionTargetFeatures(const Composition& composition, bool add)
{
    for (quint8 n = 0; n <= 7; ++n)
        if (composition.hasContentTarget(n))
            updateContentTargetTypeFeatures(n, add);
}

qint32 UsageTracker::sceneOfTimeline(quint32 timelineId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? idOr(r->timelineScenes, timelineId) : -1;
}

void UsageTracker::activateProject()
{
    addRecords();
    fileProjectProperties();
    fileFunctions();
    fileDaliInterfaces();
    fileControllers();
    fileLayouts();
    fileFixtures();
    fileGroups();
    filePowerSupplies();
    fileContent();
    fileTimelines();
    fileIoModules();
    fileTriggerArrays();
    enableUsedFeatures();
    fileFolders();
    fileDevices();
    fileInterfaces();
    fileTagsScenesStations();
    fileRest();
}
