// The live look editor on a real project database and the process's playback engine (real play
// elements, stepping mode): function caches and ranges over small models, edits of one, two and
// three functions, effects and their spread, releases, DALI and intensity-and-colour edits, and
// what reaches the engine's editor playback, read after a synchronise.

#include "editor/Editor.h"
#include "editor/EditorSupport.h"

#include "editor/tests/EditorTestSupport.h"
#include "playback/tests/EngineProjectSupport.h"

#include "dali/DaliVocabulary.h"
#include "fixtures/Function.h"
#include "selection/SelectionManager.h"

using namespace EditorTest;

namespace {

class TestProvider : public LookProvider {
public:
    LookReference getLook() const override
    {
        return LookReference::make(look, [](const std::shared_ptr<Look>& l) -> const Look* { return l.get(); });
    }
    std::shared_ptr<Look> look = std::make_shared<Look>();
};

class LiveEditor : public EngineTest::EngineProjectTest {
protected:
    LiveEditor() : EngineProjectTest(true) {}
    EngineHooks hooks() override { return {}; }

    void SetUp() override
    {
        EngineProjectTest::SetUp();
        for (const StandardFunction& f : standardFunctions())
            add(Function::ArrayId, Function(QString::fromUtf8(f.name), 1u << f.group), f.id);
        selection = std::make_unique<SelectionManager>(std::list<std::pair<unsigned, unsigned>>{{3, 60000}, {6, 1000}});
    }
    void TearDown() override
    {
        delete Editor::instance();
        selection.reset();
        EngineProjectTest::TearDown();
    }

    // The editor over the project as it stands, with the engine running and a provider attached.
    Editor& start()
    {
        engine.activate(QStringLiteral("/p"));
        run();
        // The process engine's operations, with every posted look recorded on the way.
        Editor::Engine engineOps = Editor::playbackEngine();
        engineOps.postLook = [this, post = engineOps.postLook](const Look& look, bool whole) {
            posted.emplace_back(look, whole);
            post(look, whole);
        };
        Editor* e = Editor::create(
            selection.get(), [this](quint32 id) { return order.count(id) ? order[id] : 0u; }, engineOps);
        QObject::connect(e, &Editor::lookModified, [this](int s) { modified.push_back(s); });
        e->rebuild();
        e->setLookProvider(provider);
        return *e;
    }
    void select(std::initializer_list<quint32> elements)
    {
        IdBitset bits(60000);
        for (quint32 e : elements)
            bits.set(e);
        selection->select(3, bits, SelectionManager::Select | SelectionManager::ClearFirst);
    }
    void selectAndTell(Editor& editor, std::initializer_list<quint32> elements)
    {
        QObject::connect(selection.get(), &SelectionManager::selectionChanged, &editor, &Editor::onSelectionChanged,
                         Qt::UniqueConnection);
        select(elements);
    }
    quint32 element(quint32 fixtureId, std::size_t i = 0) { return fixture(fixtureId)->getElementIds().at(i); }
    int rangeIndex(const Editor& editor, quint32 function, const QString& name)
    {
        std::vector<EditRangeInfo> ranges;
        editor.getEditRanges(function, ranges);
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].name == name)
                return int(i);
        return -1;
    }
    const ParamState& state(const Editor& editor, quint32 elementId, quint32 function)
    {
        return editor.dmxCache().find(elementId)->states.at(function);
    }
    // The level the engine's element shows for the function, after the engine ran every post.
    std::optional<quint16> live(quint32 elementId, quint32 function)
    {
        PlaybackAPI::sync();
        const quint64 v = PlaybackAPI::elementParameterValue(qint32(elementId), function);
        return (v >> 32) ? std::optional<quint16>(quint16(v)) : std::nullopt;
    }
    static EditValue at(int range, int position)
    {
        EditValue v;
        v.rangeIndex = range;
        v.position = position;
        return v;
    }

    std::unique_ptr<SelectionManager> selection;
    std::shared_ptr<TestProvider> provider = std::make_shared<TestProvider>();
    std::map<quint32, quint32> order;
    std::vector<int> modified;
    std::vector<std::pair<Look, bool>> posted;
};

