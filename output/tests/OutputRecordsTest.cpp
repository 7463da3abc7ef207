// The small records of the output model: replications, eDMX pass-through buses, KiNET supplies,
// RDM test schedules, RDM UID overrides from a controller, tooltip options, fixture samplers and
// the Harvel configuration.

#include "output/EdmxPassThroughBus.h"
#include "output/FixtureOverrides.h"
#include "output/FixtureSampler.h"
#include "output/FixtureToolTipOptionsState.h"
#include "output/HarvelConfigData.h"
#include "output/KinetPowerSupply.h"
#include "output/ProjectReplication.h"
#include "output/RdmProjectProperties.h"

#include "model/LegacyStreamedData.h"
#include "model/ObjectLookup.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

namespace {

using ModelTest::Form;
using ModelTest::Stored;

template <class T>
QByteArray bytesOf(const T& object)
{
    return ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { object.write(out); });
}

// Written, read back through the registry in both forms, and written again to the same bytes.
template <class T>
std::unique_ptr<T> sameAfterRoundTrip(const T& object)
{
    std::unique_ptr<T> last;
    for (const Form form : ModelTest::BothForms) {
        last = ModelTest::roundTrip(object, form);
        if (!last)
            return nullptr;
        EXPECT_EQ(bytesOf(*last), bytesOf(object)) << ModelTest::formName(form);
    }
    return last;
}

TEST(ProjectReplication, RoundTripKeepsNameAndUuid)
{
    ProjectReplication r;
    r.setUserName(QStringLiteral("Site B"));
    r.setUuid(QUuid(QStringLiteral("{6f1e3a52-8c1d-4a4b-9b8e-0d5f7a2c9e11}")));
    const auto read = sameAfterRoundTrip(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getUserName(), r.getUserName());
    EXPECT_EQ(read->getUuid(), r.getUuid());
}

class ReplicationProject : public ModelTest::ProjectDatabase {};

TEST_F(ReplicationProject, DisplayNames)
{
    add(ProjectReplication::ArrayId, ProjectReplication(), 0);
    add(ProjectReplication::ArrayId, ProjectReplication(), 3);
    ProjectReplication named;
    named.setUserName(QStringLiteral("Annex"));
    add(ProjectReplication::ArrayId, named, 4);
    bool isDefault = false;
    EXPECT_EQ(replicationDisplayName(0, &isDefault), QStringLiteral("Default"));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(replicationDisplayName(3), QStringLiteral("Replication 3"));
    EXPECT_EQ(replicationDisplayName(4, &isDefault), QStringLiteral("Annex"));
    EXPECT_FALSE(isDefault);
    isDefault = true;
    EXPECT_EQ(replicationDisplayName(9, &isDefault), QString());
    EXPECT_EQ(replicationDisplayName(0xFFFFFFFFu, &isDefault), QString());
    EXPECT_TRUE(isDefault);
}

TEST(EdmxPassThroughBus, OutputUniversesAndOlderRecords)
{
    EdmxPassThroughBus bus;
    bus.addOutputUniverse(4);
    bus.addOutputUniverse(4);
    bus.addOutputUniverse(9);
    EXPECT_EQ(bus.getOutputUniverses(), (std::vector<quint32>{4, 9}));
    bus.removeOutputUniverse(4);
    EXPECT_FALSE(bus.hasOutputUniverse(4));
    bus.setName(QStringLiteral("Bus\none"));
    EXPECT_EQ(bus.getName(), QStringLiteral("Bus one"));
    bus.setUserNumber(2);
    bus.setSourceProtocol(EdmxPassThroughBus::SourceSacn);
    bus.setSourceUniverse(12);
    bus.setLossTimeout(5);
    EXPECT_BYTES_EQ(bytesOf(bus), TestSupport::hexBytes("01B9 00000002 0000000E 0042007500730020006F006E0065"
                                                        "03 000C 0005 0006 00000001 00000009"));
    ASSERT_TRUE(sameAfterRoundTrip(bus));

    struct Case {
        quint16 version;
        quint16 timeout;
    };
    for (const Case k : {Case{698, 5}, Case{699, 5}, Case{696, 0}}) {
        const Stored old(Form::Binary, k.version, [&](OutStream& out) {
            out << QStringLiteral("Old") << quint8(2) << quint16(0x105);
            if (k.version >= 697)
                out << quint16(5);
        });
        const auto read = old.readFields<EdmxPassThroughBus>();
        EXPECT_EQ(read.getName(), QStringLiteral("Old")) << k.version;
        EXPECT_EQ(read.getUserNumber(), 0);
        EXPECT_EQ(read.getSourceUniverse(), 0x105);
        EXPECT_EQ(read.getLossTimeout(), k.timeout);
        EXPECT_TRUE(read.getOutputUniverses().empty());
    }
}

