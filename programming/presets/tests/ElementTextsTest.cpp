// The one-line element summaries of the timeline report, each case built from a real element
// record: chase, white levels, gradient percentages, strobe seconds, random and sparkle tails,
// scene and custom preset names from the project, a module's own summary, and unknown types.

#include "programming/presets/ElementTexts.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/ChangeKeys.h"
#include "programming/ContentRecords.h"
#include "programming/CustomPreset.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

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
