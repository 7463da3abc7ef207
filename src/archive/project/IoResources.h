#pragma once
// Hardware resources of remote devices that parameters of triggers, actions and IO modules
// name: a digital input, digital output or analog input of a device (device and index), and the
// serial port of a device. A device reference is (device type, device number): a device type of
// 255 is no device, device number 0 means any device of that type.
//
// The values travel in QVariants (IO module properties): they are Qt meta types with ordering,
// equality and QDataStream operators. Data-stream form: int32 index, then an int16 whose high
// byte is the device type and low byte the device number (a serial port: the int16 only).

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

#include <compare>
#include <tuple>
#include <utility>

struct RemoteDeviceRef {
    quint8 deviceType = 0;
    quint8 deviceNumber = 0;
    auto operator<=>(const RemoteDeviceRef&) const = default;
};

namespace IoResourceStream {
inline constexpr RemoteDeviceRef NoDevice{255, 0};

inline void writeDevice(QDataStream& stream, RemoteDeviceRef device)
{
    stream << qint16(quint16(device.deviceType) << 8 | device.deviceNumber);
}

inline RemoteDeviceRef readDevice(QDataStream& stream)
{
    qint16 packed = 0;
    stream >> packed;
    return {quint8(quint16(packed) >> 8), quint8(quint16(packed) & 0xFF)};
}
} // namespace IoResourceStream

// An input or output of a device: the device and the number of the input or output from 0.
class DeviceResource {
public:
    DeviceResource() = default;
    DeviceResource(RemoteDeviceRef device, qint32 index) : m_device(device), m_index(index) {}

    RemoteDeviceRef device() const { return m_device; }
    void setDevice(RemoteDeviceRef device) { m_device = device; }
    qint32 index() const { return m_index; }
    void setIndex(qint32 index) { m_index = index; }
    void swap(DeviceResource& other) noexcept
    {
        std::swap(m_device, other.m_device);
        std::swap(m_index, other.m_index);
    }

    friend bool operator==(const DeviceResource&, const DeviceResource&) = default;
    // By device type, device number (both unsigned), then the index as unsigned 32 bits.
    friend bool operator<(const DeviceResource& a, const DeviceResource& b)
    {
        return std::tuple(a.m_device.deviceType, a.m_device.deviceNumber, quint32(a.m_index))
               < std::tuple(b.m_device.deviceType, b.m_device.deviceNumber, quint32(b.m_index));
    }
    friend QDataStream& operator<<(QDataStream& stream, const DeviceResource& r)
    {
        stream << r.m_index;
        IoResourceStream::writeDevice(stream, r.m_device);
        return stream;
    }
    // Starts from a default resource and fills it from the stream.
    friend QDataStream& operator>>(QDataStream& stream, DeviceResource& r)
    {
        r = DeviceResource();
        stream >> r.m_index;
        r.m_device = IoResourceStream::readDevice(stream);
        return stream;
    }

private:
    RemoteDeviceRef m_device = IoResourceStream::NoDevice;
    qint32 m_index = 0;
};

// The three kinds of device inputs and outputs: one DeviceResource each, told apart by type.
template <class Kind>
class DeviceResourceOfKind {
public:
    DeviceResourceOfKind() = default;
    DeviceResourceOfKind(RemoteDeviceRef device, quint32 index) : m_resource(device, qint32(index)) {}

    RemoteDeviceRef device() const { return m_resource.device(); }
    void setDevice(RemoteDeviceRef device) { m_resource.setDevice(device); }
    qint32 index() const { return m_resource.index(); }
    void setIndex(qint32 index) { m_resource.setIndex(index); }
    const DeviceResource& resource() const { return m_resource; }
    void swap(DeviceResourceOfKind& other) noexcept { m_resource.swap(other.m_resource); }

    friend bool operator==(const DeviceResourceOfKind&, const DeviceResourceOfKind&) = default;
    friend bool operator<(const DeviceResourceOfKind& a, const DeviceResourceOfKind& b)
    {
        return a.m_resource < b.m_resource;
    }
    friend QDataStream& operator<<(QDataStream& stream, const DeviceResourceOfKind& r) { return stream << r.m_resource; }
    friend QDataStream& operator>>(QDataStream& stream, DeviceResourceOfKind& r) { return stream >> r.m_resource; }

private:
    DeviceResource m_resource;
};

class DigitalInputResource : public DeviceResourceOfKind<DigitalInputResource> {
public:
    using DeviceResourceOfKind::DeviceResourceOfKind;
};

class AnalogInputResource : public DeviceResourceOfKind<AnalogInputResource> {
public:
    using DeviceResourceOfKind::DeviceResourceOfKind;
};

class DigitalOutputResource : public DeviceResourceOfKind<DigitalOutputResource> {
public:
    using DeviceResourceOfKind::DeviceResourceOfKind;
    // The output number from 0.
    quint32 output() const { return quint32(index()); }
    void setOutput(quint32 output) { setIndex(qint32(output)); }
};

class SerialResource {
public:
    SerialResource() = default;
    explicit SerialResource(RemoteDeviceRef device) : m_device(device) {}
    RemoteDeviceRef device() const { return m_device; }
    void setDevice(RemoteDeviceRef device) { m_device = device; }
    void swap(SerialResource& other) noexcept { std::swap(m_device, other.m_device); }

    friend bool operator==(const SerialResource&, const SerialResource&) = default;
    friend bool operator<(const SerialResource& a, const SerialResource& b) { return a.m_device < b.m_device; }
    friend QDataStream& operator<<(QDataStream& stream, const SerialResource& r)
    {
        IoResourceStream::writeDevice(stream, r.m_device);
        return stream;
    }
    friend QDataStream& operator>>(QDataStream& stream, SerialResource& r)
    {
        r = SerialResource();
        r.m_device = IoResourceStream::readDevice(stream);
        return stream;
    }

private:
    RemoteDeviceRef m_device = IoResourceStream::NoDevice;
};

Q_DECLARE_METATYPE(DeviceResource)
Q_DECLARE_METATYPE(DigitalInputResource)
Q_DECLARE_METATYPE(DigitalOutputResource)
Q_DECLARE_METATYPE(AnalogInputResource)
Q_DECLARE_METATYPE(SerialResource)
