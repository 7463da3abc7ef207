// The DMX recording object: its stored form across the mapping's stream versions, its display
// name, and how recorded universes reach the universes of a real project database.

#include "output/DmxRecording.h"
#include "output/Universe.h"

#include "archive/Stream.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ModelTest::Form;
using ModelTest::Stored;

boost::dynamic_bitset<unsigned long> recorded(std::initializer_list<int> numbers)
{
    boost::dynamic_bitset<unsigned long> set(65535);
    for (int n : numbers)
        set.set(size_t(n));
    return set;
}

DmxRecording sample()
{
    DmxRecording r;
    r.name = QStringLiteral("Foyer loop");
    r.description = QStringLiteral("Saturday");
    r.duration = 123456;
    r.protocol = 16;
    r.universes = recorded({0, 1, 9});
    r.frameRate = 40.0;
    r.recordingId = QUuid::createUuid();
    r.resourceId = QUuid::createUuid();
    r.filePath = QStringLiteral("/shows/foyer.vqrec");
    r.setOutputUniverse(1, 7);
    r.setOutputUniverse(9, -2);
    return r;
}

void writeFieldsBeforeMapping(OutStream& out, const DmxRecording& r)
{
    out << r.name << r.description << r.recordingId << r.duration << r.protocol << r.universes << r.frameRate
        << r.resourceId << r.filePath;
}

TEST(DmxRecording, StoredFormRoundTripsInBothForms)
{
    const DmxRecording r = sample();
    for (Form form : ModelTest::BothForms) {
        const auto read = ModelTest::roundTrip(r, form);
        ASSERT_TRUE(read) << ModelTest::formName(form);
        EXPECT_EQ(read->typeId(), 621u);
        EXPECT_EQ(read->name, r.name);
        EXPECT_EQ(read->description, r.description);
        EXPECT_EQ(read->duration, r.duration);
        EXPECT_EQ(read->protocol, r.protocol);
        EXPECT_EQ(read->universes, r.universes);
        EXPECT_EQ(read->frameRate, r.frameRate);
        EXPECT_EQ(read->recordingId, r.recordingId);
        EXPECT_EQ(read->resourceId, r.resourceId);
        EXPECT_EQ(read->filePath, r.filePath);
        EXPECT_EQ(read->outputMapping, r.outputMapping);
        EXPECT_EQ(read->outputUniverse(9), -2);
    }
}

TEST(DmxRecording, MappingAcrossStreamVersions)
{
    const DmxRecording r = sample();
    struct Case {
        quint16 version;
        bool mappingKept;
    };
    for (const Case c : {Case{683, false}, Case{684, false}, Case{689, false}, Case{690, false}, Case{701, false},
                         Case{702, true}}) {
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            writeFieldsBeforeMapping(out, r);
            if (c.version < 684)
                return;
            out.openTag(8, true);
            out << quint32(c.version >= 702 ? 5 : 3);
            if (c.version < 690) {
                for (quint16 u : {1, 9, 1}) {
                    out << u;
                    out.openTag(16, true);
                    out << quint16(1) << quint16(2);
                    out.closeTag(16);
                }
            } else if (c.version < 702) {
                // An sACN key (16-bit number), a KiNET key (number and port), a DALI key (number).
                out << quint16(1);
                out.openTag(190, true);
                out << quint32(16) << quint16(4);
                out.closeTag(190);
                out << quint16(9);
                out.openTag(190, true);
                out << quint32(8) << quint32(0x0A000001) << quint16(2);
                out.closeTag(190);
                out << quint16(0);
                out.openTag(190, true);
                out << quint32(512) << quint32(3);
                out.closeTag(190);
            } else {
                // A later entry for the same universe replaces the earlier one; values outside
                // -2 to 10499 are left out.
                out << quint16(1) << quint32(5) << quint16(9) << quint32(0xFFFFFFFE) << quint16(1) << quint32(7)
                    << quint16(0) << quint32(10500) << quint16(3) << quint32(0xFFFFFFFD);
            }
            out.closeTag(8);
        });
        const auto read = stored.readFields<DmxRecording>();
        EXPECT_EQ(read.filePath, r.filePath) << c.version;
        if (c.mappingKept)
            EXPECT_EQ(read.outputMapping, (std::map<quint16, qint32>{{1, 7}, {9, -2}})) << c.version;
        else
            EXPECT_TRUE(read.outputMapping.empty()) << c.version;
    }

    // A damaged entry count fails the read instead of looping.
    const Stored damaged(Form::Binary, 702, [&](OutStream& out) {
        writeFieldsBeforeMapping(out, r);
        out.openTag(8, true);
        out << quint32(0xFFFFFFF0) << quint16(1) << quint32(2);
        out.closeTag(8);
    });
    EXPECT_ANY_THROW(damaged.readFields<DmxRecording>());
}

