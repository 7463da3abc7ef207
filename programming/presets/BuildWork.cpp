#include "programming/presets/BuildWork.h"

#include "programming/presets/ControllerCueFilter.h"
#include "programming/presets/CueCompiler.h"
#include "programming/presets/FrameArrayFilter.h"
#include "programming/presets/FrameFill.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/looks/LookPresetCatalog.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "model/Composition.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/PatchCache.h"
#include "nimbet_core/Logging.h"
#include "output/Controller.h"
#include "playback/DynamicTextRegistry.h"
#include "playback/FrameArrayStore.h"
#include "programming/ContentRecords.h"
#include "programming/Cuelist.h"
#include "programming/FrameArray.h"
#include "programming/Timeline.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <map>
#include <mutex>

using namespace TimelineBuilder;

namespace {

constexpr quint32 CompositionArray = 36;
constexpr quint32 SpaceArray = 45;
constexpr qint32 BuildCategoryLimit = 6;

std::mutex g_buildersMutex;
std::map<qint32, FrameArrayBuilder>& builders()
{
    static std::map<qint32, FrameArrayBuilder> table;
    return table;
}

Cuelist::iterator findCue(Cuelist& cuelist, qint32 number)
{
    return std::lower_bound(cuelist.cues().begin(), cuelist.cues().end(), number,
                            [](const Cue& cue, qint32 n) { return cue.number < n; });
}

Cuelist::iterator findOrInsertCue(Cuelist& cuelist, qint32 number)
{
    auto it = findCue(cuelist, number);
    if (it != cuelist.cues().end() && it->number == number)
        return it;
    return cuelist.insertCueAt(it, number);
}

qint32 lastTimePoint(const Timeline& timeline)
{
    return timeline.sequence().empty() ? 0 : timeline.sequence().rbegin()->first;
}

bool compiles(const TimelineFragment& fragment)
{
    return timelineElementCategory(fragment.getTimelineEl().type()) < BuildCategoryLimit;
}

struct ControllerRef {
    quint32 number = 0;
    quint8 type = 0;
};

std::vector<ControllerRef> controllers()
{
    std::vector<ControllerRef> list;
    for (Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId)); it.next();)
        list.push_back({it.currentId(), it.current()->getType()});
    return list;
}

// The start of the last cue releases everything the timeline uses: the elements of its base
// look's entries and of its keyed entries.
boost::dynamic_bitset<> timelineElements(const Timeline& timeline)
{
    std::vector<quint32> ids;
    for (const Lkel& lkel : timeline.look().entries)
        ids.push_back(lkel.getElementIndex());
    for (const auto& [key, entry] : timeline.look().daliElements)
        ids.push_back(key);
    boost::dynamic_bitset<> bits;
    if (ids.empty())
        return bits;
    bits.resize(std::size_t(*std::max_element(ids.begin(), ids.end())) + 1);
    for (quint32 id : ids)
        bits.set(id);
    return bits;
}

bool lookHoldsAnything(const Look& look)
{
    return !look.entries.empty() || !look.sequences.empty() || !look.keyedMasks.empty();
}

// Under option bits 0x04 and 0x20 an element ending at the last time point that restarts
// unchanged at time 0 keeps playing across the loop.
bool restartsAtZero(const Timeline& timeline, const TimelineFragment& ending)
{
    const SequencePoint* zero = timeline.getSequencePoint(0);
    if (!zero)
        return false;
    for (quint32 index : zero->starts) {
        const TimelineFragment* start = timeline.findElement(index);
        if (start && start->getTimelineEl().linkedRows == ending.getTimelineEl().linkedRows)
            return true;
    }
    return false;
}

