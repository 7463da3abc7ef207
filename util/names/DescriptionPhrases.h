#pragma once
// The small phrases the trigger, condition and action descriptions share: a controller
// reference, the touch device of the touch-panel types, the port of a DMX device and MIDI
// messages as hexadecimal text. (The lunar event names are lunarEventName of scheduling/Lunar.h.)

#include "nimbet_core/Midi.h"

#include <QtCore/QString>

#include <vector>

class RDKey;

// -7/-4 "network primary", -6 "local controller", -5 "interface owner", -3 "device owner", -2
// "all controllers" (all) or "any controller", -1 "???"; capitalised for the start of a
// sentence. Any other value is the controller's display name (empty for a missing controller).
QString controllerReferenceText(qint32 controller, bool all, bool capitalised);

// By the device kind: 100 the controller phrase; 255 "any device"/"all devices" with " on
// <controller>" unless the controller is -2; 253 "incoming device"; else the device reference.
QString touchDeviceText(const RDKey& device, qint32 controller, quint8 modelStyle, bool all, bool capitalised);

// ", Port N" (port from 0) for devices of model 114, else empty.
QString dmxPortSuffix(quint8 deviceKind, quint8 port);

// «90 3C 7F», «B? 07 <1,2d>»: the status byte ("?" for any channel), then each data byte or
// wildcard; system exclusive ends in " F7". omitVariables (triggers) leaves out the variable
// number of each wildcard.
QString midiMessageText(const MidiMessage& message, bool omitVariables);
// The messages one per line or separated by blanks, trimmed.
QString midiMessagesText(const std::vector<MidiMessage>& messages, bool omitVariables, bool onePerLine);
