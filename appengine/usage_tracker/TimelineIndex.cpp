// What timeline elements target and refer to (record 22), with the feature, live-video and
// text-slot counts that follow element edits.

#include "appengine/usage_tracker/UsageTracker.h"

#include "nimbet_core/Assert.h"
#include "programming/ContentRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"

#include <optional>

namespace {

// Target kinds (byte 0 of a row key). Groups are named by kind 3, as the element rows store
// them.
constexpr quint8 PixelMatrixTarget = RowKind::PixelMatrix;
constexpr quint8 GroupTarget = RowKind::Group;
constexpr quint8 ContentTargetTarget = RowKind::ContentTarget;
constexpr quint8 AudioOutputTarget = RowKind::AudioOutput;

constexpr qint32 DmxRecordingElement = 15;
constexpr qint32 DirectColourElement = 14;
constexpr qint32 StaticSceneElement = 100;
constexpr qint32 MediaElement = 200;
constexpr qint32 LiveVideoElement = 205;
constexpr qint32 CustomPresetElement = 206;
constexpr qint32 TextElement = 208;
constexpr qint32 DaliSceneElement = 301;

constexpr quint32 StaticSceneArray = 6;
constexpr quint32 MediaClipArray = 7;
constexpr quint32 CustomPresetArray = 10;
constexpr quint32 FontArray = 11;
constexpr quint32 DaliSceneArray = 13;
constexpr quint32 DmxRecordingArray = 55;

quint8 keyKind(quint64 key)
{
    return quint8(key & 0xFF);
}

quint16 keyId(quint64 key)
{
    return quint16(((key >> 8) & 0xFF) << 8 | ((key >> 16) & 0xFF));
}

quint8 keySubId(quint64 key)
{
    return quint8(key >> 24);
}

bool isMediaOutputKind(quint8 kind)
{
    return kind == 10 || kind == 13 || kind == 14 || kind == 15 || kind == 19;
}

struct ElementReference {
    quint32 arrayId;
    quint32 objectId;
    friend bool operator==(const ElementReference&, const ElementReference&) = default;
};

// What an element plays; none for types without a reference or with their "none" value.
std::optional<ElementReference> referenceOf(const TimelineEl& e)
{
    const TimelineElParameters& p = e.parameters;
    switch (e.type()) {
    case DmxRecordingElement:
        if (const quint32 id = e.recordingId(); id != 0xFFFFFFFFu)
            return ElementReference{DmxRecordingArray, id};
        break;
    case StaticSceneElement:
        if (const auto* r = p.record<SceneParameters>(); r && r->scene != 0xFFFFFFFFu)
            return ElementReference{StaticSceneArray, r->scene};
        break;
    case MediaElement:
        if (const auto* r = p.record<MediaParameters>(); r && r->mediaClip != 0xFFFFFFFFu)
            return ElementReference{MediaClipArray, r->mediaClip};
        break;
    case CustomPresetElement:
        if (const auto* r = p.record<Script2DParameters>(); r && r->customPreset != 0xFFFFFFFFu)
            return ElementReference{CustomPresetArray, r->customPreset};
        break;
    case TextElement:
        if (const auto* r = p.record<DynamicTextParameters>(); r && r->properties.font >= 0)
            return ElementReference{FontArray, quint32(r->properties.font)};
        break;
    case DaliSceneElement:
        if (const auto* r = p.record<DaliSceneParameters>(); r && r->scene != 255)
            return ElementReference{DaliSceneArray, r->scene};
        break;
    default:
        break;
    }
    return std::nullopt;
}

Usage::ReferenceIndex* referenceIndexOf(TimelineUsage& r, quint32 arrayId)
{
    switch (arrayId) {
    case StaticSceneArray: return &r.staticScenes;
    case MediaClipArray: return &r.mediaClips;
    case CustomPresetArray: return &r.customPresets;
    case FontArray: return &r.fonts;
    case DaliSceneArray: return &r.daliScenes;
    case DmxRecordingArray: return &r.dmxRecordings;
    default: return nullptr;
    }
}

quint32 mediaClipOf(const TimelineEl& e)
{
    const auto* r = e.parameters.record<MediaParameters>();
    return r ? r->mediaClip : 0xFFFFFFFFu;
}

// Feature counts gathered by one element pass, applied to record 10 at once.
class FeatureCounts {
public:
    void count(qint32 feature, bool add) { add ? m_add.push_back(feature) : m_remove.push_back(feature); }
    void contentTarget(quint8 target, bool add)
    {
        if (target >= 2 && target <= 7)
            count(35, add);
        count(25, add);
        if (target >= 1 && target <= 7)
            count(26, add);
    }
    void apply(GuiFeatureUsage& r) const
    {
        for (qint32 f : m_remove)
            r.removeUse(f);
        for (qint32 f : m_add)
            r.addUse(f);
    }
    bool empty() const { return m_add.empty() && m_remove.empty(); }

private:
    std::vector<qint32> m_add;
    std::vector<qint32> m_remove;
};

// The media output index and the counts that follow an element's target keys, for one side of
// an edit (add for the new state, remove for the old). The activation's filing counts the same.
void countTargets(TimelineUsage& timelines, const TimelineEl& e, bool add, FeatureCounts& features,
                  PixelMatrixUsage*& pixelMatrices)
{
    const bool media = e.type() == MediaElement;
    const quint32 clip = media ? mediaClipOf(e) : 0xFFFFFFFFu;
    for (const FixOrGroupKey& row : e.linkedRows) {
        const quint64 key = row.value;
        const quint8 kind = keyKind(key);
        if (media && clip != 0xFFFFFFFFu && isMediaOutputKind(kind)) {
            timelines.changeMediaOutput(clip, keyId(key), kind == AudioOutputTarget, add);
            if (kind == AudioOutputTarget)
                features.count(32, add);
        }
        if (kind == ContentTargetTarget)
            features.contentTarget(keySubId(key), add);
        if (e.type() == LiveVideoElement && kind == PixelMatrixTarget) {
            if (!pixelMatrices)
                pixelMatrices = UsageTracker::editRecord<PixelMatrixUsage>();
            if (pixelMatrices) {
                auto& uses = pixelMatrices->liveVideoUses;
                if (add) {
                    ++uses[keyId(key)];
                } else if (const auto it = uses.find(keyId(key)); it != uses.end() && --it->second <= 0) {
                    uses.erase(it);
                }
            }
        }
    }
}

const DynamicText* textOf(const TimelineEl* e)
{
    if (!e || e->type() != TextElement)
        return nullptr;
    const auto* r = e->parameters.record<DynamicTextParameters>();
    return r ? &r->text : nullptr;
}

template <class R>
UsageView<Usage::ElementUsers> usersIn(const Archive::ConstObjectPtr<R>& record, const Usage::ReferenceIndex& index,
                                       quint32 objectId)
{
    const auto it = index.find(objectId);
    if (it == index.end())
        return {};
    return UsageView<Usage::ElementUsers>(Archive::ConstObjectPtr<>(record), it->second);
}

} // namespace