TEST(DmxRecording, MappingOperations)
{
    DmxRecording r;
    r.universes = recorded({2, 4, 6});
    r.setOutputUniverse(3, 11); // not recorded
    EXPECT_EQ(r.outputUniverse(3), -1);
    EXPECT_TRUE(r.outputMapping.empty());
    r.setOutputUniverse(6, 11);
    r.setOutputUniverse(4, 11);
    r.setOutputUniverse(2, -1);
    EXPECT_EQ(r.recordedUniverseFor(11), 4);
    EXPECT_EQ(r.recordedUniverseFor(12), 0xffff);
    EXPECT_TRUE(r.isOutputUniverse(11));
    r.removeOutputUniverse(11);
    EXPECT_FALSE(r.isOutputUniverse(11));
    EXPECT_EQ(r.outputUniverse(2), -1);
    r.clearOutputUniverse(2);
    EXPECT_TRUE(r.outputMapping.empty());
    EXPECT_FALSE(r.hasUniverse(65534));
    EXPECT_FALSE(DmxRecording().hasUniverse(0));
}

class DmxRecordingProject : public ModelTest::ProjectDatabase {};

TEST_F(DmxRecordingProject, DisplayNames)
{
    DmxRecording named;
    named.name = QStringLiteral("   ");
    const quint32 a = add(DmxRecording::ArrayId, named);
    DmxRecording unnamed;
    unnamed.filePath = QStringLiteral("/x/show.final.vqrec");
    const quint32 b = add(DmxRecording::ArrayId, unnamed);
    bool fromFile = true;
    EXPECT_EQ(dmxRecordingDisplayName(qint32(a), true, &fromFile), QStringLiteral("   "));
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(dmxRecordingDisplayName(qint32(b), true, &fromFile), QStringLiteral("show.final"));
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(dmxRecordingDisplayName(qint32(b), false), QStringLiteral("show.final.vqrec"));
    fromFile = false;
    EXPECT_EQ(dmxRecordingDisplayName(-1, true, &fromFile), QString());
    EXPECT_EQ(dmxRecordingDisplayName(77, true, &fromFile), QString());
    EXPECT_FALSE(fromFile);
}

TEST_F(DmxRecordingProject, RecordedUniversesReachProjectUniverses)
{
    const quint32 sacn1 = add(Universe::ArrayId, Universe(1, {Patch::ProtocolSacn, 1, 0}));
    const quint32 sacn2 = add(Universe::ArrayId, Universe(2, {Patch::ProtocolSacn, 2, 0}));
    const quint32 artnet2 = add(Universe::ArrayId, Universe(3, {Patch::ProtocolArtNet, 2, 0}));
    const quint32 kinet = add(Universe::ArrayId, Universe(4, {Patch::ProtocolKinet, 0x0A000001, 3}));
    EXPECT_EQ(findUniverseByKey(Patch::ProtocolSacn, 2, 0), qint32(sacn2));
    EXPECT_EQ(findUniverseByKey(Patch::ProtocolArtNet, 2, 0), qint32(artnet2));
    EXPECT_EQ(findUniverseByKey(Patch::ProtocolKinet, 0x0A000001, 3), qint32(kinet));
    EXPECT_EQ(findUniverseByKey(Patch::ProtocolKinet, 0x0A000001, 4), -2);
    EXPECT_EQ(findUniverseByKey(0xffff, 1, 0), -2);

    DmxRecording r;
    r.protocol = Patch::ProtocolSacn;
    r.universes = recorded({1, 2, 5});
    r.setOutputUniverse(5, qint32(sacn1)); // 5 plays to universe 1 as well
    EXPECT_EQ(dmxRecordingProjectUniverse(r, 1), qint32(sacn1));
    EXPECT_EQ(dmxRecordingProjectUniverse(r, 2), qint32(sacn2));
    r.setOutputUniverse(2, -2);
    EXPECT_EQ(dmxRecordingProjectUniverse(r, 2), -2);
    const auto usage = dmxRecordingUniverseUsage(r);
    EXPECT_EQ(usage.size(), 10500u);
    EXPECT_EQ(usage.count(), 1u);
    EXPECT_TRUE(usage.test(sacn1));
    // What the usage index reads through the identity interface is the same.
    r.recordingId = QUuid::createUuid();
    const ProjectModel::DmxRecordingIdentity& identity = r;
    EXPECT_EQ(identity.recordingUuid(), r.recordingId);
    EXPECT_EQ(identity.outputUniverses(), usage);
    // Universe 1 of the project: recorded universe 5 is mapped to it, and wins over 1.
    EXPECT_EQ(dmxRecordingRecordedUniverse(r, qint32(sacn1)), 5);
    // Its own number, when recorded and nothing is mapped to it; the protocol is not compared.
    EXPECT_EQ(dmxRecordingRecordedUniverse(r, qint32(artnet2)), 2);
    // The KiNET number 0x0A000001 taken as 16 bits is 1, which is recorded.
    EXPECT_EQ(dmxRecordingRecordedUniverse(r, qint32(kinet)), 1);
    const quint32 sacn7 = add(Universe::ArrayId, Universe(5, {Patch::ProtocolSacn, 7, 0}));
    EXPECT_EQ(dmxRecordingRecordedUniverse(r, qint32(sacn7)), 0xffff);
    EXPECT_EQ(dmxRecordingRecordedUniverse(r, 9999), 0xffff);
}

} // namespace
