#include "appengine/fixups/tests/FixupTestSupport.h"
#include "fixtures/Function.h"
#include "model/Group.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/StaticScene.h"

#include <map>

using namespace FixupTest;

namespace {

class ModelGroupFixupsTest : public ProjectFixture {
protected:
    std::shared_ptr<LegacyStreamedData> legacy = std::make_shared<LegacyStreamedData>();

    static Parameter definition(int type, quint16 offset, bool derived = false)
    {
        Parameter p;
        p.type = type;
        p.offset = offset;
        p.isVirtual = derived;
        return p;
    }

    quint32 addModel(FixtureModelKey key, int modelClass, std::size_t hueTables, std::vector<FixtureModelElement> elements)
    {
        auto* model = new FixtureModel();
        model->spec.key = key;
        model->spec.modelClass = modelClass;
        for (std::size_t i = 0; i < hueTables; ++i)
            model->hueTables.push_back(HueTable{});
        model->elements = std::move(elements);
        return add(FixtureModel::ArrayId, model);
    }

    quint32 addFunction(quint32 id, const QString& name)
    {
        return add(Function::ArrayId, new Function(name, 1), id);
    }

    quint32 addFixture(quint8 daliKind = Fixture::NotDali)
    {
        auto* fixture = new Fixture();
        fixture->setDaliDeviceKind(daliKind);
        return add(Fixture::ArrayId, fixture);
    }

    // How many objects of the array a second open at the version would edit (rolled back).
    std::size_t editedInAnotherOpen(quint16 version, quint32 arrayId)
    {
        LoadRepairLog log;
        Archive::EditTransaction t(m_db);
        ProjectObjects::ensureProjectObjects(m_db);
        applyLoadFixups(m_db, version, nullptr, m_dir.path(), log, libraries, sink);
        const Archive::EditSnapshot snapshot = Archive::captureEditSnapshot(m_db);
        std::size_t count = 0;
        if (snapshot)
            for (const auto& [array, objects] : *snapshot)
                if (array == arrayId)
                    count += objects.size();
        return count;
    }

