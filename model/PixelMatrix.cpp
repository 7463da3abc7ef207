#include "model/PixelMatrix.h"

#include "archive/ArchiveAccess.h"
#include "model/ArchiveTypes.h"
#include "model/StreamSupport.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

MODEL_REGISTER_CLASS(PixelMatrix)
MODEL_REGISTER_RECORD(PixmatFixtureInfo)

namespace {

constexpr float DegToRad = 3.14159265358979323846f / 180.0f;

float roundCell(float v)
{
    return v >= 0.0f ? std::trunc(v + 0.49999997f) : std::trunc(v - 0.49999997f);
}

float roundHalfAway(float v)
{
    return v >= 0.0f ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f);
}

struct FixtureAndModel {
    Archive::ConstObjectPtr<Fixture> fixture;
    Archive::ConstObjectPtr<FixtureModel> model;
};

FixtureAndModel lookUp(quint32 fixtureId, int databaseId)
{
    FixtureAndModel r;
    r.fixture = Archive::ConstObjectPtr<Fixture>(Archive::getObjectInContext(Fixture::ArrayId, fixtureId, databaseId));
    if (r.fixture)
        r.model = Archive::ConstObjectPtr<FixtureModel>(
            Archive::getObjectInContext(FixtureModel::ArrayId, r.fixture->getFixtureModelId(), databaseId));
    return r;
}

