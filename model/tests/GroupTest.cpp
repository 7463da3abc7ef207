#include "model/Group.h"
#include "model/StreamSupport.h"

#include "../fixtures/tests/ProjectTestSupport.h"
#include "ModelTestSupport.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

// A group as a program of the given version stored it.
struct OldGroup {
    quint16 version;
    quint32 colourWord = 0; // the whole colour field of the version (index and value from 773)
    quint8 kind = 0;
    FixtureModelKey key;
    std::vector<quint64> members;
};

void writeOldGroup(OutStream& out, const OldGroup& g)
{
    const quint16 v = g.version;
    if (v >= 300) {
        out.openTag(441, true);
        out << quint32(4) << QStringLiteral("Front\nWash");
        out.closeTag(441);
    } else {
        out << quint32(4) << QStringLiteral("Front\nWash");
    }
    if (v >= 773)
        out << quint8(g.colourWord >> 24) << quint32(g.colourWord & 0xFFFFFF);
    else if (v >= 686)
        out << g.colourWord;
    else if (v >= 522)
        out << quint8(g.colourWord);
    if (v >= 696) {
        out << g.kind;
        if (g.kind == 2)
            Model::writeRecord(out, g.key);
        if (g.kind == 3) {
            out.openTag(712, true);
            out << quint32(5);
            if (v >= 731)
                out << quint32(6);
            out.closeTag(712);
        }
    } else if (v <= 263) {
        out << g.key.manufacturer() << quint16(g.key.model() * 64 + g.key.mode());
    } else if (v <= 265) {
        out.openTag(421, true);
        out << g.key.manufacturer() << quint16(g.key.model() * 64 + g.key.mode());
        out.closeTag(421);
    } else {
        Model::writeRecord(out, g.key);
    }
    out.openTag(ClassCode::Vector, true);
    out << quint32(g.members.size());
    for (quint64 m : g.members) {
        out.openTag(127, true);
        out << m;
        out.closeTag(127);
    }
    out.closeTag(ClassCode::Vector);
}

Group readOld(Form form, const OldGroup& g, quint32 number)
{
    const Stored stored(form, g.version, [&](OutStream& out) { writeOldGroup(out, g); });
    return stored.readFields<Group>({QVariant(uint(number))});
}

class GroupForms : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, GroupForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

TEST(GroupStoredForm, DefaultGroup)
{
    const QByteArray written = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { Group().write(out); });
    const QByteArray expected = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        Model::writeRecord(out, UserObjectId());
        out << quint8(0) << quint32(0) << quint8(0);
        Model::writeVector(out, std::vector<quint32>{});
    });
    EXPECT_EQ(written, expected);
}

TEST_P(GroupForms, RoundTripsEveryRuleKind)
{
    Group manual;
    manual.setUserName(QStringLiteral("Manual"));
    manual.setColour(0x123456);
    manual.insertKey(FixOrGroupKey::fixture(3));
    manual.insertKey(FixOrGroupKey::element(300));
    Group model;
    model.setColourTagId(4);
    model.setFixtureModelKey(FixtureModelKey(1, 2, 3));
    Group space;
    space.setSpaceNumber(9);
    space.setFixtureSamplerNumber(2);
    space.insertKey(FixOrGroupKey::daliFixture(7, 1));
    Group internal;
    internal.setInternal();
    internal.insertKey(FixOrGroupKey::internalEntry(2));
    for (const Group* g : {&manual, &model, &space, &internal}) {
        const auto back = ModelTest::roundTrip(*g, GetParam());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *g);
    }
}

TEST_P(GroupForms, ColourWordsOfOlderVersions)
{
    const struct {
        quint16 version;
        quint32 word;
        quint8 index;
        quint32 value;
    } cases[] = {
        {700, 0x1000003, 1, 3},   {700, 0x1000009, 1, 0xFFFFFFFF}, {700, 0xFF8000, 0, 0xFF8000},
        {686, 0x3000006, 1, 6},   {685, 2, 1, 2},                  {600, 7, 1, 0xFFFFFFFF},
        {522, 1, 1, 1},           {521, 0, 0, 0},                  {773, 0x1000005, 1, 5},
        {773, 0x0ABCDEF, 0, 0xABCDEF},
    };
    for (const auto& c : cases) {
        const Group g = readOld(GetParam(), {c.version, c.word, 0, {}, {}}, 10);
        EXPECT_EQ(g.colour().index, c.index) << c.version << " " << c.word;
        EXPECT_EQ(g.colour().value, c.value) << c.version << " " << c.word;
    }
}

