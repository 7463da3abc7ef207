#pragma once
// The records of the usage index. The index lives in the project database as one record object
// per usage kind in the usage array (array 37): the record of kind k is object k. Records are
// never saved (the array's table entry keeps it out of every save) and are rebuilt when a project
// becomes active; commands change them inside their own edits, so the index commits and rolls
// back with the project.
//
// Every record class derives directly from Archive::ObjectBase, reads and writes nothing, keeps
// the base's type id (no record is registered) and clones itself as a deep copy. The first edit
// of a record in a transaction copies it whole, so records hold only compact containers:
// bitsets for pools and id sets, ordered maps of small values, and flat sets for the element
// lists that a timeline edit copies by the thousand.

#include "archive/ObjectBase.h"
#include "model/FreeUserNumbers.h"

#include "model/fixtures/PatchRecords.h"
#include "nimbet_core/NodeKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <boost/container/flat_map.hpp>
#include <boost/container/flat_set.hpp>
#include <boost/dynamic_bitset.hpp>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace Usage {

inline constexpr quint32 ArrayId = 37;
// Object 27 of the usage array is the project resource manager, which the index never touches.
inline constexpr quint32 ResourceManagerObject = 27;
// Objects 0 to 40; kinds 27, 33, 34, 37 and 39 hold no usage record.
inline constexpr quint32 KindCount = 41;

enum Kind : quint32 {
    CompositionKind = 0,
    ControllerKind = 1,
    DaliInterfaceKind = 2,
    FixtureKind = 3,
    FixtureInstanceKind = 4,
    PixtureKind = 5,
    FixtureModelKind = 6,
    FontKind = 7,
    FunctionKind = 8,
    GroupKind = 9,
    GuiFeatureKind = 10,
    InterfaceControlKind = 11,
    IoMInstanceKind = 12,
    IoModuleKind = 13,
    KinetPowerSupplyKind = 14,
    LayoutKind = 15,
    MediaClipKind = 16,
    ObjectFolderKind = 17,
    PixelMatrixKind = 18,
    RemoteDeviceKind = 19,
    StaticSceneKind = 20,
    TextSlotKind = 21,
    TimelineKind = 22,
    TriggerKind = 23,
    TriggerScriptKind = 24,
    UniverseKind = 25,
    AdjustmentKind = 26,
    PixtureGroupKind = 28,
    SpaceKind = 29,
    TagKind = 30,
    SceneKind = 31,
    StationKind = 32,
    PlaybackGroupKind = 35,
    DmxRecordingKind = 36,
    FixtureSamplerKind = 38,
    ThirdPartyDeviceKind = 40,
};

using IdSet = std::set<quint32>;
// Element ids of one timeline: few per timeline, copied often.
using ElementSet = boost::container::flat_set<quint32>;
// Timeline id -> element ids.
using ElementUsers = boost::container::flat_map<quint32, ElementSet>;
// Object id -> the timelines and elements that use it.
using ReferenceIndex = std::map<quint32, ElementUsers>;
using Bits = boost::dynamic_bitset<unsigned long>;
using PoolMap = std::map<quint32, FreeUserNumbers>;

// A user of an object: (user array id, user object id); array 98 marks a pixture, whose object
// id is its pixture key.
struct UserReference {
    quint32 arrayId = 0;
    quint32 objectId = 0;
    friend auto operator<=>(const UserReference&, const UserReference&) = default;
};
using ObjectUsers = std::map<quint32, std::set<UserReference>>;

// The users of one kind of object: (used object id, user array id) -> the user object ids of
// that array. No entry holds an empty set; filing a user twice files it once.
class UserMap {
public:
    using Key = std::pair<quint32, quint32>;

    void addUser(quint32 usedId, quint32 userArray, quint32 userId);
    void removeUser(quint32 usedId, quint32 userArray, quint32 userId);
    // The entry's set, or the shared empty set.
    const IdSet& users(quint32 usedId, quint32 userArray) const;
    // True when any user array has users of the object.
    bool hasUsersOf(quint32 usedId) const;
    const std::map<Key, IdSet>& entries() const { return m_entries; }

private:
    std::map<Key, IdSet> m_entries;
};

