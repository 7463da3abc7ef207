#include "model/RGBData.h"
#include "model/StreamSupport.h"
#include "model/UserObjectId.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

class Contract : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, Contract, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

TEST_P(Contract, ContainersRoundTripAndReplaceWhatTheReaderHeld)
{
    const std::vector<quint32> vector{3, 1, 2};
    std::map<QString, qint32> map;
    map.emplace(QStringLiteral("b"), 2);
    map.emplace(QStringLiteral("a"), 1);
    const std::set<quint16> set{9, 4};
    const std::optional<QString> present = QStringLiteral("x");
    const std::optional<QString> absent;
    std::bitset<12> bits;
    bits.set(0).set(9).set(11);
    const std::pair<quint8, QString> pair{7, QStringLiteral("seven")};
    const std::array<qint16, 3> array{-1, 0, 1};
    const std::vector<UserObjectId> records{{1, QStringLiteral("one")}, {2, QStringLiteral("two")}};

    const Stored stored(GetParam(), CurrentStreamVersion, [&](OutStream& out) {
        Model::writeVector(out, vector);
        Model::writeMap(out, map);
        Model::writeSet(out, set);
        Model::writeOptional(out, present);
        Model::writeOptional(out, absent);
        Model::writeBitset(out, bits);
        Model::writePair(out, pair);
        Model::writeArray(out, array);
        Model::writeVector(out, records);
        Model::writeVector(out, std::vector<quint32>{});
    });
    stored.read([&](InStream& in) {
        std::vector<quint32> v{99, 98};
        std::map<QString, qint32> m{{QStringLiteral("old"), 0}};
        std::set<quint16> s{1};
        std::optional<QString> o1, o2 = QStringLiteral("held");
        std::bitset<12> b;
        b.set(3);
        std::pair<quint8, QString> p;
        std::array<qint16, 3> a{};
        std::vector<UserObjectId> r{{5, QStringLiteral("old")}};
        std::vector<quint32> empty{1};
        Model::readVector(in, v);
        Model::readMap(in, m);
        Model::readSet(in, s);
        Model::readOptional(in, o1);
        Model::readOptional(in, o2);
        Model::readBitset(in, b);
        Model::readPair(in, p);
        Model::readArray(in, a);
        Model::readVector(in, r);
        Model::readVector(in, empty);
        EXPECT_EQ(v, vector);
        EXPECT_EQ(m, map);
        EXPECT_EQ(s, set);
        EXPECT_EQ(o1, present);
        EXPECT_EQ(o2, absent);
        EXPECT_EQ(b, bits);
        EXPECT_EQ(p, pair);
        EXPECT_EQ(a, array);
        EXPECT_EQ(r, records);
        EXPECT_TRUE(empty.empty());
    });
}

TEST(ContractBytes, ContainerFramesAndKeyOrder)
{
    std::map<quint8, quint8> map;
    map.emplace(2, 20);
    map.emplace(1, 10);
    std::bitset<10> bits;
    bits.set(0).set(8);
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) {
        Model::writeMap(out, map);
        Model::writeBitset(out, bits);
        Model::writeObject(out, nullptr);
        Model::writeVector(out, std::vector<quint8>{});
    });
    EXPECT_BYTES_EQ(bytes, hexBytes("0008 00000002 01 0A 02 14"   // map, ascending keys
                                    "0013 01 01"                   // bitset of 10 bits
                                    "0012"                         // NULL frame
                                    "0006 00000000"));             // empty vector
}

TEST(ContractBytes, NullFrameReadsAsEmptyMember)
{
    const Stored stored(Form::Xml, CurrentStreamVersion, [](OutStream& out) { Model::writeObject(out, nullptr); });
    EXPECT_EQ(stored.data().toStdString(), "    <NULL></NULL>\n");
    stored.read([](InStream& in) { EXPECT_EQ(Model::readObject<Archive::ObjectBase>(in, "object"), nullptr); });
}

