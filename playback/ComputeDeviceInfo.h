#pragma once
// The compute device the user chose for the simulation: platform name and index, device name
// and index; both indexes -1 (and both names empty) when no device was chosen. The program names
// a device to the compute engine only by the two indexes.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

struct ComputeDeviceInfo {
    QString platformName;
    qint32 platformIndex = -1;
    QString deviceName;
    qint32 deviceIndex = -1;

    bool isValid() const { return platformIndex != -1 && deviceIndex != -1; }
    bool isChosen() const { return platformIndex >= 0 && deviceIndex >= 0; }
    friend bool operator==(const ComputeDeviceInfo&, const ComputeDeviceInfo&) = default;
};

// Streamed as text, int32, text, int32 (it is also kept as a preference value). A short or
// broken stream leaves the record as it was.
QDataStream& operator<<(QDataStream& out, const ComputeDeviceInfo& info);
QDataStream& operator>>(QDataStream& in, ComputeDeviceInfo& info);

Q_DECLARE_METATYPE(ComputeDeviceInfo)
