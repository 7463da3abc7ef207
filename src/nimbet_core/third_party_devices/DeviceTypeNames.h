#pragma once
// Names of the device types of other makers that the program manages (ThirdPartyDevices):
// types 1 to 5 are the supported maker's pixel controllers.

#include <QtCore/QString>

namespace ThirdPartyDevices {

constexpr quint16 FirstKnownDeviceType = 1;
constexpr quint16 LastKnownDeviceType = 5;

bool isKnownDeviceType(quint16 type);
// The model name of a device type, with the product family in front in the long form; "???"
// for a type that is not known.
QString deviceTypeName(quint16 type, bool shortForm);
// The maker of a known device type; "???" for others.
QString deviceManufacturerName(quint16 type);

} // namespace ThirdPartyDevices