TEST_F(LiveEditor, RangesAreSharedByNameAndWrapRoundTheChannel)
{
    const quint32 a = addFixture(addModel(model(QStringLiteral("Wrap"), {{11, wrappingWheel()}})));
    const quint32 b = addFixture(addModel(model(QStringLiteral("Plain"), {{11, plainWheel()}})));
    Editor& editor = start();
    selectAndTell(editor, {element(a)});

    std::vector<EditRangeInfo> ranges;
    editor.getEditRanges(11, ranges);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].name, QStringLiteral("Red"));
    // Wrap width: (end of slot 0) - (start of the last slot) + 256.
    EXPECT_EQ(ranges[0].width, 19u - 240u + 256u);
    EXPECT_EQ(ranges[0].flags & (EditRange::EDIT_WRAP | EditRange::Wide), quint32(EditRange::EDIT_WRAP | EditRange::Wide));
    EXPECT_EQ(Editor::defaultRangeIndex(ranges), 2); // "Open" is the default slot

    // The first part of the wrapping range lies in the last slot: position 0 is its start; the
    // rest is slot 0, and the position reads back from the level.
    editor.editFunction(11, at(0, 0));
    EXPECT_EQ(state(editor, element(a), 11).level, 240);
    EXPECT_EQ(live(element(a), 11), std::optional<quint16>(240));
    editor.editFunction(11, at(0, 0xC000));
    EXPECT_EQ(state(editor, element(a), 11).level, 10);
    std::vector<EditValue> values;
    editor.getFunctionValues(11, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].rangeIndex, 0);
    EXPECT_NEAR(values[0].position, 0xC000, 0x1000);

    // Two models with a "Red" slot share one range; choosing it sets each within its own slot.
    selectAndTell(editor, {element(a), element(b)});
    const EditableFunction* f = std::as_const(editor).findFunction(11);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ranges[0].name, QStringLiteral("Red"));
    EXPECT_TRUE(f->ranges[0].elements.test(element(a)));
    EXPECT_TRUE(f->ranges[0].elements.test(element(b)));
    EXPECT_EQ(editor.editFunction(11, at(0, 0x10000)) & Editor::Refresh, 0);
    EXPECT_EQ(state(editor, element(b), 11).level, 99);
    EXPECT_EQ(live(element(b), 11), std::optional<quint16>(99));
}

TEST_F(LiveEditor, ARangeMissingOnOneElementLeavesItAndReportsIt)
{
    const quint32 a = addFixture(addModel(model(QStringLiteral("A"), {{11, plainWheel()}})));
    const quint32 b = addFixture(addModel(model(QStringLiteral("B"), {{11, parameter({slot(0, 9, "Open"), slot(10, 49, "Red")})}})));
    const quint32 c = addFixture(addModel(model(QStringLiteral("C"), {{11, parameter({slot(0, 9, "Blue"), slot(10, 19, "Green")})}})));
    Editor& editor = start();
    selectAndTell(editor, {element(a), element(b), element(c)});
    const int red = rangeIndex(editor, 11, QStringLiteral("Red"));
    ASSERT_GE(red, 0);
    EXPECT_EQ(editor.editFunction(11, at(red, 0x8000)) & Editor::Refresh, Editor::Refresh);
    EXPECT_EQ(state(editor, element(a), 11).level, 50);
    EXPECT_EQ(state(editor, element(b), 11).level, 30);
    EXPECT_FALSE(state(editor, element(c), 11).hasLevel());

    // A range index the widget kept from before a change is refused.
    const int sequence = editor.sequenceNumber();
    EXPECT_EQ(editor.editFunction(11, at(99, 0)), 0);
    EXPECT_EQ(editor.sequenceNumber(), sequence);
}