void compileCue(const Timeline& timeline, quint32 number, qint32 t, qint32 generation)
{
    Archive::EditTransaction edit;
    LookAccumulator accumulator;
    if (t != 0) {
        if (t == lastTimePoint(timeline)) {
            const boost::dynamic_bitset<> used = timelineElements(timeline);
            if (used.any())
                accumulator.addMask(4095, 0, used);
        }
    } else {
        if (lookHoldsAnything(timeline.look()))
            accumulator.addLook(timeline.look());
        for (const auto& [key, entry] : timeline.look().daliElements)
            accumulator.addKeyed(key, 4095, entry);
    }

    if (Archive::getObjectInContext(Cuelist::ArrayId, number)) {
        Archive::ObjectPtr object = Archive::editObject(Cuelist::ArrayId, number);
        Cuelist* cuelist = object.as<Cuelist>();
        const SequencePoint* point = timeline.getSequencePoint(t);
        if (cuelist && !point) {
            const auto it = findCue(*cuelist, t / 10);
            if (it != cuelist->cues().end() && it->number == t / 10)
                cuelist->eraseCue(it);
        } else if (cuelist) {
            Cue& cue = *findOrInsertCue(*cuelist, t / 10);
            cue.macros.clear();
            const bool looping = (timeline.options().flags & TimelineOptions::Looping)
                                 && (timeline.options().flags & TimelineOptions::EndLinkedContent)
                                 && t == lastTimePoint(timeline);
            for (quint32 index : point->ends) {
                const TimelineFragment* fragment = timeline.findElement(index);
                if (!fragment || !compiles(*fragment))
                    continue;
                if (looping && restartsAtZero(timeline, *fragment))
                    continue;
                CueCompiler::addRelease(*fragment, accumulator);
            }
            for (quint32 index : point->starts) {
                const TimelineFragment* fragment = timeline.findElement(index);
                if (fragment && compiles(*fragment))
                    CueCompiler::addStart(*fragment, accumulator, generation);
            }
            const auto event = [&](qint32 kind, quint32 value) {
                CueMacro& macro = cue.macros.emplace_back();
                macro.setKind(kind);
                macro.setValue(value);
            };
            if (point->flagId != Timeline::NoId)
                event(2, point->flagId);
            if (point->waypointId != Timeline::NoId)
                event(6, point->waypointId);
            if (point->loopTo != Timeline::NoTime && point->loopTo != t)
                event(7, quint32(point->loopTo));
            cue.look = accumulator.toLook(0);
        }
    }
    edit.commit();
}

// Finds or creates a controller's copy of cuelist `number` inside the open edit.
Cuelist* controllerCuelist(quint32 controller, quint32 number, Archive::ObjectPtr& holder)
{
    const quint32 array = BuildWork::ControllerCuelistBase + controller;
    if (Archive::getObjectInContext(array, number)) {
        holder = Archive::editObject(array, number);
    } else {
        holder = Archive::ObjectPtr(new Cuelist());
        Archive::ObjectId id = number;
        Archive::addObject(array, id, holder);
    }
    return holder.as<Cuelist>();
}

void distributeCue(quint32 number, qint32 t)
{
    const Archive::ConstObjectPtr<Cuelist> source(Archive::getObject(Cuelist::ArrayId, number));
    if (!source)
        return;
    const Cue* cue = nullptr;
    for (const Cue& c : source->cues()) {
        if (c.number >= t / 10) {
            if (c.number == t / 10)
                cue = &c;
            break;
        }
    }
    Archive::EditTransaction edit;
    for (const ControllerRef& controller : controllers()) {
        if (controller.number >= PatchCache::ControllerSlots)
            continue;
        Archive::ObjectPtr holder;
        Cuelist* copy = controllerCuelist(controller.number, number, holder);
        if (!copy)
            continue;
        if (!cue) {
            const auto it = findCue(*copy, t / 10);
            if (it != copy->cues().end() && it->number == t / 10)
                copy->eraseCue(it);
            continue;
        }
        Cue& destination = *findOrInsertCue(*copy, t / 10);
        destination.macros = cue->macros;
        ControllerCueFilter::copyCue(controller.number, controller.type, *cue, destination);
    }
    edit.commit();
}

void addControllerCopy(quint32 number, quint32 controller, quint8 type)
{
    const Archive::ConstObjectPtr<Cuelist> source(Archive::getObject(Cuelist::ArrayId, number));
    if (!source || controller >= PatchCache::ControllerSlots)
        return;
    Archive::EditTransaction edit;
    Archive::ObjectPtr holder;
    Cuelist* copy = controllerCuelist(controller, number, holder);
    if (!copy)
        return;
    copy->clearCues();
    for (const Cue& cue : source->cues()) {
        Cue& destination = *copy->insertCueAt(copy->cues().end(), cue.number);
        destination.macros = cue.macros;
        ControllerCueFilter::copyCue(controller, type, cue, destination);
    }
    edit.commit();
}

