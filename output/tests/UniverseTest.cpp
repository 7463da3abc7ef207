#include "output/Universe.h"

#include "archive/ArrayTable.h"
#include "archive/ClassRegistry.h"
#include "archive/Database.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using ModelTest::Stored;

Universe readBack(const Universe& u, quint16 version = CurrentStreamVersion)
{
    const Stored stored(ModelTest::Form::Binary, version, [&](OutStream& out) { u.write(out); });
    return stored.readFields<Universe>();
}

TEST(Universe, NewUniversesTakeTheirProtocolDefaults)
{
    const Universe sacn(1, {Patch::ProtocolSacn, 3, 0});
    EXPECT_EQ(sacn.getSacnUniversePriority(), 100);
    EXPECT_EQ(sacn.getAddressClass(), 3);
    EXPECT_EQ(sacn.getChannelPriority(0), 255);
    EXPECT_EQ(sacn.getChannelPriority(511), 255);
    Universe artnet(2, {Patch::ProtocolArtNet, 0x123, 0});
    EXPECT_EQ(artnet.getAddressClass(), 0);
    artnet.setChannelPriority(3, 7); // not sACN: ignored
    EXPECT_EQ(artnet.getChannelPriority(3), 0);
    Universe s2 = sacn;
    s2.setChannelPriority(512, 9);
    EXPECT_EQ(s2.getChannelPriority(511), 255);
}

TEST(Universe, StoredRecordRoundTripsEveryKeyForm)
{
    const Patch::UniverseKey keys[] = {
        {Patch::ProtocolDmx, 3, 0},     {Patch::ProtocolKinet, 21, 4}, {Patch::ProtocolZekDmx, 70000, 0},
        {Patch::ProtocolSacn, 9, 0},    {Patch::ProtocolArtNet, 0x123, 0}, {Patch::ProtocolFovSdi, 2, 1},
    };
    for (const auto& key : keys) {
        Universe u(7, key);
        u.setAddressClass(2);
        u.setChannelPriority(5, 90);
        u.setUnicastAddresses({0x0A000001u, 0x0A000002u});
        u.addPatchRecord({12, 1, 30, 3});
        u.addPatchRecord({11, 0, 0, 6});
        u.addQmzPatchRecord({4, 2, 40, 3});
        const Universe r = readBack(u);
        EXPECT_EQ(r.getUserNumber(), 7u);
        EXPECT_EQ(r.getKey(), key);
        EXPECT_EQ(r.getAddressClass(), u.getAddressClass());
        EXPECT_EQ(r.getChannelPriority(5), u.getChannelPriority(5));
        EXPECT_EQ(r.getUnicastAddresses(), u.getUnicastAddresses());
        EXPECT_EQ(r.fixtureRecords(), u.fixtureRecords());
        EXPECT_EQ(r.pixtureRecords(), u.pixtureRecords());
    }
}

TEST(Universe, OlderRecordsReadWithTheirDefaults)
{
    // sACN of version 27: the priority container is present but its values are not used.
    const Stored v27(ModelTest::Form::Binary, 27, [](OutStream& out) {
        out << quint32(1);
        out.openTag(int(Universe::KeyTypeId), false);
        out << quint16(Patch::ProtocolSacn) << quint16(4);
        out.closeTag(int(Universe::KeyTypeId));
        out << quint8(150);
        out.openTag(ClassCode::Array, false);
        out << quint32(600);
        for (int i = 0; i < 600; ++i)
            out << quint8(7);
        out.closeTag(ClassCode::Array);
    });
    const Universe sacn = v27.readFields<Universe>();
    EXPECT_EQ(sacn.getSacnUniversePriority(), 150);
    EXPECT_EQ(sacn.getChannelPriority(0), 255);
    EXPECT_EQ(sacn.getAddressClass(), 3);

    // Art-Net of version 250 with its broadcast flag, and a QMZ record stored one higher.
    const Stored v61(ModelTest::Form::Binary, 71, [](OutStream& out) {
        out << quint32(1);
        out.openTag(int(Universe::KeyTypeId), false);
        out << quint16(Patch::ProtocolArtNet) << quint16(0x10);
        out.closeTag(int(Universe::KeyTypeId));
        out << true;
        out.openTag(ClassCode::Set, true);
        out << quint32(1);
        out.openTag(int(Universe::QmzPatchRecordTypeId), false);
        out << quint32(5) << quint32(0) << quint16(8) << quint16(3);
        out.closeTag(int(Universe::QmzPatchRecordTypeId));
        out.closeTag(ClassCode::Set);
    });
    const Universe artnet = v61.readFields<Universe>();
    EXPECT_EQ(artnet.getAddressClass(), 1);
    ASSERT_EQ(artnet.pixtureRecords().size(), 1u);
    EXPECT_EQ(artnet.pixtureRecords().begin()->pixtureIndex, 4);
}

