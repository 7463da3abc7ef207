#include "programming/presets/ElementTargets.h"
#include "programming/presets/LookTargets.h"

#include "model/Group.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include <boost/dynamic_bitset.hpp>

namespace {

constexpr quint32 SpaceArray = 45;

class Targets : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        ElementTargets::setSpaceFixtures({});
        ModelTest::ProjectDatabase::TearDown();
    }

    quint32 space(quint32 number, quint32 parent = 0xFFFFFFFFu, quint32 pixelMatrix = 0xFFFFFFFFu)
    {
        Space s;
        SpaceLocation location;
        location.reference = parent;
        s.setLocation(location);
        s.setSpaceValue(pixelMatrix);
        return add(SpaceArray, s, number);
    }
    quint32 group(quint32 number, std::vector<FixOrGroupKey> members, qint32 userNumber = 0)
    {
        Group g;
        g.setManual();
        g.setUserNumber(userNumber);
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        return add(Group::ArrayId, g, number);
    }
    quint32 spaceGroup(quint32 number, quint32 spaceNumber, qint32 userNumber, std::vector<FixOrGroupKey> members = {},
                       quint32 pixelMatrix = 0xFFFFFFFFu)
    {
        Group g;
        g.setSpaceNumber(spaceNumber);
        g.setFixtureSamplerNumber(pixelMatrix);
        g.setUserNumber(userNumber);
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        return add(Group::ArrayId, g, number);
    }
    quint32 modelGroup(quint32 number)
    {
        Group g;
        g.setFixtureModelKey(FixtureModelKey());
        return add(Group::ArrayId, g, number);
    }
    // A pixel matrix with the fixtures side by side on row 0.
    quint32 pixelMatrix(quint32 number, const std::vector<quint32>& fixtures)
    {
        PixelMatrix m;
        m.setSize(QSize(16, 2));
        qint32 x = 0;
        for (quint32 f : fixtures) {
            PixmatFixtureInfo item;
            item.fixtureId = f;
            item.position = {x, 0};
            m.addItem(item);
            x += 4;
        }
        return add(PixelMatrix::ArrayId, m, number);
    }
    quint32 fixtureAt(quint32 modelId, quint32 position)
    {
        const quint32 id = addFixture(modelId);
        Archive::EditTransaction t;
        Archive::editObject(Fixture::ArrayId, id).as<Fixture>()->setAuxiliaryNumber(position);
        t.commit();
        return id;
    }
    std::vector<quint32> elementsOf(quint32 fixture) { return this->fixture(fixture)->getElementIds(); }

    static FixOrGroupKey key(quint8 kind, quint16 number, quint8 extra = 0) { return makeRowKey(kind, number, extra); }
    static TimelineEl element(qint32 type, std::vector<FixOrGroupKey> rows)
    {
        TimelineEl e;
        e.setType(type);
        e.linkedRows = {rows.begin(), rows.end()};
        return e;
    }
};

TEST_F(Targets, SpaceNumbersFollowTheirDepth)
{
    space(1);
    space(7, 1);
    space(9);
    space(8, 9);
    space(17, 8); // two levels below a root
    EXPECT_EQ(LookTargets::spaceNumber(1), 375);
    EXPECT_EQ(LookTargets::spaceNumber(9), 375);
    EXPECT_EQ(LookTargets::spaceNumber(7), 382);
    EXPECT_EQ(LookTargets::spaceNumber(17), 17 + 130 + 310);
    EXPECT_EQ(LookTargets::spaceNumber(50), -1);
    EXPECT_FALSE(LookTargets::spaceDepth(50).found);
    EXPECT_EQ(LookTargets::spaceNumber(0xFFFFFFFFu), -1);

    // A parent that does not exist ends the walk uncounted.
    space(20, 33);
    EXPECT_EQ(LookTargets::spaceDepth(20).depth, 0u);
    EXPECT_EQ(LookTargets::spaceNumber(20), 375);
}

