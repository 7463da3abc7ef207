#include "model/Gradient.h"

#include "archive/Stream.h"
#include "nimbet_core/HsiColour.h"

#include <QtCore/QDataStream>

#include <algorithm>
#include <cmath>
#include <tuple>

bool operator<(const GradientStop& a, const GradientStop& b)
{
    const auto key = [](const GradientStop& s) {
        return std::make_tuple(s.position, s.colour.red, s.colour.green, s.colour.blue, s.colour.alpha,
                               quint8(s.colour.componentWord & 0xFF), quint8(s.colour.componentWord >> 8));
    };
    return key(a) < key(b);
}

const QExplicitlySharedDataPointer<Gradient::Data>& Gradient::emptyData()
{
    static const QExplicitlySharedDataPointer<Data> empty(new Data);
    return empty;
}

Gradient::Gradient()
    : d(emptyData())
{
}

Gradient::~Gradient() = default;

bool Gradient::isNull() const
{
    return d == emptyData();
}

void Gradient::detach()
{
    if (d->ref.loadRelaxed() != 1)
        d = QExplicitlySharedDataPointer<Data>(new Data(*d));
}

void Gradient::setName(const QString& name)
{
    detach();
    d->name = name;
}

void Gradient::setStops(const Stops& stops)
{
    detach();
    d->stops = stops;
}

std::pair<GradientStop, bool> Gradient::insertStop(double position, const RGBData& colour)
{
    const GradientStop stop{position, colour};
    if (d->stops.count(stop) != 0)
        return {stop, false};
    detach();
    d->stops.insert(stop);
    return {stop, true};
}

namespace {

bool samePosition(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return a == b;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool operator==(const Gradient& a, const Gradient& b)
{
    if (a.d == b.d)
        return true;
    if (a.d->name != b.d->name || a.d->stops.size() != b.d->stops.size())
        return false;
    auto i = a.d->stops.begin();
    auto j = b.d->stops.begin();
    for (; i != a.d->stops.end(); ++i, ++j)
        if (!samePosition(i->position, j->position) || !(i->colour == j->colour))
            return false;
    return true;
}

void Gradient::write(OutStream& out) const
{
    out << d->name << quint32(d->stops.size());
    for (const GradientStop& stop : d->stops)
        out << stop.position << stop.colour.toArgb();
}

void Gradient::read(InStream& in)
{
    QString name;
    quint32 count = 0;
    in >> name >> count;
    in.checkRead();
    Stops stops;
    for (quint32 i = 0; i < count; ++i) {
        double position = 0;
        quint32 argb = 0;
        in >> position >> argb;
        in.checkRead();
        stops.insert({position, RGBData::fromArgb(argb, RGBData::CompleteColour)});
    }
    if (!name.isNull())
        setName(name);
    if (count != 0)
        setStops(stops);
}

QDataStream& operator<<(QDataStream& out, const Gradient& gradient)
{
    out << gradient.d->name << quint32(gradient.d->stops.size());
    for (const GradientStop& stop : gradient.d->stops)
        out << stop.position << stop.colour.toArgb();
    return out;
}

QDataStream& operator>>(QDataStream& in, Gradient& gradient)
{
    QString name;
    quint32 count = 0;
    in >> name >> count;
    Gradient::Stops stops;
    // The stored count is not trusted: the loop ends when the data does.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double position = 0;
        quint32 argb = 0;
        in >> position >> argb;
        if (in.status() != QDataStream::Ok)
            break;
        stops.insert({position, RGBData::fromArgb(argb, RGBData::CompleteColour)});
    }
    if (in.status() != QDataStream::Ok)
        return in;
    if (!name.isNull())
        gradient.setName(name);
    if (count != 0)
        gradient.setStops(stops);
    return in;
}

// ---- Random gradients ----

namespace {

// The minimal-standard generator: state x 48271 mod 2^31 - 1, seeded with the seed read as
// unsigned mod (2^31 - 1), 1 for 0.
class MinStd {
public:
    explicit MinStd(quint32 seed)
    {
        const quint64 s = seed % 2147483647u;
        m_state = s == 0 ? 1 : s;
    }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi)
    {
        for (;;) {
            m_state = m_state * 48271 % 2147483647;
            const double v = lo + (hi - lo) * double(m_state - 1) / 2147483646.0;
            if (v < hi)
                return v;
        }
    }

private:
    quint64 m_state;
};

// The base colour is used when its red, green and blue are all marked present.
bool isComplete(const RGBData& colour)
{
    return ((colour.componentWord >> 8) & 0x7) == 0x7;
}

quint32 clampUnit(qint64 v)
{
    return quint32(std::clamp<qint64>(v, 0, 0x10000));
}

} // namespace

