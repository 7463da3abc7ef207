#pragma once
// The hardware type of a device of another maker, as QVariant values and data streams carry it.

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>

namespace ThirdPartyDevices {

// Compared and ordered as an unsigned 16-bit number.
enum class HardwareType : quint16 {};

inline QDataStream& operator<<(QDataStream& stream, HardwareType type)
{
    return stream << qint16(type);
}

inline QDataStream& operator>>(QDataStream& stream, HardwareType& type)
{
    qint16 value = 0;
    stream >> value;
    type = HardwareType(quint16(value));
    return stream;
}

// The meta-type id, registered under "ThirdPartyDevices::HardwareType" on first use.
int hardwareTypeMetaTypeId();

} // namespace ThirdPartyDevices

Q_DECLARE_METATYPE(ThirdPartyDevices::HardwareType)
