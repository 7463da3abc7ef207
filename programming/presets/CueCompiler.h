#pragma once
// Compiles the elements of a timeline that start or end at one time point into the look entries
// of that time point's cue: releases of what ending elements drove; for starting elements the
// look entries of the look presets per fixture element, references to scenes, recordings and
// media that the controller plays itself, and DALI commands. Everything goes into the caller's
// LookAccumulator. Runs on a build worker; reads the committed project; objects that no longer
// exist are skipped.
//
// Times in entries are 10 ms ticks: fade-in I, fade-out F and duration D are the fragment's
// milliseconds divided by 10. Entries added "with the order" carry the element's duration in ms.

#include "programming/presets/ElementLookBuilder.h"

#include "model/fixtures/PatchCache.h"
#include "playback/DmxRecordingLookup.h"

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <memory>

class Look;
class LookAccumulator;
class TimelineFragment;
struct FixOrGroupKey;

// A DALI preset (element types 300 to 303): prepared once per element, then asked for the keyed
// entry of every device the element reaches. The order ranks a single device (768) over a group
// (512 - group number) over the whole interface (256).
class DaliPresetModule {
public:
    virtual ~DaliPresetModule() = default;
    virtual bool prepare(const TimelineFragment& fragment) = 0;
    virtual void emitDevice(quint32 fixtureElement, qint32 order, LookAccumulator& accumulator) = 0;
};
using DaliPresetFactory = std::function<std::unique_ptr<DaliPresetModule>()>;

namespace DaliPresets {
void registerModule(qint32 elementType, DaliPresetFactory factory);
std::unique_ptr<DaliPresetModule> create(qint32 elementType);
} // namespace DaliPresets

namespace CueCompiler {

inline constexpr qint32 SingleDeviceOrder = 768;
inline constexpr qint32 InterfaceOrder = 256;
inline constexpr qint32 GroupOrderBase = 512;

// What an ending fragment releases.
void addRelease(const TimelineFragment& fragment, LookAccumulator& accumulator);
// What a fragment starting at the compiled time plays. The generation is the queue entry's; the
// patch cache keeps a recording's channel layout per generation.
void addStart(const TimelineFragment& fragment, LookAccumulator& accumulator, qint32 generation);

// Walks a media-type element's targets: perMatrix for every pixel-matrix target (with its target
// number and pixel-matrix number), object targets for compositions and objects.
using PerMatrix = std::function<void(const TimelineFragment&, LookAccumulator&, qint32 targetNumber, quint32 pixelMatrix)>;
void addPixelMatrixTargets(const TimelineFragment& fragment, LookAccumulator& accumulator, const PerMatrix& perMatrix);
// One media entry for a pixel-matrix target of an element the controller renders itself.
void addMediaEntry(const TimelineFragment& fragment, LookAccumulator& accumulator, qint32 targetNumber,
                   quint32 pixelMatrix);
// The fixture elements of a scene element: the scene look's elements, within the target space or
// group when the key names one.
boost::dynamic_bitset<> sceneElementMask(const Look& look, const FixOrGroupKey& key);

// The channel layout of a recording element's frame array (one slice per target fixture element
// patched on a universe the recording holds, by element id), recorded in the patch cache for the
// generation and held under the cache's read lock.
PatchCache::Held<PatchCache::TargetMap> recordingLayout(const TimelineFragment& fragment,
                                                        const DmxRecordingInfo* recording, qint32 generation);

// The reference a media entry carries for a clip's colour temperature byte: t x 65536 / 255, kept
// within 16 bits (255 gives 65535, not 65536 with its low bits 0).
quint16 mediaTemperatureValue(quint32 temperature);

} // namespace CueCompiler
