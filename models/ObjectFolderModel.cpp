#include "models/ObjectFolderModel.h"

#include "appengine/SetPropertyCommand.h"
#include "model/ObjectFolder.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/NaturalCompare.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>

#include <algorithm>

namespace {

quint32 folderArrayId() { return ObjectFolder::ArrayId; }

Archive::ConstObjectPtr<ObjectFolder> committedFolder(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(ObjectFolder::ArrayId))
        return {};
    return Archive::ConstObjectPtr<ObjectFolder>(Archive::getObject(ObjectFolder::ArrayId, id));
}

QVariant unsignedOf(qint64 value) { return QVariant::fromValue(uint(quint32(value))); }

ObjectFolderTree folderRecord(quint32 folderId, quint32 itemArray, const ObjectFolderModel::ItemRecord& item,
                              std::vector<quint32>& visited)
{
    ObjectFolderTree record;
    record.folderId = qint32(folderId);
    visited.push_back(folderId);
    const auto folder = committedFolder(folderId);
    if (!folder)
        return record;
    record.name = folder->getUserName();
    for (quint32 sub : folder->subfolderIds())
        if (std::find(visited.begin(), visited.end(), sub) == visited.end())
            record.folders.push_back(folderRecord(sub, itemArray, item, visited));
    for (const Archive::ObjectTag& tag : folder->objects())
        if (tag.arrayId == itemArray)
            if (std::optional<ObjectFolderTree::Item> entry = item(tag.objectId))
                record.items.push_back(std::move(*entry));
    return record;
}

} // namespace

// ---- ObjectFolderModel

ObjectFolderModel::ObjectFolderModel(quint32 rootFolderId, QObject* parent)
    : QAbstractListModel(parent)
    , m_root(rootFolderId)
    , m_folderIcon(QIcon(QStringLiteral("vlmr:/icons/object_folder.svg")).pixmap(32, 32))
{
}

ObjectFolderModel::~ObjectFolderModel() = default;

int ObjectFolderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ObjectFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()) || index.column() != 0)
        return {};
    const Item& item = m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.name;
    case Qt::DecorationRole:
        return item.arrayId == FolderArray ? QVariant(m_folderIcon) : QVariant();
    case ArrayIdRole:
        return unsignedOf(item.arrayId);
    case ObjectIdRole:
        return unsignedOf(item.objectId);
    case ParentRole:
        return unsignedOf(item.parentFolder);
    default:
        return {};
    }
}

Qt::ItemFlags ObjectFolderModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

bool ObjectFolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(m_items.size()))
        return false;
    const Item& item = m_items[std::size_t(index.row())];
    if (item.arrayId != FolderArray)
        return false;
    auto* command = new SetPropertyCommand<ObjectFolder, QString>(
        item.objectId, value.toString(), &ObjectFolder::getUserName, &ObjectFolder::setUserName,
        QCoreApplication::translate("ObjectFolderModel", "Set Folder Name"), &folderArrayId);
    return UndoController::instance().push(command);
}

bool ObjectFolderModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) { return false; }

Qt::DropActions ObjectFolderModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions ObjectFolderModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

bool ObjectFolderModel::dropObjects(const QMimeData*, qint32, int, Qt::DropAction) { return false; }

ObjectFolderTree ObjectFolderModel::selectionTree(const QModelIndexList& indexes, quint32 itemArray,
                                                 const ItemRecord& item)
{
    ObjectFolderTree root;
    std::vector<quint32> visited;
    for (const QModelIndex& index : indexes) {
        const quint32 array = index.data(ArrayIdRole).toUInt();
        const quint32 id = index.data(ObjectIdRole).toUInt();
        if (array == itemArray) {
            if (std::optional<ObjectFolderTree::Item> entry = item(id))
                root.items.push_back(std::move(*entry));
        } else if (array == FolderArray) {
            root.folders.push_back(folderRecord(id, itemArray, item, visited));
        }
    }
    return root;
}

int ObjectFolderModel::rowOf(quint32 arrayId, quint32 objectId) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Item& i) {
        return i.arrayId == arrayId && i.objectId == objectId;
    });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

void ObjectFolderModel::addFolderContents(quint32 folderId, std::vector<quint32>& visited)
{
    if (std::find(visited.begin(), visited.end(), folderId) != visited.end())
        return;
    visited.push_back(folderId);
    const auto folder = committedFolder(folderId);
    if (!folder)
        return;
    for (quint32 sub : folder->subfolderIds()) {
        if (std::find(visited.begin(), visited.end(), sub) != visited.end() || !committedFolder(sub))
            continue;
        if (rowOf(FolderArray, sub) < 0)
            m_items.push_back({FolderArray, sub, qint32(folderId), objectFolderDisplayName(sub)});
        addFolderContents(sub, visited);
    }
    for (const Archive::ObjectTag& tag : folder->objects()) {
        std::optional<Item> item = makeObjectItem(tag);
        if (!item || rowOf(item->arrayId, item->objectId) >= 0)
            continue;
        item->parentFolder = qint32(folderId);
        m_items.push_back(std::move(*item));
    }
}

