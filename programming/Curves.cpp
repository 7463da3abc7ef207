#include "programming/Curves.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "model/ArchiveTypes.h"
#include "model/ModelNames.h"


#include <cmath>
#include <numbers>

namespace {

// floor(a / 65536) for a signed 64-bit a.
qint64 floorShift16(qint64 value)
{
    return value >> 16; // arithmetic shift rounds towards minus infinity
}

// The shared index rule of the 128-value tables: index and fraction of a 16-bit position.
struct TablePoint {
    int index;
    qint64 fraction;
};

TablePoint tablePoint(quint16 position)
{
    const quint32 t = quint32(position) * 127u;
    return {int(t >> 16), qint64(t & 0xFFFF)};
}

template <std::size_t N>
qint64 interpolated(const std::array<qint32, N>& table, quint16 position)
{
    const TablePoint p = tablePoint(position);
    const qint64 a = table[p.index];
    const qint64 b = table[p.index + 1];
    return a + floorShift16(p.fraction * (b - a) + 32768);
}

qint32 roundValue(double v)
{
    return qint32(std::lround(v));
}

constexpr double pi = std::numbers::pi;

// The trigonometric effect shapes are stored as 65535 x the wave, truncated towards zero, which is
// what the shapes' reference values (a quarter of the sine giving 65519) rest on.
qint32 wave(double w)
{
    return qint32(std::trunc(65535.0 * w));
}

// Values of a pulse of effect shapes 10 to 12, from its centre outwards.
constexpr std::array<qint32, 11> pulse = {65536, 60496, 47533, 31686, 17825, 8388,
                                          3263,  1028,  255,   45,    6};

void addPulse(std::array<qint32, FxTable::Size>& table, int centre)
{
    for (int d = 0; d < int(pulse.size()); ++d) {
        if (centre - d >= 0)
            table[centre - d] = pulse[d];
        if (centre + d < FxTable::Size)
            table[centre + d] = pulse[d];
    }
}

// A straight line from (i0, v0) to (i1, v1) at i.
qint32 line(int i, int i0, double v0, int i1, double v1)
{
    return roundValue(v0 + (v1 - v0) * double(i - i0) / double(i1 - i0));
}

// Dimmer curves given at a few levels: straight lines between the given points.
struct CurvePoint {
    int level;
    int value;
};

template <std::size_t N>
void fillThrough(std::array<quint8, DimmerCurve::Size>& table, const std::array<CurvePoint, N>& points)
{
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const CurvePoint a = points[k];
        const CurvePoint b = points[k + 1];
        for (int i = a.level; i <= b.level; ++i)
            table[i] = quint8(line(i, a.level, a.value, b.level, b.value));
    }
}

// Effect shape 17: fixed pseudo-random values from 0 to 65241, starting at 0. The values come
// from a fixed linear congruential sequence so that they never change between builds.
std::array<qint32, FxTable::Size> noiseTable()
{
    std::array<qint32, FxTable::Size> table{};
    quint32 state = 0x2545F491u;
    for (int i = 1; i < FxTable::Size; ++i) {
        state = state * 1664525u + 1013904223u;
        table[i] = qint32((quint64(state >> 8) * 65242u) >> 24);
    }
    table[FxTable::Size - 1] = 65241;
    return table;
}

const char* const crossfadeNames[CrossfadePath::BuiltInCount] = {
    QT_TRANSLATE_NOOP("XFade Path", "Default"),
    QT_TRANSLATE_NOOP("XFade Path", "Linear"),
    QT_TRANSLATE_NOOP("XFade Path", "Start"),
    QT_TRANSLATE_NOOP("XFade Path", "End"),
    QT_TRANSLATE_NOOP("XFade Path", "Braked"),
    QT_TRANSLATE_NOOP("XFade Path", "Accelerated"),
    QT_TRANSLATE_NOOP("XFade Path", "Damped"),
    QT_TRANSLATE_NOOP("XFade Path", "Overshoot"),
    QT_TRANSLATE_NOOP("XFade Path", "Col At Start"),
    QT_TRANSLATE_NOOP("XFade Path", "Col At End"),
    QT_TRANSLATE_NOOP("XFade Path", "Int At Start"),
    QT_TRANSLATE_NOOP("XFade Path", "Int At End"),
    QT_TRANSLATE_NOOP("XFade Path", "Colour First"),
    QT_TRANSLATE_NOOP("XFade Path", "Intensity First"),
};

