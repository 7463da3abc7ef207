#include "nimbet_core/third_party_devices/DeviceDetails.h"

#include <typeindex>

namespace ThirdPartyDevices {

namespace {

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

int DeviceDetails::compare(const DeviceDetails& other) const
{
    // Details of different families never describe the same device state.
    if (const int c = threeWay(std::type_index(typeid(*this)), std::type_index(typeid(other))))
        return c;
    if (const int c = QString::compare(model, other.model, Qt::CaseSensitive))
        return c < 0 ? -1 : 1;
    if (const int c = QString::compare(name, other.name, Qt::CaseSensitive))
        return c < 0 ? -1 : 1;
    if (const int c = threeWay(firmware, other.firmware))
        return c;
    if (const int c = threeWay(address, other.address))
        return c;
    return threeWay(securityEnabled, other.securityEnabled);
}

} // namespace ThirdPartyDevices