TEST_F(Targets, ASpaceCycleEndsTheDepthWalk)
{
    space(1, 2);
    space(2, 1);
    space(3, 3);
    EXPECT_EQ(LookTargets::spaceDepth(1).depth, LookTargets::MaxSpaceDepth);
    EXPECT_EQ(LookTargets::spaceDepth(3).depth, LookTargets::MaxSpaceDepth);
    EXPECT_TRUE(LookTargets::spaceDepth(3).found);
}

TEST_F(Targets, GroupNumbersByRule)
{
    const quint32 fixtureModel = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(fixtureModel);
    group(6, {});
    group(11, {});
    group(0, {FixOrGroupKey::fixture(quint16(f)), FixOrGroupKey::group(6), FixOrGroupKey::group(11)});
    EXPECT_EQ(LookTargets::groupNumber(6), 3325);
    EXPECT_EQ(LookTargets::groupNumber(11), 3324);
    group(12, {});
    EXPECT_EQ(LookTargets::groupNumber(12), 0);

    space(4);
    spaceGroup(5, 4, 20);
    spaceGroup(9, 4, 10);
    spaceGroup(3, 4, 10);
    spaceGroup(13, 40, 1); // another space
    EXPECT_EQ(LookTargets::groupNumber(3), 376);
    EXPECT_EQ(LookTargets::groupNumber(9), 377);
    EXPECT_EQ(LookTargets::groupNumber(5), 378);
    EXPECT_EQ(LookTargets::groupNumber(13), 376);

    modelGroup(1);
    modelGroup(4);
    EXPECT_EQ(LookTargets::groupNumber(1), 3328);
    EXPECT_EQ(LookTargets::groupNumber(4), 3327);
    EXPECT_EQ(LookTargets::groupNumber(77), -1);
}

TEST_F(Targets, PixelMatrixNumbersFromGroupTwo)
{
    EXPECT_EQ(LookTargets::pixelMatrixNumber(3), -1);
    group(2, {FixOrGroupKey::internalEntry(3), FixOrGroupKey::internalEntry(1)});
    EXPECT_EQ(LookTargets::pixelMatrixNumber(3), 1280);
    EXPECT_EQ(LookTargets::pixelMatrixNumber(1), 1279);
    EXPECT_EQ(LookTargets::pixelMatrixNumber(5), -1);
}

TEST_F(Targets, AFixtureNamedTwiceResolvesOnceWhereFirstMentioned)
{
    const quint32 model = addModel(ModelTest::barModel(3));
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    group(6, {FixOrGroupKey::fixture(quint16(b)), FixOrGroupKey::fixture(quint16(a)), FixOrGroupKey::group(6)});
    group(0, {FixOrGroupKey::group(6)});

    // The fixture's key sorts first; the group adds only what is new, in its member order.
    const ElementTargets targets(element(6, {key(RowKind::Fixture, quint16(a)), key(RowKind::Group, 6)}));
    std::vector<quint32> expected = elementsOf(a);
    const std::vector<quint32> second = elementsOf(b);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(targets.elements(), expected);
    EXPECT_EQ(targets.targetNumber(), 4094);
    EXPECT_EQ(targets.covered().count(), 6u);
    EXPECT_TRUE(targets.positions().empty());
}

TEST_F(Targets, ObjectTargetsAndTheFirstNumber)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f = addFixture(model);
    const ElementTargets targets(element(2, {key(RowKind::Fixture, quint16(f)), key(RowKind::Controller, 3),
                                             key(RowKind::ContentTarget, 5, 2), key(RowKind::AudioOutput, 40),
                                             key(RowKind::Group, 99)}));
    EXPECT_EQ(targets.targetNumber(), 4094);
    EXPECT_EQ(targets.objectTargets(),
              (std::vector<quint64>{key(RowKind::ContentTarget, 3, 0).value, key(RowKind::AudioOutput, 40).value,
                                    key(RowKind::ContentTarget, 5, 2).value}));
    EXPECT_EQ(targets.elements(), elementsOf(f));

    // A group number naming no group is skipped: it sets no number.
    const ElementTargets missing(element(2, {key(RowKind::Group, 99)}));
    EXPECT_FALSE(missing.hasTargetNumber());
    EXPECT_EQ(missing.targetNumber(), -1);

    // A single element names its id after the object number; ids from 60000 on are skipped.
    TimelineEl single = element(2, {FixOrGroupKey::element(17), FixOrGroupKey::element(60001)});
    const ElementTargets one(single);
    EXPECT_EQ(one.targetNumber(), 4095);
    EXPECT_EQ(one.elements(), std::vector<quint32>{17});
}

