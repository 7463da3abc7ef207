#pragma once
// The parameter text of the preset types whose module writes its own (the element type table's
// "own summary" types): Burst, Crossfade, Direct Colour, Recording, Media, the 2D presets with a
// module of their own and the DALI presets. The element description hands these types here; it
// builds the texts of the other types itself.

#include <QtCore/QString>

#include <optional>

class TimelineElParameters;

// The module's summary of the element (GUI thread: names are read from the current project);
// nothing for a type whose module writes none, or a record of another type than the element's.
std::optional<QString> presetParameterText(const TimelineElParameters& parameters);