TEST_F(LiveEditor, AModeSlotOfOneRangeReplacesTheValueRanges)
{
    const quint32 a = addFixture(addModel(model(QStringLiteral("Mode"), {{10, colourMode()}, {11, plainWheel()}})));
    Editor& editor = start();
    selectAndTell(editor, {element(a)});
    EXPECT_EQ(rangeIndex(editor, 11, QStringLiteral("Red")), 0);

    const int rotate = rangeIndex(editor, 10, QStringLiteral("Rotate"));
    EXPECT_EQ(editor.editFunction(10, at(rotate, 0)) & Editor::RebuildRanges, Editor::RebuildRanges);
    std::vector<EditRangeInfo> ranges;
    editor.getEditRanges(11, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].name, QStringLiteral("Rotate"));
    EXPECT_EQ(ranges[0].width, 255u);

    // A value in the rotate range reads back through the mode slot.
    editor.editFunction(11, at(0, 0x8000));
    std::vector<EditValue> values;
    editor.getFunctionValues(11, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].rangeIndex, 0);

    // Back to the wheel: its own slots return, and the colour is clamped into its nearest slot.
    const int wheel = rangeIndex(editor, 10, QStringLiteral("Wheel"));
    EXPECT_EQ(editor.editFunction(10, at(wheel, 0)) & Editor::RebuildRanges, Editor::RebuildRanges);
    editor.getEditRanges(11, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].name, QStringLiteral("Green"));
    EXPECT_LE(state(editor, element(a), 11).level, 199);
}

TEST_F(LiveEditor, EffectsSpreadBySelectionOrderAndCopyTheirNeighbour)
{
    const quint32 m = addModel(model(QStringLiteral("CMY"), {{0, plain()}, {1, plain()}, {2, plain()}, {3, plain()}, {7, plain()}}, 4));
    const quint32 f = addFixture(m);
    Editor& editor = start();
    for (quint32 i = 0; i < 4; ++i)
        order[element(f, i)] = i;
    selectAndTell(editor, {element(f, 0), element(f, 1), element(f, 2), element(f, 3)});

    struct Case {
        int style;
        std::array<quint32, 4> offsets;
        quint32 cycle;
    };
    for (const Case& c : {Case{1, {0, 100, 200, 300}, 400}, Case{2, {0, 100, 200, 300}, 100}, Case{0, {0, 0, 0, 0}, 400}}) {
        EditValue v;
        v.effectType = 4;
        v.period = 400;
        v.style = c.style;
        editor.editFunction(2, v);
        for (quint32 i = 0; i < 4; ++i) {
            const ParamState& s = state(editor, element(f, i), 2);
            EXPECT_EQ(s.offset, c.offsets[i]) << "style " << c.style << " element " << i;
            EXPECT_EQ(s.cycle, c.cycle);
            EXPECT_EQ(s.effectType, 4u);
            EXPECT_TRUE(s.hasEffect());
        }
    }
    // Switching the effect on for "Cyan" copies the running effect of "Magenta".
    EditValue on;
    on.effectType = 4;
    EXPECT_EQ(editor.editFunction(1, on) & Editor::Refresh, Editor::Refresh);
    const ParamState& cyan = state(editor, element(f, 0), 1);
    EXPECT_EQ(cyan.period, 400u);
    EXPECT_EQ(cyan.size, state(editor, element(f, 0), 2).size);
    EXPECT_EQ(cyan.cycle, 400u);

    // Editing "Intensity" gives the unset intensity-kind functions their defaults.
    EXPECT_EQ(editor.editFunction(0, at(-1, 0x10000 - 1)) & Editor::Values, Editor::Values);
    EXPECT_TRUE(state(editor, element(f, 0), 7).hasLevel());
}

TEST_F(LiveEditor, SequencesFollowTheEditedFunctionSelectionAndReload)
{
    const quint32 f = addFixture(addModel(model(QStringLiteral("CMY"), {{0, plain()}, {1, plain()}})));
    Editor& editor = start();
    selectAndTell(editor, {element(f)});
    const int base = editor.sequenceNumber();
    editor.editFunction(0, at(0, 100));
    editor.editFunction(0, at(0, 200));
    editor.editFunction(1, at(0, 200));
    ASSERT_EQ(modified.size(), 3u);
    EXPECT_EQ(modified[0], modified[1]);
    EXPECT_EQ(modified[2], modified[1] + 1);
    editor.setSkew(0, 0);
    EXPECT_EQ(modified.back(), modified[2] + 1);
    editor.setRepeat(3);
    EXPECT_EQ(modified.back(), modified[2] + 1);
    const std::size_t count = modified.size();
    editor.setFadeTime(editor.fadeTime()); // unchanged: nothing
    EXPECT_EQ(modified.size(), count);
    editor.reload();
    EXPECT_GT(editor.sequenceNumber(), base + 2);

    // Releasing an unset function still flushes and moves the sequence on.
    const int before = editor.sequenceNumber();
    editor.releaseFunction(7);
    EXPECT_EQ(editor.sequenceNumber(), before + 1);
    EXPECT_EQ(modified.back(), before + 1);
}