void UsageTracker::updateElementListUsage(quint32 timelineId, quint32 elementId, const TimelineEl* oldElement,
                                          const TimelineEl* newElement)
{
    TimelineUsage* r = editRecord<TimelineUsage>();
    if (!r)
        return;
    const auto oldReference = oldElement ? referenceOf(*oldElement) : std::nullopt;
    const auto newReference = newElement ? referenceOf(*newElement) : std::nullopt;
    if (oldReference != newReference) {
        if (oldReference)
            TimelineUsage::removeReference(*referenceIndexOf(*r, oldReference->arrayId), oldReference->objectId,
                                           timelineId, elementId);
        if (newReference)
            TimelineUsage::addReference(*referenceIndexOf(*r, newReference->arrayId), newReference->objectId,
                                        timelineId, elementId);
    }

    FeatureCounts features;
    PixelMatrixUsage* pixelMatrices = nullptr;
    if (oldElement)
        countTargets(*r, *oldElement, false, features, pixelMatrices);
    if (newElement)
        countTargets(*r, *newElement, true, features, pixelMatrices);
    if (!features.empty())
        if (GuiFeatureUsage* f = editRecord<GuiFeatureUsage>())
            features.apply(*f);

    if (const DynamicText* text = textOf(oldElement))
        updateTextSlotUses(*text, false);
    if (const DynamicText* text = textOf(newElement))
        updateTextSlotUses(*text, true);

    const qint32 oldComposition = oldElement ? oldElement->controllerTarget : -1;
    const qint32 newComposition = newElement ? newElement->controllerTarget : -1;
    if (oldComposition == newComposition)
        return;
    if (oldComposition != -1)
        TimelineUsage::removeReference(r->compositions, quint32(oldComposition), timelineId, elementId);
    if (newComposition != -1)
        TimelineUsage::addReference(r->compositions, quint32(newComposition), timelineId, elementId);
}

