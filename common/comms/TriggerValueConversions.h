#pragma once
// Conversions of one trigger variable as the TRIGGER message carries it (kind 0 integer with its
// second word, 1 real in 16.16 fixed point, 2 string, 3 IPv4 address), following the rules of
// the engine's trigger value.

#include "common/comms/NodeMessageCodec.h"

#include <QtCore/QString>

namespace NodeMessages {

TriggerValue integerTriggerValue(int32_t value, int32_t secondWord = 0);
TriggerValue realTriggerValue(int32_t value16_16);
TriggerValue stringTriggerValue(const QByteArray& text);
TriggerValue ipTriggerValue(uint32_t address);

// The integer (a real's integer part, an address's raw 32 bits) and the second word; false for
// a string or an unknown kind.
bool triggerValueToInteger(const TriggerValue& value, int32_t& result, int32_t* secondWord = nullptr);
// The 16.16 value (an integer or address shifted left by 16); false for a string or an unknown kind.
bool triggerValueToReal(const TriggerValue& value, int32_t& result);
// The address of an integer or address; false for a real, a string or an unknown kind.
bool triggerValueToIpAddress(const TriggerValue& value, uint32_t& result);
// "%d" for an integer; a real as its integer part, a full stop and up to three decimals with
// trailing zeros cut ("1.0", "-0.5", "0.05"); the string itself; an address as dotted text.
QString triggerValueText(const TriggerValue& value);

} // namespace NodeMessages
