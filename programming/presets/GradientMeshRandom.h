#pragma once
// Element parameters for the element editor's "Randomise" action.

#include "programming/TimelineElParameters.h"

// Fresh parameters of type 219 (Gradient Mesh) with random values; a new draw on every call.
TimelineElParameters randomGradientMeshParameters();
