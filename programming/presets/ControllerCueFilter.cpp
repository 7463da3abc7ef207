#include "programming/presets/ControllerCueFilter.h"

#include "model/fixtures/PatchCache.h"
#include "programming/Cuelist.h"

#include <map>

namespace ControllerCueFilter {

namespace {

// Element id -> channel offset within a controller's filtered copy of a recording's frame array:
// the layout's elements that the controller outputs, back to back.
std::map<quint32, quint32> recordingOffsets(quint16 frameArray, const PatchCache::ElementSet& mask)
{
    std::map<quint32, quint32> offsets;
    auto layout = PatchCache::instance().targetMap(qint32(frameArray));
    quint32 offset = 0;
    for (const auto& [id, channel] : layout->channels) {
        if (id >= mask.size() || !mask.test(id))
            continue;
        offsets[id] = offset;
        offset += channel.channelCount;
    }
    return offsets;
}

} // namespace

bool isFullFilterType(quint8 type)
{
    return type == 1 || type == 2 || type == 3 || type == 7 || type == 10;
}

bool isReducedType(quint8 type)
{
    return type == 4 || type == 5;
}

void copyCue(quint32 controller, quint8 controllerType, const Cue& source, Cue& destination)
{
    if (isFullFilterType(controllerType))
        filterLook(controller, source.look, destination.look);
    else if (isReducedType(controllerType))
        copyReduced(source.look, destination.look);
}

void copyReduced(const Look& source, Look& destination)
{
    destination.setFadeCode(source.fadeCode());
    if (&source != &destination)
        destination.fragments = source.fragments;
}

void filterLook(quint32 controller, const Look& source, Look& destination)
{
    auto mask = PatchCache::instance().controllerElementMask(controller);
    const PatchCache::ElementSet& elements = *mask;
    const bool same = &source == &destination;

    destination.setFadeCode(source.fadeCode());
    destination.skewType = source.skewType;
    destination.skewDirection = source.skewDirection;
    if (!same)
        destination.sequences = source.sequences;

    Look::KeyedMasks chunks;
    for (const auto& [target, byFade] : source.keyedMasks) {
        for (const auto& [fade, list] : byFade) {
            std::vector<Look::KeyedMask> kept;
            for (const Look::KeyedMask& chunk : list)
                copyRange(kept, chunk, elements);
            if (!kept.empty())
                chunks[target][fade] = std::move(kept);
        }
    }
    destination.keyedMasks = std::move(chunks);

    if (!same)
        destination.fragments = source.fragments;

    std::vector<Lkel> entries;
    entries.reserve(source.entries.size());
    std::map<quint16, std::map<quint32, quint32>> offsetTables;
    for (const Lkel& entry : source.entries) {
        if (entry.getType() == LKEL_OTHER_11) {
            entries.push_back(entry);
            continue;
        }
        const quint16 id = entry.getElementIndex();
        if (id != 0xFFFF && (id >= elements.size() || !elements.test(id)))
            continue;
        if (entry.getType() == LKEL_OTHER_12) {
            const quint16 frameArray = entry.delayCode();
            auto table = offsetTables.find(frameArray);
            if (table == offsetTables.end())
                table = offsetTables.emplace(frameArray, recordingOffsets(frameArray, elements)).first;
            const auto offset = table->second.find(id);
            Lkel copy = entry;
            copy.setWord2(offset == table->second.end() ? 0 : offset->second);
            entries.push_back(copy);
            continue;
        }
        entries.push_back(entry);
    }
    destination.entries = std::move(entries);
    if (!same)
        destination.daliElements = source.daliElements;
}

} // namespace ControllerCueFilter