TEST(KinetPowerSupply, CurrentAndOlderRecords)
{
    KinetPowerSupply supply;
    EXPECT_EQ(supply.getAddress(), 0x0A000000u);
    supply.setSupplyType({QStringLiteral("PDS-480ca 24V"), 16, 2, true});
    supply.setAddress(0x0A000102);
    supply.setUserNumber(8);
    supply.setUserName(QStringLiteral("Roof"));
    supply.setSecondText(QStringLiteral("a\nb"));
    EXPECT_EQ(supply.getSecondText(), QStringLiteral("a b"));
    ASSERT_TRUE(sameAfterRoundTrip(supply));

    const Stored v299(Form::Binary, 299, [](OutStream& out) {
        out << QStringLiteral("T") << quint32(4) << quint8(1) << false << quint32(0x0A000009);
        out << quint32(6) << QStringLiteral("Line\nfeed") << QStringLiteral("x");
    });
    const auto read299 = v299.readFields<KinetPowerSupply>();
    EXPECT_EQ(read299.getUserNumber(), 6);
    EXPECT_EQ(read299.getUserName(), QStringLiteral("Line feed"));
    EXPECT_EQ(read299.getPortCount(), 4u);

    auto legacy = std::make_shared<LegacyStreamedData>();
    const Stored v99(Form::Binary, 99, [](OutStream& out) {
        out << quint32(0x1234) << quint32(0x0A000009) << quint32(6) << QStringLiteral("N") << QStringLiteral("");
    });
    const auto read99 = v99.readFields<KinetPowerSupply>({QVariant(17u), QVariant(), legacyStreamedDataValue(legacy)});
    EXPECT_EQ(read99.getSupplyType(), KinetPowerSupply::SupplyType());
    EXPECT_EQ(legacy->kinetSupplyTypes.at(17), 0x1234u);
    EXPECT_EQ(read99.getAddress(), 0x0A000009u);

    EXPECT_TRUE(kinetSupplyTypeNamesMatch(QStringLiteral("PDS-480ca 24V"), QStringLiteral("pds480CA_24v")));
    EXPECT_FALSE(kinetSupplyTypeNamesMatch(QStringLiteral("PDS-480"), QStringLiteral("PDS-60")));
}

TestSchedule schedule(int hour)
{
    TestSchedule s;
    s.timeOfDay = QTime(hour, 30);
    s.rule.setType(Scheduling::RecurrenceType::Daily); // the same layout in every version
    return s;
}

TEST(RdmProjectProperties, EntriesAndOlderRecords)
{
    RdmProjectProperties p;
    p.setTestSchedule(RdmProjectProperties::ProjectWide, schedule(3));
    p.ensureEntry(12);
    p.setTestSchedule(13, schedule(4));
    p.ensureEntry(13);
    EXPECT_TRUE(p.isTestEnabled(13));
    EXPECT_EQ(p.getTestSchedule(13)->timeOfDay, QTime(4, 30));
    EXPECT_TRUE(p.hasEntry(12));
    EXPECT_FALSE(p.isTestEnabled(12));
    EXPECT_FALSE(p.hasEntry(14));
    const auto read = sameAfterRoundTrip(p);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries(), p.entries());

    for (const bool present : {true, false}) {
        const Stored v603(Form::Binary, 603, [&](OutStream& out) {
            Model::writeOptional(out, present ? std::optional<TestSchedule>(schedule(5)) : std::nullopt);
        });
        const auto old = v603.readFields<RdmProjectProperties>();
        ASSERT_EQ(old.entries().size(), 1u);
        EXPECT_TRUE(old.hasEntry(RdmProjectProperties::ProjectWide));
        EXPECT_EQ(old.isTestEnabled(RdmProjectProperties::ProjectWide), present);
    }
}

// ---- RDM UID overrides from a controller ----------------------------------------------------

