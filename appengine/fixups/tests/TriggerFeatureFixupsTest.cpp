#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/Composition.h"
#include "model/GuiFeatures.h"
#include "fixtures/Function.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "programming/Cuelist.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

using namespace FixupTest;

namespace {

constexpr quint32 CompositionArray = 36;

class TriggerFeatureFixupsTest : public ProjectFixture {
protected:
    quint32 addAction(const TriggerActionData& data)
    {
        auto* action = new TriggerAction();
        action->setActionData(data);
        return add(TriggerAction::ArrayId, action);
    }
    // GUI features with the features the pass may change all switched off.
    void addFeatures()
    {
        auto* features = new GuiFeatures();
        for (const qint32 feature : {32, 34, 35, 37, 49})
            features->setFeatureState(feature, GuiFeatures::Disabled);
        add(0, features, 2);
    }
    std::vector<qint32> features()
    {
        const auto stored = get<GuiFeatures>(0, 2);
        std::vector<qint32> states;
        for (const qint32 feature : {32, 34, 35, 37, 49})
            states.push_back(stored->getFeatureState(feature));
        return states;
    }
};

TEST_F(TriggerFeatureFixupsTest, DaliCommandActionsGetTheirFadeByVersion)
{
    struct Case {
        quint16 version;
        quint8 kind, fade, command;
        quint8 want;
    };
    const std::vector<Case> cases = {
        {708, 2, 3, 12, 255}, // a standard command that takes no fade
        {708, 2, 3, 10, 3},   {708, 2, 3, 1, 3}, {708, 2, 3, 20, 3}, {708, 2, 3, 31, 255},
        {709, 2, 3, 12, 3},   // current from 709
        {708, 2, 255, 12, 255},
        {264, 10, 255, 0, 0}, // the fade kind without a fade set
        {265, 10, 255, 0, 255},
    };
    for (const Case& c : cases) {
        TriggerActionData data;
        data.setType(TriggerActionData::SendDaliCommand);
        data.parameters.dali.command.kind = c.kind;
        data.parameters.dali.command.fade = c.fade;
        data.parameters.dali.command.payload[0] = c.command;
        const quint32 id = addAction(data);
        open(c.version);
        EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, id)->actionData().parameters.dali.command.fade, c.want)
            << c.version << " kind " << int(c.kind) << " command " << int(c.command);
    }
}

TEST_F(TriggerFeatureFixupsTest, EnqueueTriggerActionsFindTheirTriggerByItsOldNumberBelow533)
{
    const auto addTrigger = [&](qint32 number) {
        auto* trigger = new Trigger();
        trigger->setUserObjectId(UserObjectId(number, QStringLiteral("T")));
        return add(Trigger::ArrayId, trigger);
    };
    addTrigger(5);
    const quint32 later = addTrigger(5); // the later trigger of a number wins
    const quint32 wide = addTrigger(0x10009); // only the low 16 bits count
    TriggerActionData data;
    data.setType(TriggerActionData::EnqueueTrigger);
    const quint32 toFive = addAction(data), toNine = addAction(data), toNone = addAction(data);
    auto legacy = std::make_shared<LegacyStreamedData>();
    legacy->actionTriggerReferences = {{toFive, 5}, {toNine, 9}, {toNone, 77}};

    open(532, legacy);

    const auto target = [&](quint32 id) { return get<TriggerAction>(TriggerAction::ArrayId, id)->actionData().parameters.object.id; };
    EXPECT_EQ(target(toFive), qint32(later));
    EXPECT_EQ(target(toNine), qint32(wide));
    EXPECT_EQ(target(toNone), -1);
}

TEST_F(TriggerFeatureFixupsTest, OldContentSwitchesOnTheFeaturesItNeeds)
{
    addFeatures();
    auto* trigger = new Trigger();
    TriggerData daliInput;
    daliInput.setType(TriggerData::DaliInput);
    daliInput.parameters.dali.commandKind = 4;
    trigger->setTriggerData(daliInput);
    add(Trigger::ArrayId, trigger);
    auto* composition = new Composition();
    composition->insertContentTarget(3, ContentTarget());
    add(CompositionArray, composition);

    open(150);

    // 34 and 35 from the content; below 190: 32 on demand, 37 on demand, 49 on.
    EXPECT_EQ(features(), (std::vector<qint32>{1, 2, 2, 1, 2}));
}

