#include "programming/presets/PresetParameterText.h"

#include "programming/presets/BokehPreset.h"
#include "programming/presets/CellsPreset.h"
#include "programming/presets/Gradient2DPreset.h"
#include "programming/presets/GradientMeshPreset.h"
#include "programming/presets/GradientNoisePreset.h"
#include "programming/presets/HuePresets.h"
#include "programming/presets/MediaPreset.h"
#include "programming/presets/RecordingPreset.h"
#include "programming/presets/RipplePreset.h"
#include "programming/presets/TextVideoPresets.h"
#include "programming/presets/TilesPreset.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/ColourPresets.h"
#include "programming/presets/looks/ChasePresets.h"
#include "programming/presets/looks/DaliLookPresets.h"
#include "programming/presets/looks/DirectColourPreset.h"
#include "programming/presets/looks/WavePresets.h"

#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

namespace {

template <class R>
std::optional<QString> textOf(const TimelineElParameters& parameters, QString (*summary)(const R&))
{
    if (const R* record = parameters.record<R>())
        return summary(*record);
    return std::nullopt;
}

} // namespace

std::optional<QString> presetParameterText(const TimelineElParameters& p)
{
    switch (p.type()) {
    case BurstPreset::ElementType:
        return textOf<BurstParameters>(p, &BurstPreset::summary);
    case CrossfadePreset::ElementType:
        return textOf<CrossfadeParameters>(p, &CrossfadePreset::summary);
    case DirectColourPreset::ElementType:
        return textOf<DirectColourParameters>(p, &DirectColourPreset::summary);
    case 15:
        return textOf<DmxRecordingParameters>(p, &RecordingPreset::summary);
    case 200:
        return textOf<MediaParameters>(p, &MediaPreset::summary);
    case Rainbow2DPreset::ElementType:
        return textOf<Rainbow2DParameters>(p, &Rainbow2DPreset::summary);
    case Gradient2DPreset::ElementType:
        return textOf<GradientParameters>(p, &Gradient2DPreset::summary);
    case ColourOnColour2DPreset::ElementType:
        return textOf<ColourOnColour2DParameters>(p, &ColourOnColour2DPreset::summary);
    case LiveVideoPreset::ElementType:
        return textOf<LiveVideoParameters>(p, &LiveVideoPreset::summary);
    case 207:
        return textOf<PerlinNoiseParameters>(p, &GradientNoisePreset::summary);
    case TextPreset::ElementType:
        return textOf<DynamicTextParameters>(p, &TextPreset::summary);
    case ColourChase2DPreset::ElementType:
        return textOf<ColourChase2DParameters>(p, &ColourChase2DPreset::summary);
    case TilesPreset::ElementType:
        return textOf<TilesParameters>(p, &TilesPreset::summary);
    case 215:
        return textOf<CellsParameters>(p, &CellsPreset::summary);
    case 216:
        return textOf<BokehParameters>(p, &BokehPreset::summary);
    case 217:
        return textOf<RippleParameters>(p, &RipplePreset::summary);
    case Burst2DPreset::ElementType:
        return textOf<Burst2DParameters>(p, &Burst2DPreset::summary);
    case 219:
        return textOf<GradientMeshParameters>(p, &GradientMeshPreset::summary);
    case DaliLevelPreset::ElementType:
        return textOf<DaliLevelParameters>(p, &DaliLevelPreset::summary);
    case DaliScenePreset::ElementType:
        return textOf<DaliSceneParameters>(p, &DaliScenePreset::summary);
    case DaliColourPreset::ElementType:
        return textOf<DaliRgbParameters>(p, &DaliColourPreset::summary);
    case DaliColourTemperaturePreset::ElementType:
        return textOf<DaliColourTemperatureParameters>(p, &DaliColourTemperaturePreset::summary);
    default:
        return std::nullopt;
    }
}
