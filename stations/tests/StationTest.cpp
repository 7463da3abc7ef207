// Stations through the real streams and registry: the current form, and the old versions that
// changed page sets, page identifiers, station models and touch stations.

#include "stations/Station.h"

#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

class StationForms : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, StationForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

// A page set as a file of version v stored it.
void writeOldPageSet(OutStream& out, quint16 v, const std::vector<PageKey>& pages)
{
    out.openTag(ClassCode::Map, true);
    out << quint32(1);
    if (v <= 697)
        out << quint32(4);
    else
        out << quint8(1) << quint32(4);
    out.openTag(ClassCode::Vector, true);
    out << quint32(1) << quint8(7);
    if (v >= 371)
        out << quint32(8);
    out.closeTag(ClassCode::Vector);
    out.closeTag(ClassCode::Map);
    out.openTag(ClassCode::Vector, true);
    out << quint32(pages.size());
    for (const PageKey& k : pages) {
        out << k.kind;
        if (v >= 371)
            out << k.number;
    }
    out.closeTag(ClassCode::Vector);
    if (v <= 432) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(1) << quint32(5);
        out.closeTag(ClassCode::Vector);
    }
    if (v >= 431) {
        out.openTag(550, true);
        out << quint8(255);
        if (v > 700) {
            out.openTag(ClassCode::Optional, true);
            out << false;
            out.closeTag(ClassCode::Optional);
        } else {
            out << quint32(0xFFFFFFFF);
        }
        out.closeTag(550);
    }
    if (v >= 443) {
        out.openTag(554, true);
        for (int z = 0; z < 2; ++z) {
            out.openTag(555, true);
            out << quint8(0) << QVariant();
            out.closeTag(555);
        }
        out.closeTag(554);
    }
}

} // namespace

TEST(Stations, RegistryMakesEveryStationType)
{
    const std::pair<int, const char*> types[] = {
        {449, "StationModelClass"}, {450, "StationModel"}, {451, "Station"}, {452, "PageTemplateType"},
        {453, "PageSet"}, {454, "TouchStation"}, {455, "PhysicalStation"}, {461, "Theme"},
        {550, "PageIdentifier"}, {554, "WelcomePageSettings"}, {555, "WelcomePageZoneSettings"},
        {571, "TouchStation"},
    };
    for (const auto& [id, name] : types) {
        std::unique_ptr<Archive::ObjectBase> made(DirectoryTransponderBase::createObject(id));
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(int(made->typeId()), id);
        EXPECT_EQ(DirectoryTransponderBase::className(id), QString::fromLatin1(name));
    }
}

TEST(Stations, PageSetsOfOldFiles)
{
    struct Case {
        quint16 version;
        std::vector<PageKey> stored;
        std::vector<PageKey> expectedPages;
        std::size_t expectedMapSize;
        quint8 expectedZone1Kind;
    };
    const Case cases[] = {
        {430, {{1, 2}}, {{1, 2}, {203, 0}}, 1, 2},
        {430, {{203, 0}, {1, 2}}, {{203, 0}, {1, 2}}, 1, 2},
        {370, {{1, 0}}, {{203, 0}}, 0, 2},
        {700, {{1, 3}}, {{1, 3}}, 1, 0},
        {463, {{1, 3}}, {{1, 3}}, 1, 2},
        {CurrentStreamVersion, {{1, 3}}, {{1, 3}}, 1, 0},
    };
    for (const Case& c : cases) {
        const Stored old(Form::Binary, c.version, [&](OutStream& out) { writeOldPageSet(out, c.version, c.stored); });
        const auto set = old.readFields<PageSet>();
        EXPECT_EQ(set.pages, c.expectedPages) << c.version;
        EXPECT_EQ(set.pageMap.size(), c.expectedMapSize) << c.version;
        if (c.expectedMapSize) {
            const PageKey key = c.version <= 697 ? PageKey{0, 4} : PageKey{1, 4};
            ASSERT_EQ(set.pageMap.count(key), 1u) << c.version;
            EXPECT_EQ(set.pageMap.at(key).front().kind, 7);
        }
        EXPECT_EQ(set.welcome.zone1.kind, c.expectedZone1Kind) << c.version;
    }
}

TEST(Stations, PageIdentifiersOfVersion700)
{
    struct Case {
        quint8 kind;
        quint32 number;
        std::optional<PageKey> expected;
    };
    const Case cases[] = {{5, 7, std::nullopt}, {2, 7, PageKey{0, 7}}, {2, 0xFFFFFFFF, std::nullopt}};
    for (const Case& c : cases) {
        const Stored old(Form::Binary, 700, [&](OutStream& out) { out << c.kind << c.number; });
        EXPECT_EQ(old.readFields<PageIdentifier>().target, c.expected) << int(c.kind);
    }
}