// A reference to an archive object: (database, array, object); all -1 for none.
struct ObjectRef {
    qint32 databaseId = -1;
    qint32 arrayId = -1;
    qint32 objectId = -1;
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// A two-way index of (object id, user number) pairs, unique in both members.
class NumberIndex {
public:
    // False, and nothing recorded, when the object or the number already has a pair.
    bool insert(quint32 objectId, quint32 number);
    // Removes the object's pair, whatever number it holds.
    void eraseObject(quint32 objectId);
    // -1 (all bits) when absent.
    quint32 numberOf(quint32 objectId) const;
    quint32 objectOf(quint32 number) const;
    const std::map<quint32, quint32>& byObject() const { return m_byObject; }
    const std::map<quint32, quint32>& byNumber() const { return m_byNumber; }
    void clear();

private:
    std::map<quint32, quint32> m_byObject;
    std::map<quint32, quint32> m_byNumber;
};

// Universe keys as the universe and KiNET indexes order them: protocol type first; then number
// and port for KiNET and FOV keys, the number alone for ZEK DMX and DALI keys, and only the low
// 16 bits of the number for every other type. Keys equal under this order are one key.
struct UniverseKeyLess {
    static auto rank(const Patch::UniverseKey& k)
    {
        switch (k.type) {
        case Patch::ProtocolKinet:
        case Patch::ProtocolFovDmx:
        case Patch::ProtocolFovSdi:
            return std::tuple(k.type, k.number, k.port);
        case Patch::ProtocolZekDmx:
        case Patch::ProtocolDali:
            return std::tuple(k.type, k.number, quint16(0));
        default:
            return std::tuple(k.type, k.number & 0xFFFFu, quint16(0));
        }
    }
    bool operator()(const Patch::UniverseKey& a, const Patch::UniverseKey& b) const { return rank(a) < rank(b); }
};

// (controller id, universe key), by controller and then by key.
struct ControllerKeyLess {
    bool operator()(const std::pair<qint32, Patch::UniverseKey>& a, const std::pair<qint32, Patch::UniverseKey>& b) const
    {
        if (a.first != b.first)
            return a.first < b.first;
        return UniverseKeyLess()(a.second, b.second);
    }
};

using SerialIndex = std::map<NodeKey, std::pair<qint32, qint32>, NodeKeyLess>;

// A next-number counter: hands out its value and steps on, never 0.
class NextNumber {
public:
    quint32 value() const { return m_value == 0 ? 1 : m_value; }
    void set(quint32 value) { m_value = value; }
    quint32 take();

private:
    quint32 m_value = 1;
};

} // namespace Usage

// The owner of a DALI interface: a controller (array 19, port 0) or one port of a remote device
// (array 20); all -1 for none.
struct DaliInterfaceOwner {
    qint32 arrayId = -1;
    qint32 objectId = -1;
    qint32 port = -1;
    friend bool operator==(const DaliInterfaceOwner&, const DaliInterfaceOwner&) = default;
};

// Defines the kind and the deep copy of a record class.
#define USAGE_RECORD(Class, KindValue)                                                       \
public:                                                                                      \
    static constexpr quint32 Kind = (KindValue);                                             \
    Class* clone() const override { return new Class(*this); }

class CompositionUsage : public Archive::ObjectBase {
    USAGE_RECORD(CompositionUsage, Usage::CompositionKind)
    Usage::PoolMap numbers; // per owning controller
    std::map<quint32, Usage::IdSet> controllerCompositions;
};

class ControllerUsage : public Archive::ObjectBase {
    USAGE_RECORD(ControllerUsage, Usage::ControllerKind)
    static constexpr quint32 ControllerCapacity = 40;

    FreeUserNumbers numbers{100000};
    Usage::PoolMap busNumbers; // eDMX pass-through bus numbers per controller
    Usage::NumberIndex numberIndex; // controller id <-> user number
    // (controller type, serial) -> (controller id, replication id); the first entry stays.
    std::map<NodeKey, std::pair<qint32, qint32>, NodeKeyLess> serials;
    // Controller id -> (channel count, stale). A cache: entries are made outside edits only.
    std::map<qint32, std::pair<qint32, bool>> channelCounts;
    std::map<qint32, Usage::IdSet> interfaceScreens; // configuration -> WNF controllers showing it
    std::map<qint32, qint32> layoutControllers;      // DVI layout -> QMZ controller
    Usage::Bits proxied{ControllerCapacity};         // controllers a KVD proxies
    std::map<qint32, qint32> proxyToProxied;         // one-to-one, both sides unique
    std::map<qint32, qint32> proxiedToProxy;
};

