#pragma once
// The texts and figures of transfers between the program and its controllers: a byte count as
// the download view shows it, and an upload's progress in kibibytes as the node controller
// reports it. Remote devices whose transfer follows an earlier phase (the FOV 20, FOV 10 and
// ZEK G4: models 109, 110 and 114) fill the second half of the bar: their progress runs from
// total / 1024 to total / 512.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QString>

#include <cstdint>
#include <utility>

// «1023 bytes», «1KB» (kilobytes are always whole), «1.50MB», «3GB».
QString byteSizeText(uint64_t bytes);

// (done, total) in kibibytes; starting marks the report made when the transfer starts.
std::pair<int64_t, int64_t> uploadProgressKiB(int64_t sent, uint64_t total, const NodeKey& key, bool starting);
