#include "item_models/UniqueProxyModel.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <algorithm>
#include <vector>

namespace {

// The distinct values in order of first appearance, found as a linear search by QVariant equality
// would find them, but without comparing every value against every other. Two texts are equal
// only when they are the same text, so texts are looked up by hash; other values (numbers, which
// may also equal a text that reads as the same number, invalid values and the rest) are compared
// one by one, and a text is compared against those too.
class DistinctValues {
public:
    // The position of the first equal value, appending the value when there is none.
    int positionOf(const QVariant& value)
    {
        const bool isText = value.metaType() == QMetaType::fromType<QString>();
        int found = -1;
        if (isText) {
            const auto text = m_texts.constFind(value.toString());
            if (text != m_texts.constEnd())
                found = *text;
            for (int position : m_others) {
                if (found >= 0 && position > found)
                    break;
                if (m_values[std::size_t(position)] == value) {
                    found = position;
                    break;
                }
            }
        } else {
            for (std::size_t position = 0; position < m_values.size(); ++position) {
                if (m_values[position] == value) {
                    found = int(position);
                    break;
                }
            }
        }
        if (found >= 0)
            return found;
        const int position = int(m_values.size());
        m_values.push_back(value);
        if (isText)
            m_texts.insert(value.toString(), position);
        else
            m_others.push_back(position);
        return position;
    }

private:
    std::vector<QVariant> m_values;
    QHash<QString, int> m_texts;
    std::vector<int> m_others; // ascending
};

} // namespace

UniqueProxyModel::UniqueProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

UniqueProxyModel::~UniqueProxyModel() = default;

void UniqueProxyModel::setSourceModel(QAbstractItemModel* model)
{
    for (const auto& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        const auto changed = [this] {
            if (m_autoRebuild)
                rebuild();
        };
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::columnsInserted, this, changed),
            connect(model, &QAbstractItemModel::columnsRemoved, this, changed),
            connect(model, &QAbstractItemModel::dataChanged, this, changed),
            connect(model, &QObject::destroyed, this,
                    [this] {
                        for (const auto& connection : std::as_const(m_sourceConnections))
                            disconnect(connection);
                        m_sourceConnections.clear();
                        QAbstractProxyModel::setSourceModel(nullptr);
                        rebuild();
                    }),
        };
    }
    rebuild();
}

void UniqueProxyModel::setKeyColumn(int column)
{
    if (column == m_keyColumn)
        return;
    m_keyColumn = column;
    rebuild();
}

void UniqueProxyModel::setKeyRole(int role)
{
    if (role == m_keyRole)
        return;
    m_keyRole = role;
    rebuild();
}

void UniqueProxyModel::rebuild()
{
    beginResetModel();
    m_sourceToProxy.clear();
    m_proxyToSource.clear();
    if (const QAbstractItemModel* source = sourceModel()) {
        const int rows = std::max(source->rowCount(), 0);
        DistinctValues values;
        m_sourceToProxy.reserve(std::size_t(rows));
        for (int row = 0; row < rows; ++row) {
            const QModelIndex key = source->index(row, m_keyColumn);
            const int proxyRow = values.positionOf(key.isValid() ? source->data(key, m_keyRole) : QVariant());
            m_sourceToProxy.push_back(proxyRow);
            if (proxyRow == int(m_proxyToSource.size()))
                m_proxyToSource.emplace_back();
            m_proxyToSource[std::size_t(proxyRow)].push_back(row);
        }
    }
    endResetModel();
}

std::vector<int> UniqueProxyModel::sourceRows(int proxyRow) const
{
    if (proxyRow < 0 || proxyRow >= int(m_proxyToSource.size()))
        return {};
    return m_proxyToSource[std::size_t(proxyRow)];
}

QModelIndex UniqueProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || parent.isValid() || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    return createIndex(row, column);
}

QModelIndex UniqueProxyModel::parent(const QModelIndex&) const
{
    return {};
}

int UniqueProxyModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: its rows have no children.
    return parent.isValid() ? 0 : int(m_proxyToSource.size());
}

int UniqueProxyModel::columnCount(const QModelIndex& parent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source || parent.isValid())
        return 0;
    return source->columnCount();
}

QModelIndex UniqueProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source || !proxyIndex.isValid())
        return {};
    const int row = proxyIndex.row();
    if (row < 0 || row >= int(m_proxyToSource.size()) || m_proxyToSource[std::size_t(row)].empty())
        return {};
    return source->index(m_proxyToSource[std::size_t(row)].front(), proxyIndex.column());
}

QModelIndex UniqueProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return {};
    const int row = sourceIndex.row();
    if (row < 0 || row >= int(m_sourceToProxy.size()))
        return {};
    return createIndex(m_sourceToProxy[std::size_t(row)], sourceIndex.column());
}