TEST(Universe, TheControllerIsStoredFromVersion781)
{
    Universe u(7, {Patch::ProtocolArtNet, 0x21, 0}, 5);
    u.addPatchRecord({12, 1, 30, 3});
    for (const ModelTest::Form form : ModelTest::BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const Stored current(form, 781, [&](OutStream& out) { u.write(out); });
        EXPECT_EQ(current.readFields<Universe>().getControllerId(), 5);
        const Universe none(8, {Patch::ProtocolDmx, 1, 0});
        EXPECT_EQ(Stored(form, 781, [&](OutStream& out) { none.write(out); }).readFields<Universe>().getControllerId(), -1);

        // A 780 record has no controller: it reads -1 and the rest as written.
        const Stored old(form, 780, [&](OutStream& out) { u.write(out); });
        const Universe read = old.readFields<Universe>();
        EXPECT_EQ(read.getControllerId(), -1);
        EXPECT_EQ(read.getKey(), u.getKey());
        EXPECT_EQ(read.fixtureRecords(), u.fixtureRecords());
    }
    // The 781 record is the 780 record and the id after it.
    const QByteArray at780 = ModelTest::emitted(780, [&](OutStream& out) { u.write(out); });
    const QByteArray at781 = ModelTest::emitted(781, [&](OutStream& out) { u.write(out); });
    EXPECT_EQ(at781, at780 + QByteArray::fromHex("00000005"));
}

class UniverseProject : public ModelTest::ProjectDatabase {};

TEST_F(UniverseProject, AProjectOf780OpensUnchanged)
{
    Universe first(1, {Patch::ProtocolSacn, 3, 0}, 2);
    first.setChannelPriority(5, 90);
    first.addPatchRecord({12, 1, 30, 3});
    const Universe second(2, {Patch::ProtocolDmx, 4, 0}, 3);
    const quint32 a = add(Universe::ArrayId, first);
    const quint32 b = add(Universe::ArrayId, second);

    TestSupport::TempDir dir;
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("old%1").arg(format));
        // The copy gets an identity of its own: the test database was never saved, so it has none.
        const QUuid uuid = QUuid::createUuid();
        Archive::saveDatabaseCopy(path, 780, format, 2, &uuid, m_db);

        const int opened = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable());
        Archive::DatabaseLoadRequest request;
        request.path = path;
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = true;
        Archive::loadDatabase(request, opened);
        EXPECT_EQ(request.versionFound, 780);
        for (const auto& [id, expected] : {std::pair<quint32, const Universe*>{a, &first}, std::pair<quint32, const Universe*>{b, &second}}) {
            const Archive::ConstObjectPtr<Universe> read(Archive::getObject(Universe::ArrayId, id, opened));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getControllerId(), -1);
            EXPECT_EQ(read->getUserNumber(), expected->getUserNumber());
            EXPECT_EQ(read->getKey(), expected->getKey());
            EXPECT_EQ(read->getChannelPriority(5), expected->getChannelPriority(5));
            EXPECT_EQ(read->fixtureRecords(), expected->fixtureRecords());
        }
        Archive::deleteDatabase(opened);
        Archive::setCurrentDatabase(m_db);
    }
}

} // namespace
