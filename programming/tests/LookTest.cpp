#include "programming/ElementPreset.h"
#include "programming/FadeTime.h"
#include "programming/Look.h"

#include "ProgrammingTestSupport.h"
#include "TestRecords.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

Lkel entry(quint16 element, quint8 parameter)
{
    Lkel e;
    e.setElementIndex(element);
    e.setParameterIndex(parameter);
    e.setTarget(quint16(element * 10 + parameter));
    return e;
}

TEST(Look, FadeTimes)
{
    Look look;
    EXPECT_EQ(look.getFadeTime(), int(fadeTimeFromCode(0xFFFF)));
    look.setFadeTime(8192);
    EXPECT_EQ(look.getFadeTime(), 8190);
    look.setFadeTime(8191);
    EXPECT_EQ(look.getFadeTime(), 8191);
    look.setFadeTime(200);
    EXPECT_EQ(look.fadeCode(), 200);
}

TEST(Look, ElementRunsAndMasks)
{
    Look look;
    for (quint16 element : {2, 5, 99})
        for (quint8 parameter : {0, 1})
            look.addEntry(entry(element, parameter));
    EXPECT_EQ(look.elementMask().size(), 100u);
    EXPECT_EQ(look.elementMask().count(), 3u);
    EXPECT_TRUE(look.removeElement(5));
    EXPECT_FALSE(look.removeElement(5));
    EXPECT_EQ(look.entries.size(), 4u);

    boost::dynamic_bitset<> only99(100);
    only99.set(99);
    EXPECT_TRUE(look.usesAnyElement(only99));
    look.addEntry(Lkel::makeReference(3));
    look.removeElements(only99);
    EXPECT_EQ(look.entries.size(), 3u);
    EXPECT_FALSE(look.usesAnyElement(only99));
    EXPECT_EQ(Look().elementMask().size(), 0u);

    look.setOrderRanks(0x1ABC);
    EXPECT_EQ(look.entries.front().getOrderRank(), 0xABC);
}

TEST(Look, SequencesFragmentsAndTables)
{
    Look look;
    LookSequence sequence;
    sequence.addStep(4, 10);
    sequence.addStep(4, 20);
    sequence.addStep(9, 1);
    sequence.repeatFirstSteps();
    EXPECT_EQ(look.addSequence(sequence), 0u);
    EXPECT_EQ(*look.sequence(0).find(4), (std::vector<quint32>{10, 20, 10}));
    EXPECT_EQ(look.sequence(0).find(5), nullptr);
    boost::dynamic_bitset<> bits(10);
    bits.set(3);
    look.addKeyedMask(1, -2, 7, bits);
    look.addKeyedMask(1, -2, 8, bits);
    EXPECT_EQ(look.keyedMasks[1][-2].size(), 2u);
    DaliEl dali;
    dali.setValue(0, 100);
    look.setDaliElement(6, dali);
    EXPECT_EQ(look.daliElements.at(6).value(0), 100);
    look.clear();
    EXPECT_EQ(look, Look());
}

Look fullLook()
{
    Look look;
    look.addEntry(entry(1, 0));
    Lkel flicker = entry(1, 1);
    flicker.setType(LKEL_FLICKER);
    flicker.setWord2(0x01020304);
    look.addEntry(flicker);
    look.setFadeTime(300);
    look.skewType = 2;
    look.skewDirection = 4;
    look.skewRepeat = 3;
    look.skewBuddies = 2;
    boost::dynamic_bitset<> bits(12);
    bits.set(11);
    look.addKeyedMask(5, 1, 2, bits);
    look.addKeyedMask(5, 2, 3, bits);
    LookSequence sequence;
    sequence.addStep(1, 2);
    look.addSequence(sequence);
    LookFragment fragment;
    fragment.start = 100;
    fragment.end = 900;
    fragment.element.setType(16);
    fragment.element.linkedRows = {makeRowKey(RowKind::Fixture, 4)};
    look.addFragment(fragment);
    DaliEl dali;
    dali.setValue(4, 9);
    dali.fadeCode = 3;
    look.setDaliElement(2, dali);
    return look;
}

