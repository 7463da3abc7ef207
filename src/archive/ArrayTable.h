#pragma once
// The array tables of the databases the program creates: the project database's full set of
// arrays and the small database that receives an override download.

#include "archive/Database.h"

namespace Archive {

// Both tables end with the entry whose array id is -1.
const ArrayDefinition* projectArrayTable();
const ArrayDefinition* overrideArrayTable();

} // namespace Archive