TEST_P(GroupForms, RuleKindsOfOlderVersions)
{
    const FixtureModelKey key(1, 2, 3);
    const struct {
        quint16 version;
        quint8 kind;
        FixtureModelKey key;
        quint32 number;
        Group::RuleKind expected;
    } cases[] = {
        {700, 2, key, 1, Group::RuleKind::Internal},
        {711, 0, key, 0xFFFD, Group::RuleKind::Internal},
        {712, 2, key, 1, Group::RuleKind::FixtureModelGroup},
        {700, 2, key, 10, Group::RuleKind::FixtureModelGroup},
        {700, 9, key, 10, Group::RuleKind::Manual},
        {695, 0, key, 10, Group::RuleKind::FixtureModelGroup},
        {695, 0, FixtureModelKey(), 10, Group::RuleKind::Manual},
        {695, 0, key, 2, Group::RuleKind::Internal},
        {263, 0, key, 10, Group::RuleKind::FixtureModelGroup},
        {264, 0, key, 10, Group::RuleKind::FixtureModelGroup},
    };
    for (const auto& c : cases) {
        const Group g = readOld(GetParam(), {c.version, 0, c.kind, c.key, {}}, c.number);
        EXPECT_EQ(g.ruleKind(), c.expected) << c.version << " number " << c.number;
        if (c.expected == Group::RuleKind::FixtureModelGroup) {
            EXPECT_EQ(*g.getFixtureModelKey(), key) << c.version;
        }
    }
}

TEST_P(GroupForms, SpaceRuleSamplerSince731)
{
    Group g = readOld(GetParam(), {730, 0, 3, {}, {}}, 10);
    EXPECT_EQ(g.getSpaceNumber(), 5u);
    EXPECT_EQ(g.getFixtureSamplerNumber(), 0xFFFFFFFFu);
    g = readOld(GetParam(), {731, 0, 3, {}, {}}, 10);
    EXPECT_EQ(g.getFixtureSamplerNumber(), 6u);
}

TEST_P(GroupForms, OldNamesAndOldDaliKeys)
{
    const quint64 oldDali = 0x3412000007ull; // fixture number 0x1234 in bytes 3-4
    const quint64 fixture = FixOrGroupKey::fixture(0x1234).value;
    Group g = readOld(GetParam(), {36, 0, 0, {}, {oldDali, fixture}}, 10);
    EXPECT_EQ(g.members()[0].value, 0x341207u);
    EXPECT_EQ(g.members()[0].number(), 0x1234);
    EXPECT_EQ(g.members()[1].value, fixture);
    EXPECT_EQ(g.getUserName(), QStringLiteral("Front Wash"));
    g = readOld(GetParam(), {37, 0, 0, {}, {oldDali}}, 10);
    EXPECT_EQ(g.members()[0].value, oldDali);
    g = readOld(GetParam(), {300, 0, 0, {}, {}}, 10);
    EXPECT_EQ(g.getUserName(), QStringLiteral("Front\nWash"));
}

TEST(GroupStoredForm, UnknownColourIndexAbandonsTheRead)
{
    const Stored stored(Form::Binary, 773, [](OutStream& out) {
        Model::writeRecord(out, UserObjectId());
        out << quint8(2) << quint8(0);
    });
    EXPECT_EQ(ModelTest::failureText([&] {
                  stored.read([](InStream& in) {
                      Group g;
                      g.read(in);
                  });
              }),
              "Unhandled colour variant index");
}

TEST(GroupRules, AccessorsAndSetters)
{
    Group g;
    EXPECT_EQ(g.getFixtureModelKey(), nullptr);
    EXPECT_EQ(g.getSpaceNumber(), 0xFFFFFFFFu);
    g.setFixtureSamplerNumber(3);
    EXPECT_TRUE(g.isManual());
    g.setSpaceNumber(5);
    EXPECT_TRUE(g.isSpaceGroup());
    EXPECT_EQ(g.getSpaceNumber(), 5u);
    EXPECT_EQ(g.getFixtureSamplerNumber(), 0xFFFFFFFFu);
    g.setColourTagId(2);
    EXPECT_EQ(g.getColour(), 0u);
    EXPECT_EQ(g.getColourTagId(), 2u);
    g.setColour(0xABCDEF);
    EXPECT_EQ(g.getColourTagId(), 0xFFFFFFFFu);

    const FixOrGroupKey a = FixOrGroupKey::fixture(1), b = FixOrGroupKey::fixture(2), c = FixOrGroupKey::fixture(3);
    g.insertKey(a);
    g.insertKey(c, -1);
    g.insertKey(b, 1);
    g.insertKey(FixOrGroupKey::fixture(4), 3); // position equal to the count appends
    EXPECT_EQ(g.indexOfKey(b), 1u);
    EXPECT_EQ(g.indexOfKey(FixOrGroupKey::fixture(4)), 3u);
    EXPECT_EQ(g.removeKey(FixOrGroupKey::fixture(9)), 0xFFFFFFFFu);
    EXPECT_EQ(g.removeKey(b), 1u);
    g.removeKeysIf([](FixOrGroupKey k) { return k.number() > 2; });
    EXPECT_EQ(g.members(), (std::vector<FixOrGroupKey>{a}));
}

