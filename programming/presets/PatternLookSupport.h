#pragma once
// What the pattern presets (tiles, flicker, hue, random, sparkle, strobe, 2-D gradient, text and
// live video) share when they write look entries: the common head of an entry, which channels a
// fixture element takes, and the element's value and span of a function for a 16.16 fraction.

#include "programming/presets/ElementLookBuilder.h"

#include "model/RGBData.h"
#include "programming/Lkel.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

class LookAccumulator;
class TimelineFragment;

namespace PatternLook {

// The element mode that look entries carry (the low four bits of the element's mode field).
quint8 modeOf(const TimelineFragment& fragment);

// A cleared entry with the fixture element, the target number, the fade and delay ticks of its
// place and the element mode.
Lkel head(const LookEmit& element, quint8 mode);

// The element mixes colour (cyan, magenta and yellow channels).
bool mixesColour(const FixtureModelElement& element);
// The element has a colour-temperature function or takes a temperature level without one.
bool takesTemperature(const FixtureModelElement& element);

// The element's value of a function for a 16.16 fraction (negative fractions count as 0).
quint16 value(const FixtureModelElement& element, int function, qint64 fraction);
// The element's span of a function for a 16.16 difference.
quint8 span(const FixtureModelElement& element, int function, qint64 difference);

// A temperature byte as a channel value: byte x 65536 / 255.
qint32 temperatureValue(quint8 temperature);
qint32 temperatureValue(const RGBData& colour);

// Sets the amplitude byte (the low byte of the third word).
void setAmplitude(Lkel& lkel, quint8 amplitude);
void setDirection(Lkel& lkel, bool on);
void setInvert(Lkel& lkel, bool on);

// Adds the entry once per channel the element takes: 0 always, 1 to 3 when it mixes colour, 4
// when it takes a temperature; only the channel selector changes.
void addPerChannel(Lkel lkel, const LookEmit& element, LookAccumulator& accumulator, bool withIntensity = true);

// Calls `channel` for 0, then 1 to 3 when the element mixes colour (with whether its colour range
// runs inverted), then 4 when it takes a temperature.
void forEachChannel(const FixtureModelElement& element, const std::function<void(int channel, bool inverted)>& channel);

// A picture drawn pixel by pixel: invalid colours stay transparent. Null for an empty size.
QImage pixelImage(int width, int height, const std::function<QColor(int x, int y)>& colourAt);

} // namespace PatternLook
