#include "appengine/fixups/tests/FixupTestSupport.h"
#include "fixtures/PixtureContainer.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "programming/StaticScene.h"

using namespace FixupTest;

namespace {

class FixtureListFixupsTest : public ProjectFixture {
protected:
    std::shared_ptr<LegacyStreamedData> legacy = std::make_shared<LegacyStreamedData>();

    static FixtureModelElement modelElement(std::initializer_list<quint32> functions)
    {
        FixtureModelElement element;
        for (const quint32 f : functions)
            element.parameters.emplace(f, Parameter());
        return element;
    }
    quint32 addModel(FixtureModelKey key, int modelClass, std::vector<FixtureModelElement> elements, const char* name = "M")
    {
        auto* model = new FixtureModel();
        model->spec.key = key;
        model->spec.modelClass = modelClass;
        model->spec.name = QString::fromLatin1(name);
        model->elements = std::move(elements);
        return add(FixtureModel::ArrayId, model);
    }
    // A fixture with its elements.
    quint32 addFixture(quint32 model, std::size_t elements, quint8 subUnit = Fixture::NotDali)
    {
        auto* fixture = new Fixture();
        fixture->setFixtureModelId(model);
        fixture->setDaliDeviceKind(subUnit);
        const quint32 id = add(Fixture::ArrayId, fixture);
        std::vector<quint32> ids;
        for (std::size_t i = 0; i < elements; ++i)
            ids.push_back(add(FixtureElement::ArrayId, new FixtureElement(id, 7)));
        Archive::EditTransaction t(m_db);
        Archive::editObject(Fixture::ArrayId, id, m_db).as<Fixture>()->setElementIds(ids, ids);
        t.commit();
        return id;
    }
    Archive::ConstObjectPtr<Fixture> fixture(quint32 id) const { return get<Fixture>(Fixture::ArrayId, id); }
};

TEST_F(FixtureListFixupsTest, FixturesWithEqualEmbeddedModelsShareOneNewModelBelow62)
{
    const quint32 a = addFixture(0xFFFF, 2), b = addFixture(0xFFFF, 2), other = addFixture(0xFFFF, 1);
    FixtureModelSpec spec;
    spec.key = FixtureModelKey(3, 4, 0);
    spec.name = QStringLiteral("Par");
    FixtureModelSpec otherSpec = spec;
    otherSpec.key = FixtureModelKey(3, 5, 0);
    legacy->fixtureModelSpecs = {{a, spec}, {b, spec}, {other, otherSpec}};
    for (const quint32 f : {a, b, other})
        for (const quint32 e : fixture(f)->getElementIds())
            legacy->fixtureModelElements[e] = modelElement({1, 2});
    libraries.manufacturerName = [](quint16 id) { return id == 3 ? QStringLiteral("Maker") : QString(); };

    open(61, legacy);

    const quint32 shared = fixture(a)->getFixtureModelId();
    EXPECT_EQ(fixture(b)->getFixtureModelId(), shared);
    EXPECT_NE(fixture(other)->getFixtureModelId(), shared);
    const auto model = get<FixtureModel>(FixtureModel::ArrayId, shared);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->key(), spec.key);
    EXPECT_EQ(model->extraText, "Maker");
    ASSERT_EQ(model->elements.size(), 2u);
    EXPECT_EQ(model->elements[1].index, 1);
    const std::vector<quint32> elements = fixture(b)->getElementIds();
    EXPECT_EQ(get<FixtureElement>(FixtureElement::ArrayId, elements[0])->getModelElementNumber(), 0);
    EXPECT_EQ(get<FixtureElement>(FixtureElement::ArrayId, elements[1])->getModelElementNumber(), 1);
    EXPECT_EQ(Archive::objectCount(FixtureModel::ArrayId, m_db), 2u);
}

TEST_F(FixtureListFixupsTest, AnEmbeddedModelWithoutItsElementDefinitionsRefusesTheProject)
{
    const quint32 a = addFixture(0xFFFF, 1);
    legacy->fixtureModelSpecs[a] = FixtureModelSpec();
    EXPECT_THROW(open(61, legacy), Archive::archive_exception);
    EXPECT_EQ(fixture(a)->getFixtureModelId(), 0xFFFFu);
}

TEST_F(FixtureListFixupsTest, FlaggedFixturesGetTheSubUnitByteOfTheirModelUpTo379)
{
    const quint32 dali = addModel(FixtureModelKey(0, 164, 0), FixModelClassDali, {modelElement({0, FixtureFunction::ColourTemperature})});
    const quint32 led = addModel(FixtureModelKey(1, 1, 0), 1, {modelElement({0})});
    const quint32 a = addFixture(dali, 1, 255), b = addFixture(led, 1, 3), unflagged = addFixture(dali, 1, 255);
    for (const quint32 f : {a, b})
        legacy->setDaliFixture(f);

    open(379, legacy);

    EXPECT_EQ(fixture(a)->getDaliDeviceKind(), 2);
    EXPECT_EQ(fixture(b)->getDaliDeviceKind(), 255);
    EXPECT_EQ(fixture(unflagged)->getDaliDeviceKind(), 255);
}

