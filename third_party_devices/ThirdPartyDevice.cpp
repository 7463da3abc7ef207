#include "third_party_devices/ThirdPartyDevice.h"

#include "nimbet_core/third_party_devices/DeviceTypeNames.h"

QString thirdPartyModelName(quint16 type, bool shortForm)
{
    return ThirdPartyDevices::deviceTypeName(type, shortForm);
}