const char* const effectShapeNames[6] = {
    QT_TRANSLATE_NOOP("Effect shape name", "None"),
    QT_TRANSLATE_NOOP("Effect shape name", "Square"),
    QT_TRANSLATE_NOOP("Effect shape name", "Triangle"),
    QT_TRANSLATE_NOOP("Effect shape name", "Sawtooth"),
    QT_TRANSLATE_NOOP("Effect shape name", "Sine"),
    QT_TRANSLATE_NOOP("Effect shape name", "Cosine"),
};

} // namespace

QString builtInCrossfadePathName(int index)
{
    if (index < 0 || index >= CrossfadePath::BuiltInCount)
        return {};
    return QString::fromLatin1(crossfadeNames[index]);
}

QString builtInEffectShapeName(int index)
{
    if (index < 0 || index >= 6)
        return {};
    return QString::fromLatin1(effectShapeNames[index]);
}

// ---------------------------------------------------------------------------------------------
// Crossfade paths

CrossfadePath CrossfadePath::builtIn(int index)
{
    CrossfadePath path;
    path.name = builtInCrossfadePathName(index);
    auto& t = path.table;
    for (int i = 0; i < Size; ++i) {
        const double x = double(i) / 127.0;
        qint32 v = 0;
        switch (index) {
        case 0:
        case 1:
            v = roundValue(65536.0 * x);
            break;
        case 2:
        case 8:
        case 10:
            v = 65536;
            break;
        case 3:
        case 9:
        case 11:
            v = 0;
            break;
        case 4:
            v = roundValue(65536.0 * x * x);
            break;
        case 5:
            v = roundValue(65536.0 * (1.0 - (1.0 - x) * (1.0 - x)));
            break;
        case 6:
            v = roundValue(65536.0 * (1.0 - std::cos(pi * i / 127.0)) / 2.0);
            break;
        case 7:
            v = i <= 97 ? roundValue(65070.0 * i / 97.0)
                        : roundValue(65536.0 * (1.0 + 0.1 * std::sin(pi * (i - 98) / 29.0)));
            break;
        case 12:
            v = std::min(65536, 1024 * i);
            break;
        case 13:
            v = std::max(0, 1024 * (i - 63));
            break;
        default:
            v = 0;
            break;
        }
        t[i] = v;
    }
    return path;
}

qint32 CrossfadePath::valueAt(quint16 progress) const
{
    return qint32(interpolated(table, progress));
}

qint32 CrossfadePath::interpolate(qint32 from, qint32 to, quint16 progress) const
{
    const qint64 v = interpolated(table, progress);
    return qint32(qint64(from) + floorShift16((qint64(to) - qint64(from)) * v + 32768));
}

void CrossfadePath::read(InStream& in)
{
    in >> name;
    for (qint32& v : table)
        in >> v;
}

void CrossfadePath::write(OutStream& out) const
{
    out << name;
    for (const qint32 v : table)
        out << v;
}

// ---------------------------------------------------------------------------------------------
// Effect shapes

