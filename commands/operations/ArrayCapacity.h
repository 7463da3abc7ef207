#pragma once
// The capacity check every create step runs before it adds objects to an archive array.

#include <QtCore/QtGlobal>

namespace BrevixOperations {

// True when the array of the current project has room for count more objects; otherwise shows
// the capacity message (through UserPrompts) and answers false.
bool checkArrayCapacity(quint32 arrayId, quint32 count);

} // namespace BrevixOperations
