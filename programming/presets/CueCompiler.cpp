#include "programming/presets/CueCompiler.h"

#include "programming/presets/BuildLookups.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/LookTargets.h"
#include "programming/presets/PresetHelpers.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliGroups.h"
#include "model/Group.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/BuildTargetOutput.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/PatchCache.h"
#include "playback/DmxRecordingLookup.h"
#include "playback/SpreadGeometry.h"
#include "programming/ContentRecords.h"
#include "programming/ParticleSystem.h"
#include "programming/StaticPresetRecords.h"
#include "programming/StaticScene.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr quint32 SpaceArray = 45;
constexpr quint8 KindFixture = 1;
constexpr quint8 KindGroup = 3;
constexpr quint8 KindPixelMatrix = 4;
constexpr quint8 KindSceneTarget = 5;
constexpr quint8 KindDaliInterface = 6;
constexpr quint8 KindDaliFixture = 7;
constexpr quint8 KindDaliGroup = 8;
constexpr quint8 KindComposition = 10;
constexpr quint8 KindContentTarget = 13;
constexpr quint8 KindObject = 19;
constexpr quint8 KindDaliDevice = 20;
constexpr quint8 KindSpace = 22;

std::mutex g_daliMutex;
std::map<qint32, DaliPresetFactory>& daliModules()
{
    static std::map<qint32, DaliPresetFactory> table;
    return table;
}

struct Times {
    qint32 fadeIn = 0;  // I
    qint32 fadeOut = 0; // F
    qint32 duration = 0; // D
    qint32 durationMs = 0;
};

Times timesOf(const TimelineFragment& fragment)
{
    Times t;
    t.fadeIn = std::max(fragment.fadeIn(), 0) / 10;
    t.fadeOut = std::max(fragment.fadeOut(), 0) / 10;
    t.durationMs = fragment.end() - fragment.start();
    t.duration = t.durationMs / 10;
    return t;
}

quint8 elementMode(const TimelineEl& element)
{
    return quint8(element.path & 0xF);
}

quint16 frameArrayBits(const TimelineFragment& fragment)
{
    return quint16(fragment.getFrameArray() & 0xFFFF);
}

// The target number of a scene element from its first target; nothing for other kinds and for
// spaces and groups that no longer exist.
std::optional<qint32> sceneTargetNumber(const FixOrGroupKey& key)
{
    qint32 number = -1;
    switch (key.kind()) {
    case KindSpace:
        number = LookTargets::spaceNumber(key.number());
        break;
    case KindSceneTarget:
        number = 1024 - qint32(key.number());
        break;
    case KindGroup:
        number = LookTargets::groupNumber(key.number());
        break;
    default:
        return std::nullopt;
    }
    if (number < 0)
        return std::nullopt;
    return number;
}

Archive::ConstObjectPtr<StaticScene> sceneOf(const TimelineEl& element)
{
    const SceneParameters* p = element.parameters.record<SceneParameters>();
    if (!p)
        return {};
    return Archive::ConstObjectPtr<StaticScene>(Archive::getObject(StaticScene::ArrayId, p->scene));
}

template <class R>
const RecordFields::LoopPair* loopOf(const TimelineElParameters& parameters)
{
    const R* r = parameters.record<R>();
    return r ? &r->loop : nullptr;
}

// The period mode flag and period-or-count of the presets that carry them.
const RecordFields::LoopPair* presetLoop(const TimelineElParameters& p)
{
    switch (p.type()) {
    case 200:
        return loopOf<MediaParameters>(p);
    case 206:
        return loopOf<Script2DParameters>(p);
    case 207:
        return loopOf<PerlinNoiseParameters>(p);
    case 211:
        return loopOf<FirefliesParameters>(p);
    case 212:
        return loopOf<NebulaParameters>(p);
    case 213:
        return loopOf<BubblesParameters>(p);
    case 215:
        return loopOf<CellsParameters>(p);
    case 216:
        return loopOf<BokehParameters>(p);
    case 217:
        return loopOf<RippleParameters>(p);
    case 219:
        return loopOf<GradientMeshParameters>(p);
    default:
        return nullptr;
    }
}

template <class R>
std::optional<std::pair<quint16, quint16>> buddyRepeatOf(const TimelineElParameters& parameters)
{
    const R* r = parameters.record<R>();
    if (!r)
        return std::nullopt;
    return std::pair{r->buddy, r->repeat};
}

