// The device resources IO module properties name, as they travel in QVariants: their
// data-stream form, their order and their meta types.

#include "archive/project/IoResources.h"

#include "testsupport/Golden.h"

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

} // namespace
