#pragma once
// How the progress of a node transfer is shown: byte counts in units of 1024. Remote devices
// whose transfer follows an earlier phase (types 109, 110 and 114) fill the second half of the
// bar: their progress runs from total / 1024 to total / 512.

#include "nimbet_core/NodeKey.h"

#include <cstdint>
#include <utility>

// (done, total) for display; first marks the report made when the transfer starts.
std::pair<int64_t, int64_t> transferProgress(int64_t done, int64_t total, const NodeKey& key, bool first);
