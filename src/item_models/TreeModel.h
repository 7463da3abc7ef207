#pragma once
// A generic tree model over TreeModelItem nodes that keep their own values per (column, role).
// Subclasses build the tree by making items with their parents and wrap structural changes in
// the model's begin/end calls themselves: neither class emits model signals on its own. Items may
// override their flags and data (the fixture library's items do).

#include <QtCore/QAbstractItemModel>
#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <utility>
#include <vector>

class TreeModelItem {
public:
    // With a parent, the item becomes the parent's last child and the parent owns it.
    explicit TreeModelItem(TreeModelItem* parent = nullptr);
    TreeModelItem(const TreeModelItem&) = delete;
    TreeModelItem& operator=(const TreeModelItem&) = delete;
    // Deletes the children; an item deleted while it has a parent first leaves the parent's list.
    virtual ~TreeModelItem();

    // Enabled only (not selectable) unless a subclass says otherwise.
    virtual Qt::ItemFlags flags() const;
    // The stored value, or an invalid variant when none is stored.
    virtual QVariant data(int column, int role) const;

    TreeModelItem* parent() const { return m_parent; }
    // The position among the parent's children; 0 without a parent.
    int row() const;
    int childCount() const { return int(m_children.size()); }
    // The position must lie within the children.
    TreeModelItem* child(int position) const { return m_children[std::size_t(position)]; }

    // Stores (replaces) the value; always true.
    bool setData(int column, const QVariant& value, int role);
    // The first child whose data(column, role) equals the value, else null.
    TreeModelItem* findChild(int column, int role, const QVariant& value) const;
    // Only for an item without a parent (anything else is left as it is): this item takes it.
    void appendChild(TreeModelItem* item);
    void insertChild(TreeModelItem* item, int position);
    // Hands the child back to the caller, who owns it from then on; null when it is not a child.
    TreeModelItem* takeChild(TreeModelItem* item);

private:
    TreeModelItem* m_parent = nullptr;
    std::vector<TreeModelItem*> m_children;
    QMap<std::pair<int, int>, QVariant> m_values;
};

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // 1 while the parent has rows (as rowCount says), else 0.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeModelItem* rootItem() { return &m_root; }
    const TreeModelItem* rootItem() const { return &m_root; }
    // The item of a valid index, the root for the invalid one.
    TreeModelItem* itemFromIndex(const QModelIndex& index) const;

private:
    TreeModelItem m_root;
};
