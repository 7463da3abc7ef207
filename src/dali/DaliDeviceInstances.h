#pragma once
// The IEC 62386-103 view of one DALI control device: its capabilities, its instance count and
// the settings of each instance, as the DALI controller finds them on the bus.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <map>

struct DaliDeviceInstance {
    quint8 instanceType = 255; // 255: not known
    bool enabled = true;
    quint8 primaryGroup = 255; // 255: no group
    qint32 eventScheme = 0;
    quint8 eventPriority = 4;
    quint32 eventFilter = 0;

    friend bool operator==(const DaliDeviceInstance&, const DaliDeviceInstance&) = default;
};

struct DaliDeviceInstances {
    static constexpr quint8 ApplicationControllerBit = 0x01;
    static constexpr quint8 HasInstancesBit = 0x02;

    quint8 capabilities = 0;
    quint8 instanceCount = 0;
    std::map<quint8, DaliDeviceInstance> instances;

    bool hasApplicationController() const { return (capabilities & ApplicationControllerBit) != 0; }

    // Three-way: instance count, capabilities, number of stored instances, then instance by
    // instance in instance-number order, field by field.
    static int compare(const DaliDeviceInstances& a, const DaliDeviceInstances& b);
    friend bool operator<(const DaliDeviceInstances& a, const DaliDeviceInstances& b) { return compare(a, b) < 0; }
    friend bool operator==(const DaliDeviceInstances& a, const DaliDeviceInstances& b) { return compare(a, b) == 0; }
};

// The name of a part 103 instance type: 0 "Generic" to 6 "General Purpose Sensor", other types
// "Other (Part 3NN)"; 255 (not known) gives an empty text.
QString daliInstanceTypeName(quint8 type);
