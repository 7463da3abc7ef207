#include "model/ThirdPartyDeviceTypes.h"

int ThirdPartyDevices::hardwareTypeMetaTypeId()
{
    static const int id = qRegisterMetaType<HardwareType>("ThirdPartyDevices::HardwareType");
    return id;
}