class DaliInterfaceUsage : public Archive::ObjectBase {
    USAGE_RECORD(DaliInterfaceUsage, Usage::DaliInterfaceKind)
    Usage::NextNumber nextNumber;
    Usage::UserMap users;
    std::map<qint32, DaliInterfaceOwner> owners;
    std::map<qint32, qint32> controllerCounts; // always above 0
    // The controller each owned interface was counted for, so that unassigning takes back
    // exactly that count, whatever became of the owning remote device since.
    std::map<qint32, qint32> countedControllers;
};

class FixtureUsage : public Archive::ObjectBase {
    USAGE_RECORD(FixtureUsage, Usage::FixtureKind)
    FreeUserNumbers numbers{100000};
    Usage::NumberIndex numberIndex;
    std::map<quint64, quint32> rdmUids;
};

class FixtureInstanceUsage : public Archive::ObjectBase {
    USAGE_RECORD(FixtureInstanceUsage, Usage::FixtureInstanceKind)
    static constexpr quint32 InstanceCapacity = 60000;
    std::map<quint32, Usage::IdSet> fixtureInstances;
    std::map<quint32, Usage::Bits> layoutInstances; // InstanceCapacity bits; no all-clear entry
};

class PixtureUsage : public Archive::ObjectBase {
    USAGE_RECORD(PixtureUsage, Usage::PixtureKind)
    Usage::PoolMap numbers; // per pixture container
    std::map<quint32, Usage::NumberIndex> numberIndexes; // per container: pixture index <-> number
};

class FixtureModelUsage : public Archive::ObjectBase {
    USAGE_RECORD(FixtureModelUsage, Usage::FixtureModelKind)
    struct Entry {
        quint32 key = 0xFFFFFFFFu;
        QUuid uuid;
        quint32 modelId = 0xFFFFFFFFu;
        std::map<QString, qint32> colourChannels; // name (case-sensitive) -> function id
        bool hasNamedFunctions = false;
    };
    // Red, green, blue, amber, white, then every other name (without regard to case).
    static int channelRank(const QString& name);
    // Adds a name to the merged list in rank order, once without regard to case.
    static void addMergedName(std::vector<std::pair<QString, int>>& list, const QString& name);
    // The merged list built from every entry in model-id order.
    std::vector<std::pair<QString, int>> buildMergedList() const;

    Usage::UserMap users;
    std::map<quint32, Entry> entries;    // by model id
    std::multimap<quint32, quint32> byKey; // key -> model id; equal keys in filing order
    std::multimap<QUuid, quint32> byUuid;  // uuid -> model id
    std::vector<std::pair<QString, int>> mergedChannels;
    bool mergedBuilt = false;
};

class FontUsage : public Archive::ObjectBase {
    USAGE_RECORD(FontUsage, Usage::FontKind)
    Usage::NextNumber nextNumber;
};

class FunctionUsage : public Archive::ObjectBase {
    USAGE_RECORD(FunctionUsage, Usage::FunctionKind)
    static constexpr quint32 Capacity = 128;
    FunctionUsage();
    Usage::Bits freeIds; // ids 0 to 31 are never free
    std::map<qint32, qint32> libraryFunctions; // library function index -> function id
};

class GroupUsage : public Archive::ObjectBase {
    USAGE_RECORD(GroupUsage, Usage::GroupKind)
    static constexpr qint32 DaliClass = 9;
    FreeUserNumbers numbers{100000};
    // Fixture model key -> (group id, fixture class when filed). The counts follow the entries.
    std::map<quint32, std::pair<qint32, qint32>> modelGroups;
    qint32 otherClassCount = 0;
    qint32 daliClassCount = 0;
    Usage::UserMap users;
};

// Use and hint counts of the project features. A key is present exactly while its count is at
// least 1.
class GuiFeatureUsage : public Archive::ObjectBase {
    USAGE_RECORD(GuiFeatureUsage, Usage::GuiFeatureKind)
    void addUse(qint32 feature) { add(useCounts, feature); }
    void removeUse(qint32 feature) { remove(useCounts, feature); }
    void addHint(qint32 key) { add(hintCounts, key); }
    void removeHint(qint32 key) { remove(hintCounts, key); }
    bool isUsed(qint32 feature) const { return useCounts.contains(feature); }
    bool hasHint(qint32 key) const { return hintCounts.contains(key); }
    qint32 useCount(qint32 feature) const;
    qint32 hintCount(qint32 key) const;