TEST(Stations, ModelsAndCreation)
{
    const Stored old(Form::Binary, 387, [](OutStream& out) { out << QStringLiteral("M") << QUuid() << quint8(3); });
    EXPECT_EQ(old.readFields<StationModel>().resolution, QSize(800, 480));
    EXPECT_FALSE(StationModel().resolution.isValid());

    StationModel model{QStringLiteral("Panel"), QUuid::createUuid(), 3, QSize(800, 480)};
    auto touch = createStationForModel(model);
    ASSERT_NE(dynamic_cast<TouchStation*>(touch.get()), nullptr);
    EXPECT_EQ(touch->getModel(), model);
    model.modelClass = 150;
    EXPECT_NE(dynamic_cast<PhysicalStation*>(createStationForModel(model).get()), nullptr);
    model.modelClass = 255;
    EXPECT_EQ(createStationForModel(model), nullptr);

    Station plain;
    EXPECT_EQ(plain.clone(), nullptr);
}

TEST_P(StationForms, PhysicalStationsStoreTheClassValueOnlyForClassG)
{
    PhysicalStation g;
    g.setModel(StationModel{QStringLiteral("G"), QUuid(), 'g', QSize(1, 1)});
    g.classValue = 9;
    PhysicalStation h = g;
    StationModel other = g.getModel();
    other.modelClass = 'h';
    h.setModel(other);
    const QByteArray gBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { g.write(out); });
    const QByteArray hBytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { h.write(out); });
    EXPECT_EQ(gBytes.size(), hBytes.size() + 4);
    auto back = ModelTest::roundTrip(g, GetParam());
    EXPECT_TRUE(*back == g);
    auto hBack = ModelTest::roundTrip(h, GetParam());
    EXPECT_EQ(hBack->classValue, 0u);
}

TEST(Stations, TouchStationsRoundTripAndClone)
{
    TouchStation t;
    t.setUserName(QStringLiteral("Lobby"));
    t.setUserNumber(12);
    t.setLocation(SpaceLocation{3, QPointF(1.5, 2.5)});
    PageSet set;
    set.pageMap[PageKey{2, 1}] = {PageKey{3, 4}};
    set.identifier.target = PageKey{1, 1};
    set.welcome.zone2.kind = 3;
    set.welcome.zone2.value = QStringLiteral("Hello");
    t.pageSets.push_back(set);
    t.setTextByKey({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    t.setTextByKey({{1, QString()}});
    t.setEntryText(4, QStringLiteral("four"));
    t.numberSetting = 77;
    t.bits.resize(10);
    t.bits.set(3);
    EXPECT_TRUE(*ModelTest::roundTrip(t, Form::Xml) == t);
    auto back = ModelTest::roundTrip(t, Form::Binary);
    EXPECT_TRUE(*back == t);
    EXPECT_EQ(back->getTextByKey().size(), 1u);
    EXPECT_EQ(back->entryText(4), QStringLiteral("four"));
    EXPECT_TRUE(back->entryUuid(9).isNull());
    EXPECT_EQ(back->pageSets.front().welcome.zoneTexts(), (std::map<int, QString>{{1, QStringLiteral("Hello")}}));
    std::unique_ptr<TouchStation> copy(t.clone());
    EXPECT_TRUE(*copy == t);
    EXPECT_EQ(copy->objectId, Archive::INVALID_OBJECT);
}

TEST(Stations, TouchStationOfVersion374KeepsLaterDefaults)
{
    const Stored old(Form::Binary, 374, [](OutStream& out) {
        // The station part of a file older than 388: the model has no resolution.
        Model::writeRecord(out, UserObjectId(1, QStringLiteral("T")));
        Model::writeRecord(out, SpaceLocation{});
        out.openTag(450, true);
        out << QStringLiteral("M") << QUuid() << quint8(3);
        out.closeTag(450);
        out << quint32(0xFFFFFFFF) << qint64(0);
        out.openTag(ClassCode::List, true);
        out << quint32(0);
        out.closeTag(ClassCode::List);
        out << quint8(5) << quint32(1); // byte setting, dropped number
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(2) << quint8(3);
        out.closeTag(ClassCode::Map);
        out << true << quint32(1); // dropped pair
        out << quint8(9) << true << false << true << qint32(1) << qint32(2);
    });
    const auto t = old.readFields<TouchStation>();
    EXPECT_EQ(t.byteSetting, 5);
    EXPECT_EQ(t.byteByNumber.at(2), 3);
    EXPECT_EQ(t.levelSetting, 9);
    EXPECT_EQ(t.intSetting2, 2);
    EXPECT_EQ(t.uuidPair.second, 0xFFFFFFFFu);
    EXPECT_TRUE(t.flag4);
    EXPECT_EQ(t.numberSetting, 0xFFFFFFFFu);
    auto again = ModelTest::roundTrip(t, Form::Binary);
    EXPECT_TRUE(*again == t);
}

TEST(Stations, ThemeRecordDropsTheOldTail)
{
    const QUuid id = QUuid::createUuid();
    const Stored old(Form::Binary, 360, [&](OutStream& out) {
        out << id << quint32(4) << QStringLiteral("x");
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        out.openTag(504, true);
        out << QStringLiteral("y") << quint8(1);
        out.closeTag(504);
        out.closeTag(ClassCode::Vector);
        out << quint8(2);
    });
    const auto theme = old.readFields<Theme>();
    EXPECT_EQ(theme.uuid, id);
    EXPECT_EQ(theme.number, 4u);
}
