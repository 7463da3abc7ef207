#include "playback/ComputeDeviceInfo.h"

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

