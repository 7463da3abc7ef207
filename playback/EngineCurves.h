#pragma once
// The engine's copies of the project's lookup curves: 16 crossfade paths, 32 effect tables and 32
// dimmer curves. They start as the built-in curves (indexes without a built-in curve get the
// linear path, the empty effect table and the linear dimmer curve) and are replaced from the
// project when the engine activates. Play elements and parameters read them every pass on the
// playback thread; they are written only while the engine does not run or from the playback
// thread.

#include "programming/Curves.h"

#include <array>

class EngineCurves {
public:
    EngineCurves();

    // A process-wide set of the built-in curves, for elements that run without an engine.
    static const EngineCurves& builtIns();

    // Indexes beyond the tables are programming errors (fatal); look elements carry 4-bit paths
    // and 5-bit tables, so stored data cannot reach them.
    const CrossfadePath& path(unsigned index) const;
    const FxTable& fxTable(unsigned index) const;
    // A dimmer curve index comes from the fixture; null for one beyond the table, and callers
    // then leave the level as it is.
    const DimmerCurve* dimmerCurve(unsigned index) const;

    void setPath(unsigned index, const CrossfadePath& path);
    void setFxTable(unsigned index, const FxTable& table);
    void setDimmerCurve(unsigned index, const DimmerCurve& curve);

    // The path's share (16.16) at a progress 0..0x10000 (clamped).
    static qint32 shape(const CrossfadePath& path, qint32 progress);
    // to + shape(fraction) × (from − to), rounded to nearest (floor of +0x8000).
    qint32 evaluate(unsigned pathIndex, qint32 to, qint32 from, qint32 fraction) const;
    // The dimmer curve applied to a level (8- or 16-bit); the level unchanged for a missing curve.
    qint32 applyDimmer(unsigned index, qint32 level, bool is16Bit) const;

private:
    std::array<CrossfadePath, Brevix::MAX_CROSSFADEPATH_OBJECTS> m_paths;
    std::array<FxTable, Brevix::MAX_FXTABLE_OBJECTS> m_fxTables;
    std::array<DimmerCurve, Brevix::MAX_DIMMERCURVE_OBJECTS> m_dimmerCurves;
};
