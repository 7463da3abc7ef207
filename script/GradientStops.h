#pragma once
// A colour gradient's stops as Qt gradient stops, as scripts and the preset icons draw them:
// ascending positions from 0 to 1 (the 16-bit position / 65535), each 8-bit component widened
// to 16 bits; a stop without a colour gives an invalid QColor.

#include <QtGui/QGradient>

class ColourGradient;

QGradientStops toGradientStops(const ColourGradient& gradient);
