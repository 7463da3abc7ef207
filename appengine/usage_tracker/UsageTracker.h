#pragma once
// The usage index of the open project: which object uses which, which user numbers are free in
// each numbering, and look-ups by key. The index is the set of records in the usage array
// (UsageRecords.h); this class has static operations only and keeps no state of its own.
//
// Four ways reach a record, all on the current database:
//   editRecord<R>()        inside the caller's open edit (throws the archive's error 14 when
//                          none is open): nearly every changing operation;
//   recordEdit<R>(change)  opens and commits an edit of its own when the thread has none, else
//                          joins the caller's; an archive error in its own edit is rolled back
//                          and ends there, one in the caller's edit is passed on;
//   committedRecord<R>()   the record as of the last commit;
//   contextRecord<R>()     the record as the calling thread sees it: its pending edit first.
// Each gives null when the array holds no record of the kind.
//
// Queries never throw for a missing entry: an absent id or number answers -1, an absent set or
// map a shared empty one, a test false. Sets and maps come back as views that hold the record's
// handle, so a reader keeps the version it got alive for as long as it holds the view, even
// when a later commit replaces the record.

#include "appengine/usage_tracker/UsageRecords.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QVariant>

#include <functional>
#include <list>
#include <vector>

class Composition;
class Controller;
class DynamicText;
class Fixture;
class FixtureInstance;
class FixtureModel;
class InterfaceControl;
class Layout;
class PixtureContainer;
class PixtureGroup;
class RemoteDevice;
class Scene;
class Space;
class Station;
class Tag;
class TagSet;
class ThirdPartyDevice;
class Timeline;
class TimelineEl;
class Universe;
struct Pixture;

// A read-only view of a part of a usage record that keeps the record alive.
template <class T>
class UsageView {
public:
    // The shared empty value.
    UsageView() : m_value(&sharedEmpty()) {}
    UsageView(Archive::ConstObjectPtr<> handle, const T& value) : m_handle(std::move(handle)), m_value(&value) {}

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value; }
    const T& get() const { return *m_value; }
    auto begin() const { return m_value->begin(); }
    auto end() const { return m_value->end(); }
    auto size() const { return m_value->size(); }
    bool empty() const { return m_value->empty(); }

    static const T& sharedEmpty()
    {
        static const T value{};
        return value;
    }

private:
    Archive::ConstObjectPtr<> m_handle;
    const T* m_value;
};

// A user-number pool as a reader sees it; null when the type or scope has none.
class PoolView {
public:
    PoolView() = default;
    PoolView(Archive::ConstObjectPtr<> handle, const FreeUserNumbers* pool) : m_handle(std::move(handle)), m_pool(pool) {}
    explicit operator bool() const { return m_pool != nullptr; }
    const FreeUserNumbers* operator->() const { return m_pool; }
    const FreeUserNumbers& operator*() const { return *m_pool; }

private:
    Archive::ConstObjectPtr<> m_handle;
    const FreeUserNumbers* m_pool = nullptr;
};

class UsageTracker {
public:
    UsageTracker() = delete;

    // ---- Record store
    // Adds the 36 empty records to the usage array inside the caller's edit (the activation's
    // first step); a kind that already has its record keeps it.
    static void addRecords();

    template <class R>
    static R* editRecord()
    {
        return Archive::editObject(Usage::ArrayId, R::Kind).template as<R>();
    }
    template <class R>
    static void recordEdit(const std::function<void(R&)>& change)
    {
        runRecordEdit(R::Kind, [&](Archive::ObjectBase* record) {
            if (R* r = dynamic_cast<R*>(record))
                change(*r);
        });
    }
    template <class R>
    static Archive::ConstObjectPtr<R> committedRecord()
    {
        return Archive::ConstObjectPtr<R>(readRecord(R::Kind, false));
    }
    template <class R>
    static Archive::ConstObjectPtr<R> contextRecord()
    {
        return Archive::ConstObjectPtr<R>(readRecord(R::Kind, true));
    }

