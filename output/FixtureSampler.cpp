#include "output/FixtureSampler.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(FixtureSampler)
MODEL_REGISTER_RECORD(FixtureSamplerGeometry)

void FixtureSamplerGeometry::read(InStream& in)
{
    in >> position >> size >> rotation;
}

void FixtureSamplerGeometry::write(OutStream& out) const
{
    out << position << size << rotation;
}

void FixtureSampler::read(InStream& in)
{
    quint16 columns = 0;
    quint16 rows = 0;
    in >> columns >> rows;
    if (columns != 0 && rows != 0)
        gridSize = GridSize(columns, rows);
    std::optional<FixtureSamplerGeometry> stored;
    Model::readOptional(in, stored);
    if (stored)
        geometry = stored;
}

void FixtureSampler::write(OutStream& out) const
{
    const GridSize grid = gridSize.value_or(GridSize(0, 0));
    out << grid.first << grid.second;
    Model::writeOptional(out, geometry);
}
