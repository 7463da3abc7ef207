#pragma once
// The checkerboard brush lives with the painting helpers of the core layer.
#include "painting/CheckerBrush.h"