    // ---- Activation: builds the whole index of the current database in the caller's edit
    // (the usage array is expected empty). Throws what any filing throws; the caller's edit then
    // rolls everything back.
    static void activateProject();
    // The activation's walk of triggers (numbers reset first), conditions and actions: every use,
    // controller assignment, remote device reference and feature use they file.
    static void fileTriggerArrays();
    // Content target ids 0 to 7 that the composition holds count their features.
    static void updateCompositionTargetFeatures(const Composition& composition, bool add);
    // The scene that plays the timeline (scene types 1 and 2), -1 when none.
    static qint32 sceneOfTimeline(quint32 timelineId);

    // ---- Project feature uses and hints (record 10). The four counters open and commit an
    // edit of their own when none is open.
    static void addGuiFeatureUse(qint32 feature);
    static void removeGuiFeatureUse(qint32 feature);
    static void addGuiFeatureHint(qint32 key);
    static void removeGuiFeatureHint(qint32 key);
    static bool isGuiFeatureUsed(qint32 feature);
    static bool hasGuiFeatureHint(qint32 key);

    // Rule 1: universe protocol type bits to features (others count nothing).
    static void addProtocolFeatureUse(quint32 protocolType);
    static void removeProtocolFeatureUse(quint32 protocolType);
    static qint32 protocolFeature(quint32 protocolType);
    // Rule 2: IO module property values that may hold a universe key (Art-Net and FOV DMX only).
    static void updateUniverseValueFeatureUse(const QVariant& oldValue, const QVariant& newValue);
    // Rule 3: the DALI light and motion sensor commands (kinds 3 and 4).
    static void updateDaliSensorFeatureUse(qint32 commandKind, bool add);
    // Rules 4 and 5: trigger-variable indexes (16 bits, 0xFFFF none).
    static void setTriggerVariableFeatureUse(quint16 variable, bool add);
    static void updateTriggerVariableFeatureUse(quint16 oldVariable, quint16 newVariable);
    // Rule 6: content target ids 2-7 count 35, 25, 26; id 1 counts 25, 26; any other id 25.
    static void updateContentTargetTypeFeatures(quint8 contentTarget, bool add);
    // Rule 7: a controller reference counts feature 31 when it names a real controller.
    static void updateControllerReferenceFeatureUse(qint32 controllerReference, bool add);

    // ---- User-number pools. Scope last; -1 for global pools. For fixtures, scenes and
    // stations the scope carries the numbered object's id, for their number index.
    static bool isNumberFree(quint32 type, quint32 number, quint32 scope);
    static quint32 peekNextNumber(quint32 type, quint32 scope);
    static quint32 findFreeNumber(quint32 type, quint32 start, bool forward, quint32 scope);
    static quint32 allocateNumber(quint32 type, quint32 scope);
    static void claimNumber(quint32 type, quint32 number, bool moveHint, quint32 scope);
    static void releaseNumber(quint32 type, quint32 number, quint32 scope);
    static void addControllerBusNumbers(const Controller& controller);
    static void removeControllerBusNumbers(const Controller& controller);
    // Read access (as the calling thread sees the record); never creates a pool.
    static PoolView numberPool(quint32 type, quint32 scope);
    // Write access inside the caller's edit; creates a per-scope pool on first use (not for
    // eDMX pass-through buses, whose pools only addControllerBusNumbers makes).
    static FreeUserNumbers* editNumberPool(quint32 type, quint32 scope);
    // The (object id, number) index of fixtures (2), scenes (48) and stations (50).
    static UsageView<Usage::NumberIndex> numberIndex(quint32 type);

    // ---- Compositions, adjustments, next numbers, live video and text slots, interfaces
    static void setControllerComposition(quint32 compositionId, quint32 controllerId, bool add);
    static UsageView<Usage::IdSet> controllerCompositions(quint32 controllerId);
    static void setControllerAdjustment(quint32 adjustmentId, quint32 controllerId, bool add);
    static UsageView<Usage::IdSet> controllerAdjustments(quint32 controllerId);

    static quint32 takeNextPixelMatrixNumber();
    static quint32 takeNextMediaClipNumber();
    static quint32 takeNextFontNumber();
    static quint32 takeNextInterfaceSerial();
    static quint32 takeNextInterfaceFontSerial();

