#pragma once
// Interface display names live with the other project display names.
#include "util/names/ObjectDisplayNames.h"