void UsageTracker::updateTargetUse(quint64 targetKey, quint32 timelineId, quint32 elementId, bool add)
{
    TimelineUsage* r = editRecord<TimelineUsage>();
    if (!r)
        return;
    if (add)
        r->addTargetUse(targetKey, timelineId, elementId);
    else
        r->removeTargetUse(targetKey, timelineId, elementId);
    if (keyKind(targetKey) == GroupTarget) {
        if (add)
            r->addGroupCount(timelineId, keyId(targetKey));
        else
            r->removeGroupCount(timelineId, keyId(targetKey));
    }
}

void UsageTracker::updateElementReference(quint32 arrayId, quint32 objectId, quint32 timelineId, quint32 elementId,
                                          bool add)
{
    switch (arrayId) {
    case StaticSceneArray:
    case MediaClipArray:
    case CustomPresetArray:
    case FontArray:
    case DaliSceneArray:
    case DmxRecordingArray:
        break;
    default:
        // A caller's mistake: reported, and the index is left alone.
        NIMBET_INTERNAL_ERROR("Trap: 'true' is TRUE");
        return;
    }
    TimelineUsage* r = editRecord<TimelineUsage>();
    if (!r)
        return;
    Usage::ReferenceIndex& index = *referenceIndexOf(*r, arrayId);
    if (add)
        TimelineUsage::addReference(index, objectId, timelineId, elementId);
    else
        TimelineUsage::removeReference(index, objectId, timelineId, elementId);
}

void UsageTracker::fileTimelineElements(const Timeline& timeline)
{
    TimelineUsage* r = editRecord<TimelineUsage>();
    if (!r)
        return;
    const quint32 t = timeline.objectId;
    FeatureCounts features;
    PixelMatrixUsage* pixelMatrices = nullptr;
    timeline.forEachElement([&](quint32 elementId) {
        const TimelineEl& e = timeline.getElement(elementId);
        for (const FixOrGroupKey& row : e.linkedRows) {
            r->addTargetUse(row.value, t, elementId);
            if (keyKind(row.value) == GroupTarget)
                r->addGroupCount(t, keyId(row.value));
        }
        countTargets(*r, e, true, features, pixelMatrices);
        switch (e.type()) {
        case DirectColourElement:
            features.count(38, true);
            break;
        case DmxRecordingElement:
            features.count(47, true);
            break;
        case LiveVideoElement:
            features.count(29, true);
            break;
        default:
            break;
        }
        if (const auto reference = referenceOf(e))
            TimelineUsage::addReference(*referenceIndexOf(*r, reference->arrayId), reference->objectId, t, elementId);
        if (const DynamicText* text = textOf(&e))
            updateTextSlotUses(*text, true);
        if (e.controllerTarget != -1)
            TimelineUsage::addReference(r->compositions, quint32(e.controllerTarget), t, elementId);
    });
    if (!features.empty())
        if (GuiFeatureUsage* f = editRecord<GuiFeatureUsage>())
            features.apply(*f);
}

// ---- Queries

UsageView<Usage::ElementUsers> UsageTracker::timelineUsers(quint64 targetKey)
{
    const auto r = contextRecord<TimelineUsage>();
    if (!r)
        return {};
    const auto it = r->targets.find(targetKey);
    return it == r->targets.end() ? UsageView<Usage::ElementUsers>()
                                  : UsageView<Usage::ElementUsers>(Archive::ConstObjectPtr<>(r), it->second);
}

