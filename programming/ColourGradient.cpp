#include "programming/ColourGradient.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "nimbet_core/Logging.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

MODEL_REGISTER_RECORD(ColourGradient)

namespace {

constexpr const char* SourceFile = "programming/colour_gradient";

RGBData white()
{
    RGBData c(255, 255, 255, 255, 0x1F80);
    return c;
}

// Full-brightness form of a point colour and its intensity, for a point taken as it is.
quint32 normaliseExact(RGBData& c)
{
    const quint32 m = std::max({c.red, c.green, c.blue});
    const quint32 k = (m * 65536 + 128) / 255;
    if (m > 0) {
        c.red = quint8((quint64(c.red) * 65536 + (k + 1) / 2) / k);
        c.green = quint8((quint64(c.green) * 65536 + (k + 1) / 2) / k);
        c.blue = quint8((quint64(c.blue) * 65536 + (k + 1) / 2) / k);
    }
    return k;
}

// The same for the end of a segment before interpolating.
quint32 normaliseEnd(quint32 channels[4])
{
    const quint32 m = std::max({channels[0], channels[1], channels[2]});
    const quint32 k = (m * 65536 + 128) / 255;
    if (m >= 1)
        for (int i = 0; i < 3; ++i)
            channels[i] = quint32(quint64(channels[i]) * 65536 / k);
    return k;
}

} // namespace

ColourGradient::ColourGradient(const Stops& stops)
{
    // Stops outside 0..1 (or not a number) come from damaged input; they are kept on the axis.
    for (const auto& [position, colour] : stops) {
        const double place = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
        addPoint(quint16(place * 65535), colour);
    }
}

std::map<quint16, ColourGradient::Point>::iterator ColourGradient::pointOf(quint32 id)
{
    const auto iPosition = m_idToPosition.find(id);
    if (iPosition == m_idToPosition.end()) [[unlikely]]
        _gFatalError("Assert: 'iPosition != idToPosition.end()' is FALSE", __LINE__, SourceFile);
    const auto iPoint = m_points.find(iPosition->second);
    if (iPoint == m_points.end()) [[unlikely]]
        _gFatalError("Assert: 'iPoint != gradientPoints.end()' is FALSE", __LINE__, SourceFile);
    return iPoint;
}

quint32 ColourGradient::addPoint(quint16 position, const RGBData& colour)
{
    m_stops.clear();
    const auto existing = m_points.find(position);
    if (existing != m_points.end()) {
        if (Colour::isComplete(colour))
            existing->second.colour = colour;
        return existing->second.id;
    }
    const quint32 id = m_idToPosition.empty() ? 0 : m_idToPosition.rbegin()->first + 1;
    Point point;
    point.id = id;
    if (Colour::isComplete(colour)) {
        point.colour = colour;
    } else if (m_points.empty()) {
        point.colour = white();
    } else {
        const auto above = m_points.upper_bound(position);
        point.colour = above != m_points.end() ? above->second.colour : m_points.rbegin()->second.colour;
    }
    m_points.emplace(position, point);
    m_idToPosition[id] = position;
    return id;
}

void ColourGradient::removePoint(quint32 id)
{
    const auto point = pointOf(id);
    m_points.erase(point);
    m_idToPosition.erase(id);
    m_stops.clear();
}

quint16 ColourGradient::movePoint(quint32 id, qint16 delta)
{
    const auto point = pointOf(id);
    const int p = point->first;
    if (delta == 0)
        return quint16(p);
    const int target = std::clamp(p + int(delta), 0, 65535);
    if (target == p)
        return quint16(p);
    int step = target > p ? 1 : -1;
    int t = target;
    // At most one turn at each end, so the search ends even on a full axis.
    int turns = 0;
    while (m_points.count(quint16(t)) != 0) {
        if (t == p)
            return quint16(p);
        if (t == 0 || t == 65535) {
            if (++turns > 2)
                return quint16(p);
            step = t == 0 ? 1 : -1;
            t = target;
        }
        t += step;
        if (t < 0 || t > 65535)
            return quint16(p);
    }
    Point moved = point->second;
    m_points.erase(point);
    m_points.emplace(quint16(t), moved);
    m_idToPosition[id] = quint16(t);
    m_stops.clear();
    return quint16(t);
}

