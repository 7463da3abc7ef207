#include "model/ColourTag.h"
#include "model/GuiFeatures.h"
#include "model/ProjectInputs.h"
#include "model/ProjectSettings.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

class Records : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, Records, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

// The diagnostics line the error-report facility prints for a logic error, captured.
std::string reported(const std::function<void()>& call)
{
    ::testing::internal::CaptureStderr();
    call();
    return ::testing::internal::GetCapturedStderr();
}

TEST_P(Records, DefaultsAndEditedObjectsRoundTrip)
{
    const Form form = GetParam();
    {
        GuiFeatures edited;
        edited.setFeatureState(3, GuiFeatures::Enabled);
        for (const GuiFeatures& f : {GuiFeatures(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(f, form) == f);
    }
    {
        const ColourTag tag(0x0A0B0C);
        EXPECT_EQ(ModelTest::roundTrip(tag, form)->getColour(), 0x0A0B0Cu);
    }
    {
        AudioBuses edited;
        edited.markUsed(2);
        edited.setBandCount(2, 16);
        for (const AudioBuses& b : {AudioBuses(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(b, form) == b);
    }
    {
        EthernetSources edited;
        edited.setSourceType(4, 3);
        edited.setSourceAddress(4, 0xC0A80001);
        edited.setSourcePort(4, 7000);
        for (const EthernetSources& s : {EthernetSources(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
    {
        DirectConnectAddresses edited;
        edited.addAddress(QStringLiteral("10.0.0.2"));
        edited.addAddress(QStringLiteral("10.0.0.10"));
        for (const DirectConnectAddresses& d : {DirectConnectAddresses(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(d, form) == d);
    }
    {
        Space edited;
        edited.setUserName(QStringLiteral("Lobby"));
        edited.setUserNumber(4);
        edited.setSpaceValue(9);
        edited.setLocation({3, QPointF(1.5, -2)});
        edited.setOutline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5.25)});
        edited.setSpaceMode(2);
        edited.setSpaceReference(17);
        for (const Space& s : {Space(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
    {
        TimecodeBuses edited;
        edited.reset();
        edited.markUsed(11);
        edited.setIgnoreJumpFrames(0, 30);
        for (const TimecodeBuses& t : {TimecodeBuses(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(t, form) == t);
    }
    {
        SimpleEthernetApiSettings edited;
        edited.firstEnabled = true;
        edited.secondValue = 77;
        edited.secondPort = 0;
        for (const SimpleEthernetApiSettings& s : {SimpleEthernetApiSettings(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
    }
    {
        OnboardingState edited;
        edited.setFirst(QUuid::createUuid(), true);
        edited.setSecond(QUuid::createUuid(), true);
        edited.setSecond(QUuid::createUuid(), true);
        for (const OnboardingState& o : {OnboardingState(), edited})
            EXPECT_TRUE(*ModelTest::roundTrip(o, form) == o);
    }
}

TEST(GuiFeatures, DefaultsAndStoredForm)
{
    const GuiFeatures made;
    EXPECT_EQ(made.states().size(), 52u);
    EXPECT_EQ(made.getFeatureState(19), GuiFeatures::Enabled);
    EXPECT_EQ(made.getFeatureState(18), GuiFeatures::Disabled);
    EXPECT_EQ(made.getFeatureState(0), GuiFeatures::Auto);
    quint64 disabled = 0, enabled = 0;
    for (const auto& [id, state] : made.states()) {
        disabled |= quint64(state == GuiFeatures::Disabled) << id;
        enabled |= quint64(state == GuiFeatures::Enabled) << id;
    }
    EXPECT_EQ(disabled, 0x47F0CD0940000ull);
    EXPECT_EQ(enabled, 0x200000908C000ull);

    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { made.write(out); });
    ASSERT_EQ(bytes.size(), 1 + 52 * 2);
    EXPECT_EQ(quint8(bytes[0]), 52);
    EXPECT_BYTES_EQ(bytes.mid(1 + 18 * 2, 4), hexBytes("12 00 13 02"));

    GuiFeatures f;
    f.setFeatureState(60, 2);
    EXPECT_EQ(f.getFeatureState(60), 0);
    f.setFeatureState(3, 256);
    EXPECT_EQ(f.getFeatureState(3), GuiFeatures::Auto);
    EXPECT_EQ(f.states().size(), 52u);

    EXPECT_EQ(GuiFeatures::featureName(0, 0), QStringLiteral("Trellnet"));
    EXPECT_EQ(GuiFeatures::featureName(38, 0), QStringLiteral("Unknown"));
    EXPECT_EQ(GuiFeatures::featureName(51, 0), QStringLiteral("Advatek PixLite"));
    EXPECT_EQ(GuiFeatures::featureName(16, 0), productModelName(104, 0, false));
    EXPECT_EQ(GuiFeatures::featureName(35, 0),
              QStringLiteral("Additional %1 targets").arg(productModelName(5, 0, false)));
    EXPECT_EQ(GuiFeatures::stateName(GuiFeatures::Auto), QStringLiteral("Auto"));
}

TEST(GuiFeatures, ReadingChecksAutoAndKeepsUnstatedDefaults)
{
    const struct {
        quint8 id, state;
        qint32 expected;
    } cases[] = {{19, 1, 0}, {13, 1, 1}, {14, 1, 0}, {50, 1, 0}, {51, 1, 1}, {18, 2, 2}, {60, 1, 1}};
    for (const auto& c : cases) {
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { out << quint8(1) << c.id << c.state; });
        const GuiFeatures read = stored.readFields<GuiFeatures>();
        EXPECT_EQ(read.getFeatureState(c.id), c.expected) << int(c.id);
        EXPECT_EQ(read.getFeatureState(19), c.id == 19 ? c.expected : 2);
    }
}

TEST(GuiFeatures, AFileWithEveryPossibleIdStillWritesAMatchingCount)
{
    const Stored all(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint8(255);
        for (int id = 0; id < 255; ++id)
            out << quint8(id) << quint8(0);
    });
    GuiFeatures read = all.readFields<GuiFeatures>();
    // A second stream adds the 256th id.
    const Stored last(Form::Binary, CurrentStreamVersion, [](OutStream& out) { out << quint8(1) << quint8(255) << quint8(2); });
    last.read([&](InStream& in) { read.read(in); });
    ASSERT_EQ(read.states().size(), 256u);
    const Stored rewritten(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { read.write(out); });
    EXPECT_EQ(quint8(rewritten.data()[0]), 255);
    EXPECT_EQ(rewritten.readFields<GuiFeatures>().states().size(), 255u);
}

TEST(ColourTag, HexText)
{
    EXPECT_EQ(ColourTag(0x0A0B0C).toHexString(), QStringLiteral("#0a0b0c"));
    EXPECT_EQ(ColourTag(0xFFFFFF).toHexString(), QStringLiteral("#ffffff"));
    EXPECT_EQ(ColourTag(0xFF000000).toHexString(), QStringLiteral("#000000"));
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { ColourTag(0x123456).write(out); }),
                    hexBytes("00 12 34 56"));
}

TEST(AudioBuses, UseAndFreeReportMisuseAndGoOn)
{
    AudioBuses buses;
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { buses.write(out); }),
                    hexBytes("04 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(reported([&] { buses.markUsed(2); }), "");
    EXPECT_EQ(reported([&] { buses.markUsed(2); }),
              "Error Logic error: 'settings[index].isUsed' is TRUE at line 42 in file audio_buses\n");
    EXPECT_TRUE(buses.isUsed(2));
    buses.setBandCount(2, 8);
    buses.markFree(2);
    EXPECT_FALSE(buses.isUsed(2));
    EXPECT_EQ(buses.getBandCount(2), 0);
    EXPECT_EQ(reported([&] { buses.markFree(2); }),
              "Error Logic error: 'settings[index].isUsed' is FALSE at line 53 in file audio_buses\n");
    buses.markUsed(4);
    buses.setBandCount(4, 3);
    EXPECT_FALSE(buses.isUsed(4));
    EXPECT_EQ(buses.getBandCount(4), 0);
    // The stored count is ignored: four buses are always read.
    const Stored odd(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << quint8(9);
        for (int i = 0; i < 4; ++i)
            out << bool(i == 1) << quint8(i);
    });
    const AudioBuses read = odd.readFields<AudioBuses>();
    EXPECT_TRUE(read.isUsed(1));
    EXPECT_EQ(read.getBandCount(3), 3);
}

TEST(EthernetSources, IndexesAndLimits)
{
    EthernetSources sources;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sources.getSourceType(i), 0);
        EXPECT_EQ(sources.getSourceAddress(i), 0xE0000001u);
        EXPECT_EQ(sources.getSourcePort(i), 0);
    }
    sources.setSourcePort(5, 80);
    EXPECT_EQ(sources.getSourcePort(5), 0);
    EXPECT_EQ(sources.getSourceAddress(5), 0u);
    sources.setSourceType(1, 300);
    EXPECT_EQ(sources.getSourceType(1), 0);
    sources.setSourceType(1, 255);
    EXPECT_EQ(sources.getSourceType(1), 255);
    sources.setSourcePort(1, 9);
    sources.reset();
    EXPECT_TRUE(sources == EthernetSources());
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { sources.write(out); }).left(8),
                    hexBytes("05 00 E0000001 0000"));
}

TEST(DirectConnectAddresses, VersionGateOfTheStoredForm)
{
    DirectConnectAddresses d;
    d.addAddress(QStringLiteral("192.168.0.1"));
    d.addAddress(QStringLiteral("192.168.0.1"));
    EXPECT_EQ(d.addresses().size(), 1u);
    d.removeAddress(QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(d.containsAddress(QStringLiteral("192.168.0.1")));

    for (const Form form : BothForms) {
        const Stored v30(form, 30, [](OutStream& out) {
            out.openTag(ClassCode::Set, true);
            out << quint32(2) << quint32(0xC0A80001) << quint32(0x0A000102);
            out.closeTag(ClassCode::Set);
        });
        EXPECT_EQ(v30.readFields<DirectConnectAddresses>().addresses(),
                  (std::set<QString>{"192.168.0.1", "10.0.1.2"}));
        const Stored v31(form, 31, [](OutStream& out) {
            out.openTag(ClassCode::Set, true);
            out << quint32(1) << QStringLiteral("192.168.0.1");
            out.closeTag(ClassCode::Set);
        });
        EXPECT_EQ(v31.readFields<DirectConnectAddresses>().addresses(), (std::set<QString>{"192.168.0.1"}));
    }
}

TEST(TimecodeBuses, UseFreeAndIndexes)
{
    TimecodeBuses buses;
    EXPECT_EQ(buses.buses().size(), 12u);
    EXPECT_EQ(reported([&] { buses.markUsed(3); }), "");
    EXPECT_EQ(reported([&] { buses.markUsed(3); }),
              "Error Logic error: 'settings[index].isUsed' is TRUE at line 50 in file timecode_buses\n");
    EXPECT_TRUE(buses.isUsed(3));
    buses.setRegenerateFrames(3, 9);
    buses.markFree(3);
    EXPECT_EQ(reported([&] { buses.markFree(3); }),
              "Error Logic error: 'settings[index].isUsed' is FALSE at line 61 in file timecode_buses\n");
    EXPECT_FALSE(buses.isUsed(3));
    EXPECT_EQ(buses.getRegenerateFrames(3), 9);
    EXPECT_TRUE(buses.isUsed(12));
    EXPECT_EQ(buses.getRegenerateFrames(12), 0);
    buses.setIgnoreJumpFrames(12, 4);
    EXPECT_EQ(buses.getIgnoreJumpFrames(12), 0);
    buses.reset();
    EXPECT_EQ(buses.getRegenerateFrames(0), 5);
    EXPECT_EQ(buses.getIgnoreJumpFrames(11), 5);
    EXPECT_FALSE(buses.isUsed(3));

    for (const Form form : BothForms) {
        const Stored four(form, CurrentStreamVersion, [](OutStream& out) {
            out.openTag(ClassCode::Vector, true);
            out << quint32(4);
            for (int i = 0; i < 4; ++i) {
                out.openTag(117, true);
                out << true << quint16(i) << quint16(2);
                out.closeTag(117);
            }
            out.closeTag(ClassCode::Vector);
        });
        const TimecodeBuses read = four.readFields<TimecodeBuses>();
        ASSERT_EQ(read.buses().size(), 12u);
        EXPECT_TRUE(read.isUsed(3));
        EXPECT_EQ(read.getRegenerateFrames(3), 3);
        EXPECT_FALSE(read.isUsed(4));
        EXPECT_EQ(read.getIgnoreJumpFrames(11), 0);
    }
}

TEST(SimpleEthernetApiSettings, PortsOfOldVersions)
{
    const struct {
        quint16 version;
        quint16 expected;
    } cases[] = {{552, 1025}, {553, 0}, {579, 0}, {580, 1025}, {600, 1025}, {609, 1025}, {610, 0}, {620, 0}};
    for (const auto& c : cases) {
        const Stored stored(Form::Binary, c.version, [](OutStream& out) {
            out << true << quint16(0) << false << quint32(5) << quint16(0);
        });
        const auto read = stored.readFields<SimpleEthernetApiSettings>();
        EXPECT_EQ(read.firstPort, c.expected) << c.version;
        EXPECT_EQ(read.secondPort, c.expected) << c.version;
        EXPECT_TRUE(read.firstEnabled);
        EXPECT_EQ(read.secondValue, 5u);
    }
}

TEST(Space, ModeOfTheFirstSpaceInOldStreams)
{
    const struct {
        quint16 version;
        quint32 objectId;
        quint8 expected;
    } cases[] = {{551, 0, 0}, {551, 1, 2}, {552, 0, 2}, {552, 1, 2}};
    for (const auto& c : cases) {
        Space stored;
        stored.setSpaceMode(2);
        const Stored s(Form::Binary, c.version, [&](OutStream& out) { stored.write(out); });
        const Space read = s.readFields<Space>({QVariant(c.objectId)});
        EXPECT_EQ(read.spaceMode(), c.expected) << c.version << " " << c.objectId;
    }
    const Space made;
    EXPECT_EQ(made.spaceReference(), 0xFFFFFFFFu);
    EXPECT_EQ(made.location().reference, 0xFFFFFFFFu);
}

TEST(OnboardingState, SetsKeepOneOfEach)
{
    const QUuid u = QUuid::createUuid();
    const QUuid w = QUuid::createUuid();
    OnboardingState s;
    s.setFirst(u, true);
    s.setFirst(u, true);
    s.setFirst(w, true);
    EXPECT_EQ(s.firstUuids(), (std::vector<QUuid>{u, w}));
    s.setFirst(QUuid::createUuid(), false);
    EXPECT_EQ(s.firstUuids().size(), 2u);
    s.setFirst(u, false);
    EXPECT_EQ(s.firstUuids(), (std::vector<QUuid>{w}));
    EXPECT_FALSE(s.containsSecond(w));
    s.setSecond(w, true);
    EXPECT_TRUE(s.containsSecond(w));
}

} // namespace