UsageView<Usage::ElementSet> UsageTracker::elementsTargeting(quint64 targetKey, quint32 timelineId)
{
    const auto r = contextRecord<TimelineUsage>();
    if (!r)
        return {};
    const auto target = r->targets.find(targetKey);
    if (target == r->targets.end())
        return {};
    const auto timeline = target->second.find(timelineId);
    return timeline == target->second.end()
               ? UsageView<Usage::ElementSet>()
               : UsageView<Usage::ElementSet>(Archive::ConstObjectPtr<>(r), timeline->second);
}

UsageView<std::map<quint32, std::map<quint16, qint32>>> UsageTracker::timelineGroupCounts()
{
    using Counts = std::map<quint32, std::map<quint16, qint32>>;
    const auto r = contextRecord<TimelineUsage>();
    return r ? UsageView<Counts>(Archive::ConstObjectPtr<>(r), r->groupCounts) : UsageView<Counts>();
}

bool UsageTracker::timelineLacksGroup(quint32 timelineId, quint16 groupId)
{
    const auto r = contextRecord<TimelineUsage>();
    if (!r)
        return true;
    const auto it = r->groupCounts.find(timelineId);
    return it == r->groupCounts.end() || !it->second.contains(groupId);
}

UsageView<Usage::ElementUsers> UsageTracker::compositionTimelineUsers(quint32 compositionId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->compositions, compositionId) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::customPresetTimelineUsers(quint32 presetId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->customPresets, presetId) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::daliSceneTimelineUsers(quint32 sceneNumber)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->daliScenes, sceneNumber) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::dmxRecordingTimelineUsers(quint32 recordingId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->dmxRecordings, recordingId) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::fontTimelineUsers(quint32 fontId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->fonts, fontId) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::mediaClipTimelineUsers(quint32 clipId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->mediaClips, clipId) : UsageView<Usage::ElementUsers>();
}

UsageView<Usage::ElementUsers> UsageTracker::staticSceneTimelineUsers(quint32 sceneId)
{
    const auto r = contextRecord<TimelineUsage>();
    return r ? usersIn(r, r->staticScenes, sceneId) : UsageView<Usage::ElementUsers>();
}

bool UsageTracker::isUsedByTimelines(quint32 arrayId, quint32 objectId)
{
    switch (arrayId) {
    case StaticSceneArray:
        return !staticSceneTimelineUsers(objectId).empty();
    case MediaClipArray:
        return !mediaClipTimelineUsers(objectId).empty();
    case CustomPresetArray:
        return !customPresetTimelineUsers(objectId).empty();
    case DmxRecordingArray:
        return !dmxRecordingTimelineUsers(objectId).empty();
    default:
        return false;
    }
}

bool UsageTracker::isFontUsedByTimelines(quint32 fontId)
{
    return !fontTimelineUsers(fontId).empty();
}

std::set<std::pair<quint32, quint32>> UsageTracker::mediaClipsForController(quint32 controllerId)
{
    std::set<std::pair<quint32, quint32>> clips;
    const auto r = contextRecord<TimelineUsage>();
    if (!r || controllerId > 0xFFFF)
        return clips;
    for (const auto& [clip, outputs] : r->mediaOutputs) {
        const auto it = outputs.find(quint16(controllerId));
        if (it == outputs.end())
            continue;
        const quint32 flags = (it->second.second != 0 ? 1u : 0u) | (it->second.first != 0 ? 2u : 0u);
        clips.emplace(clip, flags);
    }
    return clips;
}

void UsageTracker::setTimelineTimeSource(quint8 timeSource, quint32 timelineId, bool on)
{
    if (timelineId >= TimelineUsage::TimeSourceBits)
        return;
    if (TimelineUsage* r = editRecord<TimelineUsage>())
        r->setTimeSource(timeSource, timelineId, on);
}

Usage::Bits UsageTracker::timelinesOfTimeSource(quint8 timeSource)
{
    const auto r = contextRecord<TimelineUsage>();
    if (!r)
        return {};
    const auto it = r->timeSources.find(timeSource);
    return it == r->timeSources.end() ? Usage::Bits() : it->second;
}
