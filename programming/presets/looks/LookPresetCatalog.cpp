#include "programming/presets/looks/LookPresetCatalog.h"

#include "programming/presets/CueCompiler.h"
#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/ChasePresets.h"
#include "programming/presets/looks/ColourPresets.h"
#include "programming/presets/looks/DaliLookPresets.h"
#include "programming/presets/looks/DirectColourPreset.h"
#include "programming/presets/looks/WavePresets.h"
#include "programming/presets/LookPresetsPatterns.h"

#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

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
// The pattern presets' element types, registered by their own unit.
constexpr qint32 PatternTypes[] = {214, 9, 10, 3, 201, 2, 5, 4, 202, 208, 205};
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

    // Tiles, Flicker, the hue presets, Random, Sparkle, Strobe, 2D Gradient, Text and Live Video.
    registerLookPresetsPatterns();
}

void unregisterAll()
{
    for (qint32 type : LookTypes)
        LookPresets::registerModule(type, {});
    for (qint32 type : PatternTypes)
        LookPresets::registerModule(type, {});
    for (qint32 type : DaliTypes)
        DaliPresets::registerModule(type, {});
}

namespace {

template <class R, class F>
auto withRecord(const TimelineElParameters& parameters, F&& f) -> std::optional<decltype(f(std::declval<const R&>()))>
{
    if (const R* r = parameters.record<R>())
        return f(*r);
    return std::nullopt;
}

} // namespace

QPixmap icon(const TimelineElParameters& p, int width, int height)
{
    const auto draw = [width, height](auto function) {
        return [function, width, height](const auto& record) { return function(record, width, height); };
    };
    std::optional<QPixmap> pixmap;
    switch (p.type()) {
    case ColourGradientPreset::ElementType:
        pixmap = withRecord<ColourFanParameters>(p, draw(&ColourGradientPreset::icon));
        break;
    case ColourChasePreset::ElementType:
        pixmap = withRecord<ColourChaseParameters>(p, draw(&ColourChasePreset::icon));
        break;
    case ColourOnColourPreset::ElementType:
        pixmap = withRecord<ColourOnColourParameters>(p, draw(&ColourOnColourPreset::icon));
        break;
    case ColourPreset::ElementType:
        pixmap = withRecord<ColourParameters>(p, draw(&ColourPreset::icon));
        break;
    case BurstPreset::ElementType:
        pixmap = withRecord<BurstParameters>(p, draw(&BurstPreset::icon));
        break;
    case CrossfadePreset::ElementType:
        pixmap = withRecord<CrossfadeParameters>(p, draw(&CrossfadePreset::icon));
        break;
    case DirectColourPreset::ElementType:
        pixmap = withRecord<DirectColourParameters>(p, draw(&DirectColourPreset::icon));
        break;
    case ColourOnColour2DPreset::ElementType:
        pixmap = withRecord<ColourOnColour2DParameters>(p, draw(&ColourOnColour2DPreset::icon));
        break;
    case ColourChase2DPreset::ElementType:
        pixmap = withRecord<ColourChase2DParameters>(p, draw(&ColourChase2DPreset::icon));
        break;
    case Burst2DPreset::ElementType:
        pixmap = withRecord<Burst2DParameters>(p, draw(&Burst2DPreset::icon));
        break;
    default:
        break;
    }
    return pixmap.value_or(QPixmap());
}

} // namespace LookPresetCatalog
