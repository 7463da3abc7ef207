#pragma once
// The "2D Gradient" preset (type 202): a still gradient over a pixel matrix, each pixel taking
// the gradient's colour at its contour value, as plain look entries.

#include "programming/presets/ElementLookBuilder.h"

#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

#include <memory>

namespace Gradient2DPreset {
inline constexpr qint32 ElementType = 202;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const GradientParameters& parameters, int width, int height);
QString summary(const GradientParameters& parameters);
} // namespace Gradient2DPreset
