#pragma once
// Trigger, condition and action type names live with the display texts; content target names
// with the model's enumeration words.
#include "model/ModelNames.h"
#include "util/names/TypeNames.h"