bool isFlagged(const FixtureAndModel& fm, quint32 elementId)
{
    const qint32 index = fm.fixture->indexOfElement(elementId);
    if (index < 0)
        return false;
    const FixtureModelElement* element = fm.model->element(quint32(index));
    return element && (element->flags & FixtureModelElement::HiddenFlag) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

const std::vector<PixelCell>& PixmatFixtureInfo::getElements(int databaseId)
{
    if (stale)
        rebuildElements(databaseId);
    return elements;
}

void PixmatFixtureInfo::rebuildElements(int databaseId)
{
    elements.clear();
    if (elementId != WholeFixture) {
        elements.push_back(position);
        stale = false;
        return;
    }
    const FixtureAndModel fm = lookUp(fixtureId, databaseId);
    if (fm.fixture && fm.model) {
        const auto [gw, gh] = fm.model->spec.getGeometrySize();
        const float W = float(gw), H = float(gh);
        const int r = rotation;
        const int e = (r + 315) % 360, f = (r + 225) % 360;
        float S = ((e % 180) >= 90 ? -std::tan(float(r) * DegToRad) : 1.0f) * (e < 180 ? 1.0f : -1.0f);
        float C = -(((f % 180) >= 90 ? -std::tan(float(r - 90) * DegToRad) : 1.0f) * (f < 180 ? 1.0f : -1.0f));
        if (r % 45 == 0) {
            S = roundHalfAway(S);
            C = roundHalfAway(C);
        }
        for (const QPoint& p : fm.model->spec.geometry) {
            const float dx = float(p.x()) / 65536.0f + 0.5f - W / 2.0f;
            const float dy = float(p.y()) / 65536.0f + 0.5f - H / 2.0f;
            const float cx = roundCell(dx * C - dy * S + W / 2.0f - 0.49f);
            const float cy = roundCell(dx * S + dy * C + H / 2.0f - 0.49f);
            elements.push_back({qint32(cx) + position.x, qint32(cy) + position.y});
        }
    }
    stale = false;
}

QRect PixmatFixtureInfo::getBounds()
{
    const std::vector<PixelCell>& cells = getElements(0);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const PixelCell& c : cells) {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x);
        bottom = std::max(bottom, c.y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void PixmatFixtureInfo::read(InStream& in)
{
    QPoint p;
    in >> fixtureId >> elementId >> p >> rotation;
    position = {p.x(), p.y()};
    elements.clear();
    stale = true;
}

void PixmatFixtureInfo::write(OutStream& out) const
{
    out << fixtureId << elementId << QPoint(position.x, position.y) << rotation;
}

bool operator==(PixmatFixtureInfo a, PixmatFixtureInfo b)
{
    return a.fixtureId == b.fixtureId && a.elementId == b.elementId && a.position == b.position
           && a.rotation == b.rotation && a.getElements(0) == b.getElements(0);
}

// ---------------------------------------------------------------------------------------------

void PixelMatrixCellIndex::append(const PixelCell& cell, const Entry& entry)
{
    (isInside(cell) ? insideCells : outsideCells)[cell].push_back(entry);
}

bool PixelMatrixCellIndex::remove(const PixelCell& cell, const Entry& entry)
{
    auto& cells = isInside(cell) ? insideCells : outsideCells;
    const auto it = cells.find(cell);
    if (it == cells.end())
        return false;
    auto& list = it->second;
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    if (list.empty())
        cells.erase(it);
    return true;
}

void PixelMatrixCellIndex::repartition(const QSize& newSize)
{
    size = newSize;
    std::map<PixelCell, std::vector<Entry>> inside, outside;
    for (auto* from : {&insideCells, &outsideCells})
        for (auto& [cell, list] : *from)
            (isInside(cell) ? inside : outside)[cell] = std::move(list);
    insideCells = std::move(inside);
    outsideCells = std::move(outside);
}

void PixelMatrixCellIndex::clear(const QSize& newSize)
{
    insideCells.clear();
    outsideCells.clear();
    size = newSize;
    flaggedElementCount = 0;
}

// ---------------------------------------------------------------------------------------------

PixelMatrix::PixelMatrix()
{
    m_index.clear(m_size);
}

void PixelMatrix::read(InStream& in)
{
    m_userId.readInOwner(in, 300, UserObjectId::FlatOrder::NameFirst);
    in >> m_size;
    m_items.clear();
    Model::readCounted(in, ClassCode::Set, [&](InStream& i) {
        PixmatFixtureInfo item;
        Model::readRecord(i, item);
        m_items.emplace(item.key(), item);
    });
    m_gridSubdivisions = 4;
    if (in.version() > 25)
        in >> m_gridSubdivisions;
    // The index is not stored: the load fix-ups or the first collectInsideElements build it.
    m_index.clear(QSize(-1, -1));
}

void PixelMatrix::write(OutStream& out) const
{
    Model::writeRecord(out, m_userId);
    out << m_size;
    Model::writeCounted(out, ClassCode::Set, m_items,
                        [](OutStream& o, const auto& entry) { Model::writeRecord(o, entry.second); });
    out << m_gridSubdivisions;
}

void PixelMatrix::setSize(const QSize& size)
{
    m_size = size;
    m_index.repartition(size);
}

PixmatFixtureInfo PixelMatrix::getItem(const PixmatItemKey& key) const
{
    const auto it = m_items.find(key);
    return it == m_items.end() ? PixmatFixtureInfo() : it->second;
}

void PixelMatrix::indexItem(PixmatFixtureInfo& item, int databaseId, const ElementFilter& filter)
{
    const FixtureAndModel fm = lookUp(item.fixtureId, databaseId);
    if (!fm.fixture || !fm.model)
        return;
    auto add = [&](const PixelCell& cell, quint32 elementId) {
        if (filter && !filter(elementId))
            return;
        m_index.append(cell, {item.fixtureId, elementId});
        if (isFlagged(fm, elementId))
            ++m_index.flaggedElementCount;
    };
    if (item.elementId == PixmatFixtureInfo::WholeFixture) {
        const std::vector<PixelCell>& cells = item.getElements(databaseId);
        const std::vector<quint32>& ids = fm.fixture->getElementIds();
        for (std::size_t i = 0; i < cells.size() && i < ids.size(); ++i)
            add(cells[i], ids[i]);
    } else {
        add(item.position, item.elementId);
    }
}

void PixelMatrix::unindexItem(PixmatFixtureInfo& item)
{
    const FixtureAndModel fm = lookUp(item.fixtureId, 0);
    if (!fm.fixture || !fm.model)
        return;
    auto drop = [&](const PixelCell& cell, quint32 elementId) {
        if (m_index.remove(cell, {item.fixtureId, elementId}) && isFlagged(fm, elementId)
            && m_index.flaggedElementCount > 0)
            --m_index.flaggedElementCount;
    };
    if (item.elementId == PixmatFixtureInfo::WholeFixture) {
        const std::vector<PixelCell>& cells = item.getElements(0);
        const std::vector<quint32>& ids = fm.fixture->getElementIds();
        for (std::size_t i = 0; i < cells.size() && i < ids.size(); ++i)
            drop(cells[i], ids[i]);
    } else {
        drop(item.position, item.elementId);
    }
}

void PixelMatrix::addItem(const PixmatFixtureInfo& item)
{
    const auto [it, inserted] = m_items.emplace(item.key(), item);
    if (inserted)
        indexItem(it->second, 0, {});
}

void PixelMatrix::removeItem(const PixmatItemKey& key)
{
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    unindexItem(it->second);
    m_items.erase(it);
}

std::vector<PixmatFixtureInfo> PixelMatrix::findConflictingItems(const PixmatItemKey& key) const
{
    std::vector<PixmatFixtureInfo> result;
    for (const auto& [k, item] : m_items)
        if (item.fixtureId == key.first
            && (item.elementId == key.second || item.elementId != PixmatFixtureInfo::WholeFixture))
            result.push_back(item);
    return result;
}

void PixelMatrix::moveItems(const std::vector<PixmatItemKey>& keys, QPoint offset)
{
    for (const PixmatItemKey& key : keys) {
        const auto it = m_items.find(key);
        if (it == m_items.end())
            continue;
        PixmatFixtureInfo& item = it->second;
        const FixtureAndModel fm = lookUp(item.fixtureId, 0);
        auto move = [&](const PixelCell& cell, quint32 elementId) {
            if (m_index.remove(cell, {item.fixtureId, elementId}))
                m_index.append({cell.x + offset.x(), cell.y + offset.y()}, {item.fixtureId, elementId});
        };
        if (item.elementId == PixmatFixtureInfo::WholeFixture) {
            if (fm.fixture) {
                const std::vector<PixelCell> cells = item.getElements(0);
                const std::vector<quint32>& ids = fm.fixture->getElementIds();
                for (std::size_t i = 0; i < cells.size() && i < ids.size(); ++i)
                    move(cells[i], ids[i]);
            }
        } else {
            move(item.position, item.elementId);
        }
        item.position.x += offset.x();
        item.position.y += offset.y();
        item.stale = true;
    }
}

void PixelMatrix::setItemRotation(const PixmatItemKey& key, quint16 rotation)
{
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    PixmatFixtureInfo& item = it->second;
    if (item.getElements(0).size() == 1)
        return;
    unindexItem(item);
    item.rotation = rotation;
    item.stale = true;
    indexItem(item, 0, {});
}

QRect PixelMatrix::getContentBounds()
{
    QRect bounds;
    for (auto& [key, item] : m_items)
        bounds = bounds.united(item.getBounds());
    return bounds;
}

void PixelMatrix::crop(const QRect& rect)
{
    const int x1 = rect.left(), y1 = rect.top();
    if (x1 != 0 || y1 != 0) {
        std::vector<PixmatItemKey> keys;
        for (const auto& [key, item] : m_items)
            keys.push_back(key);
        moveItems(keys, QPoint(-x1, -y1));
    }
    m_size = QSize(rect.right() - x1 + 1, rect.bottom() - y1 + 1);
    m_index.repartition(m_size);
}

void PixelMatrix::collectInsideElements(boost::dynamic_bitset<unsigned long>& elements)
{
    if (m_index.size != m_size)
        rebuildIndex(0, {});
    for (const auto& [cell, list] : m_index.insideCells)
        for (const auto& entry : list)
            if (entry.second < elements.size())
                elements.set(entry.second);
}

void PixelMatrix::collectInsideElements(boost::dynamic_bitset<unsigned long>& elements) const
{
    if (m_index.size != m_size) {
        PixelMatrix copy(*this);
        copy.collectInsideElements(elements);
        return;
    }
    for (const auto& [cell, list] : m_index.insideCells)
        for (const auto& entry : list)
            if (entry.second < elements.size())
                elements.set(entry.second);
}

void PixelMatrix::rebuildIndex(int databaseId, const ElementFilter& filter)
{
    m_index.clear(m_size);
    for (auto& [key, item] : m_items)
        indexItem(item, databaseId, filter);
}

void PixelMatrix::rebuildAllIndexes(int databaseId, const ElementFilter& filter)
{
    Archive::ArrayPtr array = Archive::editArray(ArrayId, databaseId);
    while (array.next()) {
        Archive::ObjectPtr edited = array.editObject(array.currentId());
        if (PixelMatrix* matrix = edited.as<PixelMatrix>())
            matrix->rebuildIndex(databaseId, filter);
    }
}

void PixelMatrix::reset()
{
    m_size = QSize(-1, -1);
    m_items.clear();
    m_index.clear(QSize(-1, -1));
}

QString pixelMatrixDisplayName(quint32 id, int databaseId, bool* generated)
{
    if (generated)
        *generated = false;
    if (id == 0xFFFFFFFFu)
        return QString();
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, id, databaseId));
    if (!matrix)
        return QString();
    if (!matrix->getUserName().isEmpty())
        return matrix->getUserName();
    if (generated)
        *generated = true;
    return PixelMatrix::tr("Pixel Matrix") + QLatin1Char(' ') + QString::number(matrix->getUserNumber());
}
