#pragma once
// The list model of one tree of object folders (array 28) and the objects they hold: one flat
// list of rows, each with its array id, object id, parent folder and display name, unique by
// (array id, object id). Folder rows come from the folders below the root, object rows from the
// derived model (makeObjectItem when the tree is filled, its own change handler afterwards).
// The filter proxy presents one folder at a time and carries drops into dropObjects.
//
// Roles: 257 array id, 258 object id, 259 parent folder id (unsigned; all ones for none).

#include "model/DragPayloads.h"

#include "archive/ObjectArray.h"
#include "archive/ObjectBase.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QPixmap>

#include <functional>
#include <optional>
#include <vector>

class ObjectFolderModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ArrayIdRole = Qt::UserRole + 1;  // 257
    static constexpr int ObjectIdRole = Qt::UserRole + 2; // 258
    static constexpr int ParentRole = Qt::UserRole + 3;   // 259
    static constexpr quint32 FolderArray = 28;

    struct Item {
        quint32 arrayId = 0;
        quint32 objectId = 0;
        qint32 parentFolder = -1;
        QString name;
    };

    explicit ObjectFolderModel(quint32 rootFolderId, QObject* parent = nullptr);
    ~ObjectFolderModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Renames a folder row through the undo stack ("Set Folder Name"); refuses other rows.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // Project open: the folders below the root, each followed by its contents, then the root's
    // own objects. A folder met twice (a cycle in a damaged project) is not entered again.
    void reset();
    // Project close.
    void clear();
    // A committed change of the folder array.
    void onFolderArrayChanged(const Archive::ArrayChangeSignal& signal);

    quint32 rootFolderId() const { return m_root; }
    // The row of (array, object), -1 when there is none.
    int rowOf(quint32 arrayId, quint32 objectId) const;
    const Item& itemAt(int row) const { return m_items[std::size_t(row)]; }
    QPixmap folderIcon() const { return m_folderIcon; }

    // The drag selection of the rows: folder rows as folder records with everything below them,
    // rows of the item array as items. The item function gives an object's record (nothing for
    // an object that is gone); a folder met twice (a cycle in a damaged project) is left out.
    using ItemRecord = std::function<std::optional<ObjectFolderTree::Item>(quint32 objectId)>;
    static ObjectFolderTree selectionTree(const QModelIndexList& indexes, quint32 itemArray, const ItemRecord& item);

    // A drop the filter proxy forwards; the base refuses every drop.
    virtual bool dropObjects(const QMimeData* data, qint32 targetFolderId, int row, Qt::DropAction action);

signals:
    void aboutToRemoveFolders(const QList<quint32>& folderIds);

protected:
    virtual void modelFilled() {}
    virtual void modelCleared() {}
    // The row of an object a folder refers to; nothing for objects the model does not show.
    // The base sets the parent folder.
    virtual std::optional<Item> makeObjectItem(const Archive::ObjectTag& reference) = 0;

    // For the derived models' change handlers.
    void appendItem(Item item);
    void removeItemAt(int row);
    void setItemName(int row, const QString& name);
    void emitRowChanged(int row);

private:
    void addFolderContents(quint32 folderId, std::vector<quint32>& visited);
    void setParentOf(int row, qint32 parent);

    quint32 m_root;
    std::vector<Item> m_items;
    QPixmap m_folderIcon;
};

// One folder of an ObjectFolderModel at a time (or, in the recursive mode, everything below
// it), folders first (last in the recursive mode), each kind in natural order of its text; the
// Qt text filter applies as well. Drops go to the source's dropObjects with the folder dropped
// on, or the current folder.
class ObjectFolderFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ObjectFolderFilterModel(QObject* parent = nullptr);

    void setCurrentFolder(qint32 folderId);
    qint32 currentFolder() const { return m_folder; }
    void setRecursive(bool on);
    bool isRecursive() const { return m_recursive; }

    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    qint32 m_folder = -1;
    bool m_recursive = false;
};