TEST_F(TriggerFeatureFixupsTest, FeatureStatesByVersionWithoutOldContent)
{
    struct Case {
        quint16 version;
        std::vector<qint32> want;
    };
    const std::vector<Case> cases = {
        {189, {1, 0, 0, 1, 2}}, {190, {0, 0, 0, 1, 2}}, {258, {0, 0, 0, 1, 2}},
        {259, {0, 0, 0, 0, 2}}, {604, {0, 0, 0, 0, 2}}, {605, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        {
            Archive::EditTransaction t(m_db);
            if (Archive::getObjectInContext(0, 2, m_db))
                Archive::removeObject(0, Archive::getObjectInContext(0, 2, m_db), m_db);
            t.commit();
        }
        addFeatures();
        open(c.version);
        EXPECT_EQ(features(), c.want) << c.version;
    }
}

TEST_F(TriggerFeatureFixupsTest, ContentTargetActionsAndRowsOfTargetsTwoToSevenNeedTheirFeatureBelow200)
{
    struct Case {
        quint16 version;
        qint32 target;
        qint32 want;
    };
    for (const Case& c : std::vector<Case>{{199, 7, 2}, {199, 8, 0}, {199, 1, 0}, {200, 2, 0}}) {
        {
            Archive::EditTransaction t(m_db);
            for (const quint32 id : {quint32(2)})
                if (Archive::getObjectInContext(0, id, m_db))
                    Archive::removeObject(0, Archive::getObjectInContext(0, id, m_db), m_db);
            t.commit();
        }
        addFeatures();
        TriggerActionData data;
        data.setType(TriggerActionData::MasterIntensity);
        data.parameters.intensity.targetKind = 4;
        data.parameters.intensity.target = c.target;
        const quint32 id = addAction(data);
        open(c.version);
        EXPECT_EQ(get<GuiFeatures>(0, 2)->getFeatureState(35), c.want) << c.version << " " << c.target;
        Archive::EditTransaction t(m_db);
        Archive::removeObject(TriggerAction::ArrayId, Archive::getObjectInContext(TriggerAction::ArrayId, id, m_db), m_db);
        t.commit();
    }
}

TEST_F(TriggerFeatureFixupsTest, SceneAndCueLooksTakeCurrentSubUnitKeysBelow150)
{
    auto* fixture = new Fixture();
    fixture->setDaliDeviceKind(3);
    const quint16 dali = quint16(add(Fixture::ArrayId, fixture));
    const FixOrGroupKey stale(FixOrGroupKey::daliFixture(dali, 9).value | quint64(0x44) << 48);
    const FixOrGroupKey current = FixOrGroupKey::daliFixture(dali, 3);
    const auto lookWith = [](FixOrGroupKey key) {
        Look look;
        LookFragment fragment;
        fragment.element.linkedRows = {FixOrGroupKey::fixture(1), key};
        look.addFragment(fragment);
        return look;
    };
    auto* scene = new StaticScene();
    scene->look = lookWith(stale);
    const quint32 sceneId = add(StaticScene::ArrayId, scene);
    auto* cues = new Cuelist();
    cues->cues().resize(2);
    cues->cues()[1].look = lookWith(stale);
    const quint32 cuesId = add(Cuelist::ArrayId, cues);
    auto* lateScene = new StaticScene();
    lateScene->look = lookWith(stale);

    // The timeline repair of the open empties cue lists; read the look inside the pass's own
    // transaction instead of after it.
    LoadRepairLog log;
    Archive::EditTransaction t(m_db);
    ProjectObjects::ensureProjectObjects(m_db);
    applyLoadFixups(m_db, 149, nullptr, m_dir.path(), log, libraries, sink);
    const std::set<FixOrGroupKey> want{FixOrGroupKey::fixture(1), current};
    const Archive::ConstObjectPtr<StaticScene> sceneNow(Archive::getObjectInContext(StaticScene::ArrayId, sceneId, m_db));
    EXPECT_EQ(sceneNow->look.fragments.at(0).element.linkedRows, want);
    const Archive::ConstObjectPtr<Cuelist> cuesNow(Archive::getObjectInContext(Cuelist::ArrayId, cuesId, m_db));
    EXPECT_EQ(cuesNow->cues().at(1).look.fragments.at(0).element.linkedRows, want);
    t.commit();

    const quint32 lateId = add(StaticScene::ArrayId, lateScene);
    open(150);
    EXPECT_EQ(get<StaticScene>(StaticScene::ArrayId, lateId)->look.fragments.at(0).element.linkedRows,
              (std::set<FixOrGroupKey>{FixOrGroupKey::fixture(1), stale}));
}

} // namespace

namespace {

TEST_F(TriggerFeatureFixupsTest, SceneEntriesOfEmitterFunctionsGetTheirFlagAndDeletedElementsGoBelow262)
{
    add(Function::ArrayId, new Function(QStringLiteral("White"), 128), 40);
    add(Function::ArrayId, new Function(QStringLiteral("Red"), 4), 41);
    auto* fixture = new Fixture();
    const quint32 fixtureId = add(Fixture::ArrayId, fixture);
    const quint32 element = add(FixtureElement::ArrayId, new FixtureElement(fixtureId, 0));
    const auto entry = [](quint32 elementId, quint8 function) {
        Lkel e;
        e.setElementIndex(quint16(elementId));
        e.setParameterIndex(function);
        e.setFlags(0x01);
        return e;
    };
    const auto makeScene = [&] {
        auto* scene = new StaticScene();
        scene->look.addEntry(entry(element, 40));
        scene->look.addEntry(entry(element, 41));
        scene->look.addEntry(entry(9999, 40));
        scene->look.addEntry(Lkel::makeReference(3));
        return add(StaticScene::ArrayId, scene);
    };
    const quint32 old = makeScene();
    open(261);
    const quint32 current = makeScene();
    open(262);

    const auto& entries = get<StaticScene>(StaticScene::ArrayId, old)->look.entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].getFlags(), 0x11);
    EXPECT_EQ(entries[1].getFlags(), 0x01);
    EXPECT_EQ(entries[2].getType(), LKEL_REFERENCE);
    EXPECT_EQ(get<StaticScene>(StaticScene::ArrayId, current)->look.entries.size(), 4u);
}

} // namespace