    std::map<qint32, qint32> hintCounts;
    std::map<qint32, qint32> useCounts;

private:
    static void add(std::map<qint32, qint32>& counts, qint32 key) { ++counts[key]; }
    static void remove(std::map<qint32, qint32>& counts, qint32 key);
};

class InterfaceControlUsage : public Archive::ObjectBase {
    USAGE_RECORD(InterfaceControlUsage, Usage::InterfaceControlKind)
    struct IrOwner {
        qint32 controlId = -1;
        qint32 part = 0;
        friend bool operator==(const IrOwner&, const IrOwner&) = default;
    };
    Usage::NextNumber nextInterfaceSerial;
    Usage::NextNumber nextFontSerial;
    Usage::PoolMap pageNumbers;        // per interface configuration
    Usage::PoolMap pageSwitcherNumbers; // per interface configuration
    std::map<quint32, Usage::IdSet> pageSwitcherPages;
    std::map<quint32, quint32> fontOwners;
    std::map<std::pair<quint32, QString>, Usage::IdSet> controlKeys;
    std::map<std::pair<quint32, quint8>, IrOwner> irSlots;
};

class IoMInstanceUsage : public Archive::ObjectBase {
    USAGE_RECORD(IoMInstanceUsage, Usage::IoMInstanceKind)
    Usage::PoolMap numbers; // per IO module, 257 numbers
    Usage::UserMap users;
};

class IoModuleUsage : public Archive::ObjectBase {
    USAGE_RECORD(IoModuleUsage, Usage::IoModuleKind)
    Usage::UserMap users;
    std::map<QUuid, qint32> modulesByUuid;
};

class KinetPowerSupplyUsage : public Archive::ObjectBase {
    USAGE_RECORD(KinetPowerSupplyUsage, Usage::KinetPowerSupplyKind)
    FreeUserNumbers numbers{100000};
    std::map<quint32, qint32> byNumber;
    std::map<quint32, qint32> byAddress; // address 0 never
    // The port index in both directions: KiNET key (supply, port) <-> universe id; an entry is
    // made only when neither its key nor its universe is there yet.
    std::map<Patch::UniverseKey, qint32, Usage::UniverseKeyLess> portUniverses;
    std::map<qint32, Patch::UniverseKey> universePorts;
};

class LayoutUsage : public Archive::ObjectBase {
    USAGE_RECORD(LayoutUsage, Usage::LayoutKind)
    Usage::NextNumber nextNumber;
    std::map<qint32, Usage::ObjectRef> backgroundOwners;
};

class MediaClipUsage : public Archive::ObjectBase {
    USAGE_RECORD(MediaClipUsage, Usage::MediaClipKind)
    Usage::NextNumber nextNumber;
};

class ObjectFolderUsage : public Archive::ObjectBase {
    USAGE_RECORD(ObjectFolderUsage, Usage::ObjectFolderKind)
    // Content object id -> the folder that holds it.
    std::map<quint32, qint32> customPresetFolders;
    std::map<quint32, qint32> dmxRecordingFolders;
    std::map<quint32, qint32> mediaClipFolders;
    std::map<quint32, qint32> staticSceneFolders;
};

class PixelMatrixUsage : public Archive::ObjectBase {
    USAGE_RECORD(PixelMatrixUsage, Usage::PixelMatrixKind)
    Usage::NextNumber nextNumber;
    std::map<quint32, qint32> liveVideoUses;
};

class RemoteDeviceUsage : public Archive::ObjectBase {
    USAGE_RECORD(RemoteDeviceUsage, Usage::RemoteDeviceKind)
    using TypeNumber = std::pair<quint8, quint8>;
    // (type letter, number, referring array) -> referring object ids; no empty set is kept.
    using ReferenceKey = std::tuple<quint8, quint8, qint32>;
    std::map<qint32, Usage::IdSet> controllerDevices; // entries stay when empty
    std::map<TypeNumber, qint32> byTypeNumber;
    Usage::SerialIndex serials; // the first entry of a serial stays
    std::map<ReferenceKey, Usage::IdSet> references;
    std::map<qint32, Usage::IdSet> configurationDevices; // touch devices by interface configuration
};

class StaticSceneUsage : public Archive::ObjectBase {
    USAGE_RECORD(StaticSceneUsage, Usage::StaticSceneKind)
    FreeUserNumbers numbers{100000};
    Usage::UserMap users;
};

