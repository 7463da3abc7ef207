#pragma once
// Short texts of the effect presets' settings: contour kinds and repeat styles, the text change
// behaviour, and the one-line description of a contour used after "Type" in the 2-D summaries.
// A value outside its table gives an empty text.

#include <QtCore/QString>

struct ContourParameters;

// 0 "Linear", 1 "Radial", 2 "Conical", 3 "Square", 4 "Noise", 5 "Perlin Noise", 6 "Bilinear".
QString contourTypeName(unsigned int kind);
// 0 "None", 1 "Sawtooth", 2 "Triangle".
QString contourRepeatName(unsigned int style);
// 0 "Immediately", 1 "On Loop", 2 "On Release".
QString textChangeBehaviourName(unsigned int value);
// The kind's name and its settings, e.g. "Linear, Angle 90, Repeat Style Sawtooth, Repeat Count
// 1.5"; empty for the kinds the editor does not offer.
QString contourDescription(const ContourParameters& contour);
