#include "programming/presets/LookPresetsPatterns.h"

#include "programming/presets/FlickerPreset.h"
#include "programming/presets/Gradient2DPreset.h"
#include "programming/presets/HuePresets.h"
#include "programming/presets/SparkleStrobePresets.h"
#include "programming/presets/TextVideoPresets.h"
#include "programming/presets/TilesPreset.h"

void registerLookPresetsPatterns()
{
    LookPresets::registerModule(TilesPreset::ElementType, &TilesPreset::create);
    LookPresets::registerModule(FlickerPreset::ElementType, &FlickerPreset::create);
    LookPresets::registerModule(HueFadePreset::ElementType, &HueFadePreset::create);
    LookPresets::registerModule(RainbowPreset::ElementType, &RainbowPreset::create);
    LookPresets::registerModule(Rainbow2DPreset::ElementType, &Rainbow2DPreset::create);
    LookPresets::registerModule(RandomPreset::ElementType, &RandomPreset::create);
    LookPresets::registerModule(SparklePreset::ElementType, &SparklePreset::create);
    LookPresets::registerModule(StrobePreset::ElementType, &StrobePreset::create);
    LookPresets::registerModule(Gradient2DPreset::ElementType, &Gradient2DPreset::create);
    LookPresets::registerModule(TextPreset::ElementType, &TextPreset::create);
    LookPresets::registerModule(LiveVideoPreset::ElementType, &LiveVideoPreset::create);
    TilesPreset::installLayoutFunction();
}
