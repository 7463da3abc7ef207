#include "programming/presets/looks/LookPresetCatalog.h"

#include "programming/presets/CueCompiler.h"
#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/ChasePresets.h"
#include "programming/presets/looks/ColourPresets.h"
#include "programming/presets/looks/DaliLookPresets.h"
#include "programming/presets/looks/DirectColourPreset.h"
#include "programming/presets/looks/WavePresets.h"

#include <initializer_list>

namespace LookPresetCatalog {

namespace {

template <class Module>
void registerLook(qint32 type)
{
    LookPresets::registerModule(type, [] { return std::make_unique<Module>(); });
}

template <class Module>
void registerDali()
{
    DaliPresets::registerModule(Module::ElementType, [] { return std::make_unique<Module>(); });
}

constexpr qint32 LookTypes[] = {ColourGradientPreset::ElementType,
                                ColourChasePreset::ElementType,
                                ColourOnColourPreset::ElementType,
                                ColourPreset::WhiteElementType,
                                ColourPreset::ElementType,
                                BurstPreset::ElementType,
                                CrossfadePreset::ElementType,
                                DirectColourPreset::ElementType,
                                ColourOnColour2DPreset::ElementType,
                                ColourChase2DPreset::ElementType,
                                Burst2DPreset::ElementType};
constexpr qint32 DaliTypes[] = {DaliLevelPreset::ElementType, DaliScenePreset::ElementType,
                                DaliColourPreset::ElementType, DaliColourTemperaturePreset::ElementType};

} // namespace

void registerAll()
{
    registerLook<ColourGradientPreset>(ColourGradientPreset::ElementType);
    registerLook<ColourChasePreset>(ColourChasePreset::ElementType);
    registerLook<ColourOnColourPreset>(ColourOnColourPreset::ElementType);
    registerLook<ColourPreset>(ColourPreset::WhiteElementType);
    registerLook<ColourPreset>(ColourPreset::ElementType);
    registerLook<BurstPreset>(BurstPreset::ElementType);
    registerLook<CrossfadePreset>(CrossfadePreset::ElementType);
    registerLook<DirectColourPreset>(DirectColourPreset::ElementType);
    registerLook<ColourOnColour2DPreset>(ColourOnColour2DPreset::ElementType);
    registerLook<ColourChase2DPreset>(ColourChase2DPreset::ElementType);
    registerLook<Burst2DPreset>(Burst2DPreset::ElementType);

    registerDali<DaliLevelPreset>();
    registerDali<DaliScenePreset>();
    registerDali<DaliColourPreset>();
    registerDali<DaliColourTemperaturePreset>();

    // The pattern presets' own unit (wired in when it lands):
    // registerLookPresetsPatterns();
}

void unregisterAll()
{
    for (qint32 type : LookTypes)
        LookPresets::registerModule(type, {});
    for (qint32 type : DaliTypes)
        DaliPresets::registerModule(type, {});
}

} // namespace LookPresetCatalog
