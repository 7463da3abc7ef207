#pragma once
// Creating universes inside an edit: the universes a new controller starts with, and the adding
// of one universe with its entry in the usage index.

#include "model/fixtures/PatchRecords.h"

#include <QtCore/QtGlobal>

#include <vector>

namespace BrevixOperations {

// The universes a new controller of that type starts with: a KVD (type 1) drives its first DMX
// port and, with a capacity above 512 channels, its second; other types start with none.
std::vector<Patch::UniverseKey> defaultControllerUniverses(quint8 type, quint32 capacity);

// Adds a universe of the controller (an sACN one with its default priorities) to the edit open on
// the database and records it in the usage index; its object id.
quint32 addUniverse(qint32 controllerId, const Patch::UniverseKey& key, int databaseId = 0);

} // namespace BrevixOperations
