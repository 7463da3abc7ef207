#include "dali/DaliActionData.h"

#include "archive/BinaryStream.h"
#include "archive/TextStream.h"
#include "nimbet_core/Midi.h"
#include "testsupport/TempDir.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TestSupport::hexBytes;

QByteArray bytes(const char* text)
{
    return hexBytes(QByteArray(text).replace('|', ' ').constData());
}

QByteArray written(const std::function<void(OutStream&)>& write)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(780);
    out.setDevice(&buffer);
    write(out);
    return data;
}

DaliActionData readAt(quint16 version, const QByteArray& stored, bool* consumedAll = nullptr)
{
    QByteArray data = stored;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    DaliActionData d;
    d.read(in);
    in.checkRead();
    if (consumedAll)
        *consumedAll = buffer.atEnd();
    return d;
}

DaliActionData record(qint16 interface, quint8 address, quint8 fade, quint8 curve)
{
    DaliActionData d;
    d.interface = interface;
    d.address = address;
    d.fade = fade;
    d.setCurve(curve);
    return d;
}

TEST(DaliActionData, CurrentStoredForm)
{
    DaliActionData level = record(2, 0x45, 3, 1);
    level.kind = Dali::DirectLevel;
    level.setLevel(200);
    DaliActionData xy = record(2, 0x45, 255, 0);
    xy.setXyColour(0x1234, 0x5678, 10, 1, 2, 3);
    DaliActionData kelvin = record(2, 0x45, 255, 0);
    kelvin.setColourTemperature(254, 4768, 1);
    DaliActionData mired = record(2, 0x45, 255, 0);
    mired.setColourTemperature(254, 128, 0);
    DaliActionData rgbwa = record(300, 0x80, 4, 0);
    rgbwa.setRgbwaColour(1, 2, 3, 4, 5, 6);
    DaliActionData timing = record(2, 0xC0, 7, 0);
    timing.kind = Dali::Timing;

    struct Case { const char* what; DaliActionData d; const char* stored; };
    const Case cases[] = {
        {"direct level", level, "00 02 | 00 03 45 01 | C8"},
        {"xy colour", xy, "00 02 | 07 FF 45 00 | 12 34 56 78 | 0A 01 02 03"},
        {"kelvin", kelvin, "00 02 | 08 FF 45 00 | FE 01 | 00 00 12 A0"},
        {"8-bit temperature", mired, "00 02 | 08 FF 45 00 | FE 00 | 80"},
        {"rgbwa", rgbwa, "01 2C | 09 04 80 00 | 01 02 03 04 05 06"},
        {"timing writes nothing after the curve", timing, "00 02 | 0A 07 C0 00"},
        {"cleared", DaliActionData(), "FF FF | FF FF FF 00"},
    };
    for (const Case& c : cases) {
        const QByteArray stored = bytes(c.stored);
        EXPECT_BYTES_EQ(written([&](OutStream& out) { c.d.write(out); }), stored) << c.what;
        bool consumedAll = false;
        EXPECT_EQ(readAt(780, stored, &consumedAll), c.d) << c.what;
        EXPECT_TRUE(consumedAll) << c.what;
    }
}