TEST_F(LiveEditor, ReleasesAndLookWriteBack)
{
    const quint32 f = addFixture(addModel(model(QStringLiteral("CMY"), {{0, plain()}, {1, plain()}})));
    Lkel level;
    level.setElementIndex(quint16(element(f)));
    level.setParameterIndex(0);
    level.setTarget(120);
    provider->look->addEntry(level);
    provider->look->setFadeTime(300);
    Editor& editor = start();
    EXPECT_EQ(state(editor, element(f), 0).level, 120);
    EXPECT_EQ(editor.fadeTime(), 300);
    EXPECT_EQ(live(element(f), 0), std::optional<quint16>(120));

    selectAndTell(editor, {element(f)});
    editor.releaseFunction(0);
    EXPECT_EQ(state(editor, element(f), 0).flags, ParamState::Released);
    Look built;
    editor.buildLook(built);
    EXPECT_TRUE(built.entries.empty());
    EXPECT_EQ(built.getFadeTime(), 300);
}

TEST_F(LiveEditor, ALookReferenceToNothingReadsAsNoProvider)
{
    const quint32 f = addFixture(addModel(model(QStringLiteral("CMY"), {{0, plain()}})));
    Lkel level;
    level.setElementIndex(quint16(element(f)));
    level.setTarget(99);
    provider->look->addEntry(level);
    Editor& editor = start();
    EXPECT_TRUE(state(editor, element(f), 0).hasLevel());
    provider->look.reset(); // the scene was deleted
    editor.reload();
    EXPECT_EQ(state(editor, element(f), 0), ParamState());
}

TEST_F(LiveEditor, DmxAndDaliElementsChangeInOneFlush)
{
    const quint32 dmx = addFixture(addModel(model(QStringLiteral("CMY"), {{0, plain()}, {1, plain()}, {2, plain()}, {3, plain()}})));
    FixtureModel rgbw = model(QStringLiteral("RGBW DALI"), {{0, plain()}, {1, plain()}, {2, plain()}, {3, plain()}, {6, plain()}});
    rgbw.spec.modelClass = FixModelClassDali;
    const quint32 dali = addFixture(addModel(rgbw));
    {
        Archive::EditTransaction t;
        Archive::editObject(Fixture::ArrayId, dali).as<Fixture>()->setDaliDeviceKind(3);
        t.commit();
    }
    Editor& editor = start();
    editor.setFadeTime(150);
    selectAndTell(editor, {element(dmx), element(dali)});
    EXPECT_TRUE(editor.selectedDaliElements().test(element(dali)));
    EXPECT_FALSE(editor.selectedDmxElements().test(element(dali)));

    modified.clear();
    posted.clear();
    IntensityColourValue values{at(0, 0x8000), at(0, 0), at(0, 0), at(0, 0), EditValue()};
    const int result = editor.editIntensityColour(values, true, false);
    EXPECT_EQ(result & Editor::Values, Editor::Values);
    EXPECT_EQ(modified.size(), 1u);
    // One incremental post with both: the DMX entries and the DALI state, whose copy has fade 0.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].second);
    EXPECT_FALSE(posted[0].first.entries.empty());
    ASSERT_EQ(posted[0].first.daliElements.count(element(dali)), 1u);
    EXPECT_EQ(posted[0].first.daliElements.at(element(dali)).fadeCode, 0);
    EXPECT_EQ(live(element(dmx), 0), std::optional<quint16>(128));
    EXPECT_TRUE(state(editor, element(dmx), 0).hasLevel());
    ASSERT_EQ(editor.daliCache().count(element(dali)), 1u);
    const DaliEl& levels = editor.daliCache().at(element(dali));
    EXPECT_EQ(levels.fadeCode, daliFadeTimeCode(150));
    EXPECT_EQ(levels.value(0), 128);
    Look built;
    editor.buildLook(built);
    EXPECT_EQ(built.daliElements.at(element(dali)).value(0), 128);

    // DALI level edits never move the sequence.
    const int sequence = editor.sequenceNumber();
    DaliEl request;
    request.setValue(0, 40);
    EXPECT_EQ(editor.editDaliLevels(request), 0);
    EXPECT_EQ(editor.sequenceNumber(), sequence);
    EXPECT_EQ(editor.daliCache().at(element(dali)).value(0), 40);

    // A colour request splits its white off; a later intensity-only request keeps it.
    DaliEl colour;
    colour.setValue(1, 55);  // red 200
    colour.setValue(2, 105); // green 150
    colour.setValue(3, 155); // blue 100
    editor.editDaliLevels(colour);
    EXPECT_EQ(editor.daliCache().at(element(dali)).value(6), 100);
    EXPECT_EQ(editor.daliCache().at(element(dali)).value(1), 55); // the request's own levels stay
    editor.editDaliLevels(request);
    EXPECT_EQ(editor.daliCache().at(element(dali)).value(6), 100);
}

