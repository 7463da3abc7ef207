#pragma once
// A colour gradient value: a name and colour stops ordered by position (0 to 1), shared between
// copies until one of them changes. Used by the touch-interface pages and page switchers, the
// gradient library and editors, and the interface renderer.

#include "model/RGBData.h"

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QMetaType>
#include <QtCore/QSharedData>
#include <QtCore/QString>
#include <QtGui/QGradient>

#include <set>
#include <utility>
#include <vector>

class InStream;
class OutStream;
class QDataStream;

struct GradientStop {
    double position = 0.0;
    RGBData colour;

    // By position, then by the colour's red, green, blue, alpha and the two bytes of its
    // component word.
    friend bool operator<(const GradientStop& a, const GradientStop& b);
    friend bool operator==(const GradientStop& a, const GradientStop& b)
    {
        return a.position == b.position && a.colour == b.colour;
    }
};

class Gradient {
public:
    using Stops = std::set<GradientStop>;

    Gradient();
    Gradient(const Gradient& other) = default;
    Gradient& operator=(const Gradient& other) = default;
    ~Gradient();

    // True while the value shares the empty gradient every default value starts with.
    bool isNull() const;

    const QString& getName() const { return d->name; }
    const Stops& getStops() const { return d->stops; }
    void setName(const QString& name);
    void setStops(const Stops& stops);
    // Adds the stop unless an identical one is there; the stop and whether it was added.
    std::pair<GradientStop, bool> insertStop(double position, const RGBData& colour);

    // The same shared data, or equal names and stops (positions compared relatively, colours
    // byte for byte).
    friend bool operator==(const Gradient& a, const Gradient& b);
    friend bool operator!=(const Gradient& a, const Gradient& b) { return !(a == b); }

    // Inside the owner's record, without a frame: QString name, uint32 count, then per stop a
    // double position and the colour packed as ARGB. Reading keeps the name when the stored one
    // is a null text and the stops when the count is 0; colours read are complete (0x1F80).
    void read(InStream& in);
    void write(OutStream& out) const;

private:
    struct Data : QSharedData {
        QString name;
        Stops stops;
    };
    static const QExplicitlySharedDataPointer<Data>& emptyData();
    void detach();

    friend QDataStream& operator<<(QDataStream& out, const Gradient& gradient);
    friend QDataStream& operator>>(QDataStream& in, Gradient& gradient);

    QExplicitlySharedDataPointer<Data> d;
};

// The same three items in a QDataStream (its byte order and double precision).
QDataStream& operator<<(QDataStream& out, const Gradient& gradient);
QDataStream& operator>>(QDataStream& in, Gradient& gradient);

Q_DECLARE_METATYPE(Gradient)

// The conversions between a gradient's stops and Qt's gradient stops, shared by the script API
// and the theme file reader and writer. To Qt: ascending positions, each 8-bit component widened
// to 16 bits (times 257); a stop without a colour gives an invalid QColor. From Qt: 8-bit
// components, an invalid colour becomes opaque black, and of stops at one position only the
// first is kept; a position that is not a finite number is dropped.
QGradientStops toGradientStops(const Gradient::Stops& stops);
Gradient::Stops fromGradientStops(const QGradientStops& stops);

// What the random gradient editor asks for.
struct RandomGradientParameters {
    qint32 seed = 0;
    quint32 stopCount = 0;
    double positionVariance = 0.0; // 0 evenly spaced ... 1 every position drawn
    RGBData baseColour;            // used when complete
    double hueVariance = 0.0;
    double saturationVariance = 0.0;
    double brightnessVariance = 0.0;
};

// stopCount complete colours around the base colour (a random hue at saturation 0.5 to 1 and
// full brightness when the base colour lacks red, green or blue), drawn from the minimal-standard
// generator seeded by the seed read as unsigned; empty for a count of 0. The colour sets of the
// presets (util/scheduling/ColourSets.h) come from here too.
std::vector<RGBData> randomGradientColours(const RandomGradientParameters& parameters);
// The random stop layout: stopCount stops spread from 0 to 1, each moved by up to the position
// variance, with the colours above.
Gradient::Stops randomStops(const RandomGradientParameters& parameters);
