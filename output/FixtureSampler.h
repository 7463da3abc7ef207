#pragma once
// How an area is sampled (array 49): an optional grid size and an optional sampling rectangle.

#include "archive/ObjectBase.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <optional>
#include <utility>

struct FixtureSamplerGeometry {
    static constexpr quint32 ArchiveTypeId = 448;

    QPointF position{0, 0};
    QSizeF size{-1, -1}; // invalid until set
    double rotation = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const FixtureSamplerGeometry&, const FixtureSamplerGeometry&) = default;
};

class FixtureSampler : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 447;
    static constexpr quint32 ArrayId = 49;

    using GridSize = std::pair<quint16, quint16>; // columns, rows

    std::optional<GridSize> gridSize;
    std::optional<FixtureSamplerGeometry> geometry;

    // uint16 columns and rows (0, 0 for none; a stored 0 leaves the grid size as it was), then
    // the geometry as an optional record (an absent one leaves it as it was).
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    FixtureSampler* clone() const override { return new FixtureSampler(*this); }
};