void ColourGradient::setPointColour(quint32 id, const RGBData& colour)
{
    pointOf(id)->second.colour = colour;
    m_stops.clear();
}

RGBData ColourGradient::getPointColour(quint32 id) const
{
    const auto iPosition = m_idToPosition.find(id);
    if (iPosition == m_idToPosition.end())
        throw std::runtime_error("Invalid colour gradient point lookup");
    const auto iPoint = m_points.find(iPosition->second);
    if (iPoint == m_points.end())
        throw std::runtime_error("Invalid colour gradient point lookup");
    return iPoint->second.colour;
}

quint16 ColourGradient::getPointPosition(quint32 id) const
{
    const auto iPosition = m_idToPosition.find(id);
    if (iPosition == m_idToPosition.end() || m_points.count(iPosition->second) == 0)
        throw std::runtime_error("Invalid colour gradient point lookup");
    return iPosition->second;
}

RGBData ColourGradient::colourAt(quint16 position, bool normalise, quint32* intensity) const
{
    if (m_points.empty())
        return RGBData(0, 0, 0, 255, 0x1880);

    const auto next = m_points.lower_bound(position);
    const Point* single = nullptr;
    if (m_points.size() == 1)
        single = &m_points.begin()->second;
    else if (next != m_points.end() && (next->first == position || next == m_points.begin()))
        single = &next->second;
    else if (next == m_points.end())
        single = &m_points.rbegin()->second;

    if (single != nullptr) {
        RGBData c = single->colour;
        if (normalise) {
            const quint32 k = normaliseExact(c);
            if (intensity)
                *intensity = k;
        }
        return c;
    }

    const auto previous = std::prev(next);
    const RGBData& a = previous->second.colour;
    const RGBData& b = next->second.colour;
    const float x = float(position - previous->first) / float(next->first - previous->first);
    quint32 ea[4] = {a.red, a.green, a.blue, Colour::temperature(a)};
    quint32 eb[4] = {b.red, b.green, b.blue, Colour::temperature(b)};
    if (normalise) {
        const quint32 ka = normaliseEnd(ea);
        const quint32 kb = normaliseEnd(eb);
        if (intensity)
            *intensity = quint32(qint64(ka) + qint64((float(qint64(kb) - qint64(ka))) * x));
    }
    quint32 mixed[4];
    for (int i = 0; i < 4; ++i) {
        const qint64 v = qint64(ea[i]) + qint64(float(qint64(eb[i]) - qint64(ea[i])) * x);
        mixed[i] = quint32(std::clamp<qint64>(v, 0, 255));
    }
    RGBData result{quint8(mixed[0]), quint8(mixed[1]), quint8(mixed[2]), 255, 0x1F00};
    Colour::setTemperature(result, quint8(mixed[3]));
    return result;
}

const ColourGradient::Stops& ColourGradient::getStops() const
{
    if (m_stops.empty())
        for (const auto& [position, point] : m_points)
            m_stops.emplace(position / 65535.0, point.colour);
    return m_stops;
}

void ColourGradient::clear()
{
    m_points.clear();
    m_idToPosition.clear();
    m_stops.clear();
}

void ColourGradient::read(InStream& in)
{
    quint16 count = 0;
    in >> count;
    for (quint16 i = 0; i < count; ++i) {
        quint16 position = 0;
        quint16 id = 0;
        RGBData colour;
        quint16 word = 0;
        in >> position >> id;
        colour.read(in);
        in >> word;
        in.checkRead();
        // A second entry at a position takes over the point there and its id replaces the
        // point's old one. An id met again at another position moves there, so that damaged data
        // cannot leave two points with one id or an id naming the wrong point.
        const auto atPosition = m_points.find(position);
        if (atPosition != m_points.end() && atPosition->second.id != id)
            m_idToPosition.erase(atPosition->second.id);
        const auto known = m_idToPosition.find(id);
        if (known != m_idToPosition.end() && known->second != position)
            m_points.erase(known->second);
        Point& point = m_points[position];
        point.id = id;
        point.colour = colour;
        point.word = word;
        m_idToPosition[id] = position;
    }
    m_stops.clear();
}

void ColourGradient::write(OutStream& out) const
{
    out << quint16(m_points.size());
    for (const auto& [position, point] : m_points) {
        out << position << quint16(point.id);
        point.colour.write(out);
        out << point.word;
    }
}