void removeControllerCopy(quint32 number, quint32 controller)
{
    Archive::EditTransaction edit;
    const quint32 array = BuildWork::ControllerCuelistBase + controller;
    if (controller < PatchCache::ControllerSlots) {
        const Archive::ConstObjectPtr<> existing = Archive::getObjectInContext(array, number);
        if (existing)
            Archive::removeObject(array, existing);
    }
    edit.commit();
}

std::optional<QueueEntry> workTimeline(quint32 number, const QueueEntry& entry, const CancelFlag& cancel)
{
    const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, number));
    if (!timeline)
        return std::nullopt;
    switch (entry.operation) {
    case Build: {
        try {
            compileCue(*timeline, number, entry.first, entry.generation);
        } catch (const Archive::archive_exception& e) {
            qWarning("Compiling cue %d of timeline %u failed: %s", entry.first, number, e.what());
        }
        // The controllers' copies follow even after a failure: they then mirror what is there.
        if (cancel->load())
            return std::nullopt;
        return QueueEntry{Distribute, entry.generation, entry.first, 0};
    }
    case Distribute:
        distributeCue(number, entry.first);
        return std::nullopt;
    case AddController:
        addControllerCopy(number, quint32(entry.first), quint8(entry.second));
        return std::nullopt;
    case RemoveController:
        removeControllerCopy(number, quint32(entry.first));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QueueEntry> workFrameArray(quint32 number, const QueueEntry& entry, const CancelFlag& cancel)
{
    const QString folder = TimelineBuilder::frameArrayFolder();
    switch (entry.operation) {
    case Build: {
        const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, quint32(entry.first)));
        const TimelineFragment* fragment = timeline ? timeline->findElement(quint32(entry.second)) : nullptr;
        if (!fragment)
            return std::nullopt;
        const FrameArrayBuilder builder = FrameArrayBuilders::find(fragment->getTimelineEl().type());
        if (!builder)
            return std::nullopt;
        const int result = builder(*fragment, cancel, entry.generation);
        if (result == -1 || cancel->load())
            return std::nullopt;
        const quint32 first = quint32(entry.first) | (result == 1 ? BuildWork::RenewFlag : 0u);
        return QueueEntry{Distribute, entry.generation, qint32(first), entry.second};
    }
    case Distribute: {
        const quint32 first = quint32(entry.first);
        const Archive::ConstObjectPtr<Timeline> timeline(
            Archive::getObject(Timeline::ArrayId, first & ~BuildWork::RenewFlag));
        const TimelineFragment* fragment = timeline ? timeline->findElement(quint32(entry.second)) : nullptr;
        if (!fragment)
            return std::nullopt;
        // The fragment's own frame array, which may differ from the bucket's by now.
        const quint32 frameArray = fragment->getFrameArray();
        const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, frameArray));
        if (!array)
            return std::nullopt;
        FrameArrayFilter::internalFilterFrameArray(frameArray, (first & BuildWork::RenewFlag) != 0,
                                                   FrameArrayFilter::filterFor(*array, frameArray));
        return std::nullopt;
    }
    case Retire:
        FrameArrayStore::markDeleted(number, folder);
        return std::nullopt;
    case Restore:
        FrameArrayStore::restoreDeleted(number, folder);
        return std::nullopt;
    case AddController: {
        const quint32 controller = quint32(entry.first);
        try {
            Archive::EditTransaction edit;
            Archive::ObjectPtr object = Archive::editObject(FrameArray::ArrayId, number);
            FrameArray* array = object.as<FrameArray>();
            if (!array)
                return std::nullopt;
            array->renewUuid(int(controller));
            if (const FrameArrayFilter::Filter filter = FrameArrayFilter::filterFor(*array, number))
                filter(array->getUuid(int(controller)), controller);
            edit.commit();
        } catch (const Archive::archive_exception&) {
            _gDebugPrint("[%d] Controller %d failed to add to FrameArray ID %d\n", TimelineBuilder::currentWorker(),
                         int(controller),
                         int(number));
        }
        return std::nullopt;
    }
    case RemoveController: {
        const quint32 controller = quint32(entry.first);
        try {
            Archive::EditTransaction edit;
            Archive::ObjectPtr object = Archive::editObject(FrameArray::ArrayId, number);
            FrameArray* array = object.as<FrameArray>();
            if (!array)
                return std::nullopt;
            FrameArrayStore::removeFiltered(number, folder, int(controller));
            array->clearUuid(int(controller));
            edit.commit();
        } catch (const Archive::archive_exception&) {
            _gDebugPrint("[%d] Controller %d failed to remove from FrameArray ID %d\n", TimelineBuilder::currentWorker(),
                         int(controller), int(number));
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The area a text element is drawn on, from its first target; invalid when there is none.
QSize textArea(const TimelineEl& element)
{
    if (element.linkedRows.empty())
        return {};
    const FixOrGroupKey key = *element.linkedRows.begin();
    const auto matrixSize = [](quint32 matrix) {
        const Archive::ConstObjectPtr<PixelMatrix> m(Archive::getObject(PixelMatrix::ArrayId, matrix));
        return m ? m->getSize() : QSize();
    };
    switch (key.kind()) {
    case 22: {
        const Archive::ConstObjectPtr<Space> space(Archive::getObject(SpaceArray, key.number()));
        return space ? matrixSize(space->spaceValue()) : QSize();
    }
    case 4:
        return matrixSize(key.number());
    default: {
        const Archive::ConstObjectPtr<Composition> composition(Archive::getObject(CompositionArray, key.number()));
        if (!composition)
            return {};
        quint8 target = 8;
        if (key.kind() == 10)
            target = 0;
        else if (key.kind() == 14)
            target = quint8(key.byte(3) >> 4);
        else if (key.kind() == 13)
            target = key.byte(3);
        const ContentTarget* contentTarget = composition->getContentTarget(target);
        return contentTarget ? contentTarget->size : QSize();
    }
    }
}

void workDynamicText(quint32 number, const QueueEntry& entry)
{
    if (entry.operation != Build)
        return;
    const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, number));
    if (!timeline)
        return;
    const quint16 slot = quint16(entry.first & 0xFFFF);
    const qint32 index = timeline->getTextSlotElement(slot);
    const TimelineFragment* fragment = index >= 0 ? timeline->findElement(quint32(index)) : nullptr;
    if (!fragment || fragment->getTimelineEl().type() != Timeline::TextElementType)
        return;
    const DynamicTextParameters* text = fragment->getTimelineEl().parameters.record<DynamicTextParameters>();
    const QSize size = textArea(fragment->getTimelineEl());
    if (text && size.width() > 0 && size.height() > 0)
        DynamicTextRegistry::registerText(number, slot, *text, size);
}

} // namespace

