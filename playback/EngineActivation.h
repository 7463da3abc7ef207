#pragma once
// What the engine builds from the open project besides its object tables: the lookup indexes
// from user numbers to object ids, the pixel-matrix positions, the shared read-only copies of
// curves, effect tables, compositions and adjustments, and the patch update records through
// which activation and the universe reload wire the patch into the output drivers. The hooks
// make the run-time objects whose working classes live with the output, compositor, audio and
// element code; their defaults make the do-nothing base objects.

#include "playback/EngineObjects.h"

#include "archive/ObjectPtr.h"
#include "model/fixtures/PatchRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>

class Controller;
class Fixture;
class FixtureElement;
class PixtureContainer;
class Universe;
namespace UserApi {
struct OverrideData;
}

// The archive arrays the engine reads.
namespace EngineArrays {
inline constexpr quint32 Misc = 0;
inline constexpr quint32 Fixture = 2;
inline constexpr quint32 FixtureElement = 3;
inline constexpr quint32 FixtureInstance = 4;
inline constexpr quint32 Group = 5;
inline constexpr quint32 StaticScene = 6;
inline constexpr quint32 PixelMatrix = 8;
inline constexpr quint32 FrameArray = 9;
inline constexpr quint32 Timeline = 14;
inline constexpr quint32 Cuelist = 15;
inline constexpr quint32 Controller = 19;
inline constexpr quint32 KinetPowerSupply = 21;
inline constexpr quint32 Layout = 23;
inline constexpr quint32 Universe = 30;
inline constexpr quint32 DimmerCurve = 31;
inline constexpr quint32 CrossfadePath = 32;
inline constexpr quint32 FxTable = 33;
inline constexpr quint32 FixtureModel = 34;
inline constexpr quint32 Composition = 36;
inline constexpr quint32 UsageTracker = 37;
inline constexpr quint32 PixtureContainer = 38;
inline constexpr quint32 Adjustment = 43;
inline constexpr quint32 Space = 45;
inline constexpr quint32 ProjectCondition = 46;
inline constexpr quint32 ProjectValue = 47;
inline constexpr quint32 Scene = 48;
inline constexpr quint32 Schedule = 52;
inline constexpr quint32 IntegrationBindings = 53;
inline constexpr quint32 PlaybackGroup = 54;

// Objects of the misc array and of the usage array the engine follows.
inline constexpr quint32 ProjectPropertiesObject = 0;
inline constexpr quint32 AudioBusesObject = 4;
inline constexpr quint32 TextSlotValuesObject = 11;
inline constexpr quint32 ControllerUsageObject = 1;
} // namespace EngineArrays

struct TimelineIndexEntry {
    quint32 id = 0;
    qint32 userNumber = 0;
    QString name;
};

// Timelines by object id and by user number (each unique), and by display name (names repeat).
using TimelineIndex = boost::multi_index_container<
    TimelineIndexEntry,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::member<TimelineIndexEntry, quint32, &TimelineIndexEntry::id>>,
        boost::multi_index::ordered_unique<
            boost::multi_index::member<TimelineIndexEntry, qint32, &TimelineIndexEntry::userNumber>>,
        boost::multi_index::ordered_non_unique<
            boost::multi_index::member<TimelineIndexEntry, QString, &TimelineIndexEntry::name>>>>;

struct SceneIndexEntry {
    qint32 userNumber = 0;
    quint32 id = 0;
};

// Static scenes by user number and by object id, each unique.
using SceneIndex = boost::multi_index_container<
    SceneIndexEntry,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::member<SceneIndexEntry, qint32, &SceneIndexEntry::userNumber>>,
        boost::multi_index::ordered_unique<boost::multi_index::member<SceneIndexEntry, quint32, &SceneIndexEntry::id>>>>;

struct PixelMatrixEntry {
    qint32 userNumber = 0;
    std::map<quint32, qint32> positions; // fixture element id -> pixel position
};

// The project side of the engine. The indexes are written by activation (no thread running) and
// by the reloads on the playback thread; both hold indexMutex while they write, and every lookup
// from another thread holds it shared, so that a lookup never reads a map half rebuilt.
struct EngineProject {
    static constexpr std::size_t CrossfadePathCapacity = 16;
    static constexpr std::size_t DimmerCurveCapacity = 32;
    static constexpr std::size_t FxTableCapacity = 32;
    static constexpr std::size_t CompositionCapacity = 100;
    static constexpr std::size_t AdjustmentCapacity = 100;