// Fragment elements of a type without a record never compare equal, so looks are compared field
// by field here.
void expectSameLook(const Look& a, const Look& b)
{
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.fadeCode(), b.fadeCode());
    EXPECT_EQ(a.skewType, b.skewType);
    EXPECT_EQ(a.skewDirection, b.skewDirection);
    EXPECT_EQ(a.skewRepeat, b.skewRepeat);
    EXPECT_EQ(a.skewBuddies, b.skewBuddies);
    EXPECT_EQ(a.keyedMasks, b.keyedMasks);
    EXPECT_EQ(a.sequences, b.sequences);
    ASSERT_EQ(a.fragments.size(), b.fragments.size());
    for (std::size_t i = 0; i < a.fragments.size(); ++i) {
        EXPECT_EQ(a.fragments[i].start, b.fragments[i].start);
        EXPECT_EQ(a.fragments[i].end, b.fragments[i].end);
        EXPECT_EQ(a.fragments[i].element.toByteArray(), b.fragments[i].element.toByteArray());
    }
    EXPECT_EQ(a.daliElements, b.daliElements);
}

TEST(Look, RoundTripsInBothForms)
{
    const Look look = fullLook();
    expectSameLook(ModelTest::recordRoundTrip(look, Form::Binary), look);
    expectSameLook(ModelTest::recordRoundTrip(look, Form::Xml), look);
}

// A look with no entries as a stream of an old version stored it, with one keyed mask entry and
// one DALI element where the version has them.
Stored oldLook(quint16 version)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        Model::writeVector(out, std::vector<Lkel>{});
        out << quint16(50) << quint16(1) << quint16(0);
        if (version > 183)
            out << quint16(4) << quint16(2);
        if (version >= 112 && !(version >= 120 && version <= 124)) {
            out.openTag(ClassCode::Map, true);
            out << quint32(1) << quint32(77);
            out.openTag(298, true);
            const bool single = version < 113 || (version >= 120 && version <= 131);
            if (!single)
                out << quint32(1);
            boost::dynamic_bitset<> bits(3);
            bits.set(1);
            out << qint32(-4) << quint32(1) << qint32(6) << bits;
            out.closeTag(298);
            out.closeTag(ClassCode::Map);
        }
        Model::writeVector(out, std::vector<LookSequence>{});
        if (version >= 62)
            Model::writeVector(out, std::vector<LookFragment>{});
        if (version > 501) {
            std::map<quint32, DaliEl> dali;
            dali[8].setValue(0, 1);
            Model::writeMap(out, dali);
        }
    });
}

TEST(Look, VersionGates)
{
    struct Case {
        quint16 version;
        bool repeat;
        bool masks;
        bool dali;
    } cases[] = {
        {61, false, false, false},  {111, false, false, false}, {112, false, true, false},
        {119, false, true, false},  {120, false, false, false}, {124, false, false, false},
        {125, false, true, false},  {131, false, true, false},  {132, false, true, false},
        {183, false, true, false},  {184, true, true, false},   {501, true, true, false},
        {502, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Look look;
        look.skewRepeat = 9;
        look.skewBuddies = 8;
        oldLook(c.version).read([&](InStream& in) { look.read(in); });
        EXPECT_EQ(look.fadeCode(), 50);
        EXPECT_EQ(look.skewRepeat, c.repeat ? 4 : 9);
        EXPECT_EQ(look.skewBuddies, c.repeat ? 2 : 8);
        EXPECT_EQ(look.keyedMasks.size(), c.masks ? 1u : 0u);
        if (c.masks) {
            const auto& list = look.keyedMasks.at(77).at(-4);
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0].value, 6);
            EXPECT_TRUE(list[0].bits.test(1));
        }
        EXPECT_EQ(look.daliElements.size(), c.dali ? 1u : 0u);
    }
}

TEST(Look, EntriesWithoutSkewTakeTheLooksDecodedTime)
{
    for (int time : {0, 200, 8191, 8200, 90200, 2000000}) {
        SCOPED_TRACE(time);
        Look look;
        look.setFadeTime(time);
        look.addEntry(entry(1, 0));
        look.addEntry(entry(2, 0));
        look.entries[0].setDelayCode(9);
        look.computeFixtureOrder(Look::FixtureOrderLookup());
        for (const Lkel& e : look.entries) {
            EXPECT_EQ(e.getFadeTime(), look.getFadeTime());
            EXPECT_EQ(e.delayCode(), 0);
        }
    }
}