TEST(ContractBytes, HugeCountsFailAtTheEndOfTheData)
{
    // A count of 4 billion over three elements: no reservation, a read error at the end.
    const Stored stored(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(0xFFFFFFF0) << QString() << QString() << QString();
    });
    EXPECT_EQ(failureText([&] {
                  stored.read([](InStream& in) {
                      std::vector<QString> v;
                      Model::readVector(in, v);
                  });
              }),
              "Error reading from file");
    const Stored wrongLength(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        Model::writeArray(out, std::array<quint8, 2>{1, 2});
    });
    EXPECT_EQ(failureText([&] {
                  wrongLength.read([](InStream& in) {
                      std::array<quint8, 3> a{};
                      Model::readArray(in, a);
                  });
              }),
              "Array of 2 elements where 3 are expected");
}

TEST(RGBData, StoredAsSixBytesWithOldFlagsConverted)
{
    const RGBData made;
    EXPECT_EQ(made, RGBData(0, 0, 0, 255, 0x1880));
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { RGBData(1, 2, 3, 4, 0x1F80).write(out); }),
                    hexBytes("01 02 03 04 80 1F"));
    EXPECT_EQ(RGBData(0x10, 0x20, 0x30, 0x40).toArgb(), 0x40102030u);
    EXPECT_EQ(RGBData::fromArgb(0x40102030u), RGBData(0x10, 0x20, 0x30, 0x40));

    const struct {
        quint16 version;
        quint8 sixth;
        quint16 word;
    } cases[] = {{102, 1, 0x1F80}, {102, 2, 0x0080}, {102, 0x1F, 0x0080}, {103, 1, 0x0180}, {103, 0x18, 0x1880}};
    for (const auto& c : cases) {
        const Stored old(Form::Binary, c.version, [&](OutStream& out) { out << quint8(9) << quint8(8) << quint8(7) << quint8(6) << quint8(0x80) << c.sixth; });
        const RGBData read = old.readFields<RGBData>();
        EXPECT_EQ(read.componentWord, c.word) << c.version << " " << int(c.sixth);
        EXPECT_EQ(read.red, 9);
        EXPECT_EQ(read.alpha, 6);
    }
}

TEST(UserObjectId, NamesAreMadeSingleLine)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("A\nB"), QStringLiteral("A B")},
        {QStringLiteral("A\r\nB"), QStringLiteral("A\r B")},
        {QStringLiteral("\n"), QStringLiteral(" ")},
        {QString(), QString()},
        {QStringLiteral(" \tx\n\n"), QStringLiteral(" \tx  ")},
    };
    for (const auto& [in, out] : cases) {
        UserObjectId id;
        id.setUserName(in);
        EXPECT_EQ(id.getUserName(), out);
        EXPECT_EQ(UserObjectId(4, in).getUserName(), out);
        EXPECT_EQ(singleLineName(in), out);
    }
}

TEST_P(Contract, UserObjectIdFramedAndFlatLayouts)
{
    const UserObjectId made;
    EXPECT_EQ(ModelTest::recordRoundTrip(made, GetParam()), made);
    const UserObjectId named(-7, QStringLiteral("Front wash"));
    EXPECT_EQ(ModelTest::recordRoundTrip(named, GetParam()), named);

    // Framed (version 300 on): taken as stored, line feed included.
    const Stored framed(GetParam(), 300, [](OutStream& out) {
        out.openTag(441, true);
        out << quint32(12) << QStringLiteral("A\nB");
        out.closeTag(441);
    });
    framed.read([](InStream& in) {
        UserObjectId id;
        id.readInOwner(in);
        EXPECT_EQ(id.getUserNumber(), 12);
        EXPECT_EQ(id.getUserName(), QStringLiteral("A\nB"));
    });
    // Flat before 300, in either order: the name is made single-line.
    const Stored numberFirst(GetParam(), 299, [](OutStream& out) { out << quint32(12) << QStringLiteral("A\nB"); });
    numberFirst.read([](InStream& in) {
        UserObjectId id;
        id.readInOwner(in);
        EXPECT_EQ(id, UserObjectId(12, QStringLiteral("A B")));
    });
    const Stored nameFirst(GetParam(), 299, [](OutStream& out) { out << QStringLiteral("N") << quint32(3); });
    nameFirst.read([](InStream& in) {
        UserObjectId id;
        id.readInOwner(in, UserObjectId::FramedSince, UserObjectId::FlatOrder::NameFirst);
        EXPECT_EQ(id, UserObjectId(3, QStringLiteral("N")));
    });
}