    static void addPixelMatrixLiveVideoUse(quint32 pixelMatrixId, bool add);
    static UsageView<std::map<quint32, qint32>> pixelMatrixLiveVideoUses();
    static void updateTextSlotUses(const DynamicText& text, bool add);
    static UsageView<std::map<QString, qint32>> textSlotUses();

    static void setPageSwitcherPage(quint32 pageSwitcherId, quint32 pageId, bool add);
    static UsageView<Usage::IdSet> pagesOfPageSwitcher(quint32 pageSwitcherId);
    static qint32 pageSwitcherPageCount(quint32 pageSwitcherId);
    static qint32 fontOwnerConfiguration(quint32 fontId);
    static void setFontOwnerConfiguration(quint32 fontId, quint32 configurationId);
    static void forgetFontOwnerConfiguration(quint32 fontId);
    static void addControlKey(quint32 configurationId, const QString& key, quint32 controlId);
    static void removeControlKey(quint32 configurationId, const QString& key, quint32 controlId);
    static Usage::IdSet controlsWithKey(quint32 configurationId, const QString& key);
    static std::map<QString, Usage::IdSet> controlKeysOfConfiguration(quint32 configurationId);
    static void addControlIrSlots(quint32 configurationId, const InterfaceControl& control);
    static void removeControlIrSlots(quint32 configurationId, const InterfaceControl& control);
    static void assignIrSlot(quint32 configurationId, quint8 slot, qint32 controlId, qint32 part);
    static void releaseIrSlot(quint32 configurationId, quint8 slot);
    static std::pair<qint32, qint32> irSlotOwner(quint32 configurationId, quint8 slot);

    // Scans of the eDMX pass-through buses (no record): the first controller, in id order, that
    // owns the bus; the first bus, in id order, that outputs to the universe; -1 when none.
    static qint32 controllerOfEdmxBus(quint32 busId);
    static qint32 edmxBusOfUniverse(quint32 universeId);

    // ---- Timeline content (record 22)
    // Moves one element from its old to its new state in the reference, media output,
    // composition, feature, live-video and text-slot indexes; either state may be absent. The
    // target index and group counts follow updateTargetUse.
    static void updateElementListUsage(quint32 timelineId, quint32 elementId, const TimelineEl* oldElement,
                                       const TimelineEl* newElement);
    static void updateTargetUse(quint64 targetKey, quint32 timelineId, quint32 elementId, bool add);
    // Arrays 6, 7, 10, 11, 13 and 55; any other array reports a trap and changes nothing.
    static void updateElementReference(quint32 arrayId, quint32 objectId, quint32 timelineId, quint32 elementId,
                                       bool add);
    // Files every element of a timeline as the activation does (into the caller's edit).
    static void fileTimelineElements(const Timeline& timeline);

    static UsageView<Usage::ElementUsers> timelineUsers(quint64 targetKey);
    static UsageView<Usage::ElementSet> elementsTargeting(quint64 targetKey, quint32 timelineId);
    static UsageView<std::map<quint32, std::map<quint16, qint32>>> timelineGroupCounts();
    static bool timelineLacksGroup(quint32 timelineId, quint16 groupId);
    static UsageView<Usage::ElementUsers> compositionTimelineUsers(quint32 compositionId);
    static UsageView<Usage::ElementUsers> customPresetTimelineUsers(quint32 presetId);
    static UsageView<Usage::ElementUsers> daliSceneTimelineUsers(quint32 sceneNumber);
    static UsageView<Usage::ElementUsers> dmxRecordingTimelineUsers(quint32 recordingId);
    static UsageView<Usage::ElementUsers> fontTimelineUsers(quint32 fontId);
    static UsageView<Usage::ElementUsers> mediaClipTimelineUsers(quint32 clipId);
    static UsageView<Usage::ElementUsers> staticSceneTimelineUsers(quint32 sceneId);
    // Arrays 6, 7, 10 and 55 only; false for every other array.
    static bool isUsedByTimelines(quint32 arrayId, quint32 objectId);
    static bool isFontUsedByTimelines(quint32 fontId);
    // (clip id, flags): bit 0 an audio output, bit 1 another output of the controller.
    static std::set<std::pair<quint32, quint32>> mediaClipsForController(quint32 controllerId);
    static void setTimelineTimeSource(quint8 timeSource, quint32 timelineId, bool on);
    static Usage::Bits timelinesOfTimeSource(quint8 timeSource);

