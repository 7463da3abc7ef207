// The look state cache over a real project database: states per function of every DMX element,
// loading and writing looks (effects, releases, absent elements), conversion over a fixture
// model change, and the damaged inputs that must not stop the program.

#include "editor/LookStateCache.h"

#include "editor/tests/EditorTestSupport.h"
#include "model/fixtures/Fixture.h"
#include "programming/Lkel.h"
#include "programming/Look.h"

using namespace EditorTest;

namespace {

Lkel levelEntry(quint32 element, quint32 function, quint16 level)
{
    Lkel e;
    e.setElementIndex(quint16(element));
    e.setParameterIndex(quint8(function));
    e.setTarget(level);
    return e;
}

class LookCache : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        cmy = addModel(model(QStringLiteral("CMY"), {{0, plain(0)}, {1, plain()}, {2, plain()}, {3, plain()}}, 2));
        wheel = addModel(model(QStringLiteral("Wheel"), {{0, plain()}, {11, wrappingWheel()}}));
        a = addFixture(cmy);
        b = addFixture(wheel);
    }
    quint32 element(quint32 fixtureId, std::size_t i) { return fixture(fixtureId)->getElementIds().at(i); }

    quint32 cmy = 0, wheel = 0, a = 0, b = 0;
};

TEST_F(LookCache, BuildGivesEveryDmxElementAnEmptyStatePerFunctionAndSkipsDali)
{
    FixtureModel daliModel = model(QStringLiteral("DALI"), {{0, plain()}});
    daliModel.spec.modelClass = FixModelClassDali;
    const quint32 dali = addFixture(addModel(daliModel));
    {
        Archive::EditTransaction t;
        Archive::editObject(Fixture::ArrayId, dali).as<Fixture>()->setDaliDeviceKind(6);
        t.commit();
    }
    LookStateCache cache;
    cache.build();
    ASSERT_EQ(cache.elements.size(), 3u);
    EXPECT_EQ(cache.find(element(dali, 0)), nullptr);
    const LookStateCache::Element* e = cache.find(element(a, 1));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->absent);
    ASSERT_EQ(e->states.size(), 4u);
    for (const auto& [function, state] : e->states)
        EXPECT_EQ(state, ParamState());
    EXPECT_EQ(cache.find(element(b, 0))->states.size(), 2u);
}

TEST_F(LookCache, EffectsSizesAndReleasesRoundTripAsStored)
{
    LookStateCache cache;
    cache.build();
    const quint32 e0 = element(a, 0);

    struct Case {
        quint32 period, offset, cycle, size;
        quint8 storedScale, sizeByte;
        quint16 rawPeriod;
        quint32 readPeriod, readSize;
    };
    const Case cases[] = {
        {5000, 0, 5000, 65535, 1, 255, 500, 5000, 0xFF00},
        {4095, 100, 4095, 32768, 0, 128, 4095, 4095, 0x8000},
        {200, 0, 200, 70000, 0, 255, 200, 200, 0xFF00},
    };
    for (const Case& c : cases) {
        ParamState s;
        s.flags = ParamState::HasLevel | ParamState::HasEffect;
        s.level = 77;
        s.sub = 3;
        s.effectType = 4;
        s.size = c.size;
        s.period = c.period;
        s.offset = c.offset;
        s.cycle = c.cycle;
        s.style = 2;
        s.spreadReverse = 1;
        s.direction = 1;
        s.flagB = 1;
        Lkel entry;
        s.toLkel(e0, 1, entry);
        EXPECT_EQ(entry.getScale(), c.storedScale);
        EXPECT_EQ(entry.rawFxPeriod(), c.rawPeriod);
        EXPECT_EQ(entry.getFxSize(), c.sizeByte);
        EXPECT_EQ(entry.getFlags(), 0x12);

        ParamState back;
        back.fromLkel(entry);
        EXPECT_EQ(back.flags, ParamState::HasLevel | ParamState::HasEffect);
        EXPECT_EQ(back.level, 77);
        EXPECT_EQ(back.sub, 3u);
        EXPECT_EQ(back.period, c.readPeriod);
        EXPECT_EQ(back.size, c.readSize);
        EXPECT_EQ(back.style, 2);
        EXPECT_EQ(back.spreadReverse, 1);
        EXPECT_EQ(back.direction, 1);
        EXPECT_EQ(back.flagB, 1);
        EXPECT_EQ(back.flagA, 0);
    }

    // Load a level, a release and an entry for a function the model lacks; write it back.
    Look look;
    look.addEntry(levelEntry(e0, 0, 200));
    Lkel release;
    makeReleaseEntry(e0, 2, release);
    look.addEntry(release);
    look.addEntry(levelEntry(e0, 9, 10));
    cache.mergeLook(look);
    const LookStateCache::Element& e = *cache.find(e0);
    EXPECT_FALSE(e.absent);
    EXPECT_EQ(e.states.at(0).flags, ParamState::HasLevel);
    EXPECT_EQ(e.states.at(2).flags, ParamState::Released);
    EXPECT_EQ(e.states.at(1), ParamState());
    EXPECT_TRUE(cache.find(element(a, 1))->absent);
    Look written;
    cache.writeLook(written);
    ASSERT_EQ(written.entries.size(), 1u);
    EXPECT_EQ(written.entries[0], levelEntry(e0, 0, 200));

    // An empty look empties everything.
    cache.mergeLook(Look());
    for (const auto& [id, element] : cache.elements) {
        EXPECT_TRUE(element.absent);
        for (const auto& [f, s] : element.states)
            EXPECT_EQ(s, ParamState());
    }
    cache.writeLook(written);
    EXPECT_TRUE(written.entries.empty());
}

