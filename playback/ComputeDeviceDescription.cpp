#include "playback/ComputeDeviceDescription.h"

#include "playback/ComputeDevice.h"

QString computeDeviceDescription(const ComputeDevice& device)
{
    return device.getVendorName() + QLatin1Char(' ') + device.getPlatformName() + QStringLiteral(" - ")
           + device.getDeviceName() + QStringLiteral(" (") + device.getTypeString() + QLatin1Char(')');
}

void registerComputeDeviceTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<ComputeDeviceVersion>("ComputeDeviceVersion");
        qRegisterMetaType<ComputeDeviceInfo>("ComputeDeviceInfo");
        return true;
    }();
    (void)registered;
}