    // ---- Fixture models (record 6) and samplers (record 38)
    static void addFixtureModel(const FixtureModel& model);
    // Unfiles the model's own entry (by its object id).
    static void removeFixtureModel(const FixtureModel& model);
    // The first-filed model with the key; -1 when none.
    static qint32 findFixtureModel(quint32 key);
    // By key, else by uuid unless null; -1 when neither finds one.
    static qint32 fixtureModelIdOf(const FixtureModel& model);
    static qint32 colourChannelOf(quint32 modelId, const QString& name);
    static UsageView<std::map<QString, qint32>> colourChannelsOf(quint32 modelId);
    // Every filed model's colour channel names, each once without regard to case, red, green,
    // blue, amber and white first. Built into the record only inside an edit; a reader outside
    // one gets a list of its own and the committed record stays as it is.
    static std::vector<std::pair<QString, int>> colourChannelNames();
    static void setSamplerUser(quint32 samplerId, quint32 arrayId, quint32 objectId);
    static void forgetSampler(quint32 samplerId);
    // User array id in the low half, object id in the high half; all ones when none.
    static quint64 samplerUser(quint32 samplerId);

    // ---- DALI interfaces (record 2)
    static void assignDaliInterface(qint32 interfaceId, const DaliInterfaceOwner& owner);
    static void unassignDaliInterface(qint32 interfaceId);
    static DaliInterfaceOwner daliInterfaceOwner(qint32 interfaceId);
    static qint32 daliInterfaceCountOfController(qint32 controllerId);
    static bool controllerHasDaliInterfaces(qint32 controllerId);
    static quint32 takeDaliInterfaceNumber();

    // ---- Function ids (record 8); ids of 128 or more are no function ids
    static qint32 takeFunctionId();
    static void mapLibraryFunction(qint32 libraryIndex, qint32 functionId);
    static qint32 freeFunctionIdCount();
    static UsageView<std::map<qint32, qint32>> libraryFunctionMap();
    // The activation's step: every id from 32 free, then each project function's id taken.
    static void resetFunctionIds();
    static void takeFunctionIdOf(quint32 functionId);

    // ---- Controllers (record 1)
    static void recordControllerNumber(quint32 number, qint32 controllerId);
    static void forgetControllerNumber(qint32 controllerId);
    static qint32 controllerWithNumber(quint32 number);
    static qint32 controllerNumber(qint32 controllerId);
    static void recordControllerSerial(qint32 controllerId, qint32 replicationId, quint8 type, const QString& serial);
    static void forgetControllerSerials(qint32 controllerId, qint32 replicationId);
    // (controller id, replication id) with the id in the low half; all bits set when none.
    static quint64 controllerWithSerial(quint8 type, const QString& serial);
    static bool isProjectController(const NodeKey& key);
    static void setLayoutController(qint32 layoutId, qint32 controllerId);
    static void forgetLayoutController(qint32 layoutId);
    // The QMZ controller that shows the layout on its DVI output, -1 when none.
    static qint32 controllerOfLayout(qint32 layoutId);
    static bool isControllerLayout(qint32 layoutId);
    // 98 (pixtures) for a controller layout, else 4 (fixture instances).
    static qint32 layoutSelectionKind(qint32 layoutId);
    static void setInterfaceShownByController(qint32 configurationId, qint32 controllerId, bool shown);
    static UsageView<Usage::IdSet> controllersShowingInterface(qint32 configurationId);
    static bool isInterfaceShownByController(qint32 configurationId, qint32 controllerId);
    // Counts one use of feature 22 for each pair it records; ids of 40 or more are ignored.
    static void recordDmxProxy(qint32 proxyId, qint32 proxiedId);
    static void forgetDmxProxy(qint32 proxyId);
    static qint32 controllerIndexLookup(qint32 proxiedId, bool inContext);
    static UsageView<Usage::Bits> proxiedControllers();
    // The used channels of the controller's patch; cached, and stored only when the calling
    // thread has no edit open. 0 for -1 and for a controller that does not exist.
    static qint32 controllerChannelCount(qint32 controllerId);
    // The same for several controllers at once (answers in the order asked), storing every
    // newly counted one in a single commit: a view listing all controllers fills the cache
    // without one commit per controller.
    static std::vector<qint32> controllerChannelCounts(const std::vector<qint32>& controllerIds);
    static void markControllerChannelsStale(qint32 controllerId);
    static void markControllersChannelsStale(const Usage::Bits& controllers);
    // The controller step of the activation for one controller (numbers, bus numbers, serials
    // of every replication, type-dependent indexes, feature uses and hints); `position` counts
    // the controllers from 1.
    static void fileController(const Controller& controller, quint32 position);

