#pragma once
// The copy of a compiled cue that one controller receives. By controller type: types 1, 2, 3, 7
// and 10 play looks and get the look filtered to the fixture elements patched on them; types 4
// and 5 (QMZ) get the look's fade and its object targets only; other types get nothing (the
// destination keeps what the caller put there). Recording entries are re-pointed into the
// controller's own filtered copy of the recording's frame array. Runs on a build worker inside
// the worker's edit of the controller's cuelist.

#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset.hpp>

#include <vector>

class Cue;
class Look;

namespace ControllerCueFilter {

// Kept bits further apart than this start a new chunk.
inline constexpr std::size_t ChunkGap = 129;

bool isFullFilterType(quint8 controllerType);
bool isReducedType(quint8 controllerType);

// The caller found or created the destination cue and copied the event list.
void copyCue(quint32 controller, quint8 controllerType, const Cue& source, Cue& destination);
void filterLook(quint32 controller, const Look& source, Look& destination);
// The look's fade code and its object targets.
void copyReduced(const Look& source, Look& destination);

// Filters one release chunk (bit g = element base + g) by the mask, appending the runs of kept
// bits as chunks: a kept bit less than ChunkGap positions after the previous one continues its
// run. `Chunk` is the look's chunk type (base value and bits).
template <class Chunk, class Mask>
void copyRange(std::vector<Chunk>& destination, const Chunk& source, const Mask& mask)
{
    std::size_t first = 0;
    std::size_t last = 0;
    bool open = false;
    std::vector<std::size_t> run;
    const auto flush = [&]() {
        if (!open)
            return;
        Chunk chunk;
        chunk.value = qint32(std::size_t(source.value) + first);
        chunk.bits.resize(last - first + 1);
        for (std::size_t k : run)
            chunk.bits.set(k - first);
        destination.push_back(std::move(chunk));
        run.clear();
        open = false;
    };
    for (auto g = source.bits.find_first(); g != decltype(source.bits)::npos; g = source.bits.find_next(g)) {
        const std::size_t element = std::size_t(source.value) + g;
        if (element >= mask.size() || !mask.test(element))
            continue;
        if (open && g - last >= ChunkGap)
            flush();
        if (!open) {
            open = true;
            first = g;
        }
        last = g;
        run.push_back(g);
    }
    flush();
}

} // namespace ControllerCueFilter