std::pair<quint16, quint16> buddyAndRepeat(const TimelineElParameters& p)
{
    std::optional<std::pair<quint16, quint16>> v;
    switch (p.type()) {
    case 1:
        v = buddyRepeatOf<ColourFanParameters>(p);
        break;
    case 2:
        v = buddyRepeatOf<RandomColourParameters>(p);
        break;
    case 3:
        v = buddyRepeatOf<RainbowParameters>(p);
        break;
    case 6:
        v = buddyRepeatOf<ColourChaseParameters>(p);
        break;
    case 7:
        v = buddyRepeatOf<ColourOnColourParameters>(p);
        break;
    case 8:
    case 11:
        v = buddyRepeatOf<ColourParameters>(p);
        break;
    case 12:
        v = buddyRepeatOf<BurstParameters>(p);
        break;
    default:
        break;
    }
    return v.value_or(std::pair<quint16, quint16>{0, 0});
}

enum class Builder { Indexed, Grouped };

Builder builderOf(qint32 type, quint16 buddy)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 8:
    case 11:
    case 12:
        return Builder::Grouped;
    case 7:
        return buddy != 0 ? Builder::Grouped : Builder::Indexed;
    default:
        return Builder::Indexed;
    }
}

bool addsObjectTargets(qint32 type)
{
    return type != 1 && type != 7 && type != 9 && type != 12 && type != 14;
}

void addStaticPreset(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const qint32 type = element.type();
    const Times t = timesOf(fragment);
    const ElementTargets targets(element);
    if (!targets.elements().empty() || !targets.positions().empty()) {
        if (std::unique_ptr<LookPresetModule> module = LookPresets::create(type)) {
            const auto [buddy, repeat] = buddyAndRepeat(element.parameters);
            if (builderOf(type, buddy) == Builder::Grouped)
                ElementLookBuilder::buildGrouped(*module, fragment, targets, buddy, repeat, accumulator);
            else
                ElementLookBuilder::buildIndexed(*module, fragment, targets, accumulator);
        }
    }
    if (addsObjectTargets(type))
        for (quint64 key : targets.objectTargets())
            accumulator.addObjectTarget(key, element, t.duration, t.fadeIn);
}

// A channel layout's rank: groups and pixel matrices by their look target number.
qint32 layoutRank(const FixOrGroupKey& key)
{
    if (key.kind() == KindGroup)
        return LookTargets::groupNumber(key.number());
    if (key.kind() == KindPixelMatrix)
        return LookTargets::pixelMatrixNumber(key.number());
    return -1;
}

void addRecording(const TimelineFragment& fragment, LookAccumulator& accumulator, qint32 generation)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const DmxRecordingParameters* p = element.parameters.record<DmxRecordingParameters>();
    if (!p)
        return;
    const Times t = timesOf(fragment);
    const qint32 cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount), t.durationMs);

    const auto recording = DmxRecordingLookup::find(p->recording);
    auto layout = CueCompiler::recordingLayout(fragment, recording ? &*recording : nullptr, generation);
    quint32 offset = 0;
    for (const auto& [id, channel] : layout->channels) {
        Lkel lkel;
        lkel.setOrderRank(quint32(layout->sourceRank) & 0xFFF);
        lkel.setType(LKEL_OTHER_12);
        lkel.setFadeTime(t.fadeIn);
        lkel.setPath(elementMode(element));
        lkel.setValues(cycle, 0, 0);
        lkel.setElementIndex(quint16(id));
        lkel.setTarget(quint16(p->recording));
        lkel.setWord2(offset);
        lkel.setDelayCode(frameArrayBits(fragment));
        accumulator.addLkel(lkel, t.durationMs);
        offset += channel.channelCount;
    }
    layout.release();
}

