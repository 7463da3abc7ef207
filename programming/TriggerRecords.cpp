#include "programming/TriggerRecords.h"

#include "model/StreamSupport.h"

namespace TriggerRecords {

void readMidiMessages(InStream& in, std::vector<MidiMessage>& messages)
{
    messages.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        MidiMessage message;
        i.openTag(MidiMessageRecord);
        message.read(i);
        i.closeTag(MidiMessageRecord);
        messages.push_back(std::move(message));
    });
}

void writeMidiMessages(OutStream& out, const std::vector<MidiMessage>& messages)
{
    Model::writeCounted(out, ClassCode::Vector, messages, [](OutStream& o, const MidiMessage& message) {
        o.openTag(MidiMessageRecord, true);
        message.write(o);
        o.closeTag(MidiMessageRecord);
    });
}

void readDevice(InStream& in, RDKey& device)
{
    Model::readRecord(in, device);
}

void writeDevice(OutStream& out, const RDKey& device)
{
    Model::writeRecord(out, device);
}

} // namespace TriggerRecords
