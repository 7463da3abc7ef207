#include "item_models/TreeModel.h"

#include <algorithm>

TreeModelItem::TreeModelItem(TreeModelItem* parent) : m_parent(parent)
{
    if (parent)
        parent->m_children.push_back(this);
}

TreeModelItem::~TreeModelItem()
{
    // An item deleted while its parent still lists it leaves that list, so the parent never
    // reaches it again.
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (TreeModelItem* child : m_children) {
        child->m_parent = nullptr; // the whole list goes with this item
        delete child;
    }
}

Qt::ItemFlags TreeModelItem::flags() const
{
    return Qt::ItemIsEnabled;
}

QVariant TreeModelItem::data(int column, int role) const
{
    return m_values.value({column, role});
}

int TreeModelItem::row() const
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    const auto found = std::find(siblings.begin(), siblings.end(), this);
    return found == siblings.end() ? 0 : int(found - siblings.begin());
}

bool TreeModelItem::setData(int column, const QVariant& value, int role)
{
    m_values.insert({column, role}, value);
    return true;
}

TreeModelItem* TreeModelItem::findChild(int column, int role, const QVariant& value) const
{
    for (TreeModelItem* child : m_children) {
        if (child->data(column, role) == value)
            return child;
    }
    return nullptr;
}

void TreeModelItem::appendChild(TreeModelItem* item)
{
    insertChild(item, childCount());
}

void TreeModelItem::insertChild(TreeModelItem* item, int position)
{
    if (!item || item->m_parent || item == this)
        return;
    position = std::clamp(position, 0, childCount());
    m_children.insert(m_children.begin() + position, item);
    item->m_parent = this;
}

TreeModelItem* TreeModelItem::takeChild(TreeModelItem* item)
{
    const auto found = std::find(m_children.begin(), m_children.end(), item);
    if (found == m_children.end())
        return nullptr;
    m_children.erase(found);
    item->m_parent = nullptr;
    return item;
}

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TreeModel::~TreeModel() = default;

TreeModelItem* TreeModel::itemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return const_cast<TreeModelItem*>(&m_root);
    return static_cast<TreeModelItem*>(index.internalPointer());
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    TreeModelItem* child = itemFromIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    TreeModelItem* parentItem = itemFromIndex(index)->parent();
    if (!parentItem || parentItem == &m_root)
        return {};
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    return itemFromIndex(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex& parent) const
{
    return rowCount(parent) > 0 ? 1 : 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return itemFromIndex(index)->data(index.column(), role);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemFromIndex(index)->flags();
}
