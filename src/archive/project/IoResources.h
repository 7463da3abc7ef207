#pragma once
// Hardware resources of remote devices that parameters of triggers, actions and IO modules
// name: a digital output of a device, and the serial port of a device. A device reference is
// (device type, device number); number 0 means any device of that type.

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

#include <compare>

struct RemoteDeviceRef {
    quint8 deviceType = 0;
    quint8 deviceNumber = 0;
    auto operator<=>(const RemoteDeviceRef&) const = default;
};

class DigitalOutputResource {
public:
    DigitalOutputResource() = default;
    DigitalOutputResource(RemoteDeviceRef device, quint32 output) : m_device(device), m_output(output) {}
    RemoteDeviceRef device() const { return m_device; }
    void setDevice(RemoteDeviceRef device) { m_device = device; }
    quint32 output() const { return m_output; }
    void setOutput(quint32 output) { m_output = output; }
    friend bool operator==(const DigitalOutputResource&, const DigitalOutputResource&) = default;

private:
    RemoteDeviceRef m_device;
    quint32 m_output = 255;
};

class SerialResource {
public:
    SerialResource() = default;
    explicit SerialResource(RemoteDeviceRef device) : m_device(device) {}
    RemoteDeviceRef device() const { return m_device; }
    void setDevice(RemoteDeviceRef device) { m_device = device; }
    friend bool operator==(const SerialResource&, const SerialResource&) = default;

private:
    RemoteDeviceRef m_device;
};

Q_DECLARE_METATYPE(DigitalOutputResource)
Q_DECLARE_METATYPE(SerialResource)
