#include "nimbet_core/third_party_devices/DeviceTypeNames.h"

namespace ThirdPartyDevices {

namespace {
const QString Unknown = QStringLiteral("???");
}

bool isKnownDeviceType(quint16 type)
{
    return type >= FirstKnownDeviceType && type <= LastKnownDeviceType;
}

QString deviceTypeName(quint16 type, bool shortForm)
{
    static const char* const names[] = {"A4-S Mk3", "E4-S Mk3", "T8-S Mk3", "E16-S Mk3", "T16X-S Mk3"};
    if (!isKnownDeviceType(type))
        return Unknown;
    const QString name = QLatin1String(names[type - FirstKnownDeviceType]);
    return shortForm ? name : QStringLiteral("PixLite ") + name;
}

QString deviceManufacturerName(quint16 type)
{
    return isKnownDeviceType(type) ? QStringLiteral("Advatek") : Unknown;
}

} // namespace ThirdPartyDevices