namespace FrameArrayBuilders {

void registerBuilder(qint32 elementType, FrameArrayBuilder builder)
{
    std::lock_guard lock(g_buildersMutex);
    if (builder)
        builders()[elementType] = std::move(builder);
    else
        builders().erase(elementType);
}

FrameArrayBuilder find(qint32 elementType)
{
    std::lock_guard lock(g_buildersMutex);
    const auto it = builders().find(elementType);
    return it == builders().end() ? FrameArrayBuilder() : it->second;
}

} // namespace FrameArrayBuilders

namespace BuildWork {

void install()
{
    CpuPresets::registerBuilders();
    LookPresetCatalog::registerAll();
    TimelineBuilder::setEntryHandler(&work);
}

std::optional<QueueEntry> work(quint32 key, const QueueEntry& entry, const CancelFlag& cancel)
{
    const quint32 number = TimelineBuilder::targetObject(key);
    try {
        switch (TimelineBuilder::targetKind(key)) {
        case TimelineTarget:
            return workTimeline(number, entry, cancel);
        case FrameArrayTarget:
            return workFrameArray(number, entry, cancel);
        case DynamicTextTarget:
            workDynamicText(number, entry);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    } catch (const Archive::archive_exception& e) {
        // The entry's edit was rolled back when its transaction went out of scope.
        qWarning("Build of target %u stopped: %s", key, e.what());
        return std::nullopt;
    }
}

} // namespace BuildWork