class GroupInProject : public ModelTest::ProjectDatabase {
protected:
    quint32 addGroup(const std::vector<FixOrGroupKey>& members, quint32 wanted)
    {
        Group g;
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        return add(Group::ArrayId, g, wanted);
    }
    Archive::ConstObjectPtr<Group> group(quint32 id) { return get<Group>(Group::ArrayId, id); }
};

TEST_F(GroupInProject, InsertChecks)
{
    const quint32 inner = addGroup({}, 10);
    const quint32 outer = addGroup({FixOrGroupKey::group(quint16(inner))}, 11);
    const auto g = group(inner);
    EXPECT_FALSE(g->canInsertKey(FixOrGroupKey::group(quint16(inner))));
    EXPECT_FALSE(g->canInsertKey(FixOrGroupKey::group(quint16(outer))));
    EXPECT_TRUE(g->canInsertKey(FixOrGroupKey::group(500)));
    EXPECT_TRUE(g->canInsertKey(FixOrGroupKey::fixture(1)));
    EXPECT_FALSE(g->canInsertKey(FixOrGroupKey::daliFixture(1, 0)));
    EXPECT_FALSE(g->canInsertKey(FixOrGroupKey::internalEntry(1)));
    EXPECT_FALSE(group(outer)->canInsertKey(FixOrGroupKey::group(quint16(inner))));
    Group space;
    space.setSpaceNumber(1);
    EXPECT_TRUE(space.canInsertKey(FixOrGroupKey::daliFixture(1, 0)));
    EXPECT_TRUE(space.isValidKeyKind(FixOrGroupKey::daliFixture(1, 0)));
    EXPECT_FALSE(g->isValidKeyKind(FixOrGroupKey::daliFixture(1, 0)));

    Group model;
    model.setFixtureModelKey(FixtureModelKey(1, 1, 1));
    const quint32 modelGroup = add(Group::ArrayId, model, 12);
    EXPECT_FALSE(Group::canEditMembers(modelGroup));
    EXPECT_TRUE(Group::canEditMembers(inner));
    EXPECT_TRUE(Group::canEditMembers(999));
    for (quint32 reserved : {0u, 1u, 2u, 0xFFFCu, 0xFFFFu})
        EXPECT_FALSE(Group::canEditMembers(reserved)) << reserved;
    EXPECT_TRUE(Group::isFixtureModelGroupNumber(modelGroup));
    EXPECT_FALSE(Group::isSpaceGroupNumber(modelGroup));
}

TEST_F(GroupInProject, MasksFollowSubGroupsAndSurviveCycles)
{
    const quint32 modelId = addModel(ModelTest::barModel(3));
    const quint32 f1 = addFixture(modelId);
    const quint32 f2 = addFixture(modelId);
    // Groups 20 and 21 name each other, as a damaged file may have it.
    const quint32 a = addGroup({FixOrGroupKey::fixture(quint16(f1)), FixOrGroupKey::group(21)}, 20);
    const quint32 b = addGroup({FixOrGroupKey::group(20), FixOrGroupKey::element(500),
                                FixOrGroupKey::daliFixture(quint16(f2), 0), FixOrGroupKey::fixture(4000)},
                               21);
    boost::dynamic_bitset<unsigned long> elements(1000), fixtures(100);
    group(a)->collectElementMask(elements);
    group(a)->collectFixtureMask(fixtures);
    std::vector<quint32> expected = fixture(f1)->getElementIds();
    for (quint32 id : fixture(f2)->getElementIds())
        expected.push_back(id);
    expected.push_back(500);
    std::sort(expected.begin(), expected.end());
    std::vector<quint32> found;
    for (auto i = elements.find_first(); i != elements.npos; i = elements.find_next(i))
        found.push_back(quint32(i));
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(fixtures.test(f1));
    EXPECT_TRUE(fixtures.test(f2));
    EXPECT_EQ(fixtures.count(), 2u);
    EXPECT_TRUE(group(a)->containsGroup(21));
    EXPECT_TRUE(group(a)->containsGroup(20));
    EXPECT_FALSE(group(b)->containsGroup(99));
}

} // namespace