    std::map<qint32, quint32> fixtureNumbers;
    std::map<qint32, quint32> groupNumbers;
    std::map<qint32, std::map<qint32, quint32>> compositionNumbers; // controller -> number -> id
    std::map<qint32, std::map<qint32, quint32>> adjustmentNumbers;
    TimelineIndex timelineIndex;
    SceneIndex sceneIndex;
    std::map<qint32, quint32> playbackGroupNumbers;
    std::map<QByteArray, quint32> playbackGroupNames;
    std::map<quint32, PixelMatrixEntry> pixelMatrixMap;

    std::array<Archive::ConstObjectPtr<>, CrossfadePathCapacity> crossfadePaths;
    std::array<Archive::ConstObjectPtr<>, DimmerCurveCapacity> dimmerCurves;
    std::array<Archive::ConstObjectPtr<>, FxTableCapacity> fxTables;
    std::array<Archive::ConstObjectPtr<>, CompositionCapacity> compositions;
    std::array<Archive::ConstObjectPtr<>, AdjustmentCapacity> adjustments;

    // Fixture elements whose play fixture element was made for a DALI fixture: only they take
    // DALI patch entries.
    std::vector<bool> daliElements;

    mutable std::shared_mutex indexMutex;
};

// A change of one universe's fixture patch: the entries to take out, then the entries to add.
struct FixturePatchUpdate {
    Archive::ConstObjectPtr<Universe> universe;
    Patch::FixtureRecordSet oldEntries;
    Patch::FixtureRecordSet newEntries;
};

// The same for a universe's pixel patch, with the controller's pixture container.
struct PixelPatchUpdate {
    Archive::ConstObjectPtr<PixtureContainer> container;
    Archive::ConstObjectPtr<Universe> universe;
    Patch::PixtureRecordSet oldEntries;
    Patch::PixtureRecordSet newEntries;
};

// Where the engine reaches code that lives with the output drivers, the compositor, the audio
// players, the play elements and the text generator: making the run-time objects of the project
// and a few operations on them. The play element code fills in its own entries
// (withPlayElementHooks); any other empty function falls back to the base object or does nothing.
struct EngineHooks {
    std::function<std::unique_ptr<DriverGroup>(const Archive::ConstObjectPtr<Controller>&, quint32 controllerId)> driverGroup;
    std::function<std::unique_ptr<CompositionElement>(const Archive::ConstObjectPtr<Controller>&, quint32 controllerId)>
        compositionElement;
    // Slot: the controller id, or the workstation slot.
    std::function<std::unique_ptr<PlayAudio>(qint32 slot)> audioPlayer;
    // Builds and initialises the element; dali tells a fixture with a DALI interface.
    std::function<std::unique_ptr<PlayFixElement>(const Archive::ConstObjectPtr<FixtureElement>&, const Fixture&, bool dali)>
        playFixElement;
    // A DALI patch entry becomes (add) or stops being (remove) a target of a DALI element.
    std::function<void(PlayFixElement&, bool add, quint32 line, const Patch::FixtureRecord&)> daliTarget;
    // The text generator: reload the project's slot values, empty its caches.
    std::function<void()> reloadTextSlots;
    std::function<void()> clearTextCaches;
    // The project's text slot values changed (after, before).
    std::function<void(const Archive::ConstObjectPtr<>& after, const Archive::ConstObjectPtr<>& before)> textSlotValuesChanged;
    // The override operation of the look code: fixed playback 0 puts the override data on the
    // elements (a snapshot writes the held levels back into the data).
    std::function<void(PlaybackBase& overrides, const std::vector<quint32>& elementIds, UserApi::OverrideData& data)>
        applyOverride;
};

// The display name the timeline index orders by: the timeline's user name.
QString engineTimelineName(quint32 timelineId);

// The controller that shows the layout on its DVI output (its pixture container has the layout's
// id), -1 when none.
qint32 engineControllerOfLayout(quint32 layoutId);