TEST_F(LiveEditor, WhiteOnlyDaliLevelsSplitIntoWhiteWhenEnteringDirectColour)
{
    FixtureModel rgbw = model(QStringLiteral("RGBW DALI"), {{0, plain()}, {1, plain()}, {2, plain()}, {3, plain()}, {6, plain()}});
    rgbw.spec.modelClass = FixModelClassDali;
    const quint32 model = addModel(rgbw);
    const quint32 dali = addFixture(model);
    {
        Archive::EditTransaction t;
        Archive::editObject(Fixture::ArrayId, dali).as<Fixture>()->setDaliDeviceKind(3);
        t.commit();
    }
    DaliEl intensityOnly;
    intensityOnly.setValue(0, 200);
    provider->look->setDaliElement(element(dali), intensityOnly);
    Editor& editor = start();
    selectAndTell(editor, {element(dali)});
    ASSERT_EQ(editor.directColourElements().count(model), 1u);
    editor.editModelFunction(model, 0, 0x8000);
    const DaliEl& levels = editor.daliCache().at(element(dali));
    EXPECT_EQ(levels.value(6), 255);
    EXPECT_EQ(levels.value(1), 255);
    EXPECT_EQ(levels.value(2), 255);
    EXPECT_EQ(levels.value(3), 255);
    EXPECT_TRUE(levels.flag);
}

TEST_F(LiveEditor, SuspendedLiveOutputStillReportsAndPostsTheWholeLookWhenResumed)
{
    const quint32 f = addFixture(addModel(model(QStringLiteral("CMY"), {{0, plain()}})));
    Editor& editor = start();
    selectAndTell(editor, {element(f)});
    editor.editFunction(0, at(0, 0x4000));
    EXPECT_EQ(live(element(f), 0), std::optional<quint16>(64));
    editor.setLiveSuspended(true);
    modified.clear();
    editor.editFunction(0, at(0, 0x10000));
    EXPECT_EQ(modified.size(), 1u);
    editor.setLiveSuspended(false);
    EXPECT_EQ(live(element(f), 0), std::optional<quint16>(255));
}

} // namespace