class TextSlotUsage : public Archive::ObjectBase {
    USAGE_RECORD(TextSlotUsage, Usage::TextSlotKind)
    std::map<QString, qint32> slotUses;
};

// What timelines and their elements use.
class TimelineUsage : public Archive::ObjectBase {
    USAGE_RECORD(TimelineUsage, Usage::TimelineKind)
    static constexpr quint32 TimeSourceBits = 1000;
    // Per media clip, per 16-bit output id: (other outputs, audio outputs).
    using OutputCounts = std::map<quint16, std::pair<qint32, qint32>>;

    // Reference index updates: add puts the element under (object, timeline); remove takes it
    // out, dropping the timeline when its set empties (the object's entry stays).
    static void addReference(Usage::ReferenceIndex& index, quint32 objectId, quint32 timelineId, quint32 elementId);
    static void removeReference(Usage::ReferenceIndex& index, quint32 objectId, quint32 timelineId,
                                quint32 elementId);
    void addTargetUse(quint64 key, quint32 timelineId, quint32 elementId);
    void removeTargetUse(quint64 key, quint32 timelineId, quint32 elementId);
    void addGroupCount(quint32 timelineId, quint16 groupId);
    void removeGroupCount(quint32 timelineId, quint16 groupId);
    // Sets or clears the timeline's bit; ids past the set change nothing.
    void setTimeSource(quint8 source, quint32 timelineId, bool on);
    // Counts one media output target of a clip up or down (erased at 0).
    void changeMediaOutput(quint32 clipId, quint16 outputId, bool audio, bool add);

    FreeUserNumbers numbers{100000};
    std::map<quint64, Usage::ElementUsers> targets;
    Usage::ReferenceIndex compositions;
    Usage::ReferenceIndex customPresets;
    Usage::ReferenceIndex daliScenes;
    Usage::ReferenceIndex dmxRecordings;
    Usage::ReferenceIndex fonts;
    Usage::ReferenceIndex mediaClips;
    Usage::ReferenceIndex staticScenes;
    std::map<quint32, OutputCounts> mediaOutputs;
    std::map<quint32, std::map<quint16, qint32>> groupCounts;
    Usage::UserMap users;
    std::map<quint8, Usage::Bits> timeSources;
    std::map<quint32, quint32> timelineScenes; // timeline -> the scene it plays (first filed)
};

class TriggerUsage : public Archive::ObjectBase {
    USAGE_RECORD(TriggerUsage, Usage::TriggerKind)
    FreeUserNumbers numbers{100000};
    Usage::UserMap users;
    // Controller reference -> ids. Entries stay when their set empties.
    std::map<quint32, Usage::IdSet> triggerControllers;
    std::map<quint32, Usage::IdSet> conditionControllers;
    std::map<quint32, Usage::IdSet> actionControllers;
};

class TriggerScriptUsage : public Archive::ObjectBase {
    USAGE_RECORD(TriggerScriptUsage, Usage::TriggerScriptKind)
    Usage::NextNumber nextNumber;
    Usage::UserMap users;
};

class UniverseUsage : public Archive::ObjectBase {
    USAGE_RECORD(UniverseUsage, Usage::UniverseKind)
    // Bits of a numbers-in-use set: numbers 0 to 65,534; 65,535 is never in use.
    static constexpr quint32 NumberBits = 65535;
    std::map<qint32, Usage::IdSet> controllerUniverses; // no entry for -1
    std::map<std::pair<qint32, Patch::UniverseKey>, qint32, Usage::ControllerKeyLess> byControllerKey;
    // Controller -> protocol type (1, 2, 4, 16, 1024) -> numbers taken; made full size, never dropped.
    std::map<qint32, std::map<quint16, Usage::Bits>> numbersInUse;
    std::map<quint32, qint32> zekDmxUniverses;  // by ZEK unit id
    std::map<quint32, qint32> daliUniverses;    // by DALI interface id
    std::map<quint32, Usage::IdSet> fovDmxUniverses; // by FOV node id; no empty set kept
    std::map<quint32, Usage::IdSet> fovSdiUniverses;
    std::map<qint32, qint32> dviUniverses; // by controller
};

class AdjustmentUsage : public Archive::ObjectBase {
    USAGE_RECORD(AdjustmentUsage, Usage::AdjustmentKind)
    Usage::PoolMap numbers; // per owning controller
    std::map<quint32, Usage::IdSet> controllerAdjustments;
};