    // ---- Layouts and spaces (records 15 and 29)
    static quint32 takeNextLayoutNumber();
    static void recordBackgroundElement(qint32 elementId, qint32 ownerArrayId, qint32 ownerObjectId);
    static void forgetBackgroundElement(qint32 elementId);
    static Usage::ObjectRef backgroundElementOwner(qint32 elementId);
    static void recordLayoutSpace(const Layout& layout);
    static void forgetLayoutSpace(const Layout& layout);
    // Follows the parents to the root space (at most 64 steps) and answers its layout; -1 when
    // none, for a broken chain and for a cycle.
    static qint32 layoutOfSpace(qint32 spaceId);
    static qint32 layoutOfInstance(qint32 instanceId);
    static qint32 spaceOfObject(const FixtureInstance& instance);
    static void addSpace(const Space& space);
    static void removeSpace(const Space& space);
    static void addInstanceToSpace(const FixtureInstance& instance);
    static void removeInstanceFromSpace(const FixtureInstance& instance);
    static void moveBetweenSpaces(qint32 arrayId, quint32 objectId, qint32 oldSpace, qint32 newSpace);
    static void addStationToSpace(const Station& station);
    static void removeStationFromSpace(const Station& station);
    // Sets or clears an object's bit in a space's set of an array (4, 45, 48 or 50).
    static void setSpaceMember(qint32 spaceId, quint32 arrayId, quint32 objectId, bool member);
    static UsageView<Usage::Bits> instancesInSpace(qint32 spaceId);
    static UsageView<Usage::Bits> scenesInSpace(qint32 spaceId);
    static UsageView<Usage::Bits> stationsInSpace(qint32 spaceId);
    static qint32 spaceOfFixture(quint32 fixtureId);
    // 60,000 bits. Depth 0: the space only; 1: with every descendant; 2: through sub-spaces of
    // type 0 only.
    static Usage::Bits fixturesInSpace(qint32 spaceId, qint32 depth);
    // 64 bits; empty when the space tree holds a cycle.
    static Usage::Bits subSpaces(qint32 spaceId, qint32 depth);
    static Usage::Bits subSpacesOfSpaces(const Usage::Bits& spaces);

