// The engine's play-element hooks on a real project: DALI fixtures get DALI fixture elements with
// their patched addresses, and level overrides become direct levels on fixed playback 0.

#include "playback/tests/EngineProjectSupport.h"

#include "playback/DaliPlayEl.h"
#include "playback/PlayElementHooks.h"
#include "playback/PlaybackAPI.h"

#include "model/fixtures/Fixture.h"

using namespace EngineTest;

namespace {

class EnginePlayElements : public EngineProjectTest {
protected:
    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.playFixElement = {};
        h.applyOverride = {};
        return withPlayElementHooks(engine, std::move(h));
    }
    quint32 addLampModel(bool dali)
    {
        FixtureModel m = ModelTest::barModel(1, 1);
        if (dali)
            m.spec.modelClass = FixModelClassDali;
        Parameter p;
        p.type = Parameter::Ltp8;
        p.offset = 0;
        ParamRange r;
        r.to = 255;
        r.flags = ParamRange::DefaultRange;
        p.ranges.push_back(r);
        m.elements[0].parameters[FunctionKind::Intensity] = p;
        return addModel(m);
    }
};

TEST_F(EnginePlayElements, DaliFixturesGetDaliElementsWithTheirAddresses)
{
    const quint32 plainFixture = addFixture(addLampModel(false));
    edit<Fixture>(Fixture::ArrayId, plainFixture, [](Fixture& f) { f.setDimmerCurve(0); }); // linear
    const quint32 daliFixture = addFixture(addLampModel(true));
    edit<Fixture>(Fixture::ArrayId, daliFixture, [](Fixture& f) { f.setDaliDeviceKind(0); });
    const quint32 plain = fixture(plainFixture)->getElementIds().front();
    const quint32 dali = fixture(daliFixture)->getElementIds().front();
    const quint32 controller = addController(3);
    addUniverse(qint32(controller), {{qint32(dali), 0, 5, 1}}, Patch::ProtocolDali);

    engine.activate(QStringLiteral("/p"));
    auto* daliElement = dynamic_cast<DaliPlayFixElement*>(engine.playFixElements().find(dali));
    ASSERT_NE(daliElement, nullptr);
    ASSERT_EQ(daliElement->targets().entries.size(), 1u);
    EXPECT_EQ(daliElement->targets().entries[0].shortAddress, 5);
    EXPECT_EQ(dynamic_cast<DaliPlayFixElement*>(engine.playFixElements().find(plain)), nullptr);

    // An override of half intensity on both, with the first element's snapshot written back.
    UserApi::OverrideData data;
    data.intensity = 0x8000;
    engine.applyElementsOverride({plain, dali}, data);
    PlayFixElement* element = engine.playFixElements().find(plain);
    ASSERT_NE(element, nullptr);
    element->refresh();
    EXPECT_EQ(element->intensityParam()->output, 128);
    UserApi::OverrideData snapshot;
    snapshot.intensity = UserApi::OverrideData::Snapshot;
    engine.applyElementsOverride({plain}, snapshot);
    EXPECT_EQ(snapshot.intensity, levelToFraction(element->intensityParam()->dimmerRangeOf(), 128));
}

} // namespace
