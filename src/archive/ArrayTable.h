#pragma once
// The array tables of the databases the program creates: the project database's full set of
// arrays, the small database that receives an override download, and the second product line's
// project database.

#include "archive/Database.h"

namespace Archive {

// Every table ends with the entry whose array id is -1.
const ArrayDefinition* projectArrayTable();
const ArrayDefinition* overrideArrayTable();
// The arrays of a project of the second product line ("Vask"): the six it names, in that
// order, then the panorama, user and resource-store arrays its model uses.
const ArrayDefinition* vaskArrayTable();

} // namespace Archive
