#pragma once
// The stops of a gradient as the gradient editors hand them around: a whole new set per edit.

#include "model/Gradient.h"

using GradientStops = Gradient::Stops;
Q_DECLARE_METATYPE(GradientStops)
