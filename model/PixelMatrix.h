#pragma once
// Pixel matrices (array 8): rectangular grids of cells onto which whole fixtures and single
// fixture elements are placed, with a transient index from cells to the elements in them.

#include "archive/ObjectBase.h"
#include "model/UserObjectId.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// A cell, ordered by y then x.
struct PixelCell {
    qint32 x = 0;
    qint32 y = 0;
    friend bool operator==(const PixelCell&, const PixelCell&) = default;
    friend bool operator<(const PixelCell& a, const PixelCell& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

// (fixture id, element id); element id 0xFFFFFFFF names the whole fixture.
using PixmatItemKey = std::pair<quint32, quint32>;
using ElementFilter = std::function<bool(quint32 elementId)>;

struct PixmatFixtureInfo {
    static constexpr quint32 ArchiveTypeId = 178;
    static constexpr quint32 WholeFixture = 0xFFFFFFFFu;

    quint32 fixtureId = 0xFFFFFFFFu;
    quint32 elementId = WholeFixture;
    PixelCell position;
    quint16 rotation = 0;
    std::vector<PixelCell> elements;
    bool stale = true;

    PixmatItemKey key() const { return {fixtureId, elementId}; }
    const std::vector<PixelCell>& getElements(int databaseId = 0);
    void rebuildElements(int databaseId = 0);
    // Left, top, right, bottom (inclusive) of the element cells; the invalid rectangle when none.
    QRect getBounds();

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(PixmatFixtureInfo a, PixmatFixtureInfo b);
};

struct PixelMatrixCellIndex {
    using Entry = std::pair<quint32, quint32>; // fixture id, element id
    std::map<PixelCell, std::vector<Entry>> insideCells;
    std::map<PixelCell, std::vector<Entry>> outsideCells;
    QSize size{-1, -1};
    quint32 flaggedElementCount = 0;

    bool isInside(const PixelCell& c) const
    {
        return c.x >= 0 && c.y >= 0 && c.x < size.width() && c.y < size.height();
    }
    void append(const PixelCell& cell, const Entry& entry);
    bool remove(const PixelCell& cell, const Entry& entry);
    void repartition(const QSize& newSize);
    void clear(const QSize& newSize);
    friend bool operator==(const PixelMatrixCellIndex&, const PixelMatrixCellIndex&) = default;
};

class PixelMatrix : public Archive::ObjectBase {
    Q_DECLARE_TR_FUNCTIONS(PixelMatrix)
public:
    static constexpr quint32 ArchiveTypeId = 128;
    static constexpr quint32 ArrayId = 8;

    PixelMatrix();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PixelMatrix* clone() const override { return new PixelMatrix(*this); }

    const UserObjectId& userObjectId() const { return m_userId; }
    qint32 getUserNumber() const { return m_userId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userId.setUserNumber(number); }
    const QString& getUserName() const { return m_userId.getUserName(); }
    void setUserName(const QString& name) { m_userId.setUserName(name); }

    QSize getSize() const { return m_size; }
    void setSize(const QSize& size);
    quint32 getGridSubdivisions() const { return m_gridSubdivisions; }
    void setGridSubdivisions(quint32 n) { m_gridSubdivisions = n; }
    const std::map<PixmatItemKey, PixmatFixtureInfo>& items() const { return m_items; }
    const PixelMatrixCellIndex& cellIndex() const { return m_index; }

    bool containsItem(const PixmatItemKey& key) const { return m_items.count(key) != 0; }
    PixmatFixtureInfo getItem(const PixmatItemKey& key) const;
    void addItem(const PixmatFixtureInfo& item);
    void removeItem(const PixmatItemKey& key);
    std::vector<PixmatFixtureInfo> findConflictingItems(const PixmatItemKey& key) const;
    void moveItems(const std::vector<PixmatItemKey>& keys, QPoint offset);
    void setItemRotation(const PixmatItemKey& key, quint16 rotation);
    QRect getContentBounds();
    void crop(const QRect& rect);
    int getOccupiedCellCount() const { return int(m_index.insideCells.size() + m_index.outsideCells.size()); }
    void collectInsideElements(boost::dynamic_bitset<unsigned long>& elements);
    // The same for a shared, committed matrix: a stale index is rebuilt in a copy, never in place.
    void collectInsideElements(boost::dynamic_bitset<unsigned long>& elements) const;
    void rebuildIndex(int databaseId = 0, const ElementFilter& filter = {});
    static void rebuildAllIndexes(int databaseId = 0, const ElementFilter& filter = {});
    void reset();

private:
    void indexItem(PixmatFixtureInfo& item, int databaseId, const ElementFilter& filter);
    void unindexItem(PixmatFixtureInfo& item);

    UserObjectId m_userId;
    QSize m_size{50, 50};
    std::map<PixmatItemKey, PixmatFixtureInfo> m_items;
    quint32 m_gridSubdivisions = 4;
    PixelMatrixCellIndex m_index;
};

// The matrix's user name, or "Pixel Matrix" and its number when it has none (then *generated is
// set); empty for 0xFFFFFFFF or a missing matrix.
QString pixelMatrixDisplayName(quint32 id, int databaseId = 0, bool* generated = nullptr);