class PixtureGroupUsage : public Archive::ObjectBase {
    USAGE_RECORD(PixtureGroupUsage, Usage::PixtureGroupKind)
    Usage::PoolMap numbers; // per pixture container
    std::map<quint32, Usage::Bits> containerGroups; // container -> group ids (growable)
    std::map<quint32, Usage::Bits> pixtureGroups;   // pixture key -> group ids; no all-clear entry
};

class SpaceUsage : public Archive::ObjectBase {
    USAGE_RECORD(SpaceUsage, Usage::SpaceKind)
    static constexpr quint32 SpaceCapacity = 64;
    // The space of a fixture follows its instances: the instances in the order they were
    // entered, each with its space; the fixture's space is that of the first one.
    struct FixtureSpace {
        std::vector<std::pair<quint32, quint32>> instances; // (instance id, space id)
        quint32 space() const { return instances.front().second; }
    };
    // The bits of (space, array), made at the array's capacity on first use.
    Usage::Bits& contentBits(quint32 spaceId, quint32 arrayId);
    // Moves a fixture between the by-space sets after its instances changed; oldSpace is its
    // space before (none when it had no record).
    void refileFixture(quint32 fixtureId, std::optional<quint32> oldSpace);
    std::optional<quint32> fixtureSpace(quint32 fixtureId) const;

    FreeUserNumbers numbers{100000};
    std::map<qint32, qint32> rootLayouts;                    // root space -> layout (-1 deleted)
    std::map<quint32, std::map<quint32, Usage::Bits>> contents; // space -> array -> object ids
    std::map<quint32, FixtureSpace> fixtureSpaces;           // by fixture
    std::map<quint32, Usage::IdSet> fixturesBySpace;         // by space
    std::map<quint32, quint32> instanceFixtures;             // filed instance -> fixture
};

class TagUsage : public Archive::ObjectBase {
    USAGE_RECORD(TagUsage, Usage::TagKind)
    TagUsage() { weekdays.fill(-1); }
    FreeUserNumbers tagSetNumbers{100000};
    Usage::PoolMap tagNumbers; // per tag set
    std::map<quint8, qint64> tagSetTypeCounts; // never below 1; erased at 0
    std::map<quint32, quint32> tagSets;        // tag -> its tag set
    std::map<quint32, std::map<quint32, Usage::Bits>> taggedObjects; // tag -> array -> object ids
    std::map<quint32, Usage::Bits> secondTagMap;
    std::array<qint32, 7> weekdays{};         // days-of-week tag of each day, -1 none
    std::map<quint32, Usage::Bits> thirdTagMap;
};

class SceneUsage : public Archive::ObjectBase {
    USAGE_RECORD(SceneUsage, Usage::SceneKind)
    FreeUserNumbers numbers{100000};
    Usage::NumberIndex numberIndex;
    std::map<quint32, Usage::Bits> sceneEvents; // every filed scene has an entry
};

class StationUsage : public Archive::ObjectBase {
    USAGE_RECORD(StationUsage, Usage::StationKind)
    FreeUserNumbers numbers{201};
    Usage::NumberIndex numberIndex;
};

class PlaybackGroupUsage : public Archive::ObjectBase {
    USAGE_RECORD(PlaybackGroupUsage, Usage::PlaybackGroupKind)
    FreeUserNumbers numbers{100000};
    Usage::UserMap users;
};

class DmxRecordingUsage : public Archive::ObjectBase {
    USAGE_RECORD(DmxRecordingUsage, Usage::DmxRecordingKind)
    std::map<QUuid, qint32> recordingsByUuid; // the first recording filed under a UUID stays
};

class FixtureSamplerUsage : public Archive::ObjectBase {
    USAGE_RECORD(FixtureSamplerUsage, Usage::FixtureSamplerKind)
    std::map<quint32, Usage::UserReference> samplerUsers;
};

class ThirdPartyDeviceUsage : public Archive::ObjectBase {
    USAGE_RECORD(ThirdPartyDeviceUsage, Usage::ThirdPartyDeviceKind)
    using TypeNumber = std::pair<quint16, quint8>;
    std::map<qint32, Usage::IdSet> controllerDevices; // entries stay when empty
    std::map<TypeNumber, qint32> byTypeNumber;
    Usage::SerialIndex serials;
};

#undef USAGE_RECORD