    // ---- Fixtures, instances, pixtures and pixture groups (records 3, 4, 5 and 28)
    static void addFixture(const Fixture& fixture);
    static void removeFixture(const Fixture& fixture);
    static qint32 fixtureWithNumber(quint32 number);
    static qint32 numberOfFixture(quint32 fixtureId);
    // Types 2 (fixtures), 48 (scenes) and 50 (stations), wrapping; -1 for other types.
    static qint32 nextByNumber(quint32 type, quint32 objectId);
    static qint32 previousByNumber(quint32 type, quint32 objectId);
    static void setRdmUidFixture(quint64 uid, quint32 fixtureId);
    static void forgetRdmUid(quint64 uid);
    static qint32 fixtureWithRdmUid(quint64 uid);
    // Instance ids of 60,000 or more are no instance ids and are ignored.
    static void addFixtureInstance(const FixtureInstance& instance);
    static void removeFixtureInstance(const FixtureInstance& instance);
    static UsageView<Usage::Bits> instancesOnLayout(qint32 layoutId);
    static qint32 instanceCount(quint32 fixtureId);
    static bool hasInstances(quint32 fixtureId);
    static void markFixtureInstances(quint32 fixtureId, Usage::Bits& instances);
    static void markInstancesOfFixtures(const Usage::Bits& fixtures, Usage::Bits& instances);
    static void addPixtureNumber(quint32 number, quint32 pixtureKey);
    static void removePixtureNumber(quint32 number, quint32 pixtureKey);
    static qint32 pixtureWithNumber(quint32 number, qint32 containerId);
    static qint32 numberOfPixture(quint32 pixtureKey);
    static qint32 nextPixtureByNumber(quint32 pixtureKey);
    static qint32 previousPixtureByNumber(quint32 pixtureKey);
    static void addPixtureGroup(const PixtureGroup& group);
    static void indexPixtureGroup(const PixtureGroup& group);
    static void removePixtureGroup(const PixtureGroup& group);
    static void setPixtureGroupMembership(quint32 pixtureKey, quint32 groupId, bool member);
    static void setPixtureGroupMembers(quint32 containerId, const std::vector<quint32>& indexes, quint32 groupId,
                                       bool member);
    static void setPixtureGroupMembers(quint32 containerId, const std::list<quint32>& indexes, quint32 groupId,
                                       bool member);
    static void setPixtureGroupMembers(quint32 containerId, const Usage::Bits& indexes, quint32 groupId, bool member);
    static UsageView<Usage::Bits> pixtureGroupsOf(quint32 containerId);
    static UsageView<Usage::Bits> groupsOfPixture(quint32 pixtureKey);
    // The key of a pixture: index << 8 | container, with an index of 0xFFFFFF or more and a
    // container of 255 or more written as all ones.
    static quint32 makePixtureKey(quint32 index, quint32 containerId);

    // ---- Object uses (the user maps of records 2, 6, 9, 12, 13, 20, 22, 23, 24 and 35)
    static void addUse(quint32 usedArray, quint32 usedId, quint32 userArray, quint32 userId);
    static void removeUse(quint32 usedArray, quint32 usedId, quint32 userArray, quint32 userId);
    // As the calling thread sees it, playback groups included.
    static UsageView<Usage::IdSet> usersOf(quint32 usedArray, quint32 usedId, quint32 userArray);
    static bool isUsed(quint32 usedArray, quint32 usedId);
    static void addPixtureContainer(const PixtureContainer& container);
    static void removePixtureContainer(const PixtureContainer& container);
    static void addPixture(quint32 pixtureKey, const Pixture& pixture);
    static void removePixture(quint32 pixtureKey, const Pixture& pixture);

    // ---- Triggers, scripts and IO modules (records 23, 24, 13 and 12)
    // Kind 16 a trigger, 18 an action; special references other than -4 are not filed.
    static void assignController(qint32 controllerReference, quint32 kind, quint32 objectId);
    static void unassignController(qint32 controllerReference, quint32 kind, quint32 objectId);
    static void assignConditionController(qint32 controllerReference, quint32 triggerId);
    static void unassignConditionController(qint32 controllerReference, quint32 triggerId);
    static Usage::IdSet triggersUsing(qint32 controllerReference, quint32 kind);
    static Usage::IdSet triggersWithConditionsOn(qint32 controllerReference);
    static quint32 nextTriggerScriptNumber();
    static void addIoModule(qint32 moduleId, const QUuid& uuid);
    static void removeIoModule(const QUuid& uuid);
    static qint32 ioModuleWithUuid(const QUuid& uuid);
    static bool canAddIoModuleInstance(quint32 moduleId);
    static const QUuid& advatekPixLiteModule();