TEST(FixtureOverrides, OlderRecordsReadWithoutStamps)
{
    const Stored v657(Form::Binary, 657, [](OutStream& out) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(5);
        Model::writeVector(out, std::vector<quint64>{0x414C00000001ull, 0x414C00000002ull});
        out.closeTag(ClassCode::Map);
    });
    const auto read = v657.readFields<FixtureOverrides>();
    ASSERT_NE(read.find(5), nullptr);
    EXPECT_EQ(read.find(5)->rdmUids, (std::vector<quint64>{0x414C00000001ull, 0x414C00000002ull}));
    EXPECT_EQ(read.find(5)->fixtureStamp, -1);
    EXPECT_EQ(read.find(6), nullptr);
    EXPECT_BYTES_EQ(bytesOf(read), TestSupport::hexBytes("0008 00000001 00000005 02B4 0006 00000002"
                                                         "0000414C00000001 0000414C00000002 FFFFFFFF"));
    ASSERT_TRUE(sameAfterRoundTrip(read));
}

TEST(FixtureOverrides, RecordsFromAPeerAreBoundedAndChecked)
{
    struct Case {
        const char* name;
        std::function<void(OutStream&)> body;
        std::string error;
    };
    const Case cases[] = {
        {"too many fixtures",
         [](OutStream& out) {
             out.openTag(ClassCode::Map, true);
             out << quint32(FixtureOverrides::MaxEntries + 1);
         },
         "Too many fixtures in the RDM UID overrides"},
        {"too many UIDs",
         [](OutStream& out) {
             out.openTag(ClassCode::Map, true);
             out << quint32(1) << quint32(5);
             out.openTag(692, true);
             out.openTag(ClassCode::Vector, true);
             out << quint32(0x7FFFFFFF);
         },
         "Too many RDM UIDs in the RDM UID overrides"},
        {"UID wider than 48 bits",
         [](OutStream& out) {
             out.openTag(ClassCode::Map, true);
             out << quint32(1) << quint32(5);
             out.openTag(692, true);
             out.openTag(ClassCode::Vector, true);
             out << quint32(1) << quint64(0x1000000000000ull);
         },
         "Bad RDM UID in the RDM UID overrides"},
        {"cut short",
         [](OutStream& out) {
             out.openTag(ClassCode::Map, true);
             out << quint32(3) << quint32(5);
             out.openTag(692, true);
             out.openTag(ClassCode::Vector, true);
             out << quint32(2) << quint64(1);
         },
         "Error reading from file"},
    };
    for (const Case& k : cases) {
        const Stored stored(Form::Binary, CurrentStreamVersion, k.body);
        EXPECT_EQ(ModelTest::failureText([&] { stored.readFields<FixtureOverrides>(); }), k.error) << k.name;
    }
}

class OverridesProject : public ModelTest::ProjectDatabase {};

TEST_F(OverridesProject, OnlyExistingFixturesTakeOverrides)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 fixture = addFixture(model);
    const quint32 replaced = addFixture(model);

    FixtureOverrides overrides;
    EXPECT_TRUE(overrides.set(fixture, {1, 2}));
    EXPECT_TRUE(overrides.set(fixture, {3}));
    EXPECT_EQ(overrides.entries().size(), 1u);
    EXPECT_EQ(overrides.find(fixture)->rdmUids, std::vector<quint64>{3});
    EXPECT_FALSE(overrides.set(fixture + 100, {4}));
    EXPECT_EQ(overrides.find(fixture + 100), nullptr);
    EXPECT_TRUE(overrides.set(replaced, {5}));

    // A downloaded database may name fixtures this project lacks, and fixtures replaced since.
    const Stored peer(Form::Binary, CurrentStreamVersion, [&](OutStream& out) {
        Model::writeCounted(out, ClassCode::Map, std::vector<int>{0, 1, 2, 3}, [&](OutStream& o, int i) {
            FixtureOverride entry;
            entry.rdmUids = {quint64(10 + i)};
            quint32 id = fixture;
            if (i == 0)
                entry.fixtureStamp = overrides.find(fixture)->fixtureStamp;
            if (i == 1)
                id = fixture + 100; // no such fixture
            if (i == 2) {
                id = replaced;
                entry.fixtureStamp = qint32(quint32(overrides.find(replaced)->fixtureStamp) + 0x0100'0000u); // replaced since
            }
            if (i == 3)
                id = fixture + 200; // no stamp and no fixture
            o << id;
            Model::writeRecord(o, entry);
        });
    });
    const auto downloaded = peer.readFields<FixtureOverrides>();
    EXPECT_EQ(downloaded.entries().size(), 4u);
    const auto applicable = downloaded.applicableEntries();
    ASSERT_EQ(applicable.size(), 1u);
    EXPECT_EQ(applicable.begin()->first, fixture);

    const auto object = Model::findObjectOf<Fixture>(Fixture::ArrayId, fixture);
    EXPECT_EQ(rdmUidsForFixture(fixture, *object, &downloaded), std::vector<quint64>{10});
    EXPECT_EQ(rdmUidsForFixture(fixture, *object, nullptr), object->getRdmUids());
    FixtureOverrides none;
    EXPECT_EQ(rdmUidsForFixture(fixture, *object, &none), object->getRdmUids());
}

