// The one-line element summaries of the timeline report, each case built from a real element
// record: chase, white levels, gradient percentages, strobe seconds, random and sparkle tails,
// scene and custom preset names from the project, the summaries of the preset modules that write
// their own (with clip and recording names from the project), and unknown types.

#include "programming/presets/ElementTexts.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetParameterText.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/ChangeKeys.h"
#include "programming/ContentRecords.h"
#include "programming/CustomPreset.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"
#include "model/ObjectFolder.h"
#include "programming/FontData.h"
#include "playback/DmxRecordingLookup.h"

namespace {

template <class R>
TimelineElParameters element(qint32 type, const std::function<void(R&)>& fill)
{
    TimelineElParameters p;
    p.setType(type);
    fill(*p.record<R>());
    return p;
}

const RGBData Red(255, 0, 0);
const RGBData Blue(0, 0, 255);

ContourParameters radial()
{
    ContourParameters c;
    c.kind = ContourParameters::Radial;
    return c;
}

} // namespace

TEST(ElementTexts, StaticPresetsReadAsTheReportShowsThem)
{
    struct Case {
        const char* what;
        TimelineElParameters parameters;
        QString text;
    };
    const std::vector<Case> cases = {
        {"chase", element<ColourChaseParameters>(6, [](auto& c) {
             c.steps = {Red, Blue};
             c.loop = {true, 1500};
             c.offsetStyle = 2;
             c.buddy = 1;
             c.repeat = 1;
         }),
         "Step 1 (255,0,0), Step 2 (0,0,255), Period 1.5s, Fade 0s, Offset Style Chaser, Buddy 1, Repeat All"},
        {"bouncing chase", element<ColourChaseParameters>(6, [](auto& c) {
             c.steps = {Red};
             c.loop = {false, 3};
             c.fade = 250;
             c.repeat = 4;
             c.direction = 2;
         }),
         "Step 1 (255,0,0), Count 3, Fade 0.25s, Offset Style None, Buddy 0, Repeat 4, Bounce"},
        {"white of (1,1,1)", element<ColourParameters>(8, [](auto& c) { c.colour = RGBData(1, 1, 1); }),
         "Level 0, Temperature 128, Effect None"},
        {"white of (255,0,0)", element<ColourParameters>(8, [](auto& c) { c.colour = Red; }),
         "Level 255, Temperature 128, Effect None"},
        {"colour with an effect", element<ColourParameters>(11, [](auto& c) {
             c.colour = Blue;
             c.effectShape = 1;
             c.loop = {true, 2000};
             c.effectBase = 10;
             c.effectSize = 20;
             c.offsetStyle = 1;
             c.buddy = 2;
             c.repeat = 1;
             c.reverse = 1;
         }),
         "Colour (0,0,255), Effect Sine, Period 2s, Base 10, Size 20, Offset Style Spread, Buddy 2, Repeat All, Reverse"},
        {"gradient stops", element<ColourFanParameters>(1, [](auto& g) {
             g.gradient.addPoint(32767, Red);
             g.gradient.addPoint(65535, Blue);
             g.buddy = 3;
             g.repeat = 2;
         }),
         "(255,0,0) at 49%, (0,0,255) at 100%, Buddy 3, Repeat 2"},
        {"strobe", element<StrobeParameters>(4, [](auto& s) {
             s.colour = Red;
             s.period = 1100;
             s.duration = 50;
             s.transparent = 1;
         }),
         "Colour (255,0,0), Period 1.1s, Duration 0.05s, Transparent"},
        {"random by count without spread", element<RandomColourParameters>(2, [](auto& r) {
             r.loop = {false, 5};
             r.steps = 4;
             r.fade = 1000;
             r.buddy = 9;
             r.seed = 77;
         }),
         "Count 5, Steps 4, Fade 1s, Offset Style None, Seed 77"},
        {"sparkle without colours", element<SparkleParameters>(5, [](auto& s) {
             s.sparkColour = RGBData(1, 2, 3, 0);
             s.baseColour = RGBData(4, 5, 6, 0);
             s.period = 500;
             s.density = 32768;
         }),
         "Background Colour (transparent), Spark Colour (transparent), Period 0.5s, Density 50%"},
        {"hue fade", element<HueFadeParameters>(10, [](auto& h) {
             h.startColour = Red;
             h.endColour = Blue;
             h.reverse = 1;
         }),
         "Start Colour (255,0,0), End Colour (0,0,255), Reverse"},
        {"starfield", element<StarfieldParameters>(203, [](auto& s) {
             s.spaceColour = Blue;
             s.starColour = Red;
             s.speed = 1000;
             s.starCount = 40;
             s.seed = 3;
             s.opacity = 0.5f;
         }),
         "Space Colour (0,0,255), Star Colour (255,0,0), Space Transparent No, Opacity 0.5, Speed 20, Star Count 40, Seed 3"},
        {"nebula", element<NebulaParameters>(212, [](auto& n) {
             n.loop = {true, 4000};
             n.count = 12;
             n.opacity = 1;
             n.speed = 2.5f;
             n.duration = 3000;
             n.transparent = 1;
             n.seed = 8;
         }),
         "Start Colour (0,0,0), End Colour (0,0,0), Background Colour (0,0,0), Background Transparent Yes, Period 4s, "
         "Opacity 1, Speed 2.5, Duration 3000, Particle Count 12, Seed 8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineElementText(c.parameters), c.text) << c.what;

    TimelineElParameters particle;
    particle.setType(210);
    EXPECT_EQ(timelineElementText(particle), QStringLiteral("Whoosh!"));
    for (qint32 type : {16, 99, 1000}) {
        TimelineElParameters other;
        other.setType(type);
        EXPECT_EQ(timelineElementText(other), QString()) << type;
    }
}

class ElementTextsInProject : public ModelTest::ProjectDatabase {};

TEST_F(ElementTextsInProject, ScenesAndCustomPresetsAreNamedFromTheProjectAndElementsFoundById)
{
    CustomPreset preset;
    preset.setUserName(QStringLiteral("Aurora"));
    const quint32 presetId = add(CustomPreset::ArrayId, preset);
    EXPECT_EQ(timelineElementText(element<Script2DParameters>(206, [presetId](auto& s) { s.customPreset = presetId; })),
              QStringLiteral("Preset \"Aurora\""));

    Timeline timeline;
    timeline.setLength(10000);
    TimelineEl el;
    el.parameters = element<StrobeParameters>(4, [](auto& s) { s.period = 1100; });
    ChangeKeys keys;
    timeline.addElement(el, 0, 2000, 0, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
    const quint32 timelineId = add(Timeline::ArrayId, timeline);
    EXPECT_TRUE(timelineElementTextById(timelineId, 0).contains(QStringLiteral("Period 1.1s")));
    EXPECT_THROW(timelineElementTextById(timelineId, 5), std::runtime_error);
    EXPECT_EQ(timelineElementTextById(timelineId + 1, 0), QString());
}

TEST_F(ElementTextsInProject, PresetsWithTheirOwnSummaryReadAsTheirModuleWritesIt)
{
    MediaClip clip;
    clip.setUserName(QStringLiteral("Intro"));
    clip.setUserNumber(3);
    const quint32 clipId = add(7, clip);
    FontData font;
    font.setUserName(QStringLiteral("Sans 12"));
    const quint32 fontId = add(11, font);
    DmxRecordingLookup::install([](quint32 number) -> std::optional<DmxRecordingInfo> {
        if (number != 4)
            return std::nullopt;
        DmxRecordingInfo info;
        info.number = 4;
        info.name = QStringLiteral("Take 1");
        return info;
    });
    struct Uninstall {
        ~Uninstall() { DmxRecordingLookup::install({}); }
    } uninstall;

    struct Case {
        const char* what;
        TimelineElParameters parameters;
        QString text;
    };
    const std::vector<Case> cases = {
        {"recording", element<DmxRecordingParameters>(15, [](auto& r) {
             r.recording = 4;
             r.loop = {true, 2000};
             r.start = 1500;
             r.end = 3000;
         }),
         "Recording \"Take 1\", Period 2s, In Time 1.5, Out Time 3"},
        {"media", element<MediaParameters>(200, [clipId](auto& m) {
             m.mediaClip = clipId;
             m.loop = {false, 2};
             m.start = 500;
             m.end = 4000;
             m.direction = 2;
             m.flip = 1;
             m.temperature = 128;
         }),
         "Clip \"Intro\", Count 2, In Time 0.5s, Out Time 4s, Bounce, Flip, Temperature 128"},
        {"2D rainbow", element<Rainbow2DParameters>(201, [](auto& r) {
             r.startColour = Red;
             r.loop = {true, 1500};
             r.contour = radial();
             r.reverse = 1;
         }),
         "Start Colour (255,0,0), Period 1.5s, Radial, Repeat Style None, Backwards"},
        {"2D gradient", element<GradientParameters>(202, [](auto& g) {
             g.gradient.addPoint(0, Red);
             g.gradient.addPoint(65535, Blue);
             g.contour.angle = 90;
         }),
         "(255,0,0) at 0%, (0,0,255) at 100%, Type Linear, Angle 90, Repeat Style None"},
        {"2D wave", element<ColourOnColour2DParameters>(204, [](auto& w) {
             w.baseColour = RGBData(1, 2, 3, 0);
             w.topColour = Blue;
             w.loop = {true, 1000};
             w.phase = 10;
             w.contour = radial();
             w.shape = 1;
             w.pulseWidth = 50;
             w.invertPulse = 1;
         }),
         "Background Colour (transparent), Top Colour (0,0,255), Period 1s, Phase Shift 10, Type Radial, Repeat Style "
         "None, Shape Sine, Pulse Width 50%, Invert Pulse"},
        {"live video", element<LiveVideoParameters>(205, [](auto& v) {
             v.xOffset = 3;
             v.yOffset = 4;
             v.blackLevel = 5;
         }),
         "X Offset 3, Y Offset 4, Black Level 5"},
        {"perlin noise", element<PerlinNoiseParameters>(207, [](auto& n) {
             n.gradient.addPoint(32767, Red);
             n.phase = 5;
             n.xScale = 0.5f;
             n.yScale = 2;
             n.depth = 3;
             n.rate = 0.25f;
             n.seed = 9;
         }),
         "(255,0,0) at 49%, Phase Shift 5, X Scale 0.5, Y Scale 2, Depth 3, Rate 0.25, Seed 9"},
        {"text", element<DynamicTextParameters>(208, [fontId](auto& t) {
             // The record keeps the text colour first and the background second.
             t.baseColour = Red;
             t.textColour = RGBData(1, 2, 3, 0);
             t.text.setText(QStringLiteral("Hello %2"));
             t.loop = {true, 2500};
             t.properties.scroll = 4;
             t.properties.alignment = 1;
             t.properties.mode = 1;
             t.properties.font = qint32(fontId);
         }),
         "Background Colour (transparent), Text Colour (255,0,0), Text \"Hello %2\", Sans 12, Period 2.5s, Horizontal, "
         "Static, Align Center, Change On Loop"},
        {"2D chase", element<ColourChase2DParameters>(209, [](auto& c) {
             c.steps = {Red, Blue};
             c.loop = {false, 3};
             c.fade = 250;
             c.contour = radial();
             c.direction = 1;
             c.reverse = 1;
         }),
         "Step 1 (255,0,0), Step 2 (0,0,255), Count 3, Fade 0.25s, Phase Shift 0, Radial, Repeat Style None, "
         "Backwards, Reverse Direction"},
        {"tiles", element<TilesParameters>(214, [](auto& t) {
             t.gradient.addPoint(65535, Blue);
             t.loop = {true, 2000};
             t.tileWidth = 4;
             t.tileHeight = 2;
             t.tileSplits = 1;
             t.steps = 8;
             t.fade = 500;
             t.seed = 7;
         }),
         "(0,0,255) at 100%, Period 2s, Width 4, Height 2, Splits 1, Step Count 8, Fade Time 0.5s, Seed 7"},
        {"cells", element<CellsParameters>(215, [](auto& c) {
             c.loop = {false, 4};
             c.cellCount = 12;
             c.fillStyle = 1;
             c.seed = 3;
         }),
         "Count 4, Cell Count 12, Seed 3"},
        {"bokeh with a transparent background", element<BokehParameters>(216, [](auto& b) {
             b.backgroundColour = RGBData(1, 2, 3, 0);
         }),
         "Background Colour (1,2,3), Count 1, Item Count 20, Item Size 20, Item Size Variance 20, Depth 40%, Seed 0"},
        {"ripple", element<RippleParameters>(217, [](auto& r) {
             r.loop = {true, 3000};
             r.antialiasing = 1;
             r.fadeOut = 1;
             r.rippleCount = 5;
             r.speed = 1.5f;
             r.width = 2;
             r.type = 1;
             r.lifetime = 1000;
             r.positionSeed = 6;
             r.filled = 1;
         }),
         "Period 3s, Anti-aliasing Enabled, Ripple fade Linear, Ripples 5, Speed 1.5, Width 2, Ripple type Gradient, "
         "Ripple lifetime 1000, Position seed 6, Infinite Yes"},
        {"2D burst", element<Burst2DParameters>(218, [](auto& b) {
             b.baseColour = Red;
             b.topColour = Blue;
             b.loop = {false, 1};
             b.contour = radial();
             b.shape = 3;
             b.pulseWidth = 30;
             b.pulseSpeed = 2;
             b.reverse = 1;
         }),
         "Background Colour (255,0,0), Top Colour (0,0,255), Count 1, Phase Shift 0, Type Radial, Repeat Style None, "
         "Shape Square, Pulse Width 30%, Pulse Speed 2, Backwards"},
        {"gradient mesh", element<GradientMeshParameters>(219, [](auto& g) { g.colours = {Red, Blue}; }), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineElementText(c.parameters), c.text) << c.what;

    // Every type whose module writes its summary is handed to it, and no other.
    for (const ElementTypeInfo& info : elementTypes()) {
        TimelineElParameters p;
        p.setType(info.type);
        EXPECT_EQ(presetParameterText(p).has_value(), info.ownSummary) << info.type;
        if (info.ownSummary) {
            EXPECT_EQ(timelineElementText(p), presetParameterText(p).value_or(QStringLiteral("<none>"))) << info.type;
        }
    }
}