    std::map<quint32, QString> functions() const
    {
        std::map<quint32, QString> out;
        Archive::ObjectIterator<Function> it(Archive::getArray(Function::ArrayId, m_db));
        while (it.next())
            out[it.currentId()] = it.current()->name;
        return out;
    }
};

TEST_F(ModelGroupFixupsTest, HueTablesShareOneFunctionPerPositionFromTheLowestFreeId)
{
    addFunction(32, QStringLiteral("Taken A"));
    addFunction(33, QStringLiteral("Taken B"));
    FixtureModelElement element;
    element.parameters.emplace(0, definition(Parameter::Ltp8, 0));
    const quint32 three = addModel(FixtureModelKey(5, 1, 0), FixModelClassLed, 3, {element, element});
    // This element already defines function 35 (which becomes "Hue Table 1"): it keeps its own.
    FixtureModelElement own = element;
    own.parameters.emplace(35, definition(Parameter::Htp16, 9));
    const quint32 five = addModel(FixtureModelKey(5, 2, 0), FixModelClassLed, 5, {own});
    legacy->fixtureModelElementLists[three] = {1, 2, 3};
    legacy->fixtureModelElementLists[five] = {4, 5, 6, 7, 8};

    open(160, legacy);

    const auto names = functions();
    ASSERT_EQ(names.size(), 7u);
    for (quint32 p = 0; p < 5; ++p)
        EXPECT_EQ(names.at(34 + p), QStringLiteral("Hue Table %1").arg(p));
    const auto a = get<FixtureModel>(FixtureModel::ArrayId, three);
    const auto b = get<FixtureModel>(FixtureModel::ArrayId, five);
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_EQ(a->hueTables[p].id, b->hueTables[p].id);
    EXPECT_EQ(b->hueTables[4].id, 38u);
    const Parameter& created = a->elements[1].parameters.at(36);
    EXPECT_EQ(created.type, Parameter::Ltp8);
    EXPECT_EQ(created.offset, 3);
    ASSERT_EQ(created.ranges.size(), 1u);
    EXPECT_EQ(created.ranges[0].to, 255);
    EXPECT_EQ(created.ranges[0].flags, ParamRange::DefaultRange);
    EXPECT_EQ(b->elements[0].parameters.at(35), definition(Parameter::Htp16, 9));
    EXPECT_EQ(b->elements[0].parameters.at(34).offset, 4);
    const auto kind = get<Function>(Function::ArrayId, 34);
    EXPECT_EQ(kind->kind, 128u);
}

TEST_F(ModelGroupFixupsTest, HueTablesWithoutFreeIdsOrWithTooManyOffsetsStayInRange)
{
    for (quint32 id = 32; id < 127; ++id)
        addFunction(id, QStringLiteral("F%1").arg(id));
    FixtureModelElement element;
    const quint32 model = addModel(FixtureModelKey(5, 1, 0), FixModelClassLed, 2, {element});
    legacy->fixtureModelElementLists[model] = {1, 2, 3, 4};

    const LoadRepairLog log = open(160, legacy);

    const auto stored = get<FixtureModel>(FixtureModel::ArrayId, model);
    EXPECT_EQ(functions().at(127), QStringLiteral("Hue Table 0"));
    EXPECT_EQ(stored->hueTables[0].id, 127u);
    EXPECT_EQ(stored->hueTables.size(), 2u);
    EXPECT_EQ(stored->elements[0].parameters.size(), 1u);
    EXPECT_EQ(log.notes.size(), 2) << log.notes.join('\n').toStdString();
}

TEST_F(ModelGroupFixupsTest, DaliModelsGetOneChannelPerPatchPointAndTheirOffsets)
{
    FixtureModelElement element;
    for (quint32 f : {0u, 1u, 5u})
        element.parameters.emplace(f, definition(Parameter::Ltp8, 7));
    element.parameters.emplace(3, definition(Parameter::Ltp8, 7, true));
    element.patchPoints.push_back(PatchPointData{0, 4});
    element.patchPoints.push_back(PatchPointData{1, 2});
    const quint32 stepped = addModel(FixtureModelKey(0, 164, 0), FixModelClassDali, 0, {element});
    const quint32 shared = addModel(FixtureModelKey(0, 165, 0), FixModelClassDali, 0, {element});
    const quint32 other = addModel(FixtureModelKey(0, 164, 0), FixModelClassLed, 0, {element});

    // Version 538 is the last that gets the repair; correct models are rewritten as well.
    for (int round = 0; round < 2; ++round)
        open(538);

    const auto a = get<FixtureModel>(FixtureModel::ArrayId, stepped);
    const auto b = get<FixtureModel>(FixtureModel::ArrayId, shared);
    const std::map<quint32, quint16> wantStepped{{0, 0}, {1, 1}, {3, 7}, {5, 2}};
    const std::map<quint32, quint16> wantShared{{0, 0}, {1, 0}, {3, 7}, {5, 0}};
    for (const auto& [f, offset] : wantStepped)
        EXPECT_EQ(a->elements[0].parameters.at(f).offset, offset) << f;
    for (const auto& [f, offset] : wantShared)
        EXPECT_EQ(b->elements[0].parameters.at(f).offset, offset) << f;
    for (const auto* m : {a.get(), b.get()}) {
        EXPECT_EQ(m->elements[0].flags & 8192, 8192);
        ASSERT_EQ(m->elements[0].patchPoints.size(), 2u);
        EXPECT_EQ(m->elements[0].patchPoints[0], (PatchPointData{0, 1}));
        EXPECT_EQ(m->elements[0].patchPoints[1], (PatchPointData{1, 1}));
    }
    EXPECT_EQ(get<FixtureModel>(FixtureModel::ArrayId, other)->elements[0], element);

    EXPECT_EQ(editedInAnotherOpen(539, FixtureModel::ArrayId), 0u);
}

TEST_F(ModelGroupFixupsTest, OldHueModelsScaleTheirHueFunctionsByTheDerivedIntensity)
{
    FixtureModelElement element;
    element.parameters.emplace(0, definition(Parameter::Ltp8, 0xFFFF, true));
    element.parameters.emplace(40, definition(Parameter::Ltp8, 0));
    element.parameters.emplace(41, definition(Parameter::Ltp8, 1));
    auto* model = new FixtureModel();
    model->spec.key = FixtureModelKey(5, 1, 0);
    model->hueTables.push_back(HueTable{});
    model->hueTables[0].id = 40;
    model->elements = {element};
    const quint32 id = add(FixtureModel::ArrayId, model);

    open(299);

    const auto stored = get<FixtureModel>(FixtureModel::ArrayId, id);
    EXPECT_TRUE(stored->elements[0].parameters.at(40).followsVirtualIntensity);
    EXPECT_FALSE(stored->elements[0].parameters.at(41).followsVirtualIntensity);
}

TEST_F(ModelGroupFixupsTest, ManufacturerNamesComeFromTheLibraryBelow587)
{
    libraries.manufacturerName = [](quint16 id) { return id == 5 ? QStringLiteral("Lumenwerk") : QString(); };
    const quint32 known = addModel(FixtureModelKey(5, 1, 0), FixModelClassLed, 0, {});
    const quint32 unknown = addModel(FixtureModelKey(6, 1, 0), FixModelClassLed, 0, {});

    open(586);

    EXPECT_EQ(get<FixtureModel>(FixtureModel::ArrayId, known)->extraText, QStringLiteral("Lumenwerk"));
    EXPECT_FALSE(get<FixtureModel>(FixtureModel::ArrayId, unknown)->extraText.isEmpty());
    EXPECT_EQ(editedInAnotherOpen(586, FixtureModel::ArrayId), 0u);
}

TEST_F(ModelGroupFixupsTest, ManualGroupsLoseDeletedAndSubUnitFixturesInOrder)
{
    const quint32 a = addFixture(), b = addFixture(), c = addFixture(), dali = addFixture(3);
    const quint32 deleted = 900;
    auto* group = new Group();
    group->setUserNumber(10);
    for (quint32 id : {a, deleted, b, dali, c})
        group->insertKey(FixOrGroupKey::fixture(quint16(id)));
    group->insertKey(FixOrGroupKey::group(0));
    const quint32 id = add(Group::ArrayId, group, 10);

    open(621);

    const std::vector<FixOrGroupKey> want{FixOrGroupKey::fixture(quint16(a)), FixOrGroupKey::fixture(quint16(b)),
                                          FixOrGroupKey::fixture(quint16(c)), FixOrGroupKey::group(0)};
    EXPECT_EQ(get<Group>(Group::ArrayId, id)->members(), want);
    EXPECT_EQ(editedInAnotherOpen(621, Group::ArrayId), 0u);
}

TEST_F(ModelGroupFixupsTest, BuiltInModelGroupKeysSetModeBitSixBelow273)
{
    struct Case {
        FixtureModelKey key;
        FixtureModelKey want;
    };
    const std::vector<Case> cases = {
        {FixtureModelKey(0, 12, 9), FixtureModelKey(0, 12, 67)},
        {FixtureModelKey(0, 17, 5), FixtureModelKey(0, 17, 65)},
        {FixtureModelKey(0, 11, 2), FixtureModelKey(0, 11, 64)},
        {FixtureModelKey(0, 12, 5), FixtureModelKey(0, 12, 5)},
        {FixtureModelKey(3, 17, 4), FixtureModelKey(3, 17, 4)},
    };
    std::vector<quint32> ids;
    for (const Case& c : cases) {
        auto* group = new Group();
        group->setFixtureModelKey(c.key);
        // Ids clear of the built-in groups and of old group 3, which the pass removes below 300.
        ids.push_back(add(Group::ArrayId, group, quint32(10 + ids.size())));
    }
    open(272);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(*get<Group>(Group::ArrayId, ids[i])->getFixtureModelKey(), cases[i].want) << i;
}

TEST_F(ModelGroupFixupsTest, OldProjectsGetPlaybackGroupsAndLoseObsoleteObjects)
{
    add(Group::ArrayId, new Group(), 4);
    add(ViewStateIndex::ArrayId, new IoMManagerState(), ViewStateIndex::IoMManager);

    open(26);
    EXPECT_EQ(Archive::objectCount(PlaybackGroup::ArrayId, m_db), 8u);
    EXPECT_FALSE(get<Group>(Group::ArrayId, 4));
    EXPECT_FALSE(Archive::getObject(ViewStateIndex::ArrayId, ViewStateIndex::IoMManager, m_db));

    open(26);
    EXPECT_EQ(Archive::objectCount(PlaybackGroup::ArrayId, m_db), 8u);
}

TEST_F(ModelGroupFixupsTest, ChangedWhiteFixtureTypesWarnOnceAndCreateOnlyFreeFunctions)
{
    addFunction(24, QStringLiteral("Mine"));
    FixtureModelElement element;
    element.parameters.emplace(23, definition(Parameter::Ltp8, 0));
    const quint32 model = addModel(FixtureModelKey(5, 1, 0), FixModelClassLed, 0, {element});
    for (int i = 0; i < 2; ++i) {
        auto* fixture = new Fixture();
        fixture->setFixtureModelId(model);
        add(Fixture::ArrayId, fixture);
    }

    open(35);

    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, QStringLiteral("Unsupported fixture types"));
    EXPECT_TRUE(sink.messages[0].second.contains(QLatin1Char('\n')));
    const auto names = functions();
    EXPECT_EQ(names.at(23), QStringLiteral("Warm White"));
    EXPECT_EQ(names.at(24), QStringLiteral("Mine"));
    EXPECT_EQ(names.count(25), 0u);
    EXPECT_EQ(get<Function>(Function::ArrayId, 23)->kind, 128u);

    open(36);
    EXPECT_EQ(sink.messages.size(), 1u);
}

} // namespace
