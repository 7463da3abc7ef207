#pragma once
// The lookup curves the playback engine applies to channel values: crossfade paths (the shape of
// a fade from start to end), effect shapes (periodic waveforms scaled by an amplitude) and dimmer
// curves (8-bit transfer curves of dimmer channels). Every new project holds the built-in ones.

#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <array>

namespace Brevix {
inline constexpr int MAX_CROSSFADEPATH_OBJECTS = 16;
inline constexpr int MAX_FXTABLE_OBJECTS = 32;
inline constexpr int MAX_DIMMERCURVE_OBJECTS = 32;
} // namespace Brevix

namespace CurveArrays {
inline constexpr quint32 DimmerCurves = 31;
inline constexpr quint32 CrossfadePaths = 32;
inline constexpr quint32 FxTables = 33;
} // namespace CurveArrays

// The shape of a crossfade: 128 values, 16.16 fractions of the way from the start to the end
// value (65536 = the end value).
class CrossfadePath : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 208;
    static constexpr int Size = 128;
    static constexpr int BuiltInCount = 14;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    CrossfadePath* clone() const override { return new CrossfadePath(*this); }

    // The built-in path of an index 0..13 (its English name and table).
    static CrossfadePath builtIn(int index);

    // from + the path's share of (to - from) at a 16-bit progress, rounded to nearest.
    qint32 interpolate(qint32 from, qint32 to, quint16 progress) const;
    // The interpolated 16.16 value at a progress.
    qint32 valueAt(quint16 progress) const;

    QString name;
    std::array<qint32, Size> table{};
};

// An effect shape: 128 signed 16.16 fractions of the amplitude over one period.
class FxTable : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 209;
    static constexpr int Size = 128;
    static constexpr int BuiltInCount = 18;

    // Old streams could hold a damaged table 17 (the array's object 17, named by context value
    // 0): a negative value there stands for the built-in table.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    FxTable* clone() const override { return new FxTable(*this); }

    static FxTable builtIn(int index);

    // The interpolated shape at a 16-bit phase, scaled by the amplitude (rounded to nearest).
    qint32 evaluate(qint32 amplitude, quint16 phase) const;
    // The same without interpolation: the table step the phase falls in.
    qint32 sample(qint32 amplitude, quint16 phase) const;

    QString name;
    std::array<qint32, Size> table{};
};

// A dimmer transfer curve: output level per 8-bit input level.
class DimmerCurve : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 210;
    static constexpr int Size = 256;
    static constexpr int BuiltInCount = 8;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DimmerCurve* clone() const override { return new DimmerCurve(*this); }

    // The built-in curve of an index 0..7, named with its translated name.
    static DimmerCurve builtIn(int index);

    quint8 apply8(qint32 level) const;
    quint16 apply16(qint32 level) const;

    QString name;
    std::array<quint8, Size> table{};
};

// The names the built-in crossfade paths and effect shapes are created with (English; shown
// translated in the contexts "XFade Path" and "Effect shape name"). Dimmer curves are created
// with their translated name (dimmerCurveName of the model's names).
QString builtInCrossfadePathName(int index);
QString builtInEffectShapeName(int index);

// Give a database the built-in objects at every index of the built-in range that holds none;
// objects already there are left alone. They work inside the caller's open edit of that database
// or, when none is open, in an edit of their own.
void ensureDefaultCrossfadePaths(int databaseId = 0);
void ensureDefaultFxTables(int databaseId = 0);
void ensureDefaultDimmerCurves(int databaseId = 0);
