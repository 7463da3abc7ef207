#pragma once
// The hue presets: "Hue Fade" (type 10) goes once from a start hue to an end hue over the
// element, "Rainbow" (type 3) cycles the colour circle spread over the targets, "2D Rainbow"
// (type 201) cycles it with each pixel's phase taken from a contour. All three play the engine's
// hue tables 7, 8 and 9 on the colour channels with the saturation as their amplitude; intensity
// and colour temperature are static.

#include "programming/presets/ElementLookBuilder.h"

#include "programming/StaticPresetRecords.h"
#include "programming/TwoDEffectRecords.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <memory>

namespace HueFadePreset {
inline constexpr qint32 ElementType = 10;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const HueFadeParameters& parameters, int width, int height);
} // namespace HueFadePreset

namespace RainbowPreset {
inline constexpr qint32 ElementType = 3;
std::unique_ptr<LookPresetModule> create();
QPixmap icon(const RainbowParameters& parameters, int width, int height);
} // namespace RainbowPreset

namespace Rainbow2DPreset {
inline constexpr qint32 ElementType = 201;
std::unique_ptr<LookPresetModule> create();
QImage preview(const Rainbow2DParameters& parameters, int width, int height);
QPixmap icon(const Rainbow2DParameters& parameters, int width, int height);
QString summary(const Rainbow2DParameters& parameters);
} // namespace Rainbow2DPreset