TEST(Look, SkewedEntriesFollowTheFixtureOrder)
{
    Look look;
    look.setFadeTime(900);
    look.skewType = 1; // snaps
    // Element 5 belongs to fixture 2, elements 3 and 4 to fixture 1 (positions 1 and 0).
    for (quint16 element : {5, 3, 4})
        for (quint8 parameter : {0, 1})
            look.addEntry(entry(element, parameter));
    const auto order = [](quint16 element) -> Look::FixtureOrderKey {
        switch (element) {
        case 3:
            return {1, 1};
        case 4:
            return {1, 0};
        default:
            return {2, 0};
        }
    };
    look.computeFixtureOrder(order);
    const int delays[] = {900, 900, 450, 450, 0, 0};
    for (std::size_t i = 0; i < look.entries.size(); ++i) {
        EXPECT_EQ(look.entries[i].getDelayTime(), delays[i]) << i;
        EXPECT_EQ(look.entries[i].getFadeTime(), 0);
    }

    // A long look time: the entries take the decoded time, not the code read as a time.
    look.setFadeTime(20000);
    look.skewType = 4; // spread: half the time each
    look.computeFixtureOrder(order);
    EXPECT_EQ(look.entries[0].getFadeTime(), int(fadeTimeFromCode(fadeTimeToCode(10000))));
    EXPECT_EQ(look.entries[0].getDelayTime(), int(fadeTimeFromCode(fadeTimeToCode(10000))));
}

TEST(Look, ShuffledSkewIsReproducible)
{
    Look look;
    look.setFadeTime(1000);
    look.skewType = 1;
    look.skewDirection = SkewDirection::Shuffled;
    for (quint16 element = 0; element < 10; ++element)
        look.addEntry(entry(element, 0));
    const auto order = [](quint16 element) -> Look::FixtureOrderKey { return {element, 0}; };
    look.computeFixtureOrder(order);
    // Element 0 has rank 0, so the seed is 0.
    std::vector<quint16> shuffled;
    makeShuffledOrder(shuffled, 10, 0, 1, 1);
    for (quint16 element = 0; element < 10; ++element)
        EXPECT_EQ(look.entries[element].getDelayTime(), int(1000 * shuffled[element] / 9)) << element;
}

class LookFixtures : public DatabaseFixture {};

TEST_F(LookFixtures, FixtureOrderComesFromTheProjectsFixtures)
{
    {
        Archive::EditTransaction edit(db());
        // Fixture 0 (user number 20) holds elements 0 and 1; fixture 1 (user number 10) element 2.
        const std::pair<qint32, std::vector<quint32>> fixtures[] = {{20, {0, 1}}, {10, {2}}};
        for (quint32 f = 0; f < 2; ++f) {
            auto* fixture = new Fixture();
            fixture->setUserNumber(fixtures[f].first);
            fixture->setElementIds(fixtures[f].second, fixtures[f].second);
            Archive::ObjectPtr object(fixture);
            Archive::ObjectId id = f;
            Archive::addObject(Fixture::ArrayId, id, object, db());
            for (quint32 element : fixtures[f].second) {
                Archive::ObjectPtr e(new FixtureElement(f, quint16(element)));
                Archive::ObjectId eid = element;
                Archive::addObject(FixtureElement::ArrayId, eid, e, db());
            }
        }
        edit.commit();
    }
    Look look;
    look.setFadeTime(600);
    look.skewType = 1;
    for (quint16 element : {0, 1, 2, 7}) // 7 does not exist: it goes last
        look.addEntry(entry(element, 0));
    look.computeFixtureOrder(db());
    const int delays[] = {200, 400, 0, 600};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(look.entries[i].getDelayTime(), delays[i]) << i;
}

TEST(LookDeath, SequenceBeyondTheList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Look look;
    EXPECT_DEATH(look.sequence(0), "Assert: 'index < sequences.size\\(\\)' is FALSE at line 343 in file programming/look");
}

TEST(ElementPreset, PresetFilesRoundTrip)
{
    const ScopedRecord<ContourRecord> record(206);
    ElementPreset preset;
    preset.name = QStringLiteral("Warm sweep");
    preset.id = QUuid::fromString(QStringLiteral("{6f1c2a3b-0000-4000-8000-123456789abc}"));
    preset.parameters.setType(206);
    preset.parameters.setPresetNumber(2);
    preset.parameters.record<ContourRecord>()->value = 31;

    TestSupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("sweep.preset"));
    preset.save(path);
    EXPECT_EQ(TestSupport::readAll(path).left(4), QByteArray("TlPr"));
    const ElementPreset read = ElementPreset::load(path);
    EXPECT_EQ(read.name, preset.name);
    EXPECT_EQ(read.id, preset.id);
    EXPECT_EQ(read.parameters, preset.parameters);
    EXPECT_EQ(read.parameters.presetNumber(), 2);

    QFile other(dir.filePath(QStringLiteral("other.preset")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("NOPE and more");
    other.close();
    EXPECT_THROW(ElementPreset::load(other.fileName()), std::runtime_error);
    QFile cut(dir.filePath(QStringLiteral("cut.preset")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(TestSupport::readAll(path).left(12));
    cut.close();
    EXPECT_THROW(ElementPreset::load(cut.fileName()), std::runtime_error);
}

} // namespace