TEST_F(FixtureListFixupsTest, Below300SubUnitsMakeAllModelGroupsAndGroupThreeGoes)
{
    const quint32 dali = addModel(FixtureModelKey(0, 164, 0), FixModelClassDali, {modelElement({0})}, "Ballast");
    const quint32 led = addModel(FixtureModelKey(1, 1, 0), 1, {modelElement({0})}, "Par");
    const quint32 sub = addFixture(dali, 1, 1);
    addFixture(led, 1);
    open(0);
    auto* three = new Group();
    three->setUserNumber(3);
    add(Group::ArrayId, three, 3);
    {
        Archive::EditTransaction t(m_db);
        Archive::editObject(Group::ArrayId, 0, m_db).as<Group>()->insertKey(FixOrGroupKey::group(3));
        t.commit();
    }

    open(299);

    EXPECT_FALSE(get<Group>(Group::ArrayId, 3));
    const auto all = get<Group>(Group::ArrayId, 0);
    EXPECT_FALSE(all->containsKey(FixOrGroupKey::group(3)));
    std::map<QString, std::vector<FixOrGroupKey>> made;
    for (Archive::ObjectIterator<Group> it(Archive::getArray(Group::ArrayId, m_db)); it.next();)
        if (it.current()->isFixtureModelGroup()) {
            made[it.current()->getUserName()] = it.current()->members();
            EXPECT_TRUE(all->containsKey(FixOrGroupKey::group(quint16(it.currentId()))));
            EXPECT_FALSE(Group::isReservedNumber(quint32(it.current()->getUserNumber())));
        }
    EXPECT_EQ(made, (std::map<QString, std::vector<FixOrGroupKey>>{
                        {"All Ballast", {FixOrGroupKey::daliFixture(quint16(sub), 1)}}, {"All Par", {}}}));

    // From 300 no groups are made.
    const std::size_t groups = Archive::objectCount(Group::ArrayId, m_db);
    open(300);
    EXPECT_EQ(Archive::objectCount(Group::ArrayId, m_db), groups);
}

TEST_F(FixtureListFixupsTest, OldSceneDaliEntriesJoinTheSceneUnderTheFixturesFirstElementBelow502)
{
    const quint32 dali = addModel(FixtureModelKey(0, 164, 0), FixModelClassDali, {modelElement({0})});
    const quint32 sub = addFixture(dali, 2, 0), plain = addFixture(dali, 1);
    const quint32 scene = add(StaticScene::ArrayId, new StaticScene());
    DaliEl entry;
    legacy->sceneDaliElements[scene] = {{sub, entry}, {plain, entry}, {9999, entry}};

    // Step 16 marks the sub-units below 501 only.
    open(500, legacy);

    const auto stored = get<StaticScene>(StaticScene::ArrayId, scene);
    EXPECT_EQ(stored->look.daliElements.size(), 1u);
    EXPECT_EQ(stored->look.daliElements.count(fixture(sub)->getElementIds().front()), 1u);
}

TEST_F(FixtureListFixupsTest, OldPixturesJoinTheirContainerAtTheirIndexesUpTo71)
{
    const quint32 model = addModel(FixtureModelKey(1, 2, 0), 1, {modelElement({0}), modelElement({0})});
    auto* qmzPlus = new Controller(5);
    qmzPlus->setDviLayoutId(4);
    const quint32 big = add(Controller::ArrayId, qmzPlus);
    add(PixtureContainer::ArrayId, new PixtureContainer(), big);
    const quint32 small = big + 1;
    add(PixtureContainer::ArrayId, new PixtureContainer(), small);
    std::vector<Pixture> old(LegacyStreamedData::LegacyPixtureCount);
    old[0].modelIndex = quint16(model);
    old[0].word = 0x80000077u;
    old[5].modelIndex = quint16(model);
    old[6].modelIndex = 4321; // a model that does not exist
    legacy->legacyPixtures[small] = old;

    open(67, legacy);

    EXPECT_EQ(get<PixtureContainer>(PixtureContainer::ArrayId, big)->capacity(), 512000u);
    const auto container = get<PixtureContainer>(PixtureContainer::ArrayId, small);
    EXPECT_EQ(container->capacity(), 256000u);
    EXPECT_EQ(container->getPixtureCount(), 2u);
    EXPECT_EQ(container->getPixture(0).word, 0x80000001u); // number = index + 1, top byte kept
    EXPECT_EQ(container->getPixture(5).number(), 6u);
    EXPECT_FALSE(container->contains(6));
    EXPECT_EQ(container->elementCount(), 4u);
}

} // namespace
