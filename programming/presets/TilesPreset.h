#pragma once
// The "Tiles" preset (type 214): the pixel matrix cut into a grid of tiles, some halved once or
// more, every tile stepping through one of several random colour sequences taken from a
// gradient at its own random phase. The build hands the engine the sequences and one sequence
// reference per pixel; the same layout feeds the engine's tiles media player, so the compiled
// looks and the played content agree.

#include "programming/presets/ElementLookBuilder.h"

#include "playback/MediaPlayerInitParams.h"
#include "programming/TwoDEffectRecords.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <memory>
#include <optional>
#include <vector>

namespace TilesPreset {

inline constexpr qint32 ElementType = 214;
// The tile grid the content player's layout covers (the engine hook gets no target size).
inline constexpr qint32 PlayerGrid = 16;
// Larger tables (a huge matrix of one-pixel tiles) are refused rather than allocated.
inline constexpr quint64 TableLimit = quint64(1) << 24;

struct Layout {
    quint8 tileWidth = 1;  // 0 counts as 1
    quint8 tileHeight = 1; // 0 counts as 1
    quint8 splits = 0;
    quint8 sequenceCount = 0;
    qint32 columns = 0;
    qint32 rows = 0;
    quint32 tableSize = 0;
    std::vector<quint16> table;
    qint32 cycle = 1; // ticks
    qint32 steps = 1;
    qint32 hold = 4095;
    // Per sequence: its step colours at full brightness and their intensities (16.16).
    std::vector<std::vector<RGBData>> colours;
    std::vector<std::vector<quint32>> intensities;
};

// The layout for a matrix of width x height and an element of that duration; nothing when the
// table would be larger than TableLimit.
std::optional<Layout> layout(const TilesParameters& parameters, qint32 durationMs, qint32 width, qint32 height);
// The table index of the tile holding pixel (x, y); nothing outside the tile grid.
std::optional<quint32> tileIndex(const Layout& layout, qint32 x, qint32 y);

// The layout the engine's tiles media player plays, over PlayerGrid x PlayerGrid tiles; its
// colours are the step colours at their intensity.
TilesLayout computeTilesLayout(const TilesParameters& parameters, qint32 durationMs);
// Installs computeTilesLayout in the engine's hook.
void installLayoutFunction();

std::unique_ptr<LookPresetModule> create();

QImage preview(const TilesParameters& parameters, int width, int height);
QPixmap icon(const TilesParameters& parameters, int width, int height);
QString summary(const TilesParameters& parameters);

} // namespace TilesPreset
