#include "ElementRecordCases.h"

namespace ProgrammingTest {

namespace {

template <class R>
RecordCase row(qint32 type, std::function<void(R&)> fill, bool equalMergeKeeps = true)
{
    return {type, [fill](TimelineElParameters& p) { fill(*p.record<R>()); }, equalMergeKeeps};
}

std::vector<RecordCase> staticPresetCases()
{
    using E = DirectColourParameters::Entry;
    using S = DirectColourParameters::State;
    return {
        row<ColourFanParameters>(1, [](auto& r) {
            r.gradient = filledGradient();
            r.buddy = 2;
            r.repeat = 3;
        }, false),
        row<RandomColourParameters>(2, [](auto& r) {
            r.colours = {filledColour()};
            r.loop = filledLoop();
            r.steps = 4;
            r.fade = 100;
            r.seed = 9;
            r.offsetStyle = 1;
            r.buddy = 2;
            r.repeat = 3;
            r.reverse = 1;
            r.generate();
        }),
        row<RainbowParameters>(3, [](auto& r) {
            r.startColour = filledColour();
            r.loop = filledLoop();
            r.offsetStyle = 2;
            r.reverseDirection = 1;
            r.buddy = 2;
            r.repeat = 3;
            r.reverseColour = 1;
            r.scale = 65536;
        }),
        row<StrobeParameters>(4, [](auto& r) {
            r.colour = filledColour();
            r.period = 200;
            r.duration = 50;
            r.transparent = 1;
        }),
        row<SparkleParameters>(5, [](auto& r) {
            r.sparkColour = filledColour();
            r.baseColour = filledColour(40);
            r.period = 300;
            r.density = 32768;
        }),
        row<ColourChaseParameters>(6, [](auto& r) {
            r.steps = {filledColour(), filledColour(50)};
            r.loop = filledLoop();
            r.fade = 30;
            r.offsetStyle = 1;
            r.buddy = 2;
            r.repeat = 3;
            r.reverse = 1;
            r.direction = 2;
        }),
        row<ColourOnColourParameters>(7, [](auto& r) {
            r.topColour = filledColour();
            r.baseColour = filledColour(60);
            r.loop = filledLoop();
            r.buddy = 2;
            r.repeat = 3;
            r.offsetStyle = 1;
            r.shape = 3;
            r.reverse = 1;
            r.pulseWidth = 50;
            r.phase = 90;
            r.invertPulse = 1;
        }),
        row<ColourParameters>(8, [](auto& r) {
            r.colour = filledColour();
            r.loop = filledLoop();
            r.effectShape = 1;
            r.effectBase = 100;
            r.effectSize = 50;
            r.offsetStyle = 1;
            r.reverse = 1;
            r.buddy = 2;
            r.repeat = 3;
        }),
        row<FlickerParameters>(9, [](auto& r) {
            r.gradient = filledGradient();
            r.period = 40;
            r.seed = 3;
            r.uniform = 1;
            r.sub = 4;
            r.first = 5;
            r.second = 6;
            r.third = 7;
            r.option = 1;
        }, false),
        row<HueFadeParameters>(10, [](auto& r) {
            r.startColour = filledColour();
            r.endColour = filledColour(70);
            r.reverse = 1;
        }),
        row<ColourParameters>(11, [](auto& r) {
            r.colour = filledColour(90);
            r.loop = filledLoop();
            r.effectShape = 4;
            r.effectBase = 3;
            r.effectSize = 1;
            r.offsetStyle = 3;
            r.reverse = 1;
            r.buddy = 4;
            r.repeat = 5;
        }),
        row<BurstParameters>(12, [](auto& r) {
            r.topColour = filledColour();
            r.baseColour = filledColour(80);
            r.loop = filledLoop();
            r.buddy = 2;
            r.repeat = 3;
            r.shape = 1;
            r.reverse = 1;
            r.phase = 4;
            r.pulseMode = 1;
            r.pulseWidth = 10;
            r.pulseSpeed = 5;
        }),
        row<CrossfadeParameters>(13, [](auto& r) {
            r.startColour = filledColour();
            r.endColour = filledColour(100);
        }),
        row<DirectColourParameters>(14, [](auto& r) {
            r.entries = {E{"Red", S::Value, 7}, E{"Dimmer", S::Value, 0}};
        }),
        row<DmxRecordingParameters>(15, [](auto& r) {
            r.recording = 3;
            r.loop = filledLoop();
            r.start = 100;
            r.end = 900;
        }),
    };
}

template <class R>
void fillFireflies(R& r)
{
    r.backgroundColour = filledColour();
    r.startColour = filledColour(30);
    r.endColour = filledColour(60);
    r.loop = filledLoop();
    r.count = 40;
    r.opacity = 0.5f;
    r.speed = 2.5f;
    r.duration = 1410;
    r.transparent = 1;
    r.seed = 77;
}

std::vector<RecordCase> twoDEffectCases()
{
    return {
        row<Rainbow2DParameters>(201, [](auto& r) {
            r.startColour = filledColour();
            r.loop = filledLoop();
            r.contour = filledContour();
            r.reverse = 1;
        }),
        row<GradientParameters>(202, [](auto& r) {
            r.gradient = filledGradient();
            r.contour = filledContour();
        }, false),
        row<StarfieldParameters>(203, [](auto& r) {
            r.spaceColour = filledColour();
            r.starColour = filledColour(30);
            r.speed = 5;
            r.starCount = 100;
            r.seed = 12345;
            r.spaceTransparent = 1;
            r.opacity = 0.75f;
        }),
        row<ColourOnColour2DParameters>(204, [](auto& r) {
            r.topColour = filledColour();
            r.baseColour = filledColour(30);
            r.loop = filledLoop();
            r.phase = 9;
            r.contour = filledContour();
            r.shape = 2;
            r.pulseWidth = 50;
            r.reverse = 1;
            r.invertPulse = 1;
        }),
        row<PerlinNoiseParameters>(207, [](auto& r) {
            r.gradient = filledGradient();
            r.loop = filledLoop();
            r.phase = 4;
            r.xScale = 1.5f;
            r.yScale = 2.5f;
            r.rate = 0.25f;
            r.depth = 6;
            r.option = 1;
            r.seed = 8;
        }, false),
        row<ColourChase2DParameters>(209, [](auto& r) {
            r.steps = {filledColour(), filledColour(40), filledColour(80)};
            r.loop = filledLoop();
            r.phase = 3;
            r.fade = 20;
            r.direction = 2;
            r.contour = filledContour();
            r.reverse = 1;
        }),
        row<FirefliesParameters>(211, [](auto& r) { fillFireflies(r); }),
        row<NebulaParameters>(212, [](auto& r) { fillFireflies(r); }),
        row<BubblesParameters>(213, [](auto& r) {
            r.backgroundColour = filledColour();
            r.loop = filledLoop();
            r.bubbleCount = 12;
            r.opacity = 0.5f;
            r.speed = 1.5f;
            r.duration = 2350;
            r.transparent = 1;
            r.seed = 4;
        }),
        row<TilesParameters>(214, [](auto& r) {
            r.gradient = filledGradient();
            r.loop = filledLoop();
            r.fade = 10;
            r.steps = 4;
            r.option = 1;
            r.tileWidth = 8;
            r.tileHeight = 6;
            r.tileSplits = 2;
            r.seed = 3;
        }, false),
        row<CellsParameters>(215, [](auto& r) {
            r.gradient = filledGradient();
            r.loop = filledLoop();
            r.cellCount = 30;
            r.fillStyle = 1;
            r.nucleusRadius = 4;
            r.seed = 2;
        }, false),
        row<BokehParameters>(216, [](auto& r) {
            r.gradient = filledGradient();
            r.backgroundColour = filledColour();
            r.loop = filledLoop();
            r.count = 30;
            r.size = 10;
            r.sizeVariance = 5;
            r.depth = 60;
            r.seed = 9;
        }, false),
        row<RippleParameters>(217, [](auto& r) {
            r.loop = filledLoop();
            r.backgroundColour = filledColour();
            r.gradient = filledGradient();
            r.antialiasing = 1;
            r.fadeOut = 2;
            r.rippleCount = 3;
            r.speed = 4.5f;
            r.width = 5;
            r.type = 1;
            r.lifetime = 700;
            r.positionSeed = 6;
            r.filled = 1;
        }, false),
        row<Burst2DParameters>(218, [](auto& r) {
            r.topColour = filledColour();
            r.baseColour = filledColour(50);
            r.loop = filledLoop();
            r.phase = 2;
            r.contour = filledContour();
            r.reverse = 1;
            r.shape = 3;
            r.pulseMode = 1;
            r.pulseWidth = 10;
            r.pulseSpeed = 4;
        }),
        row<GradientMeshParameters>(219, [](auto& r) {
            r.colours = {filledColour(), filledColour(90)};
            r.loop = filledLoop();
            r.xPoints = 3;
            r.yPoints = 4;
            r.interpolate = 1;
            r.colourChanges = 5;
            r.colourChangeVariance = 6;
            r.weightVariance = 7;
            r.dynamicWeights = 1;
            r.dynamicWeightRate = 8;
            r.seed = 9;
        }),
    };
}

std::vector<RecordCase> contentCases()
{
    CustomPreset::Property level;
    level.kind = CustomPreset::Integer;
    level.intValue = 5;
    CustomPreset::Properties properties;
    properties.emplace(QStringLiteral("level"), level);

    RecordCase custom = row<Script2DParameters>(206, [properties](auto& r) {
        r.customPreset = 3;
        r.loop = filledLoop();
        r.properties = properties;
    });
    // Different presets leave no property to keep: the edit rebuilds every target's set empty.
    custom.afterWhollyMixed = [](TimelineElParameters& p) { p.record<Script2DParameters>()->properties.clear(); };

    return {
        row<SceneParameters>(100, [](auto& r) { r.scene = 7; }),
        row<MediaParameters>(200, [](auto& r) {
            r.mediaClip = 2;
            r.loop = filledLoop();
            r.start = 100;
            r.end = 900;
            r.direction = 1;
            r.temperature = 3;
            r.flip = 1;
            r.mirror = 1;
            r.cropLeft = 1;
            r.cropRight = 2;
            r.cropTop = 3;
            r.cropBottom = 4;
            r.blackLevel = 5;
            r.audioCategory = 1;
        }),
        row<LiveVideoParameters>(205, [](auto& r) {
            r.xOffset = 1;
            r.yOffset = 2;
            r.cropLeft = 3;
            r.cropRight = 4;
            r.cropTop = 5;
            r.cropBottom = 6;
            r.blackLevel = 7;
        }),
        custom,
        row<DynamicTextParameters>(208, [](auto& r) {
            r.baseColour = filledColour();
            r.textColour = filledColour(40);
            r.loop = filledLoop();
            r.textSlot = 5;
            r.text.setText("Now <time>");
            r.properties.font = 2;
            r.properties.scroll = 4;
            r.properties.seamless = 1;
            r.properties.alignment = 1;
            r.properties.orientation = 1;
            r.properties.flip = 1;
            r.properties.mirror = 1;
            r.properties.offset = 7;
            r.properties.mode = 2;
            r.properties.blend = 3;
        }, false),
        row<ParticleParameters>(210, [](auto& r) { r.system = filledParticleSystem(); }),
        row<DaliLevelParameters>(300, [](auto& r) {
            r.level = 100;
            r.timing = 4;
        }),
        row<DaliSceneParameters>(301, [](auto& r) {
            r.scene = 3;
            r.timing = 5;
        }),
        row<DaliRgbParameters>(302, [](auto& r) {
            r.colour = filledColour();
            r.timing = 6;
        }),
        row<DaliColourTemperatureParameters>(303, [](auto& r) {
            r.level = 10;
            r.colourTemperature = 300;
            r.timing = 7;
        }),
    };
}

} // namespace

std::vector<RecordCase> allRecordCases()
{
    std::vector<RecordCase> cases = staticPresetCases();
    for (auto* more : {twoDEffectCases, contentCases}) {
        auto rows = more();
        cases.insert(cases.end(), rows.begin(), rows.end());
    }
    return cases;
}

} // namespace ProgrammingTest