void addSceneStart(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const SceneParameters* p = element.parameters.record<SceneParameters>();
    const Archive::ConstObjectPtr<StaticScene> scene = sceneOf(element);
    if (!p || !scene || element.linkedRows.empty())
        return;
    const FixOrGroupKey first = *element.linkedRows.begin();
    const std::optional<qint32> target = sceneTargetNumber(first);
    if (!target)
        return;
    const Times t = timesOf(fragment);
    const boost::dynamic_bitset<> mask = CueCompiler::sceneElementMask(scene->look, first);

    // Spread order: fixtures by user number, each fixture's elements in its own element order.
    std::multimap<qint32, Archive::ConstObjectPtr<Fixture>> fixtures;
    {
        std::map<quint32, bool> seen;
        for (auto e = mask.find_first(); e != boost::dynamic_bitset<>::npos; e = mask.find_next(e)) {
            const Archive::ConstObjectPtr<FixtureElement> fe(Archive::getObject(FixtureElement::ArrayId, quint32(e)));
            if (!fe || seen.count(fe->getFixtureId()))
                continue;
            seen[fe->getFixtureId()] = true;
            Archive::ConstObjectPtr<Fixture> f(Archive::getObject(Fixture::ArrayId, fe->getFixtureId()));
            if (f)
                fixtures.emplace(f->getUserNumber(), f);
        }
    }
    std::map<quint32, quint32> orderIndex;
    quint32 next = 0;
    for (const auto& [user, fixture] : fixtures)
        for (quint32 id : fixture->getElementIds())
            if (id < mask.size() && mask.test(id) && !orderIndex.count(id))
                orderIndex[id] = next++;

    SpreadGeometry spread;
    spread.initFromElement(element, first.number(), qint32(mask.count()), -1);
    for (auto e = mask.find_first(); e != boost::dynamic_bitset<>::npos; e = mask.find_next(e)) {
        Lkel lkel;
        lkel.setElementIndex(quint16(e));
        lkel.setOrderRank(quint32(*target) & 0xFFF);
        lkel.setParameterIndex(0x7F);
        lkel.setTarget(quint16(p->scene));
        lkel.setPath(0);
        lkel.setType(LKEL_REFERENCE);
        quint32 fade = quint32(t.fadeIn);
        qint32 delay = 0;
        const auto index = orderIndex.find(quint32(e));
        spread.stepTiming(index == orderIndex.end() ? 0 : index->second, fade, delay);
        lkel.setFadeTime(qint32(fade));
        lkel.setDelayTime(delay);
        accumulator.addLkel(lkel, t.durationMs);
    }
    if (!scene->look.daliElements.empty())
        accumulator.addLkel(Lkel::makeReference(quint16(p->scene)), t.durationMs);
}

// Patch entries (fixture element ids and DALI short addresses) read under the patch cache's read
// lock; the presets are asked afterwards, without it.
struct PatchedDevice {
    quint32 element = 0;
    quint8 shortAddress = 0;
};

std::vector<PatchedDevice> universeDevices(qint32 universe)
{
    std::vector<PatchedDevice> devices;
    if (universe < 0)
        return devices;
    auto entries = PatchCache::instance().lockedEntries();
    const auto range = entries->findUniverse(universe);
    for (auto it = range.first; it != range.second; ++it)
        if (it->isFixture() && it->elementId >= 0)
            devices.push_back({quint32(it->elementId), quint8(it->startAddress & 0x3F)});
    return devices;
}

std::vector<quint32> fixtureDevices(quint32 fixture)
{
    std::vector<quint32> elements;
    auto entries = PatchCache::instance().lockedEntries();
    const auto range = entries->findFixture(fixture);
    for (auto it = range.first; it != range.second; ++it)
        if (it->isFixture() && it->elementId >= 0)
            elements.push_back(quint32(it->elementId));
    return elements;
}

void addDali(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const TimelineEl& element = fragment.getTimelineEl();
    std::unique_ptr<DaliPresetModule> module = DaliPresets::create(element.type());
    if (!module || !module->prepare(fragment))
        return;
    for (const FixOrGroupKey& key : element.linkedRows) {
        switch (key.kind()) {
        case KindDaliInterface:
            for (const PatchedDevice& d : universeDevices(BuildLookups::daliInterfaceUniverse(key.number())))
                module->emitDevice(d.element, CueCompiler::InterfaceOrder, accumulator);
            break;
        case KindDaliFixture:
        case KindDaliDevice:
            for (quint32 e : fixtureDevices(key.number()))
                module->emitDevice(e, CueCompiler::SingleDeviceOrder, accumulator);
            break;
        case KindDaliGroup: {
            const quint8 group = key.byte(3);
            const std::optional<DaliGroupTable> groups = DaliLookup::groups(key.number());
            if (!groups || !groups->hasGroup(group))
                break;
            const quint64 members = groups->memberMask(group);
            for (const PatchedDevice& d : universeDevices(BuildLookups::daliInterfaceUniverse(key.number())))
                if (members >> d.shortAddress & 1u)
                    module->emitDevice(d.element, CueCompiler::GroupOrderBase - group, accumulator);
            break;
        }
        default:
            break;
        }
    }
}

bool isPixelPresetType(qint32 type)
{
    switch (type) {
    case 201:
    case 202:
    case 204:
    case 205:
    case 208:
    case 209:
    case 214:
    case 218:
        return true;
    default:
        return false;
    }
}

