#pragma once
// What a change of a group's members leaves out of date in the compiled programming.

#include "programming/presets/TimelineBuilder.h"

namespace BrevixOperations {

// Adds to the map the rebuilds of every timeline element that uses the group (its frame array
// when it has one, and its start and end in the compiled cuelist), then the same for every group
// that contains this group, directly or through other groups. Each group is visited once, so
// member cycles read from a file end. Reads what the calling thread sees (inside an edit: the
// edit's state).
void markGroupUsers(quint32 groupId, TimelineBuilder::OperationsMap& operations);

} // namespace BrevixOperations
