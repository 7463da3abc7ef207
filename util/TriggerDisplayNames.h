#pragma once
// Trigger display names live with the other project display names.
#include "util/names/ObjectDisplayNames.h"