bool isMediaEntryType(qint32 type)
{
    switch (type) {
    case 200:
    case 203:
    case 206:
    case 207:
    case 210:
    case 211:
    case 212:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace DaliPresets {

void registerModule(qint32 elementType, DaliPresetFactory factory)
{
    std::lock_guard lock(g_daliMutex);
    if (factory)
        daliModules()[elementType] = std::move(factory);
    else
        daliModules().erase(elementType);
}

std::unique_ptr<DaliPresetModule> create(qint32 elementType)
{
    DaliPresetFactory factory;
    {
        std::lock_guard lock(g_daliMutex);
        const auto it = daliModules().find(elementType);
        if (it == daliModules().end())
            return nullptr;
        factory = it->second;
    }
    return factory();
}

} // namespace DaliPresets

namespace CueCompiler {

PatchCache::Held<PatchCache::TargetMap> recordingLayout(const TimelineFragment& fragment,
                                                        const DmxRecordingInfo* recording, qint32 generation)
{
    BuildTargetOutput output;
    if (recording) {
        quint16 index = 0;
        for (quint32 universe : recording->universes)
            output.setOutput(universe, index++);
    }
    PatchCache& cache = PatchCache::instance();
    const qint32 layoutId = qint32(fragment.getFrameArray());
    cache.updateTargetMap(layoutId, output, fragment.getTimelineEl().linkedRows, generation, layoutRank);
    return cache.targetMap(layoutId);
}

quint16 mediaTemperatureValue(quint32 temperature)
{
    return quint16(std::min<quint32>(temperature * 65536u / 255u, 0xFFFFu));
}

boost::dynamic_bitset<> sceneElementMask(const Look& look, const FixOrGroupKey& key)
{
    boost::dynamic_bitset<> mask = look.elementMask();
    boost::dynamic_bitset<unsigned long> within(ElementTargets::ElementLimit);
    switch (key.kind()) {
    case KindSpace: {
        const boost::dynamic_bitset<> fixtures = ElementTargets::spaceFixtures(key.number());
        for (auto f = fixtures.find_first(); f != boost::dynamic_bitset<>::npos; f = fixtures.find_next(f)) {
            const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, quint32(f)));
            if (!fixture)
                continue;
            for (quint32 id : fixture->getElementIds())
                if (id < within.size())
                    within.set(id);
        }
        break;
    }
    case KindGroup: {
        const Archive::ConstObjectPtr<Group> group(Archive::getObject(Group::ArrayId, key.number()));
        if (group)
            group->collectElementMask(within);
        break;
    }
    default:
        return mask;
    }
    within.resize(mask.size());
    mask &= within;
    return mask;
}

void addRelease(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const qint32 type = element.type();
    const Times t = timesOf(fragment);
    if ((type >= 1 && type <= 15) || (type >= 200 && type <= 219)) {
        const ElementTargets targets(element);
        if (!targets.elements().empty() || !targets.positions().empty())
            accumulator.addMask(quint32(targets.targetNumber()) & 0xFFF, t.fadeOut, targets.covered());
        for (quint64 key : targets.objectTargets())
            accumulator.addObjectTarget(key, TimelineEl(), 0, t.fadeOut);
        return;
    }
    if (type != 100)
        return;
    const Archive::ConstObjectPtr<StaticScene> scene = sceneOf(element);
    if (!scene || element.linkedRows.empty())
        return;
    const FixOrGroupKey first = *element.linkedRows.begin();
    const std::optional<qint32> target = sceneTargetNumber(first);
    if (!target)
        return;
    const boost::dynamic_bitset<> mask = sceneElementMask(scene->look, first);
    Lkel release;
    release.setOrderRank(quint32(*target) & 0xFFF);
    release.setPath(1);
    release.setType(LKEL_DIRECT);
    release.setFadeTime(t.fadeOut);
    for (const Lkel& entry : scene->look.entries) {
        const quint16 id = entry.getElementIndex();
        if (id >= mask.size() || !mask.test(id))
            continue;
        release.setElementIndex(id);
        release.setParameterIndex(entry.getParameterIndex());
        accumulator.addLkelIfAbsent(release);
    }
}

void addPixelMatrixTargets(const TimelineFragment& fragment, LookAccumulator& accumulator, const PerMatrix& perMatrix)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const Times t = timesOf(fragment);
    for (const FixOrGroupKey& key : element.linkedRows) {
        switch (key.kind()) {
        case KindGroup: {
            const Archive::ConstObjectPtr<Group> group(Archive::getObject(Group::ArrayId, key.number()));
            if (group && group->isSpaceGroup())
                perMatrix(fragment, accumulator, LookTargets::groupNumber(key.number()),
                          group->getFixtureSamplerNumber());
            break;
        }
        case KindPixelMatrix:
            perMatrix(fragment, accumulator, LookTargets::pixelMatrixNumber(key.number()), key.number());
            break;
        case KindSpace: {
            const qint32 number = LookTargets::spaceNumber(key.number());
            const Archive::ConstObjectPtr<Space> space(Archive::getObject(SpaceArray, key.number()));
            if (space && number >= 0)
                perMatrix(fragment, accumulator, number, space->spaceValue());
            break;
        }
        case KindComposition:
        case KindContentTarget: {
            const quint64 contentTarget = key.kind() == KindComposition ? 0 : key.byte(3);
            accumulator.addObjectTarget(quint64(KindContentTarget) | (key.value & 0xFFFF00u) | contentTarget << 24,
                                        element, t.duration, t.fadeIn);
            break;
        }
        case KindObject:
            accumulator.addObjectTarget(key.value, element, t.duration, t.fadeIn);
            break;
        default:
            break;
        }
    }
}