namespace {

TEST_F(LiveEditor, ValueQueriesReportEachDistinctValueOnce)
{
    const quint32 m = addModel(model(QStringLiteral("Moving"), {{8, plain()}, {9, plain()}, {11, plainWheel()}}, 3));
    const quint32 panOnly = addModel(model(QStringLiteral("Pan only"), {{8, plain()}}));
    const quint32 f = addFixture(m);
    const quint32 g = addFixture(panOnly);
    Editor& editor = start();
    selectAndTell(editor, {element(f, 0), element(f, 1)});
    editor.editFunction(11, at(0, 0x4000));
    std::vector<EditValue> values;
    editor.getFunctionValues(11, values);
    ASSERT_EQ(values.size(), 1u);

    selectAndTell(editor, {element(f, 0)});
    editor.editFunction(11, at(0, 0x8000));
    selectAndTell(editor, {element(f, 0), element(f, 1), element(f, 2)});
    editor.getFunctionValues(11, values);
    ASSERT_EQ(values.size(), 2u); // the third element has no level: no value
    EXPECT_EQ(values[0].rangeIndex, values[1].rangeIndex);
    EXPECT_NE(values[0].position, values[1].position);

    // A released state gives no value.
    selectAndTell(editor, {element(f, 1)});
    editor.releaseFunction(11);
    selectAndTell(editor, {element(f, 0), element(f, 1)});
    editor.getFunctionValues(11, values);
    EXPECT_EQ(values.size(), 1u);

    // Pan and tilt: an element with pan but no tilt is left out.
    selectAndTell(editor, {element(f, 0), element(g)});
    editor.editFunctionPair(8, 9, at(0, 0x2000), at(0, 0x3000));
    std::vector<std::array<EditValue, 2>> pairs;
    editor.getFunctionValues(8, 9, pairs);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_TRUE(state(editor, element(f, 0), 9).hasLevel());
    EXPECT_FALSE(state(editor, element(g), 8).hasLevel());
    EXPECT_TRUE(editor.isFixtureEdited(f));
    EXPECT_FALSE(editor.isFixtureEdited(g));
    EXPECT_TRUE(editor.hasEditedFunctionOfKind(1));
}

TEST_F(LiveEditor, AModeLevelInNoSlotNamesNoRange)
{
    // Mode slots cover 0-99 and 200-255 only; a level of 150 lies in none.
    const quint32 a = addFixture(addModel(model(
        QStringLiteral("Gappy"),
        {{10, parameter({slot(0, 99, "Wheel", ParamRange::DefaultRange), slot(200, 255, "Rotate", 0, 8)})}, {11, plainWheel()}})));
    Lkel gap;
    gap.setElementIndex(quint16(element(a)));
    gap.setParameterIndex(10);
    gap.setTarget(150);
    provider->look->addEntry(gap);
    Editor& editor = start();
    selectAndTell(editor, {element(a)});
    std::vector<EditRangeInfo> ranges;
    editor.getEditRanges(11, ranges);
    ASSERT_EQ(ranges.size(), 2u); // the wheel's own slots
    // Moving into the rotate slot and back into the gap by position keeps the ranges sound.
    editor.editFunction(10, at(rangeIndex(editor, 10, QStringLiteral("Rotate")), 0));
    editor.getEditRanges(11, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EditValue raw;
    raw.position = 0x9600; // 150 without a range
    EXPECT_EQ(editor.editFunction(10, raw) & Editor::RebuildRanges, Editor::RebuildRanges);
    editor.getEditRanges(11, ranges);
    EXPECT_EQ(ranges.size(), 2u);
}

TEST_F(LiveEditor, AWrappingSlotWithoutSpanIsRefused)
{
    // "Red" continues in a last slot that spans nothing.
    const quint32 a = addFixture(addModel(model(
        QStringLiteral("Bad wheel"),
        {{11, parameter({slot(0, 19, "Red", ParamRange::HiddenMarker), slot(20, 39, "Blue"), slot(250, 250, "Red", 32)})}})));
    Editor& editor = start();
    selectAndTell(editor, {element(a)});
    const int red = rangeIndex(editor, 11, QStringLiteral("Red"));
    ASSERT_GE(red, 0);
    editor.editFunction(11, at(red, 0));
    EXPECT_FALSE(state(editor, element(a), 11).hasLevel());
    editor.editFunction(11, at(red, 0xFFFF));
    EXPECT_TRUE(state(editor, element(a), 11).hasLevel());
}

TEST_F(LiveEditor, FixtureChangesRebuildOnlyForStructure)
{
    const quint32 m = addModel(model(QStringLiteral("A"), {{0, plain()}}));
    const quint32 other = addModel(model(QStringLiteral("B"), {{0, plain()}, {1, plain()}}));
    const quint32 f = addFixture(m);
    Editor& editor = start();
    Archive::ArrayTransponder fixtures(Fixture::ArrayId);
    fixtures.callback = [&](const Archive::ArrayChangeSignal& s) { editor.onFixturesChanged(s); };
    int rebuilds = 0;
    QObject::connect(&editor, &Editor::rebuildEditorRequest, [&] { ++rebuilds; });

    edit<Fixture>(Fixture::ArrayId, f, [](Fixture& x) { x.setUserName(QStringLiteral("Renamed")); });
    EXPECT_EQ(rebuilds, 0);
    edit<Fixture>(Fixture::ArrayId, f, [other](Fixture& x) { x.setFixtureModelId(other); });
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(editor.dmxCache().find(element(f))->states.size(), 2u);
    const quint32 g = addFixture(m);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_NE(editor.dmxCache().find(element(g)), nullptr);
}

TEST_F(LiveEditor, DirectColourCapturesTheLiveStateOnce)
{
    FixtureModel rgbw = model(QStringLiteral("Direct"), {{0, plain()}, {1, plain()}, {2, plain()}, {3, plain()}, {6, plain()}}, 1,
                              EditorSupport::DirectColourFlag);
    HueTable white;
    white.id = 6;
    rgbw.hueTables.push_back(white);
    const quint32 model = addModel(rgbw);
    const quint32 f = addFixture(model);
    Lkel level;
    level.setElementIndex(quint16(element(f)));
    level.setParameterIndex(1);
    level.setTarget(77);
    provider->look->addEntry(level);
    Editor& editor = start();
    selectAndTell(editor, {element(f)});
    ASSERT_EQ(editor.directColourFunctions().at(model).count(6), 1u);
    ASSERT_EQ(live(element(f), 1), std::optional<quint16>(77)); // the engine plays the loaded look
    EXPECT_EQ(editor.editModelFunction(model, 6, 0x10000) & Editor::Values, Editor::Values);
    EXPECT_TRUE(editor.dmxCache().find(element(f))->directColour);
    // The live state of the other functions was captured: cyan keeps what the engine played.
    EXPECT_EQ(state(editor, element(f), 1).level, 77);
    EXPECT_EQ(state(editor, element(f), 6).level, 255);
    EXPECT_EQ(live(element(f), 6), std::optional<quint16>(255));
    // A second edit only rewrites.
    EXPECT_EQ(editor.editModelFunction(model, 6, 0) & Editor::Values, 0);
    EXPECT_EQ(state(editor, element(f), 6).level, 0);
    Editor::ModelValues values;
    editor.getModelValues(values);
    EXPECT_EQ(values[model][6], std::set<qint32>{0});
}

} // namespace

namespace {

TEST_F(LiveEditor, CapturesReleasesByKindAndSwaps)
{
    const quint32 f = addFixture(addModel(model(QStringLiteral("Beam"), {{0, plain()}, {7, plain()}, {22, plain(33)}})));
    Editor& editor = start();
    selectAndTell(editor, {element(f)});
    ASSERT_EQ(live(element(f), 22), std::optional<quint16>(33));

    // Capture fills the unset iris from what the engine outputs, as one more undo step.
    const int before = editor.sequenceNumber();
    EXPECT_EQ(editor.captureLiveValues(4) & Editor::Values, Editor::Values);
    EXPECT_EQ(state(editor, element(f), 22).level, 33);
    EXPECT_EQ(editor.sequenceNumber(), before + 1);
    // Nothing left unset: nothing written, no step.
    modified.clear();
    EXPECT_EQ(editor.captureLiveValues(4), 0);
    EXPECT_TRUE(modified.empty());

    // Releasing the intensity kind takes intensity and strobe, not the iris.
    editor.editFunction(0, at(0, 0x10000));
    ASSERT_TRUE(state(editor, element(f), 7).hasLevel());
    editor.releaseKind(0);
    EXPECT_TRUE(state(editor, element(f), 0).isReleased());
    EXPECT_TRUE(state(editor, element(f), 7).isReleased());
    EXPECT_TRUE(state(editor, element(f), 22).hasLevel());

    // Swapping exchanges the current look with another one.
    Look other;
    Lkel level;
    level.setElementIndex(quint16(element(f)));
    level.setParameterIndex(0);
    level.setTarget(11);
    other.addEntry(level);
    other.setFadeTime(500);
    std::vector<centisecs> fades;
    QObject::connect(&editor, &Editor::fadeTimeChanged, [&](centisecs t) { fades.push_back(t); });
    editor.swapLook(other);
    EXPECT_EQ(state(editor, element(f), 0).level, 11);
    EXPECT_EQ(fades, std::vector<centisecs>{500});
    ASSERT_EQ(other.entries.size(), 1u);
    EXPECT_EQ(other.entries[0].getParameterIndex(), 22);
    EXPECT_EQ(live(element(f), 0), std::optional<quint16>(11));
}

} // namespace
