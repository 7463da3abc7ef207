#pragma once
// The compute device the user chose for the simulation: platform name and index, device name
// and index; both indexes -1 (and both names empty) when no device was chosen.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

struct ComputeDeviceInfo {
    QString platformName;
    qint32 platformIndex = -1;
    QString deviceName;
    qint32 deviceIndex = -1;

    bool isChosen() const { return platformIndex >= 0 && deviceIndex >= 0; }
    friend bool operator==(const ComputeDeviceInfo&, const ComputeDeviceInfo&) = default;
};

inline QDataStream& operator<<(QDataStream& out, const ComputeDeviceInfo& info)
{
    return out << info.platformName << info.platformIndex << info.deviceName << info.deviceIndex;
}

inline QDataStream& operator>>(QDataStream& in, ComputeDeviceInfo& info)
{
    return in >> info.platformName >> info.platformIndex >> info.deviceName >> info.deviceIndex;
}

Q_DECLARE_METATYPE(ComputeDeviceInfo)