void addMediaEntry(const TimelineFragment& fragment, LookAccumulator& accumulator, qint32 targetNumber,
                   quint32 pixelMatrix)
{
    const TimelineEl& element = fragment.getTimelineEl();
    const TimelineElParameters& p = element.parameters;
    const Times t = timesOf(fragment);
    qint32 cycle = 1;
    quint16 value = 0x8080;
    quint8 direction = 0;
    switch (p.type()) {
    case 200:
        if (const MediaParameters* m = p.record<MediaParameters>()) {
            cycle = cycleTicks(m->loop.byPeriod, qint32(m->loop.periodOrCount), t.durationMs);
            value = mediaTemperatureValue(m->temperature);
            direction = m->direction;
        }
        break;
    case 203:
        if (const StarfieldParameters* s = p.record<StarfieldParameters>())
            cycle = cycleTicks(true, s->speed, t.durationMs);
        break;
    case 210:
        if (const ParticleParameters* s = p.record<ParticleParameters>())
            cycle = cycleTicks(true, qint32(s->system.particleLifetime), t.durationMs);
        break;
    default:
        if (const RecordFields::LoopPair* loop = presetLoop(p))
            cycle = cycleTicks(loop->byPeriod, qint32(loop->periodOrCount), t.durationMs);
        break;
    }
    Lkel lkel;
    lkel.setOrderRank(quint32(targetNumber) & 0xFFF);
    lkel.setType(LKEL_OTHER_11);
    lkel.setFadeTime(t.fadeIn);
    lkel.setPath(elementMode(element));
    lkel.setValues(cycle, 0, 0);
    lkel.setElementIndex(element.skewAngle());
    lkel.setParameterIndex(quint8(pixelMatrix & 0xFF));
    lkel.setTarget(value);
    lkel.setFxTable(quint8(element.skewType & 0x1F));
    lkel.setWord2((lkel.word2() & ~0xFFu) | (element.skewPercent() & 0xFFu));
    lkel.setDelayCode(frameArrayBits(fragment));
    if (direction == 1)
        lkel.setFlags(quint8(lkel.getFlags() | 0x2));
    else if (direction == 2)
        lkel.setFlags(quint8(lkel.getFlags() | 0x4));
    accumulator.addLkel(lkel, t.durationMs);
}

void addStart(const TimelineFragment& fragment, LookAccumulator& accumulator, qint32 generation)
{
    const qint32 type = fragment.getTimelineEl().type();
    if (type >= 1 && type <= 14) {
        addStaticPreset(fragment, accumulator);
    } else if (type == 15) {
        addRecording(fragment, accumulator, generation);
    } else if (type == 100) {
        addSceneStart(fragment, accumulator);
    } else if (isPixelPresetType(type)) {
        // A fresh preset state for every pixel-matrix target.
        addPixelMatrixTargets(fragment, accumulator,
                              [type](const TimelineFragment& f, LookAccumulator& a, qint32 number, quint32 matrix) {
                                  if (std::unique_ptr<LookPresetModule> module = LookPresets::create(type))
                                      ElementLookBuilder::buildPixels(*module, f, a, number, matrix);
                              });
    } else if (isMediaEntryType(type)) {
        addPixelMatrixTargets(fragment, accumulator, addMediaEntry);
    } else if (type >= 300 && type <= 303) {
        addDali(fragment, accumulator);
    }
}

} // namespace CueCompiler
