#pragma once
// Stream helpers shared by the trigger, condition and action records.

#include "archive/Stream.h"
#include "model/RemoteDevice.h"
#include "nimbet_core/Midi.h"

#include <vector>

namespace TriggerRecords {

inline constexpr int MidiMessageRecord = 163;

// A vector record of MIDI message records (163).
void readMidiMessages(InStream& in, std::vector<MidiMessage>& messages);
void writeMidiMessages(OutStream& out, const std::vector<MidiMessage>& messages);

// The device key framed as record 162.
void readDevice(InStream& in, RDKey& device);
void writeDevice(OutStream& out, const RDKey& device);

// Narrow stored fields read into wider in-memory fields.
template <class Stored, class Field>
void readAs(InStream& in, Field& field)
{
    Stored value{};
    in >> value;
    field = Field(value);
}

} // namespace TriggerRecords
