// Fixture-model groups, DMX recordings by identity, the folders of content objects, and the
// scene, station and tag indexes.

#include "appengine/usage_tracker/UsageInternal.h"

#include "model/Tags.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Assert.h"
#include "programming/StaticScene.h"
#include "stations/Station.h"

using namespace UsageInternal;

namespace {

constexpr quint32 SceneArray = 48;
constexpr quint32 NoId = 0xFFFFFFFFu;

// The class of the project's fixture model with the key; 0 when the project has none.
qint32 fixtureClassOf(quint32 key)
{
    const qint32 modelId = UsageTracker::findFixtureModel(key);
    if (modelId < 0)
        return 0;
    const auto model = contextObject<FixtureModel>(FixtureModel::ArrayId, quint32(modelId));
    return model ? qint32(model->spec.modelClass) : 0;
}

void countClass(GroupUsage& r, qint32 fixtureClass, qint32 step)
{
    qint32& count = fixtureClass == GroupUsage::DaliClass ? r.daliClassCount : r.otherClassCount;
    count = std::max(0, count + step);
}

std::map<quint32, qint32>* folderMap(ObjectFolderUsage& r, quint32 arrayId)
{
    switch (arrayId) {
    case 6: return &r.staticSceneFolders;
    case 7: return &r.mediaClipFolders;
    case 10: return &r.customPresetFolders;
    case 55: return &r.dmxRecordingFolders;
    default: return nullptr;
    }
}

const std::map<quint32, qint32>* folderMap(const ObjectFolderUsage& r, quint32 arrayId)
{
    return folderMap(const_cast<ObjectFolderUsage&>(r), arrayId);
}

void setFolder(quint32 arrayId, quint32 objectId, qint32 folderId)
{
    if (ObjectFolderUsage* r = UsageTracker::editRecord<ObjectFolderUsage>())
        if (auto* map = folderMap(*r, arrayId))
            (*map)[objectId] = folderId;
}

void clearFolder(quint32 arrayId, quint32 objectId)
{
    if (ObjectFolderUsage* r = UsageTracker::editRecord<ObjectFolderUsage>())
        if (auto* map = folderMap(*r, arrayId))
            map->erase(objectId);
}

qint32 folderOf(quint32 arrayId, quint32 objectId)
{
    const auto r = UsageTracker::contextRecord<ObjectFolderUsage>();
    if (!r)
        return -1;
    const auto* map = folderMap(*r, arrayId);
    const auto it = map->find(objectId);
    return it == map->end() ? -1 : it->second;
}

void setBit(Usage::Bits& bits, quint32 index)
{
    if (index >= bits.size())
        bits.resize(std::size_t(index) + 1);
    bits.set(index);
}

void clearBit(Usage::Bits& bits, quint32 index)
{
    if (index < bits.size())
        bits.reset(index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fixture-model groups

void UsageTracker::addFixtureModelGroup(quint32 modelKey, qint32 groupId)
{
    const qint32 fixtureClass = fixtureClassOf(modelKey);
    GroupUsage* r = editRecord<GroupUsage>();
    if (!r)
        return;
    // Only a filed entry is counted, so that the counts always match what removal takes back.
    if (r->modelGroups.try_emplace(modelKey, groupId, fixtureClass).second)
        countClass(*r, fixtureClass, 1);
}

void UsageTracker::removeFixtureModelGroup(quint32 modelKey, qint32 groupId)
{
    GroupUsage* r = editRecord<GroupUsage>();
    if (!r)
        return;
    const auto it = r->modelGroups.find(modelKey);
    // A second group of a model was never filed: removing it leaves the first group's entry.
    if (it == r->modelGroups.end() || (groupId != -1 && it->second.first != groupId))
        return;
    countClass(*r, it->second.second, -1);
    r->modelGroups.erase(it);
}

qint32 UsageTracker::fixtureModelGroup(quint32 modelKey)
{
    const auto r = contextRecord<GroupUsage>();
    if (!r)
        return -1;
    const auto it = r->modelGroups.find(modelKey);
    return it == r->modelGroups.end() ? -1 : it->second.first;
}

bool UsageTracker::hasOtherFixtureModelGroups()
{
    const auto r = committedRecord<GroupUsage>();
    return r && r->otherClassCount != 0;
}

bool UsageTracker::hasDaliFixtureModelGroups()
{
    const auto r = committedRecord<GroupUsage>();
    return r && r->daliClassCount != 0;
}

// ---------------------------------------------------------------------------------------------
// DMX recordings by identity

void UsageTracker::addDmxRecording(const QUuid& uuid, qint32 recordingId)
{
    if (DmxRecordingUsage* r = editRecord<DmxRecordingUsage>())
        r->recordingsByUuid.try_emplace(uuid, recordingId);
}

void UsageTracker::removeDmxRecording(const QUuid& uuid)
{
    if (DmxRecordingUsage* r = editRecord<DmxRecordingUsage>())
        r->recordingsByUuid.erase(uuid);
}

bool UsageTracker::hasDmxRecording(const QUuid& uuid)
{
    const auto r = contextRecord<DmxRecordingUsage>();
    return r && r->recordingsByUuid.contains(uuid);
}

qint32 UsageTracker::dmxRecordingWithUuid(const QUuid& uuid)
{
    const auto r = committedRecord<DmxRecordingUsage>();
    return r ? idOr(r->recordingsByUuid, uuid) : -1;
}

// ---------------------------------------------------------------------------------------------
// Folders of content objects

void UsageTracker::setCustomPresetFolder(quint32 objectId, qint32 folderId) { setFolder(10, objectId, folderId); }
void UsageTracker::clearCustomPresetFolder(quint32 objectId) { clearFolder(10, objectId); }
qint32 UsageTracker::customPresetFolder(quint32 objectId) { return folderOf(10, objectId); }
void UsageTracker::setDmxRecordingFolder(quint32 objectId, qint32 folderId) { setFolder(55, objectId, folderId); }
void UsageTracker::clearDmxRecordingFolder(quint32 objectId) { clearFolder(55, objectId); }
qint32 UsageTracker::dmxRecordingFolder(quint32 objectId) { return folderOf(55, objectId); }
void UsageTracker::setMediaClipFolder(quint32 objectId, qint32 folderId) { setFolder(7, objectId, folderId); }
void UsageTracker::clearMediaClipFolder(quint32 objectId) { clearFolder(7, objectId); }
qint32 UsageTracker::mediaClipFolder(quint32 objectId) { return folderOf(7, objectId); }
void UsageTracker::setStaticSceneFolder(quint32 objectId, qint32 folderId) { setFolder(6, objectId, folderId); }
void UsageTracker::clearStaticSceneFolder(quint32 objectId) { clearFolder(6, objectId); }
qint32 UsageTracker::staticSceneFolder(quint32 objectId) { return folderOf(6, objectId); }

void UsageTracker::fileFolderContent(quint32 arrayId, quint32 objectId, qint32 folderId)
{
    setFolder(arrayId, objectId, folderId);
}

// ---------------------------------------------------------------------------------------------
// Scenes and stations

void UsageTracker::recordSceneNumber(quint32 number, quint32 sceneId)
{
    if (SceneUsage* r = editRecord<SceneUsage>())
        r->numberIndex.insert(sceneId, number);
}

void UsageTracker::recordStationNumber(quint32 number, quint32 stationId)
{
    if (StationUsage* r = editRecord<StationUsage>())
        r->numberIndex.insert(stationId, number);
}

void UsageTracker::addScene(const Scene& scene)
{
    const quint32 id = scene.objectId;
    if (SceneUsage* r = editRecord<SceneUsage>())
        r->sceneEvents.try_emplace(id);
    if (TagUsage* tags = editRecord<TagUsage>())
        for (auto t = scene.tags.find_first(); t != scene.tags.npos; t = scene.tags.find_next(t))
            setBit(tags->taggedObjects[quint32(t)][SceneArray], id);
    if (scene.location.reference != NoId)
        setSpaceMember(qint32(scene.location.reference), SceneArray, id, true);
}

void UsageTracker::removeScene(const Scene& scene)
{
    const quint32 id = scene.objectId;
    if (SceneUsage* r = editRecord<SceneUsage>())
        r->sceneEvents.erase(id);
    if (TagUsage* tags = editRecord<TagUsage>()) {
        for (auto t = scene.tags.find_first(); t != scene.tags.npos; t = scene.tags.find_next(t)) {
            const auto tag = tags->taggedObjects.find(quint32(t));
            if (tag == tags->taggedObjects.end())
                continue;
            const auto bits = tag->second.find(SceneArray);
            if (bits != tag->second.end())
                clearBit(bits->second, id);
        }
    }
    if (scene.location.reference != NoId)
        setSpaceMember(qint32(scene.location.reference), SceneArray, id, false);
}

namespace {

void changeSceneEvent(qint32 eventId, quint32 sceneId, bool add)
{
    if (eventId == qint32(Archive::INVALID_OBJECT) || eventId < 0) {
        NIMBET_INTERNAL_ERROR("Assert: 'eventId != Archive::INVALID_OBJECT' is FALSE");
        return;
    }
    SceneUsage* r = UsageTracker::editRecord<SceneUsage>();
    if (!r)
        return;
    const auto it = r->sceneEvents.find(sceneId);
    if (it == r->sceneEvents.end())
        return;
    add ? setBit(it->second, quint32(eventId)) : clearBit(it->second, quint32(eventId));
}

} // namespace

void UsageTracker::addSceneEvent(qint32 eventId, quint32 sceneId) { changeSceneEvent(eventId, sceneId, true); }
void UsageTracker::removeSceneEvent(qint32 eventId, quint32 sceneId) { changeSceneEvent(eventId, sceneId, false); }

UsageView<Usage::Bits> UsageTracker::eventsOfScene(quint32 sceneId)
{
    const auto r = committedRecord<SceneUsage>();
    return r ? viewUnder<Usage::Bits>(r, r->sceneEvents, sceneId) : UsageView<Usage::Bits>();
}

// ---------------------------------------------------------------------------------------------
// Tag sets and tags

void UsageTracker::addTagSet(const TagSet& tagSet)
{
    claimNumber(46, quint32(tagSet.id.getUserNumber()), true, NoId);
    TagUsage* r = editRecord<TagUsage>();
    if (!r)
        return;
    r->tagNumbers.try_emplace(tagSet.objectId, FreeUserNumbers(100000));
    ++r->tagSetTypeCounts[tagSet.getType()];
}

void UsageTracker::removeTagSet(const TagSet& tagSet)
{
    TagUsage* r = editRecord<TagUsage>();
    if (!r)
        return;
    r->tagNumbers.erase(tagSet.objectId);
    // A type never counted (or counted out already) stays at nothing, never below.
    const auto count = r->tagSetTypeCounts.find(tagSet.getType());
    if (count != r->tagSetTypeCounts.end() && --count->second <= 0)
        r->tagSetTypeCounts.erase(count);
    releaseNumber(46, quint32(tagSet.id.getUserNumber()), NoId);
}

void UsageTracker::addTag(const Tag& tag, quint32 tagSetId)
{
    const quint32 id = tag.objectId;
    if (TagUsage* r = editRecord<TagUsage>())
        r->tagSets[id] = tagSetId;
    claimNumber(47, quint32(tag.getUserNumber()), true, tagSetId);
    TagUsage* r = editRecord<TagUsage>();
    if (!r)
        return;
    r->taggedObjects.try_emplace(id);
    r->secondTagMap.try_emplace(id);
    r->thirdTagMap.try_emplace(id);
    if (const auto* days = dynamic_cast<const DaysOfWeekTag*>(&tag))
        for (quint8 day = 0; day < 7; ++day)
            if (days->isDaySet(day))
                r->weekdays[day] = qint32(id);
}

void UsageTracker::removeTag(const Tag& tag)
{
    const quint32 id = tag.objectId;
    TagUsage* r = editRecord<TagUsage>();
    if (!r)
        return;
    const auto set = r->tagSets.find(id);
    if (set == r->tagSets.end())
        return;
    const quint32 tagSetId = set->second;
    if (const auto* days = dynamic_cast<const DaysOfWeekTag*>(&tag))
        for (quint8 day = 0; day < 7; ++day)
            if (days->isDaySet(day))
                r->weekdays[day] = -1;
    r->tagSets.erase(id);
    r->taggedObjects.erase(id);
    r->thirdTagMap.erase(id);
    releaseNumber(47, quint32(tag.getUserNumber()), tagSetId);
}

qint32 UsageTracker::tagSetTypeCount(quint8 type)
{
    const auto r = contextRecord<TagUsage>();
    if (!r)
        return 0;
    const auto it = r->tagSetTypeCounts.find(type);
    return it == r->tagSetTypeCounts.end() ? 0 : qint32(it->second);
}

qint32 UsageTracker::tagSetOfTag(quint32 tagId)
{
    const auto r = contextRecord<TagUsage>();
    return r ? idOr(r->tagSets, tagId) : -1;
}

qint32 UsageTracker::weekdayTag(quint8 day)
{
    const auto r = contextRecord<TagUsage>();
    return r && day < 7 ? r->weekdays[day] : -1;
}

UsageView<Usage::Bits> UsageTracker::taggedObjects(quint32 tagId, quint32 arrayId)
{
    const auto r = contextRecord<TagUsage>();
    if (!r)
        return {};
    const auto tag = r->taggedObjects.find(tagId);
    if (tag == r->taggedObjects.end())
        return {};
    return viewUnder<Usage::Bits>(r, tag->second, arrayId);
}
