#pragma once
// The engine's end of Output Live. While a receiver is registered (the Output Live manager
// registers the node controller when Output Live is switched on and clears it when it is switched
// off), every universe frame the output drivers build is posted to it as an
// OutputLive::DmxOutputEvent, and DALI commands of live DALI interfaces as
// OutputLive::DaliOutputEvents; with none registered nothing leaves the engine.
//
// Events are posted with the thread-safe posting of Qt's event loop and handled on the
// receiver's thread. A receiver that is destroyed while registered is cleared before its
// destruction goes on, so nothing is ever posted to a deleted object.

#include "editor/OutputLiveMask.h"
#include "output/OutputLivePacket.h"

#include <QtCore/QtGlobal>

#include <cstdint>
#include <memory>

class QObject;
struct DaliActionData;

namespace OutputLive {

// Replaces the receiver (null clears it).
void setReceiver(QObject* receiver);
QObject* receiver();
bool hasReceiver();
// With a receiver: posts the packet (the event takes it) for the controller and answers true.
// Without one the packet stays with the caller and the answer is false.
bool postDmxOutput(int32_t controllerId, std::unique_ptr<Packet>& packet);
// The same for an event that carries its packet: posted (and taken) with a receiver, left with
// the caller without one.
bool postDmxOutput(std::unique_ptr<DmxOutputEvent>& event);
// With a receiver: posts a copy of the command. Nothing without one.
void postDaliOutput(const DaliActionData& command);

} // namespace OutputLive