TEST(DaliActionData, OlderStoredForms)
{
    struct Case {
        const char* what; quint16 version; const char* stored;
        int interface; int kind; int fade; int address; int curve;
        std::vector<int> payload; // bytes 6-13
    };
    const Case cases[] = {
        {"version 300 xy: one-byte coordinates", 300, "03 | 07 FF 45 | 00 FF | 0A | 01 02 03",
         3, 7, 255, 0x45, 0, {127, 0, 0x80, 0xFE, 10, 1, 2, 3}},
        {"version 259 xy: no colour bytes", 259, "03 | 07 FF 45 | 01 02 | 0A",
         3, 7, 255, 0x45, 0, {0x7E, 0x01, 0x7D, 0x02, 10, 0, 0, 0}},
        {"version 700 xy: 16-bit coordinates", 700, "03 | 07 FF 45 01 | 12 34 56 78 | 0A 01 02 03",
         3, 7, 255, 0x45, 1, {0x34, 0x12, 0x78, 0x56, 10, 1, 2, 3}},
        {"version 600 temperature: 8-bit, no width", 600, "03 | 08 02 45 01 | C8 | 80",
         3, 8, 2, 0x45, 1, {200, 0, 128, 0, 0, 0, 0, 0}},
        {"version 700 temperature with width", 700, "03 | 08 02 45 01 | C8 01 | 00 00 12 A0",
         3, 8, 2, 0x45, 1, {200, 1, 0xA0, 0x12, 0, 0, 0, 0}},
        {"version 500: no interface, no curve", 500, "FF | 00 05 45 | 64",
         -1, 0, 5, 0x45, 0, {100, 0, 0, 0, 0, 0, 0, 0}},
        {"version 777: one-byte interface", 777, "07 | 0A 05 C0 00",
         7, 10, 5, 0xC0, 0, {255, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        bool consumedAll = false;
        const DaliActionData d = readAt(c.version, bytes(c.stored), &consumedAll);
        EXPECT_TRUE(consumedAll) << c.what;
        EXPECT_EQ(d.interface, c.interface) << c.what;
        EXPECT_EQ(d.kind, c.kind) << c.what;
        EXPECT_EQ(d.fade, c.fade) << c.what;
        EXPECT_EQ(d.address, c.address) << c.what;
        EXPECT_EQ(d.curve(), c.curve) << c.what;
        EXPECT_EQ(std::vector<int>(d.payload, d.payload + 8), c.payload) << c.what;
    }
    // Version 300 coordinates: 0 becomes 127, 255 becomes 65152.
    const DaliActionData old = readAt(300, bytes("03 | 07 FF 45 | 00 FF | 0A | 01 02 03"));
    EXPECT_EQ(old.x(), 127);
    EXPECT_EQ(old.y(), 65152);
}

TEST(DaliActionData, PackedLayouts)
{
    // Layout A: bytes 78 56 34 12 from the lowest.
    const QByteArray a = written([](OutStream& out) { out << quint32(0x12345678); });
    bool consumedAll = false;
    const DaliActionData fromA = readAt(100, a, &consumedAll);
    EXPECT_TRUE(consumedAll);
    EXPECT_EQ(fromA.interface, 0x78);
    EXPECT_EQ(fromA.kind, 6);
    EXPECT_EQ(fromA.fade, 255);
    EXPECT_EQ(fromA.address, 0x34);
    EXPECT_EQ(fromA.payload[0], 0x12);
    EXPECT_EQ(fromA.curve(), 0);

    // Header word: interface 3, kind 7, fade 5 (bit 11 set), address 0xC0.
    const quint32 header = 0x00C05F03;
    // Layout B, sub-kind 1: colour temperature, level 0x66 and value 0x77.
    const quint64 b = quint64(header) | quint64(1) << 32 | quint64(0x66) << 36 | quint64(0x77) << 44;
    const DaliActionData fromB = readAt(150, written([&](OutStream& out) { out << b; }), &consumedAll);
    EXPECT_TRUE(consumedAll);
    EXPECT_EQ(fromB.interface, 3);
    EXPECT_EQ(fromB.fade, 5);
    EXPECT_EQ(fromB.address, 0xC0);
    EXPECT_EQ(fromB.kind, Dali::SetColourTemperature);
    EXPECT_EQ(fromB.temperatureWidth(), 0);
    EXPECT_EQ(fromB.level(), 0x66);
    EXPECT_EQ(fromB.temperature8(), 0x77);
    // Layout B, sub-kind 0: XY.
    const quint64 bXy = quint64(header) | quint64(0x10) << 36 | quint64(0x20) << 44 | quint64(0x30) << 52;
    const DaliActionData fromBXy = DaliActionData::fromLayoutB(bXy);
    EXPECT_EQ(fromBXy.kind, Dali::SetXyColour);
    EXPECT_EQ(fromBXy.x(), 0x30 * 255 + 127);
    EXPECT_EQ(fromBXy.y(), 0x20 * 255 + 127);
    EXPECT_EQ(fromBXy.level(), 0x10);
    // A kind other than 7 keeps bits 32-39 as byte 6.
    EXPECT_EQ(DaliActionData::fromLayoutB(quint64(0x00C00103) | quint64(0xAB) << 32).payload[0], 0xAB);

    // Layout C, sub-kind 2: RGBWA.
    const quint64 rgbwa = quint64(0x11) << 44 | quint64(0x22) << 36 | quint64(0x33) << 28
                        | quint64(0x44) << 20 | quint64(0x55) << 12 | quint64(0x66) << 4 | 2;
    const DaliActionData fromC = readAt(250, written([&](OutStream& out) { out << header << rgbwa; }), &consumedAll);
    EXPECT_TRUE(consumedAll);
    EXPECT_EQ(fromC.kind, Dali::SetRgbwaColour);
    EXPECT_EQ(std::vector<int>(fromC.payload, fromC.payload + 6), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    EXPECT_EQ(fromC.interface, 3);
    EXPECT_EQ(fromC.fade, 5);
    // Sub-kind 0: XY with red = low byte of x.
    const DaliActionData cXy = DaliActionData::fromLayoutC(header, quint64(0x02) << 20 | quint64(0x03) << 12 | quint64(0x40) << 4);
    EXPECT_EQ(cXy.kind, Dali::SetXyColour);
    EXPECT_EQ(cXy.x(), 2 * 255 + 127);
    EXPECT_EQ(cXy.y(), 3 * 255 + 127);
    EXPECT_EQ(cXy.level(), 0x40);
    EXPECT_EQ(cXy.red(), quint8((2 * 255 + 127) & 0xFF));
    EXPECT_EQ(cXy.green(), 0);
    // Any other sub-kind: kind 7 with byte 6 = the low byte.
    EXPECT_EQ(DaliActionData::fromLayoutC(header, 0x5A).payload[0], 0x5A);
    EXPECT_EQ(DaliActionData::fromLayoutC(header, 0x5A).kind, Dali::SetXyColour);
    // Fade bit 11 clear: no fade.
    EXPECT_EQ(DaliActionData::fromLayoutC(0x00C00703, 0).fade, 255);
}

TEST(DaliActionData, AccessorsComparisonAndCopy)
{
    DaliActionData a, b;
    EXPECT_EQ(a, b);
    b.fade = 3;
    EXPECT_FALSE(a == b);

    DaliActionData t;
    t.setColourTemperature(77, 128, 0);
    EXPECT_EQ(t.level(), 77);
    DaliActionData test;
    test.kind = Dali::StartEmergencyTest;
    test.payload[0] = 1;
    test.setLevel(9);
    EXPECT_EQ(test.payload[0], 1);
    EXPECT_EQ(test.level(), 0);

    DaliActionData rgb;
    rgb.setRgbwaColour(1, 2, 3, 4, 5, 6);
    rgb.setXy(100, 200);
    EXPECT_EQ(std::vector<int>(rgb.payload, rgb.payload + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rgb.white(), 4);
    EXPECT_EQ(rgb.amber(), 5);
    rgb.setRed(9);
    EXPECT_EQ(rgb.red(), 9);

    // Width-0 temperatures compare by level and 8-bit value only.
    DaliActionData t1, t2;
    t1.setColourTemperature(100, 50, 0);
    t2.setColourTemperature(100, 50, 0);
    t2.payload[3] = 9;
    t2.payload[5] = 7;
    EXPECT_EQ(t1, t2);
    t2.setTemperature8(51);
    EXPECT_FALSE(t1 == t2);
    t1.setTemperature32(6500);
    EXPECT_EQ(t1.temperatureWidth(), 1);
    EXPECT_EQ(t1.temperature32(), 6500u);

    // Assigning a kind-0 record over a kind-7 one keeps the target's bytes 7-13.
    DaliActionData target;
    target.setXyColour(0x1111, 0x2222, 3, 4, 5, 6);
    DaliActionData source = record(1, 0x41, 2, 0);
    source.kind = Dali::DirectLevel;
    source.setLevel(99);
    target = source;
    EXPECT_EQ(target.kind, Dali::DirectLevel);
    EXPECT_EQ(target.level(), 99);
    EXPECT_EQ(std::vector<int>(target.payload + 1, target.payload + 8), (std::vector<int>{0x11, 0x22, 0x22, 3, 4, 5, 6}));
    EXPECT_EQ(target, source);

    DaliActionData fromRgb;
    fromRgb.setRgbwaFromRgb(200, 100, 50, 254, true);
    EXPECT_EQ(fromRgb.red(), 150);
    EXPECT_EQ(fromRgb.green(), 50);
    EXPECT_EQ(fromRgb.blue(), 0);
    EXPECT_EQ(fromRgb.white(), 50);
    EXPECT_EQ(fromRgb.amber(), 100);
    EXPECT_EQ(fromRgb.level(), 254);
    fromRgb.setRgbwaFromRgb(200, 100, 50, 254, false);
    EXPECT_EQ(fromRgb.red(), 200);
    EXPECT_EQ(fromRgb.green(), 100);
    EXPECT_EQ(fromRgb.blue(), 50);

    // A cleared record: byte 6 = 255, bytes 7-13 left alone.
    DaliActionData kept;
    kept.payload[1] = 42;
    kept.clear();
    EXPECT_EQ(kept.payload[0], 255);
    EXPECT_EQ(kept.payload[1], 42);
    DaliActionData fresh;
    EXPECT_EQ(fresh.interface, -1);
    EXPECT_EQ(std::vector<int>(fresh.payload + 1, fresh.payload + 8), std::vector<int>(7, 0));
}

TEST(DaliActionData, RoundTripsThroughXmlForm)
{
    std::vector<DaliActionData> records(6);
    records[0].kind = Dali::RecallScene;
    records[0].payload[0] = 12;
    records[0].interface = 1234;
    records[1].setXyColour(0xFFFF, 1, 2, 3, 4, 5);
    records[2].setColourTemperature(9, 2700, 1);
    records[3].setColourTemperature(9, 250, 0);
    records[4].setRgbwaColour(6, 5, 4, 3, 2, 1);
    records[4].setCurve(Dali::LinearCurve);
    records[5].kind = Dali::Timing;
    records[5].fade = 0;
    MidiMessage sysex;
    makeTimeCodeFullFrame(sysex, 3, 2, 1, 2, 3, 4);

    TestSupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("dali.moltt"));
    {
        TextOutStream out(780);
        out.open(path);
        for (const DaliActionData& d : records)
            d.write(out);
        sysex.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, 780);
    for (const DaliActionData& d : records) {
        DaliActionData back;
        back.read(in);
        EXPECT_EQ(back, d);
    }
    MidiMessage midiBack;
    midiBack.read(in);
    EXPECT_EQ(midiBack, sysex);
}

TEST(DaliActionData, ShortDataFails)
{
    EXPECT_THROW(readAt(780, bytes("00 02 | 07 FF 45 00 | 12")), std::runtime_error);
}

} // namespace