TEST_F(Targets, StaticPresetsPlaceSpaceGroupFixturesByPosition)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 a = fixtureAt(model, 3);
    const quint32 b = fixtureAt(model, 1);
    const quint32 unplaced = fixtureAt(model, 0);
    const quint32 pm = pixelMatrix(6, {a});
    space(4, 0xFFFFFFFFu, pm);
    spaceGroup(8, 4, 1,
               {FixOrGroupKey::fixture(quint16(a)), FixOrGroupKey::fixture(quint16(b)),
                FixOrGroupKey::fixture(quint16(unplaced))},
               pm);

    const ElementTargets statics(element(11, {key(RowKind::Group, 8)}));
    EXPECT_TRUE(statics.elements().empty());
    const std::map<quint32, std::vector<quint32>> expected{{0, elementsOf(b)}, {2, elementsOf(a)}};
    EXPECT_EQ(statics.positions(), expected);
    EXPECT_EQ(statics.targetNumber(), 376);

    // A 2-D preset on the same group takes the group's pixel matrix.
    const ElementTargets twoD(element(202, {key(RowKind::Group, 8)}));
    EXPECT_TRUE(twoD.positions().empty());
    EXPECT_EQ(twoD.elements(), elementsOf(a));

    // A space: the static preset asks who is placed there; the 2-D preset takes its matrix.
    ElementTargets::setSpaceFixtures([&](quint32 s) {
        boost::dynamic_bitset<> bits(64);
        if (s == 4)
            bits.set(b);
        return bits;
    });
    const ElementTargets inSpace(element(11, {key(RowKind::Space, 4)}));
    EXPECT_EQ(inSpace.targetNumber(), 375);
    EXPECT_EQ(inSpace.positions(), (std::map<quint32, std::vector<quint32>>{{0, elementsOf(b)}}));
    const ElementTargets spaceMatrix(element(207, {key(RowKind::Space, 4)}));
    EXPECT_EQ(spaceMatrix.elements(), elementsOf(a));
    // A DALI preset adds nothing through a space, but the number still counts.
    const ElementTargets dali(element(300, {key(RowKind::Space, 4)}));
    EXPECT_TRUE(dali.elements().empty());
    EXPECT_EQ(dali.targetNumber(), 375);
}

TEST_F(Targets, NestedGroupsAndCycles)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    group(5, {FixOrGroupKey::fixture(quint16(a)), FixOrGroupKey::group(6)});
    group(6, {FixOrGroupKey::group(5), FixOrGroupKey::fixture(quint16(b))});
    group(2, {FixOrGroupKey::internalEntry(9)});
    pixelMatrix(9, {b});
    const ElementTargets targets(element(6, {key(RowKind::Group, 5), key(RowKind::PixelMatrix, 9)}));
    std::vector<quint32> expected = elementsOf(a);
    expected.push_back(elementsOf(b).front());
    EXPECT_EQ(targets.elements(), expected);
    EXPECT_EQ(targets.targetNumber(), 0); // group 5 is not listed in group 0

    const ElementTargets matrix(element(207, {key(RowKind::PixelMatrix, 9)}));
    EXPECT_EQ(matrix.targetNumber(), 1280);
    EXPECT_EQ(matrix.elements(), elementsOf(b));
}

} // namespace
