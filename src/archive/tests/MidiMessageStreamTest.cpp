#include "nimbet_core/Midi.h"

#include "archive/BinaryStream.h"
#include "testsupport/Golden.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

namespace {

using TestSupport::hexBytes;

QByteArray written(const MidiMessage& message)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(780);
    out.setDevice(&buffer);
    message.write(out);
    return data;
}

MidiMessage readBack(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(780);
    MidiMessage message;
    message.read(in);
    return message;
}

TEST(MidiMessageStream, StoredForm)
{
    struct Case { MidiMessage message; const char* bytes; };
    MidiMessage noteOn;
    noteOn.set(Midi::NoteOn, 0, std::vector<quint8>{60, 100}.data(), 2);
    MidiMessage msc;
    makeShowControlMessage(msc, 0x05, 0x01, Msc::Go, MidiCueField{}, MidiCueField{7u << 16, 0x20, 1, 0});
    const Case cases[] = {
        {noteOn, "01 00 | 00 06 | 00 00 00 02 | 3C 64"},
        {MidiMessage(), "FF 00 | 00 06 | 00 00 00 00"},
        {msc, "07 00 | 00 06 | 00 00 00 08 | 7F 05 02 01 01 A0 00 37"},
    };
    for (const Case& c : cases) {
        QByteArray expected = hexBytes(QByteArray(c.bytes).replace('|', ' ').constData());
        EXPECT_BYTES_EQ(written(c.message), expected);
        EXPECT_EQ(readBack(expected), c.message);
    }
}

TEST(MidiMessageStream, HugeCountOverShortDataFails)
{
    const QByteArray lying = hexBytes("01 00 00 06 FF FF FF FF 3C 64");
    EXPECT_THROW(readBack(lying), std::runtime_error);
    EXPECT_THROW(readBack(hexBytes("01 00 00 07 00 00 00 00")), std::runtime_error); // not a vector
}

} // namespace
