#pragma once
// A new type for a trigger, condition or action: the data is not rebuilt from scratch. The type
// is set, what the new type cannot use is cleared, the new type's parameters get their
// defaults, what a type of the same family already holds is kept, and (for triggers and actions)
// the controller that runs it is chosen.

#include "programming/TriggerActionData.h"
#include "programming/TriggerConditionData.h"
#include "programming/TriggerData.h"

void applyTriggerTypeDefaults(TriggerData& data, qint32 newType);
// With fromVariables the variable fields the defaults fill take consecutive variable indexes
// from 0; otherwise they take none.
void applyActionTypeDefaults(TriggerActionData& data, qint32 newType, bool fromVariables);
void applyConditionTypeDefaults(TriggerConditionData& data, qint32 newType);

// The id of the single object of an array of the current database, -1 when the array holds
// none or several (or cannot be read).
qint32 onlyObjectId(quint32 arrayId);

// Input and output features of a device type.
namespace DeviceFeature {
inline constexpr quint8 DigitalOutput = 0x02;
inline constexpr quint8 SerialOutput = 0x08;
inline constexpr quint8 MidiOutput = 0x10;
inline constexpr quint8 Audio = 0x20;
} // namespace DeviceFeature
bool deviceSupportsFeature(quint8 deviceType, quint8 features);

// The serial format last chosen in the editors and the default temperature unit, which new
// serial and temperature types take (process-wide, initially 0 and Celsius).
qint32 lastSerialFormat();
void setLastSerialFormat(qint32 format);
qint32 defaultTemperatureUnit();
void setDefaultTemperatureUnit(qint32 unit);