// ---- Saved states and kept configuration ----------------------------------------------------

TEST(FixtureToolTipOptionsState, SetsReadBackOrdered)
{
    FixtureToolTipOptionsState off;
    EXPECT_BYTES_EQ(bytesOf(off), TestSupport::hexBytes("00 0009 00000000 0009 00000000"));
    ASSERT_TRUE(sameAfterRoundTrip(off));

    const Stored unordered(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << true;
        out.openTag(ClassCode::Set, true);
        out << quint32(2) << QStringLiteral("Zone") << QStringLiteral("Area");
        out.closeTag(ClassCode::Set);
        out.openTag(ClassCode::Set, true);
        out << quint32(4) << quint8(25) << quint8(0) << quint8(13) << quint8(0);
        out.closeTag(ClassCode::Set);
    });
    const auto read = unordered.readFields<FixtureToolTipOptionsState>();
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.properties, (std::set<quint8>{0, 13, 25}));
    EXPECT_EQ(*read.customProperties.begin(), QStringLiteral("Area"));
    EXPECT_EQ(FixtureToolTipOptionsState::propertyLabel(25), QStringLiteral("Patch Summary"));
    EXPECT_EQ(FixtureToolTipOptionsState::propertyLabel(11), QStringLiteral("Gel Colour"));
    EXPECT_EQ(FixtureToolTipOptionsState::propertyLabel(26), QString());
}

TEST(FixtureSampler, OptionalGridAndGeometry)
{
    FixtureSampler empty;
    EXPECT_BYTES_EQ(bytesOf(empty), TestSupport::hexBytes("0000 0000 0025 00"));
    const auto readEmpty = sameAfterRoundTrip(empty);
    ASSERT_TRUE(readEmpty);
    EXPECT_FALSE(readEmpty->gridSize);
    EXPECT_FALSE(readEmpty->geometry);

    const Stored halfGrid(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint16(32) << quint16(0);
        Model::writeOptional(out, std::optional<FixtureSamplerGeometry>(FixtureSamplerGeometry()));
    });
    const auto read = halfGrid.readFields<FixtureSampler>();
    EXPECT_FALSE(read.gridSize);
    ASSERT_TRUE(read.geometry);
    EXPECT_EQ(read.geometry->size, QSizeF(-1, -1));

    FixtureSampler full;
    full.gridSize = FixtureSampler::GridSize(4, 3);
    full.geometry = FixtureSamplerGeometry{QPointF(1.5, 2), QSizeF(10, 20), 45};
    const auto back = sameAfterRoundTrip(full);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gridSize, full.gridSize);
    EXPECT_EQ(back->geometry, full.geometry);
}

TEST(HarvelConfigData, KeptAsStored)
{
    HarvelConfigData data;
    data.firstBlock = QByteArray("\x01\x02", 2);
    data.secondBlock = QByteArray(""); // the XML form keeps no null blocks
    data.text = QStringLiteral("cfg");
    data.firstIds[QStringLiteral("a")] = {};
    data.thirdIds[QStringLiteral("b")] = {3, 1};
    const auto read = sameAfterRoundTrip(data);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == data);

    const Stored v353(Form::Binary, 353, [](OutStream& out) {
        out << QByteArray("x") << QByteArray();
        for (int i = 0; i < 3; ++i) {
            out.openTag(ClassCode::Map, true);
            out << quint32(1) << QStringLiteral("k");
            out.openTag(ClassCode::Set, true);
            out << quint32(3) << quint32(7) << quint32(7) << quint32(2);
            out.closeTag(ClassCode::Set);
            out.closeTag(ClassCode::Map);
        }
    });
    const auto old = v353.readFields<HarvelConfigData>();
    EXPECT_TRUE(old.text.isEmpty());
    EXPECT_EQ(old.secondIds.at(QStringLiteral("k")), (std::set<quint32>{2, 7}));
}

} // namespace