TEST(ContractBytes, UserObjectIdFrame)
{
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { UserObjectId(1, QStringLiteral("A")).writeInOwner(out); }),
                    hexBytes("01B9 00000001 00000002 0041"));
}

} // namespace

#include "model/ColourTag.h"
#include "model/GuiFeatures.h"
#include "model/ProjectSettings.h"

namespace {

using BusRecord = Model::RecordObject<TimecodeBuses::Bus>;

TEST(PolymorphicMembers, AStoredIdMakesOnlyAClassOfTheExpectedFamily)
{
    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const ColourTag tag(0x112233);
        const Stored good(form, CurrentStreamVersion, [&](OutStream& out) { Model::writeObject(out, &tag); });
        good.read([](InStream& in) {
            const auto read = Model::readObject<ColourTag>(in, "colour tag");
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getColour(), 0x112233u);
        });
        const GuiFeatures features;
        const Stored other(form, CurrentStreamVersion, [&](OutStream& out) { Model::writeObject(out, &features); });
        EXPECT_EQ(failureText([&] { other.read([](InStream& in) { Model::readObject<ColourTag>(in, "colour tag"); }); }),
                  "Stored type 100 (GuiFeatures) is not a colour tag");
    }
    // An id of the list whose class is not built (yet): the first one found.
    quint16 unbuilt = 0;
    QString unbuiltName;
    for (const Model::TypeEntry& e : Model::typeEntries()) {
        if (!e.abstract && !Model::isTypeBuilt(e.id)) {
            unbuilt = quint16(e.id);
            unbuiltName = QLatin1String(e.name);
            break;
        }
    }
    ASSERT_NE(unbuilt, 0);
    const std::pair<quint16, std::string> refused[] = {
        {12345, "Bad registry lookup, id 12345"},
        {137, "Trying to make an abstract object, id 137"},
        {unbuilt, QStringLiteral("No class is built for id %1 (%2)").arg(unbuilt).arg(unbuiltName).toStdString()},
    };
    for (const auto& [id, text] : refused) {
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { out << id; });
        EXPECT_EQ(failureText([&] { stored.read([](InStream& in) { Model::readObject<ColourTag>(in, "colour tag"); }); }), text);
    }
}

TEST(PolymorphicMembers, XmlElementsOfASharedNameReadTheirOwnClass)
{
    // 104 (the buses object) and 117 (one bus record) share "TimecodeBuses".
    const BusRecord bus(TimecodeBuses::Bus{true, 3, 4});
    const Stored written(Form::Xml, CurrentStreamVersion, [&](OutStream& out) { Model::writeObject(out, &bus); });
    EXPECT_TRUE(written.data().startsWith("    <TimecodeBuses id=\"117\">\n")) << written.data().toStdString();
    written.read([](InStream& in) {
        const auto read = Model::readObject<Archive::ObjectBase>(in, "object");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->typeId(), 117u);
    });

    // A bare name (older files) is the earliest id of the name, unless that id is of another
    // family than the member's and exactly one later id of the name fits.
    auto bare = [](OutStream& out) {
        out.openTag(104, true);
        out << true << quint16(3) << quint16(4);
        out.closeTag(104);
    };
    const Stored old(Form::Xml, 600, bare);
    old.read([](InStream& in) {
        const auto read = Model::readObject<BusRecord>(in, "timecode bus");
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->value == (TimecodeBuses::Bus{true, 3, 4}));
    });
    // In the binary form the id is exact: 104 is not a bus record.
    const Stored binary(Form::Binary, 600, bare);
    EXPECT_EQ(failureText([&] { binary.read([](InStream& in) { Model::readObject<BusRecord>(in, "timecode bus"); }); }),
              "Stored type 104 (TimecodeBuses) is not a timecode bus");
    // An element whose id contradicts the class the reader expects is refused.
    const Stored wrongId(Form::Xml, CurrentStreamVersion, [](OutStream& out) {
        out.openTag(117, true);
        out << true << quint16(3) << quint16(4);
        out.closeTag(117);
    });
    EXPECT_EQ(failureText([&] {
                  wrongId.read([](InStream& in) {
                      in.openTag(104);
                  });
              }),
              "Tag mismatch when trying to read opening tag TimecodeBuses");
}

} // namespace
