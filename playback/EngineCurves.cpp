#include "playback/EngineCurves.h"

#include "nimbet_core/Assert.h"

#include <algorithm>

EngineCurves::EngineCurves()
{
    for (int i = 0; i < Brevix::MAX_CROSSFADEPATH_OBJECTS; ++i)
        m_paths[std::size_t(i)] = CrossfadePath::builtIn(i < CrossfadePath::BuiltInCount ? i : 1);
    for (int i = 0; i < Brevix::MAX_FXTABLE_OBJECTS; ++i)
        m_fxTables[std::size_t(i)] = FxTable::builtIn(i < FxTable::BuiltInCount ? i : 0);
    for (int i = 0; i < Brevix::MAX_DIMMERCURVE_OBJECTS; ++i)
        m_dimmerCurves[std::size_t(i)] = DimmerCurve::builtIn(i < DimmerCurve::BuiltInCount ? i : 0);
}

const EngineCurves& EngineCurves::builtIns()
{
    static const EngineCurves* curves = new EngineCurves; // never destroyed: read until exit
    return *curves;
}

const CrossfadePath& EngineCurves::path(unsigned p) const
{
    NIMBET_ASSERT(p < Brevix::MAX_CROSSFADEPATH_OBJECTS);
    return m_paths[p];
}

const FxTable& EngineCurves::fxTable(unsigned p) const
{
    NIMBET_ASSERT(p < Brevix::MAX_FXTABLE_OBJECTS);
    return m_fxTables[p];
}

const DimmerCurve* EngineCurves::dimmerCurve(unsigned p) const
{
    return p < Brevix::MAX_DIMMERCURVE_OBJECTS ? &m_dimmerCurves[p] : nullptr;
}

void EngineCurves::setPath(unsigned index, const CrossfadePath& path)
{
    if (index < m_paths.size())
        m_paths[index] = path;
}

void EngineCurves::setFxTable(unsigned index, const FxTable& table)
{
    if (index < m_fxTables.size())
        m_fxTables[index] = table;
}

void EngineCurves::setDimmerCurve(unsigned index, const DimmerCurve& curve)
{
    if (index < m_dimmerCurves.size())
        m_dimmerCurves[index] = curve;
}

qint32 EngineCurves::shape(const CrossfadePath& path, qint32 progress)
{
    if (progress <= 0)
        return path.table.front();
    if (progress >= 0x10000)
        return path.table.back();
    return path.valueAt(quint16(progress));
}

qint32 EngineCurves::evaluate(unsigned pathIndex, qint32 to, qint32 from, qint32 fraction) const
{
    const qint64 s = shape(path(pathIndex), fraction);
    return qint32(qint64(to) + ((qint64(from - to) * s + 0x8000) >> 16));
}

qint32 EngineCurves::applyDimmer(unsigned index, qint32 level, bool is16Bit) const
{
    const DimmerCurve* curve = dimmerCurve(index);
    if (!curve)
        return level;
    return is16Bit ? curve->apply16(level) : curve->apply8(level);
}
