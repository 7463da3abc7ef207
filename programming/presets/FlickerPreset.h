#pragma once
// The "Flicker" preset (type 9): the engine's flicker effect on the intensity of every fixture
// element, and the colour following a 20-step sequence taken from a gradient. Each fixture
// element gets its own seeded phase unless the flicker is uniform, so the same seed and target
// order give the same phases on every build.

#include "programming/presets/ElementLookBuilder.h"

#include "programming/StaticPresetRecords.h"

#include <QtGui/QPixmap>

#include <memory>

namespace FlickerPreset {

inline constexpr qint32 ElementType = 9;
inline constexpr int SequenceLength = 20;
inline constexpr const char* TemplateImage = ":/images/flicker_preset_template.png";

std::unique_ptr<LookPresetModule> create();

// The template image scaled to w x h with every pixel replaced by the gradient's colour at the
// pixel's red byte x 257; unpainted when the template cannot be loaded.
QPixmap icon(const FlickerParameters& parameters, int width, int height);

} // namespace FlickerPreset
