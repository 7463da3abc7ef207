#pragma once
// How a compute device is named to the user, and its OpenCL version as an item-model value.

#include <QtCore/QMetaType>
#include <QtCore/QString>

class ComputeDevice;

// "<vendor> <platform> - <device> (<type>)".
QString computeDeviceDescription(const ComputeDevice& device);

// A device's OpenCL version (major, minor); registered under the name "ComputeDeviceVersion".
struct ComputeDeviceVersion {
    int major = 0;
    int minor = 0;
    friend bool operator==(const ComputeDeviceVersion&, const ComputeDeviceVersion&) = default;
    friend bool operator<(const ComputeDeviceVersion& a, const ComputeDeviceVersion& b)
    {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
};
Q_DECLARE_METATYPE(ComputeDeviceVersion)

// Registers ComputeDeviceVersion and ComputeDeviceInfo with Qt's type system (once).
void registerComputeDeviceTypes();