FxTable FxTable::builtIn(int index)
{
    FxTable shape;
    shape.name = builtInEffectShapeName(index);
    auto& t = shape.table;
    if (index == 17) {
        t = noiseTable();
        return shape;
    }
    if (index >= 10 && index <= 12) {
        static constexpr int centres[3][2] = {{12, 74}, {27, 61}, {37, 104}};
        addPulse(t, centres[index - 10][0]);
        addPulse(t, centres[index - 10][1]);
        return shape;
    }
    for (int i = 0; i < Size; ++i) {
        qint32 v = 0;
        switch (index) {
        case 1:
            v = (i >= 1 && i <= 64) ? 65536 : 0;
            break;
        case 2:
            if (i <= 32)
                v = 2048 * i;
            else if (i <= 96)
                v = 65536 - 2048 * (i - 32);
            else
                v = line(i, 96, -65536.0, 127, 0.0);
            break;
        case 3:
            v = i <= 63 ? roundValue(65536.0 * i / 63.0) : roundValue(-65536.0 * (127 - i) / 63.0);
            break;
        case 4:
            v = wave(std::sin(2.0 * pi * i / 127.0));
            break;
        case 5:
            v = wave(std::cos(2.0 * pi * i / 127.0));
            break;
        case 6:
            v = wave(std::sin(4.0 * pi * i / 127.0));
            break;
        case 7:
            if (i <= 21)
                v = 0;
            else if (i <= 43)
                v = line(i, 21, 0.0, 43, 131072.0);
            else if (i <= 84)
                v = 131072;
            else if (i <= 106)
                v = line(i, 84, 131072.0, 106, 0.0);
            else
                v = 0;
            break;
        case 8:
            if (i <= 22)
                v = line(i, 0, 131072.0, 22, 0.0);
            else if (i <= 63)
                v = 0;
            else if (i <= 85)
                v = line(i, 63, 0.0, 85, 131072.0);
            else
                v = 131072;
            break;
        case 9:
            if (i <= 42)
                v = 131072;
            else if (i <= 64)
                v = line(i, 42, 131072.0, 64, 0.0);
            else if (i <= 105)
                v = 0;
            else
                v = line(i, 105, 0.0, 127, 131072.0);
            break;
        case 13:
            v = i <= 64 ? 1024 * i : roundValue(65536.0 * (127 - i) / 63.0);
            break;
        case 14:
            v = wave(std::sin(pi * i / 127.0));
            break;
        case 15:
            v = roundValue(65536.0 * i / 127.0);
            break;
        case 16:
            v = wave((1.0 - std::cos(2.0 * pi * i / 127.0)) / 2.0);
            break;
        default:
            v = 0;
            break;
        }
        t[i] = v;
    }
    return shape;
}

qint32 FxTable::evaluate(qint32 amplitude, quint16 phase) const
{
    const qint64 v = interpolated(table, phase);
    return qint32(floorShift16(v * amplitude + 32768));
}

qint32 FxTable::sample(qint32 amplitude, quint16 phase) const
{
    const TablePoint p = tablePoint(phase);
    return qint32(floorShift16(qint64(table[p.index]) * amplitude + 32768));
}

void FxTable::read(InStream& in)
{
    in >> name;
    const quint16 v = in.version();
    const bool oldLayout = v < 112 || (v >= 120 && v <= 124);
    const QVariant objectId = in.contextValue(0);
    if (oldLayout && objectId.isValid() && objectId.toLongLong() == 17) {
        // Such streams could hold a damaged table 17. Every stored value is still read so that the
        // stream stays in step with the records that follow.
        bool damaged = false;
        for (qint32& value : table) {
            in >> value;
            if (value < 0)
                damaged = true;
        }
        if (damaged)
            table = builtIn(17).table;
        return;
    }
    for (qint32& value : table)
        in >> value;
}

void FxTable::write(OutStream& out) const
{
    out << name;
    for (const qint32 v : table)
        out << v;
}

// ---------------------------------------------------------------------------------------------
// Dimmer curves

