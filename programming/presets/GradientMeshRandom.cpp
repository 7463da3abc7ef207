#include "programming/presets/GradientMeshRandom.h"

#include "programming/presets/GradientMeshPreset.h"

TimelineElParameters randomGradientMeshParameters()
{
    constexpr qint32 GradientMeshType = 219;
    TimelineElParameters parameters;
    parameters.setType(GradientMeshType);
    if (auto* record = parameters.record<GradientMeshParameters>())
        *record = GradientMeshPreset::randomise();
    return parameters;
}