    // ---- Fixture-model groups, DMX recordings, folders (records 9, 36 and 17)
    static void addFixtureModelGroup(quint32 modelKey, qint32 groupId);
    // Removes the key's entry when it is this group's (-1: whatever group it names).
    static void removeFixtureModelGroup(quint32 modelKey, qint32 groupId);
    static qint32 fixtureModelGroup(quint32 modelKey);
    static bool hasOtherFixtureModelGroups();
    static bool hasDaliFixtureModelGroups();
    static void addDmxRecording(const QUuid& uuid, qint32 recordingId);
    static void removeDmxRecording(const QUuid& uuid);
    static bool hasDmxRecording(const QUuid& uuid);
    static qint32 dmxRecordingWithUuid(const QUuid& uuid);
    static void setCustomPresetFolder(quint32 objectId, qint32 folderId);
    static void clearCustomPresetFolder(quint32 objectId);
    static qint32 customPresetFolder(quint32 objectId);
    static void setDmxRecordingFolder(quint32 objectId, qint32 folderId);
    static void clearDmxRecordingFolder(quint32 objectId);
    static qint32 dmxRecordingFolder(quint32 objectId);
    static void setMediaClipFolder(quint32 objectId, qint32 folderId);
    static void clearMediaClipFolder(quint32 objectId);
    static qint32 mediaClipFolder(quint32 objectId);
    static void setStaticSceneFolder(quint32 objectId, qint32 folderId);
    static void clearStaticSceneFolder(quint32 objectId);
    static qint32 staticSceneFolder(quint32 objectId);
    // Files a folder's content entry of array 6, 7, 10 or 55; other arrays file nothing.
    static void fileFolderContent(quint32 arrayId, quint32 objectId, qint32 folderId);

    // ---- Scenes, stations and tags (records 31, 32 and 30)
    static void addScene(const Scene& scene);
    static void removeScene(const Scene& scene);
    static void recordSceneNumber(quint32 number, quint32 sceneId);
    static void recordStationNumber(quint32 number, quint32 stationId);
    // Event id -1 reports its assertion and changes nothing.
    static void addSceneEvent(qint32 eventId, quint32 sceneId);
    static void removeSceneEvent(qint32 eventId, quint32 sceneId);
    static UsageView<Usage::Bits> eventsOfScene(quint32 sceneId);
    static void addTagSet(const TagSet& tagSet);
    static void removeTagSet(const TagSet& tagSet);
    static void addTag(const Tag& tag, quint32 tagSetId);
    static void removeTag(const Tag& tag);
    static qint32 tagSetTypeCount(quint8 type);
    static qint32 tagSetOfTag(quint32 tagId);
    static qint32 weekdayTag(quint8 day);
    static UsageView<Usage::Bits> taggedObjects(quint32 tagId, quint32 arrayId);

    // ---- Universes (record 25) and KiNET power supplies (record 14)
    static void recordUniverse(const Universe& universe);
    static void forgetUniverse(const Universe& universe);
    static UsageView<Usage::IdSet> universeUsers(qint32 controllerId);
    static qint32 findUniverse(qint32 controllerId, const Patch::UniverseKey& key);
    static bool isUniverseKeyUsed(qint32 controllerId, const Patch::UniverseKey& key);
    // The DALI universe of the interface with that number; -1 when none.
    static qint32 universeOfKey(quint32 number);
    static qint32 zekDmxUniverse(quint32 deviceId);
    static UsageView<Usage::IdSet> fovUniverses(quint32 deviceId, bool sdi);
    static qint32 dviUniverse(qint32 controllerId);
    static qint32 firstFreeRecordingOutputUniverse(qint32 recordingId, qint32 controllerId, quint16 protocolType);
    static bool hasFovDmxUniverses();
    static bool hasFovSdiUniverses();
    static void setPowerSupplyNumber(quint32 number, qint32 supplyId, bool add);
    static qint32 powerSupplyWithNumber(quint32 number);
    static void setPowerSupplyAddress(quint32 address, qint32 supplyId, bool add);
    static qint32 findPowerSupply(quint32 address);
    static bool isPowerSupplyAddressUsed(quint32 address);
    // The KiNET universe on a supply's port, -1 when none.
    static qint32 universeOfPowerSupplyPort(quint32 supplyId, quint16 port);
    // 10,500 bits.
    static Usage::Bits universesOfPowerSupplies(const Usage::Bits& supplies);