TEST_F(LookCache, ReferenceEntriesAreSkippedNotRead)
{
    LookStateCache cache;
    cache.build();
    const quint32 e0 = element(a, 0);
    Look look;
    for (quint8 type : {LKEL_REFERENCE, LKEL_FRAME_REF, LKEL_SEQUENCE_REF, LKEL_FLICKER_COLOUR}) {
        Lkel entry = levelEntry(e0, type == LKEL_REFERENCE ? 0 : 1, 5);
        entry.setType(type);
        look.addEntry(entry);
    }
    look.addEntry(levelEntry(e0, 1, 9)); // after the references of the same function
    std::stable_sort(look.entries.begin(), look.entries.end(), LkelOrder());
    cache.mergeLook(look);
    const LookStateCache::Element& e = *cache.find(e0);
    EXPECT_EQ(e.states.at(0), ParamState());
    EXPECT_EQ(e.states.at(1).level, 9);
    EXPECT_EQ(e.states.at(1).flags, ParamState::HasLevel);
}

TEST_F(LookCache, AFixtureWithMoreElementsThanItsModelKeepsOnlyItsModelsElements)
{
    // The one-element wheel model gets a fixture claiming three elements.
    {
        Archive::EditTransaction t;
        Fixture* f = Archive::editObject(Fixture::ArrayId, b).as<Fixture>();
        std::vector<quint32> ids = f->getElementIds();
        ids.push_back(59990);
        ids.push_back(59991);
        f->setElementIds(ids, ids);
        t.commit();
    }
    LookStateCache cache;
    cache.build();
    EXPECT_NE(cache.find(element(b, 0)), nullptr);
    EXPECT_EQ(cache.find(59990), nullptr);
    EXPECT_EQ(cache.elements.size(), 3u);
}

TEST_F(LookCache, ConversionCarriesLevelsBySlotOverAModelChange)
{
    // The new model: intensity slots moved, the wheel redefined, CMY as before.
    FixtureModel changed = model(QStringLiteral("CMY 2"),
                                 {{0, parameter({slot(0, 99, "Low", ParamRange::DefaultRange), slot(100, 255, "High")})},
                                  {1, plain()},
                                  {2, parameter({slot(10, 200, "Part")})},
                                  {3, plain()},
                                  {7, plain()}},
                                 2);
    FixtureModel old = model(QStringLiteral("CMY 1"),
                             {{0, parameter({slot(0, 49, "Low", ParamRange::DefaultRange), slot(50, 255, "High")})},
                              {1, plain()},
                              {2, parameter({slot(10, 200, "Part")})},
                              {3, plain()},
                              {7, plain(5)}},
                             2);
    const quint32 oldModel = addModel(old);
    const quint32 newModel = addModel(changed);
    const quint32 f = addFixture(oldModel);
    const quint32 e0 = element(f, 0);

    Look look;
    look.addEntry(levelEntry(e0, 0, 50));  // start of old slot 1 -> start of new slot 1 (100)
    look.addEntry(levelEntry(e0, 1, 77));  // same definition: kept
    look.addEntry(levelEntry(e0, 2, 5));   // in no slot, definitions equal: kept
    look.addEntry(levelEntry(e0, 7, 40));  // definition changed: lost
    Archive::EditTransaction t;
    Archive::editObject(Fixture::ArrayId, f).as<Fixture>()->setFixtureModelId(newModel);
    LookStateCache cache;
    cache.build();
    LookStateCache::MergeOptions options;
    options.convert = true;
    cache.mergeLook(look, options);
    const LookStateCache::Element& e = *cache.find(e0);
    EXPECT_EQ(e.states.at(0).level, 100);
    EXPECT_EQ(e.states.at(1).level, 77);
    EXPECT_EQ(e.states.at(2).level, 5);
    EXPECT_EQ(e.states.at(2).flags, ParamState::HasLevel);
    EXPECT_EQ(e.states.at(7), ParamState());
}

TEST_F(LookCache, ConversionDropsALevelInNoSlotWhenTheDefinitionChanged)
{
    const quint32 oldModel = addModel(model(QStringLiteral("A"), {{0, parameter({slot(10, 20, "Mid")})}}));
    const quint32 newModel = addModel(model(QStringLiteral("B"), {{0, parameter({slot(10, 30, "Mid")})}}));
    const quint32 f = addFixture(oldModel);
    const quint32 e0 = element(f, 0);
    Look look;
    look.addEntry(levelEntry(e0, 0, 200));
    Archive::EditTransaction t;
    Archive::editObject(Fixture::ArrayId, f).as<Fixture>()->setFixtureModelId(newModel);
    LookStateCache cache;
    cache.build();
    LookStateCache::MergeOptions options;
    options.convert = true;
    cache.mergeLook(look, options);
    EXPECT_EQ(cache.find(e0)->states.at(0), ParamState());
}

} // namespace
