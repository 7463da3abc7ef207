// The frame-array builders of the presets drawn pixel by pixel on the workstation.

#include "programming/presets/BokehPreset.h"
#include "programming/presets/BuildWork.h"
#include "programming/presets/CellsPreset.h"
#include "programming/presets/CustomPresetBuilder.h"
#include "programming/presets/GradientMeshPreset.h"
#include "programming/presets/GradientNoisePreset.h"
#include "programming/presets/MediaPreset.h"
#include "programming/presets/ParticlePreset.h"
#include "programming/presets/RecordingPreset.h"
#include "programming/presets/RipplePreset.h"

namespace CpuPresets {

namespace {

using Rebuild = int (*)(const TimelineFragment&, const TimelineBuilder::CancelFlag&);

FrameArrayBuilder builder(Rebuild rebuild)
{
    return [rebuild](const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32) {
        return builderResult(rebuild(fragment, cancel));
    };
}

} // namespace

void registerBuilders()
{
    FrameArrayBuilders::registerBuilder(207, builder(&GradientNoisePreset::rebuildFrameArray));
    FrameArrayBuilders::registerBuilder(215, builder(&CellsPreset::rebuildFrameArray));
    FrameArrayBuilders::registerBuilder(216, builder(&BokehPreset::rebuildFrameArray));
    FrameArrayBuilders::registerBuilder(217, builder(&RipplePreset::rebuildFrameArray));
    FrameArrayBuilders::registerBuilder(219, builder(&GradientMeshPreset::rebuildFrameArray));
    ParticlePreset::registerBuilders();
    MediaPreset::registerBuilders();
    RecordingPreset::registerBuilders();
    CustomPresetBuilder::registerBuilders();
}

} // namespace CpuPresets