void ObjectFolderModel::reset()
{
    beginResetModel();
    m_items.clear();
    std::vector<quint32> visited;
    addFolderContents(m_root, visited);
    modelFilled();
    endResetModel();
}

void ObjectFolderModel::clear()
{
    beginResetModel();
    m_items.clear();
    modelCleared();
    endResetModel();
}

void ObjectFolderModel::appendItem(Item item)
{
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(std::move(item));
    endInsertRows();
}

void ObjectFolderModel::removeItemAt(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void ObjectFolderModel::setItemName(int row, const QString& name) { m_items[std::size_t(row)].name = name; }

void ObjectFolderModel::emitRowChanged(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {});
}

void ObjectFolderModel::setParentOf(int row, qint32 parent)
{
    if (m_items[std::size_t(row)].parentFolder == parent)
        return;
    m_items[std::size_t(row)].parentFolder = parent;
    emitRowChanged(row);
}

void ObjectFolderModel::onFolderArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    QList<quint32> removed;
    for (const Archive::ArrayObjectChange& change : *signal.changes)
        if (!change.newObject() && rowOf(FolderArray, change.objectId) >= 0)
            removed << change.objectId;
    if (!removed.isEmpty()) {
        emit aboutToRemoveFolders(removed);
        for (quint32 id : removed)
            if (const int row = rowOf(FolderArray, id); row >= 0)
                removeItemAt(row);
    }
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto current = Archive::ConstObjectPtr<ObjectFolder>(change.newObject());
        if (!current)
            continue;
        const quint32 id = change.objectId;
        const qint32 parent = qint32(current->parentFolderId());
        int row = rowOf(FolderArray, id);
        if (row < 0) {
            // A new folder (or one moved in) below the root.
            if (id != m_root && !ObjectFolder::isInsideFolder(FolderArray, m_root, id))
                continue;
            if (id != m_root)
                appendItem({FolderArray, id, parent, objectFolderDisplayName(id)});
        } else {
            Item& item = m_items[std::size_t(row)];
            const QString name = objectFolderDisplayName(id);
            if (item.name != name || item.parentFolder != parent) {
                item.name = name;
                item.parentFolder = parent;
                emitRowChanged(row);
            }
        }
        // The folder's objects (and sub-folders) that have rows sit in it now.
        const auto previous = Archive::ConstObjectPtr<ObjectFolder>(change.oldObject());
        if (previous && previous->objects() == current->objects())
            continue;
        for (const Archive::ObjectTag& tag : current->objects())
            if (const int at = rowOf(tag.arrayId, tag.objectId); at >= 0)
                setParentOf(at, qint32(id));
    }
}

// ---- ObjectFolderFilterModel

ObjectFolderFilterModel::ObjectFolderFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void ObjectFolderFilterModel::setCurrentFolder(qint32 folderId)
{
    if (folderId == m_folder)
        return;
    m_folder = folderId;
    invalidateFilter();
}

void ObjectFolderFilterModel::setRecursive(bool on)
{
    if (on == m_recursive)
        return;
    m_recursive = on;
    invalidate();
}

bool ObjectFolderFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    const QModelIndex at = sourceModel()->index(sourceRow, 0, sourceParent);
    const qint32 parent = qint32(at.data(ObjectFolderModel::ParentRole).toUInt());
    if (parent == m_folder)
        return true;
    return m_recursive && parent >= 0 && m_folder >= 0
           && ObjectFolder::isInsideFolder(ObjectFolderModel::FolderArray, quint32(m_folder), quint32(parent));
}

bool ObjectFolderFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftFolder = left.data(ObjectFolderModel::ArrayIdRole).toUInt() == ObjectFolderModel::FolderArray;
    const bool rightFolder = right.data(ObjectFolderModel::ArrayIdRole).toUInt() == ObjectFolderModel::FolderArray;
    if (leftFolder != rightFolder)
        return m_recursive ? rightFolder : leftFolder;
    return naturalCompare(left.data().toString(), right.data().toString()) < 0;
}

bool ObjectFolderFilterModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int column,
                                           const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column > 0)
        return false;
    auto* source = qobject_cast<ObjectFolderModel*>(sourceModel());
    if (!source)
        return false;
    qint32 target = m_folder;
    if (parent.isValid() && parent.data(ObjectFolderModel::ArrayIdRole).toUInt() == ObjectFolderModel::FolderArray)
        target = qint32(parent.data(ObjectFolderModel::ObjectIdRole).toUInt());
    return source->dropObjects(data, target, -1, action);
}
