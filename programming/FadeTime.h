#pragma once
// Fade-time codes and skew timing shared by looks, look elements, cues and the playback engine.
//
// A fade-time code packs a time of up to about 9.6 hours (in the caller's unit; looks count in
// units of 10 ms) into 16 bits, exactly up to 8191 units and then in steps of 10, 100 and 1000
// units. Skew timing spreads one fade over the targets of an element or a look: each target gets
// its own fade and start delay from its position.

#include <QtCore/QtGlobal>

#include <vector>

// Bits 15, 14 and 13 pick the range, the rest count steps. Times beyond the largest code give
// 0xFFFF; a negative time passes its low 16 bits through.
quint16 fadeTimeToCode(qint32 time);
quint32 fadeTimeFromCode(quint16 code);

// Skew types ("Skew Type" list) and directions ("Skew Direction" list).
namespace SkewType {
inline constexpr uint None = 0;
inline constexpr uint Snaps = 1;
inline constexpr uint Individually = 2;
inline constexpr uint Wave = 3;
inline constexpr uint Spread = 4;
inline constexpr uint Staggered = 5;
inline constexpr uint Multispeed = 6;
} // namespace SkewType

namespace SkewDirection {
inline constexpr uint Forwards = 0;
inline constexpr uint Backwards = 1;
inline constexpr uint In = 2;
inline constexpr uint Out = 3;
inline constexpr uint Shuffled = 4;
} // namespace SkewDirection

// The fade and start delay of the target at `position` (0-based) of `targets`. `fade` comes in as
// the full time and goes out as the target's fade; `delay` is written alongside. For skew type 0,
// types above 6, an "In"/"Out" skew over at most two steps, or no targets at all nothing is
// written and the caller keeps its full time and its own delay. Buddies of 0 count as 1. The
// shuffled order is the one makeShuffledOrder built for the same targets, repeat and buddies.
void computeSkew(uint skewType, uint direction, uint& fade, int& delay, uint position, uint targets,
                 const std::vector<quint16>& shuffledOrder, uint repeat, uint buddies);

// The number of skew steps: `repeat` when it is 2 or more, else the targets divided by buddies,
// rounded up (buddies of 0 count as 1).
uint skewStepCount(uint targets, uint repeat, uint buddies);

// A reproducible random order of the skew steps for a seed: a permutation of 0 .. steps-1 whose
// last entry stays in place. The draws come from MT19937 seeded with the seed, each uniform draw
// from 0..m taking generator outputs, keeping their lowest bits and rejecting values above m, so
// the order is the same with every compiler and standard library.
void makeShuffledOrder(std::vector<quint16>& order, uint targets, int seed, uint repeat, uint buddies);
