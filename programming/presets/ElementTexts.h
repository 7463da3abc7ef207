#pragma once
// The one-line parameter summary of a timeline element, as the timeline report and the preset
// library list show it: built here for the static presets and the particle-style 2D presets,
// and for the types whose preset module writes its own summary, that summary. The texts rest on
// the presets' own summary pieces (colours, timing, repeat), so they live with the presets.

#include <QtCore/QString>

class TimelineElParameters;

// Empty for a type without a summary.
QString timelineElementText(const TimelineElParameters& parameters);
// The element of the timeline (array 14 of the current database); an index the timeline does not
// have raises its "element doesn't exist" error; a missing timeline gives an empty text.
QString timelineElementTextById(quint32 timelineId, int elementIndex);
