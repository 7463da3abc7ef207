#include "script/GradientStops.h"

#include "model/Gradient.h"
#include "programming/ColourGradient.h"

QGradientStops toGradientStops(const ColourGradient& gradient)
{
    // The points themselves, not the gradient's cached stop map, so a shared gradient is only read.
    Gradient::Stops stops;
    for (const auto& [position, point] : gradient.points())
        stops.insert(GradientStop{position / 65535.0, point.colour});
    return toGradientStops(stops);
}
