// The device resources IO module properties name, as they travel in QVariants: their
// data-stream form, their order and their meta types.

#include "archive/project/IoResources.h"

#include "StreamTestHelpers.h"
#include "archive/BinaryStream.h"
#include "archive/DataStreamCodec.h"
#include "archive/TextStream.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

namespace {

template <class T>
QByteArray streamed(const T& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

template <class T>
T readBack(const QByteArray& bytes)
{
    QDataStream in(bytes);
    T value;
    in >> value;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    return value;
}

TEST(IoResources, DataStreamForm)
{
    EXPECT_BYTES_EQ(streamed(DigitalOutputResource()), TestSupport::hexBytes("00 00 00 00 FF 00"));
    EXPECT_BYTES_EQ(streamed(DigitalInputResource({3, 1}, 7)), TestSupport::hexBytes("00 00 00 07 03 01"));
    EXPECT_BYTES_EQ(streamed(SerialResource()), TestSupport::hexBytes("FF 00"));

    const SerialResource serial = readBack<SerialResource>(TestSupport::hexBytes("0A 07"));
    EXPECT_EQ(serial.device().deviceType, 10);
    EXPECT_EQ(serial.device().deviceNumber, 7);
    const AnalogInputResource analog = readBack<AnalogInputResource>(TestSupport::hexBytes("00 00 01 02 70 05"));
    EXPECT_EQ(analog.index(), 258);
    EXPECT_EQ(analog.device(), (RemoteDeviceRef{0x70, 5}));
    EXPECT_EQ(readBack<DeviceResource>(streamed(DeviceResource({200, 9}, -1))), DeviceResource({200, 9}, -1));
}

TEST(IoResources, OrderByDeviceBytesThenIndex)
{
    EXPECT_TRUE(DeviceResource({3, 1}, 9) < DeviceResource({3, 2}, 0));
    EXPECT_TRUE(DeviceResource({3, 2}, 0) < DeviceResource({200, 0}, 0));
    // The index compares unsigned.
    EXPECT_TRUE(DeviceResource({3, 1}, 5) < DeviceResource({3, 1}, -1));
    EXPECT_TRUE(SerialResource({3, 1}) < SerialResource({3, 2}));
    EXPECT_EQ(SerialResource({3, 1}), SerialResource({3, 1}));

    // Held in QVariants they compare and stream by the same rules (streaming finds the type by
    // its registered name).
    qRegisterMetaType<DigitalOutputResource>("DigitalOutputResource");
    const QVariant a = QVariant::fromValue(DigitalOutputResource({3, 1}, 2));
    const QVariant b = QVariant::fromValue(DigitalOutputResource({3, 1}, 2));
    EXPECT_EQ(a, b);
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(DigitalOutputResource({3, 1}, 2)),
                                QVariant::fromValue(DigitalOutputResource({3, 2}, 0))),
              QPartialOrdering::Less);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << a;
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    EXPECT_EQ(back.value<DigitalOutputResource>(), DigitalOutputResource({3, 1}, 2));
    EXPECT_NE(QMetaType::fromType<DigitalInputResource>(), QMetaType::fromType<DigitalOutputResource>());
}

// A variant written by the binary stream form, and read back by it.
QByteArray storedVariant(const QVariant& value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    out << value;
    return bytes;
}

QVariant readStoredVariant(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(CurrentStreamVersion);
    QVariant value = 42;
    in >> value;
    in.checkRead();
    if (!buffer.atEnd())
        throw std::runtime_error("bytes left unread");
    return value;
}

QVariantMap everyResource()
{
    QVariantMap map;
    map.insert(QStringLiteral("device"), QVariant::fromValue(DeviceResource({7, 2}, 3)));
    map.insert(QStringLiteral("in"), QVariant::fromValue(DigitalInputResource({3, 1}, 7)));
    map.insert(QStringLiteral("out"), QVariant::fromValue(DigitalOutputResource({3, 0}, 255)));
    map.insert(QStringLiteral("analog"), QVariant::fromValue(AnalogInputResource({0x70, 5}, 258)));
    map.insert(QStringLiteral("serial"), QVariant::fromValue(SerialResource({10, 7})));
    map.insert(QStringLiteral("nested"), QVariantList{1, QVariant::fromValue(SerialResource()),
                                                      QVariantHash{{QStringLiteral("h"), QVariant::fromValue(DigitalOutputResource({1, 1}, 4))}}});
    map.insert(QStringLiteral("plain"), QStringLiteral("text"));
    return map;
}

TEST(IoResources, StoredVariantsKeepEveryResourceInBothForms)
{
    // Each type under its fixed code, a null flag of 0, then its own form.
    EXPECT_BYTES_EQ(storedVariant(QVariant::fromValue(DigitalOutputResource({3, 1}, 2))),
                    TestSupport::hexBytes("0000044E 00 00000002 0301"));
    EXPECT_BYTES_EQ(storedVariant(QVariant::fromValue(SerialResource({10, 7}))), TestSupport::hexBytes("00000450 00 0A07"));
    EXPECT_BYTES_EQ(storedVariant(QVariant::fromValue(DeviceResource({7, 2}, 3))), TestSupport::hexBytes("0000044C 00 00000003 0702"));
    EXPECT_BYTES_EQ(storedVariant(QVariant::fromValue(DigitalInputResource({3, 1}, 7))), TestSupport::hexBytes("0000044D 00 00000007 0301"));
    EXPECT_BYTES_EQ(storedVariant(QVariant::fromValue(AnalogInputResource({3, 1}, 7))), TestSupport::hexBytes("0000044F 00 00000007 0301"));
    // A list of plain values is Qt's own form, as before.
    EXPECT_BYTES_EQ(storedVariant(QVariantList{1}), TestSupport::hexBytes("00000009 00 00000001 00000002 00 00000001"));
    // The same list with a resource in it: the same frame, the resource under its code.
    EXPECT_BYTES_EQ(storedVariant(QVariantList{QVariant::fromValue(SerialResource({1, 2}))}),
                    TestSupport::hexBytes("00000009 00 00000001 00000450 00 0102"));

    const QVariant map = everyResource();
    const QVariant binary = readStoredVariant(storedVariant(map));
    EXPECT_EQ(binary, map);
    EXPECT_EQ(binary.toMap().value(QStringLiteral("analog")).metaType(), QMetaType::fromType<AnalogInputResource>());

    TestSupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("variants.moltt"));
    {
        TextOutStream out;
        out.open(path);
        out << map;
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    QVariant xml;
    in >> xml;
    in.checkRead();
    EXPECT_EQ(xml, map);
}

TEST(IoResources, OtherUserTypesAndDamagedCustomVariantsAreRefused)
{
    EXPECT_EQ(ArchiveTest::failureText([] { storedVariant(QVariant::fromValue(RemoteDeviceRef{1, 2})); }),
              "Unable to store a variant of type RemoteDeviceRef");
    const struct {
        const char* name;
        const char* hex;
    } damaged[] = {
        {"unknown custom code", "00000451 00 0A07"},
        {"code below the custom ones", "0000044B 00 0A07"},
        {"marked null", "00000450 01 0A07"},
        {"cut short", "0000044E 00 000000"},
        {"Qt's user type by name", "0000007F 00 00000016 5365 7269 616C 5265 736F 7572 6365 0000 0A07"},
        {"longer than its type", "00000450 00 0A07 00"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(ArchiveTest::failureText([&] { readStoredVariant(TestSupport::hexBytes(d.hex)); }),
                  d.name == std::string("longer than its type") ? "bytes left unread" : "Error reading from file");
    }
}

} // namespace
