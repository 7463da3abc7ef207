#include "playback/ComputeDevice.h"

#include <QtCore/QCoreApplication>

QDataStream& operator<<(QDataStream& out, const ComputeDeviceInfo& info)
{
    return out << info.platformName << info.platformIndex << info.deviceName << info.deviceIndex;
}

QDataStream& operator>>(QDataStream& in, ComputeDeviceInfo& info)
{
    ComputeDeviceInfo read;
    in >> read.platformName >> read.platformIndex >> read.deviceName >> read.deviceIndex;
    if (in.status() == QDataStream::Ok)
        info = read;
    return in;
}

QString ComputeDevice::getTypeString() const { return QCoreApplication::translate("ComputeDevice", "Unknown"); }

QString ComputeDevice::getLocalMemTypeString() const { return QCoreApplication::translate("ComputeDevice", "Unknown"); }
