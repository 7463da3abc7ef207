#pragma once
// What every built-in effect preset shares: the table of element types with their display
// names, modules and routes, the renderer interface of the presets drawn pixel by pixel on the
// workstation, the frame-count rule, the packed colour form renderers return, the common summary
// fragments, the effect-shape tables and the seeded random numbers.
//
// Routes: Look presets become look entries per fixture element; Cpu presets are drawn into a
// frame array by a FrameArrayRenderer; Fill presets fill their frame array themselves; Dali
// presets become DALI entries.

#include "model/RGBData.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <boost/random/linear_congruential.hpp>

#include <optional>
#include <vector>

class ColourGradient;

enum class PresetRoute : quint8 { None, Look, Cpu, Fill, Dali };

struct ElementTypeInfo {
    qint32 type;
    const char* name;    // untranslated display name
    const char* context; // translation context, null: translated without one
    const char* module;  // the preset module that builds it
    PresetRoute route;
    bool ownSummary; // the module writes its summary; otherwise the element description does
};

// The table row of an element type; null for types that are not presets.
const ElementTypeInfo* elementTypeInfo(qint32 type);
// Every preset element type in table order.
const std::vector<ElementTypeInfo>& elementTypes();
// The translated display name; empty for unknown types.
QString elementTypeDisplayName(qint32 type);
PresetRoute presetRoute(qint32 type);

// A colour as renderers return it: byte 0 red, 1 green, 2 blue, 3 alpha, 4 colour temperature,
// 5 flags.
quint64 packColour(const RGBData& colour);
RGBData unpackColour(quint64 packed);
// Red, green, blue and alpha set (the low flag nibble).
bool isCompleteColour(const RGBData& colour);
// The preview colour of a renderer's colour: its bytes x 257 when complete, else invalid.
QColor previewColour(const RGBData& colour);

// The presets drawn pixel by pixel on the workstation. Renderers live for one build, preview or
// icon call, on the stack of their caller.
class FrameArrayRenderer {
public:
    // The frames of one loop of the effect for an element of that duration.
    virtual qint32 frameCount(qint32 durationMs) const = 0;
    // The packed colour of pixel (x, y) at loop fraction t (0 <= t < 1).
    virtual quint64 colourAt(qint32 x, qint32 y, double t) const = 0;

protected:
    FrameArrayRenderer() = default;
    ~FrameArrayRenderer() = default;
};

// One loop at 30 frames per second: units of 10 ms from the period (period mode) or from the
// duration divided by the count, then units x 30 / 100. A count of 0 counts as 1. 0 for a loop
// shorter than 40 ms.
qint32 rendererFrameCount(bool usePeriod, quint32 periodOrCount, qint32 durationMs);

// Summary fragments.
namespace PresetSummary {
// "r,g,b", or "transparent" when the alpha is 0.
QString colour(const RGBData& colour);
// "(r,g,b) at p%, " for every stop, the position in whole percent of 65535.
QString gradient(const ColourGradient& gradient);
// "Period %1s" in period mode (seconds in the shortest form), else "Count %1".
QString timing(bool usePeriod, quint32 periodOrCount);
// "%1%" in percent mode, else "%1".
QString pulseWidth(qint64 value, bool percent);
// "All" for 1, else the number.
QString repeat(quint32 value);
QString backwards();
QString bounce();
QString reverseDirection();
QString invertPulse();
} // namespace PresetSummary

// The engine effect table a preset plays for an effect shape (0 None to 6 Ramp Down).
enum class ShapeFamily : quint8 { Burst, Burst2D, Wave, Colour };
struct ShapeTable {
    quint8 table = 0;
    bool doublePulse = false; // the pulse length is doubled
    bool invert = false;      // played with the invert flag
};
// Nothing when the family has no table for the shape. The Colour family's shape 0 is table 0:
// a static colour without an effect.
std::optional<ShapeTable> shapeTable(ShapeFamily family, quint32 shape);
// The same for a preset's prepare step: a shape without a table refuses the element and says
// so in the log, naming the preset.
std::optional<ShapeTable> shapeTableForBuild(ShapeFamily family, quint32 shape, const char* preset);

// The minimal-standard generator (state x 48271 mod 2^31 - 1) that seeded effects draw from, so
// builds, previews and icons of the same parameters agree.
using PresetRandom = boost::random::linear_congruential_engine<quint32, 48271, 0, 2147483647>;
// A generator seeded with a parameter seed; 0 counts as 1.
PresetRandom presetRandom(quint16 seed);
// A draw of 0 to 65535 as the scattering presets take it: (s - 1) / 32767 of the next state,
// drawn again while above 65535.
quint32 drawUnit16(PresetRandom& random);
