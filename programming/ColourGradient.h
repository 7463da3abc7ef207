#pragma once
// An editable colour gradient: colour points on a 16-bit position axis (0 to 65535), each with a
// small id that stays with it while it moves, the colour at any position by linear
// interpolation, and a cached map of stops for drawing.

#include "model/RGBData.h"

#include <QtCore/QMetaType>

#include <map>

class InStream;
class OutStream;

// Channel access of the colour record: the low byte of its component word is the temperature,
// the high byte the mask (bits 0-2 red, green, blue, 3 alpha, 4 temperature).
namespace Colour {
inline quint8 temperature(const RGBData& c)
{
    return quint8(c.componentWord & 0xFF);
}
inline quint8 mask(const RGBData& c)
{
    return quint8(c.componentWord >> 8);
}
inline void setTemperature(RGBData& c, quint8 t)
{
    c.componentWord = quint16((c.componentWord & 0xFF00) | t);
}
inline void setMask(RGBData& c, quint8 m)
{
    c.componentWord = quint16((quint16(m) << 8) | (c.componentWord & 0xFF));
}
inline bool isComplete(const RGBData& c)
{
    return (mask(c) & 0x1F) == 0x1F;
}
} // namespace Colour

class ColourGradient {
public:
    static constexpr quint32 ArchiveTypeId = 185;

    struct Point {
        quint32 id = 0;
        RGBData colour;
        quint16 word = 0x8000;
        friend bool operator==(const Point&, const Point&) = default;
    };
    using Stops = std::map<double, RGBData>;

    ColourGradient() = default;
    // Adds every stop in key order at the stop's position x 65535, truncated.
    explicit ColourGradient(const Stops& stops);

    // A point at the position, or the existing one there (whose colour a complete colour
    // replaces). An incomplete colour takes the colour of the next point up (or the last point),
    // white in an empty gradient. Returns the point's id.
    quint32 addPoint(quint16 position, const RGBData& colour);
    void removePoint(quint32 id);
    // Moves a point by delta, clamped to the axis; an occupied target lands on the next free
    // position beyond it, turning back at the ends. Returns the new position.
    quint16 movePoint(quint32 id, qint16 delta);
    void setPointColour(quint32 id, const RGBData& colour);
    // Throw std::runtime_error "Invalid colour gradient point lookup" for an unknown id.
    RGBData getPointColour(quint32 id) const;
    quint16 getPointPosition(quint32 id) const;

    // The colour at a position. With normalise the colour comes back at full brightness and the
    // brightness goes to intensity (16.16, 65536 = full).
    RGBData colourAt(quint16 position, bool normalise = false, quint32* intensity = nullptr) const;
    // Position / 65535 -> colour of every point; built on first use after a change.
    const Stops& getStops() const;
    bool hasPoints() const { return !m_points.empty(); }
    void clear();

    const std::map<quint16, Point>& points() const { return m_points; }
    const std::map<quint32, quint16>& idToPosition() const { return m_idToPosition; }

    // The record inside the owner's tag 185.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const ColourGradient& a, const ColourGradient& b)
    {
        return a.m_points == b.m_points && a.m_idToPosition == b.m_idToPosition;
    }
    friend bool operator!=(const ColourGradient& a, const ColourGradient& b) { return !(a == b); }

private:
    std::map<quint16, Point>::iterator pointOf(quint32 id);

    std::map<quint16, Point> m_points;
    std::map<quint32, quint16> m_idToPosition;
    mutable Stops m_stops;
};

Q_DECLARE_METATYPE(ColourGradient)