std::vector<RGBData> randomGradientColours(const RandomGradientParameters& p)
{
    std::vector<RGBData> colours;
    if (p.stopCount == 0)
        return colours;
    MinStd random(quint32(p.seed));
    unsigned int red = 0, green = 0, blue = 0;
    if (isComplete(p.baseColour)) {
        red = p.baseColour.red;
        green = p.baseColour.green;
        blue = p.baseColour.blue;
    } else {
        const unsigned int hue = unsigned(random.uniform(0, 1) * 65536);
        const unsigned int saturation = unsigned(random.uniform(0, 1) * 32768 + 32768);
        hsiToRgb(hue, saturation, 0x10000, red, green, blue);
    }
    // A colour count larger than any editor offers is cut, so a damaged count cannot exhaust
    // memory.
    const quint32 count = std::min<quint32>(p.stopCount, 4096);
    colours.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        unsigned int h = 0, s = 0, v = 0;
        rgbToHsi(red, green, blue, h, s, v);
        // Each value is truncated as a whole; the hue is taken as an unsigned 32-bit number, so a
        // hue below 0 comes round to the top of the scale.
        quint32 hue = quint32(qint64(double(h) + p.hueVariance * (random.uniform(0, 1) - 0.5) * 65536));
        if (hue >= 65537)
            hue %= 65537;
        const double sat0 = double(qint64((1 - p.saturationVariance) * (double(s) - 32768) + 32768));
        const qint64 sat = qint64(sat0 + p.saturationVariance * (random.uniform(0, 1) - 0.5) * 65536);
        const double val0 = double(qint64((1 - p.brightnessVariance) * (double(v) - 32768) + 32768));
        const qint64 val = qint64(val0 + p.brightnessVariance * (random.uniform(0, 1) - 0.5) * 65536);
        unsigned int r = 0, g = 0, b = 0;
        hsiToRgb(hue, clampUnit(sat), clampUnit(val), r, g, b);
        colours.emplace_back(quint8(std::min(r, 255u)), quint8(std::min(g, 255u)), quint8(std::min(b, 255u)), 255,
                             RGBData::CompleteColour);
    }
    return colours;
}

Gradient::Stops randomStops(const RandomGradientParameters& p)
{
    Gradient::Stops stops;
    if (p.stopCount == 0)
        return stops;
    MinStd random(quint32(p.seed));
    const std::vector<RGBData> colours = randomGradientColours(p);
    const double spacing = colours.size() == 1 ? 1.0 : 1.0 / double(colours.size() - 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const double base = (1 - p.positionVariance) * (double(i) * spacing - 0.5) + 0.5;
        const double u = random.uniform(0, 1);
        const double position = std::clamp(p.positionVariance * (u - 0.5) + base, 0.0, 1.0);
        stops.insert({position, colours[i]});
    }
    return stops;
}

QGradientStops toGradientStops(const Gradient::Stops& stops)
{
    QGradientStops result;
    result.reserve(qsizetype(stops.size()));
    for (const GradientStop& stop : stops) {
        const RGBData& c = stop.colour;
        QColor colour;
        if (c.componentWord != RGBData::NoColour)
            colour = QColor::fromRgba64(quint16(c.red * 257), quint16(c.green * 257), quint16(c.blue * 257),
                                        quint16(c.alpha * 257));
        result.append({stop.position, colour});
    }
    return result;
}

Gradient::Stops fromGradientStops(const QGradientStops& stops)
{
    Gradient::Stops result;
    std::set<double> positions;
    for (const QGradientStop& stop : stops) {
        // NaN would break the ordering of the stop set.
        if (!std::isfinite(stop.first) || !positions.insert(stop.first).second)
            continue;
        GradientStop converted;
        converted.position = stop.first;
        const QColor& colour = stop.second;
        if (colour.isValid()) {
            const QRgb rgba = colour.rgba();
            converted.colour = RGBData(quint8(qRed(rgba)), quint8(qGreen(rgba)), quint8(qBlue(rgba)),
                                       quint8(qAlpha(rgba)));
        } else {
            converted.colour = RGBData(0, 0, 0, 255);
        }
        result.insert(converted);
    }
    return result;
}
