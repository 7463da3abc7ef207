#pragma once
// The engine's end of Output Live: while a receiver is registered (the controller
// communications install one), DALI commands of live DALI interfaces are passed to it instead of
// staying in the simulation. The live mask tells which DALI interfaces are live.

#include "editor/OutputLiveMask.h"

#include <QtCore/QtGlobal>

#include <functional>

struct DaliActionData;

namespace OutputLive {

using Receiver = std::function<void(const DaliActionData&)>;
// Registers the receiver (an empty one unregisters).
void setReceiver(Receiver receiver);
bool hasReceiver();
// Passes the command to the receiver; nothing when none is registered.
void postDaliOutput(const DaliActionData& command);

} // namespace OutputLive