DimmerCurve DimmerCurve::builtIn(int index)
{
    DimmerCurve curve;
    curve.name = dimmerCurveName(index);
    auto& t = curve.table;
    switch (index) {
    case 0:
        for (int i = 0; i < Size; ++i)
            t[i] = quint8(i);
        break;
    case 1:
        for (int i = 0; i < Size; ++i)
            t[i] = i == 0 ? 0 : 255;
        break;
    case 2:
        for (int i = 0; i < Size; ++i)
            t[i] = quint8(std::max(12, i));
        break;
    case 3:
        for (int i = 0; i < Size; ++i)
            t[i] = quint8(std::max(25, i));
        break;
    case 4:
        fillThrough(t, std::array<CurvePoint, 10>{{{0, 0},
                                                   {16, 3},
                                                   {32, 7},
                                                   {64, 17},
                                                   {96, 27},
                                                   {128, 42},
                                                   {160, 67},
                                                   {192, 129},
                                                   {224, 193},
                                                   {255, 255}}});
        break;
    case 5:
        for (int i = 0; i <= 93; ++i)
            t[i] = quint8(2 * i);
        fillThrough(t, std::array<CurvePoint, 7>{{{93, 186},
                                                  {96, 189},
                                                  {128, 213},
                                                  {160, 228},
                                                  {192, 239},
                                                  {224, 248},
                                                  {251, 255}}});
        for (int i = 251; i < Size; ++i)
            t[i] = 255;
        break;
    case 6:
        fillThrough(t, std::array<CurvePoint, 10>{{{0, 0},
                                                   {16, 3},
                                                   {32, 7},
                                                   {64, 17},
                                                   {96, 32},
                                                   {128, 129},
                                                   {160, 223},
                                                   {192, 239},
                                                   {224, 248},
                                                   {255, 255}}});
        break;
    case 7:
        fillThrough(t, std::array<CurvePoint, 10>{{{0, 0},
                                                   {16, 55},
                                                   {32, 82},
                                                   {64, 121},
                                                   {96, 151},
                                                   {128, 177},
                                                   {160, 199},
                                                   {192, 219},
                                                   {224, 238},
                                                   {255, 255}}});
        break;
    default:
        for (int i = 0; i < Size; ++i)
            t[i] = quint8(i);
        break;
    }
    return curve;
}

quint8 DimmerCurve::apply8(qint32 level) const
{
    if (level <= 0)
        return table[0];
    if (level < Size)
        return table[level];
    return table[Size - 1];
}

quint16 DimmerCurve::apply16(qint32 level) const
{
    if (level <= 0)
        return quint16(table[0] * 257);
    if (level >= 65535)
        return quint16(table[Size - 1] * 257);
    const quint32 t = quint32(level) * 255u;
    const int i = int(t >> 16);
    const qint64 f = qint64(t & 0xFFFF);
    const qint64 a = table[i];
    const qint64 b = table[i + 1];
    return quint16(a * 257 + floorShift16(f * (b - a) * 257 + 32768));
}

void DimmerCurve::read(InStream& in)
{
    in >> name;
    for (quint8& v : table)
        in >> v;
}

void DimmerCurve::write(OutStream& out) const
{
    out << name;
    for (const quint8 v : table)
        out << v;
}

// ---------------------------------------------------------------------------------------------
// Built-in objects of a new project

namespace {

template <class T>
void ensureDefaults(quint32 arrayId, int count, int databaseId)
{
    auto fill = [&] {
        for (int index = 0; index < count; ++index) {
            const auto present = Archive::getObjectInContext(arrayId, Archive::ObjectId(index), databaseId);
            if (Archive::ConstObjectPtr<T>(present))
                continue;
            // Another class at the index is left alone rather than replaced.
            if (present.hasObject())
                continue;
            Archive::ObjectPtr object(new T(T::builtIn(index)));
            Archive::ObjectId id = Archive::ObjectId(index);
            Archive::addObject(arrayId, id, object, databaseId);
        }
    };
    if (Archive::isEditing(databaseId)) {
        fill();
        return;
    }
    Archive::EditTransaction transaction(databaseId);
    fill();
    transaction.commit();
}

} // namespace

void ensureDefaultCrossfadePaths(int databaseId)
{
    ensureDefaults<CrossfadePath>(CurveArrays::CrossfadePaths, CrossfadePath::BuiltInCount, databaseId);
}

void ensureDefaultFxTables(int databaseId)
{
    ensureDefaults<FxTable>(CurveArrays::FxTables, FxTable::BuiltInCount, databaseId);
}

void ensureDefaultDimmerCurves(int databaseId)
{
    ensureDefaults<DimmerCurve>(CurveArrays::DimmerCurves, DimmerCurve::BuiltInCount, databaseId);
}

MODEL_REGISTER_CLASS(CrossfadePath)
MODEL_REGISTER_CLASS(FxTable)
MODEL_REGISTER_CLASS(DimmerCurve)