    // ---- Remote devices (record 19) and devices of other makers (record 40)
    static void recordRemoteDevice(const RemoteDevice& device);
    static void forgetRemoteDevice(const RemoteDevice& device);
    static void setRemoteDeviceNumber(std::pair<quint8, quint8> typeNumber, qint32 deviceId);
    static void addRemoteDeviceToController(qint32 deviceId, qint32 controllerId);
    static void removeRemoteDeviceFromController(qint32 deviceId, qint32 controllerId);
    static void recordRemoteDeviceSerial(qint32 deviceId, qint32 replicationId, quint8 type, const QString& serial);
    static void forgetRemoteDeviceSerials(qint32 deviceId, qint32 replicationId);
    static void useInterfaceConfiguration(qint32 configurationId, qint32 deviceId, bool add);
    static void addRemoteDeviceReference(std::pair<quint8, quint8> typeNumber, qint32 arrayId, qint32 objectId);
    static void removeRemoteDeviceReference(std::pair<quint8, quint8> typeNumber, qint32 arrayId, qint32 objectId);
    static qint32 remoteDeviceWithSerial(quint8 type, const QString& serial);
    static qint32 remoteDeviceByTypeNumber(std::pair<quint8, quint8> typeNumber);
    static bool isRemoteDeviceNumberUsed(std::pair<quint8, quint8> typeNumber);
    static UsageView<Usage::IdSet> remoteDeviceUsers(qint32 controllerId);
    static qint32 remoteDeviceCountOfController(qint32 controllerId);
    static UsageView<Usage::IdSet> remoteDeviceReferrers(std::pair<quint8, quint8> typeNumber, qint32 arrayId);
    static UsageView<Usage::IdSet> touchDevicesOfConfiguration(qint32 configurationId);
    static bool touchDeviceUsesConfiguration(qint32 configurationId, qint32 deviceId);
    static Usage::IdSet controllerInterfaceConfigurations(qint32 controllerId);
    static Usage::IdSet controllerInterfaceFonts(qint32 controllerId);
    // 10,500 bits over universe ids.
    static Usage::Bits universesOfRemoteDevice(qint32 deviceId);
    static Usage::Bits universesOfRemoteDevices(const Usage::Bits& devices);
    static Usage::Bits universesOfRemoteDevices(const Usage::IdSet& devices);
    static bool remoteDeviceHasUniverse(qint32 deviceId);
    static bool remoteDeviceUniverseOnController(qint32 deviceId, qint32 controllerId);
    static void recordThirdPartyDevice(const ThirdPartyDevice& device);
    static void forgetThirdPartyDevice(const ThirdPartyDevice& device);
    static void setThirdPartyDeviceNumber(std::pair<quint16, quint8> typeNumber, qint32 deviceId);
    static void addThirdPartyDeviceToController(qint32 deviceId, qint32 controllerId);
    static void removeThirdPartyDeviceFromController(qint32 deviceId, qint32 controllerId);
    static void recordThirdPartyDeviceSerial(qint32 deviceId, qint32 replicationId, quint16 type, const QString& serial);
    static void forgetThirdPartyDeviceSerials(qint32 deviceId, qint32 replicationId);
    static qint32 thirdPartyDeviceWithSerial(quint16 type, const QString& serial);
    static UsageView<Usage::IdSet> thirdPartyDevicesOfController(qint32 controllerId);
    static bool isThirdPartyDeviceNumberUsed(std::pair<quint16, quint8> typeNumber);
    // Per output port: (protocol type, the universe numbers of its span that the device's
    // controller does not output); empty for a device without a PixLite configuration.
    static std::vector<std::pair<quint16, std::set<quint16>>> unavailablePortUniverses(qint32 deviceId);

    // The record of a kind, committed or as the calling thread sees it; null without a database
    // or usage array.
    static Archive::ConstObjectPtr<> readRecord(quint32 kind, bool inContext);

private:
    static void runRecordEdit(quint32 kind, const std::function<void(Archive::ObjectBase*)>& change);
};
