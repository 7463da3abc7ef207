// The record type of every element type code. Each record family adds its registrations here.

#include "programming/ElementRecord.h"
#include "programming/ContentRecords.h"
#include "programming/ParticleSystem.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TwoDEffectRecords.h"

void registerBuiltInElementRecords()
{
    registerElementRecord<ColourFanParameters>(1);
    registerElementRecord<RandomColourParameters>(2);
    registerElementRecord<RainbowParameters>(3);
    registerElementRecord<StrobeParameters>(4);
    registerElementRecord<SparkleParameters>(5);
    registerElementRecord<ColourChaseParameters>(6);
    registerElementRecord<ColourOnColourParameters>(7);
    registerElementRecord<ColourParameters>(8);
    registerElementRecord<FlickerParameters>(9);
    registerElementRecord<HueFadeParameters>(10);
    registerElementRecord<ColourParameters>(11);
    registerElementRecord<BurstParameters>(12);
    registerElementRecord<CrossfadeParameters>(13);
    registerElementRecord<DirectColourParameters>(14);
    registerElementRecord<DmxRecordingParameters>(15);

    registerElementRecord<SceneParameters>(100);

    registerElementRecord<MediaParameters>(200);
    registerElementRecord<Rainbow2DParameters>(201);
    registerElementRecord<GradientParameters>(202);
    registerElementRecord<StarfieldParameters>(203);
    registerElementRecord<ColourOnColour2DParameters>(204);
    registerElementRecord<LiveVideoParameters>(205);
    registerElementRecord<Script2DParameters>(206);
    registerElementRecord<PerlinNoiseParameters>(207);
    registerElementRecord<DynamicTextParameters>(208);
    registerElementRecord<ColourChase2DParameters>(209);
    registerElementRecord<ParticleParameters>(210);
    registerElementRecord<FirefliesParameters>(211);
    registerElementRecord<NebulaParameters>(212);
    registerElementRecord<BubblesParameters>(213);
    registerElementRecord<TilesParameters>(214);
    registerElementRecord<CellsParameters>(215);
    registerElementRecord<BokehParameters>(216);
    registerElementRecord<RippleParameters>(217);
    registerElementRecord<Burst2DParameters>(218);
    registerElementRecord<GradientMeshParameters>(219);

    registerElementRecord<DaliLevelParameters>(300);
    registerElementRecord<DaliSceneParameters>(301);
    registerElementRecord<DaliRgbParameters>(302);
    registerElementRecord<DaliColourTemperatureParameters>(303);
}
