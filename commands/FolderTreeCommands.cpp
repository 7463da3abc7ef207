#include "commands/FolderTreeCommands.h"

#include "commands/operations/ArrayCapacity.h"
#include "model/ObjectFolder.h"

#include "archive/ArchiveAccess.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 FolderArray = ObjectFolder::ArrayId;
constexpr int AtEnd = std::numeric_limits<int>::max();

Archive::ConstObjectPtr<ObjectFolder> folderInContext(qint32 id)
{
    if (id < 0)
        return {};
    return Archive::ConstObjectPtr<ObjectFolder>(Archive::getObjectInContext(FolderArray, quint32(id)));
}

bool folderExists(qint32 id)
{
    return id >= 0 && Archive::ConstObjectPtr<ObjectFolder>(Archive::getObject(FolderArray, quint32(id)));
}

// The object's tag in the folder's list, whatever database number it was stored with.
const Archive::ObjectTag* findTag(const ObjectFolder& folder, quint32 arrayId, quint32 objectId)
{
    const auto& tags = folder.objects();
    const auto found = std::find_if(tags.begin(), tags.end(), [&](const Archive::ObjectTag& t) {
        return t.arrayId == arrayId && t.objectId == objectId;
    });
    return found == tags.end() ? nullptr : &*found;
}

} // namespace

// ---- Paste

PasteFolderTreeCommand::PasteFolderTreeCommand(const QString& text, quint32 itemArray, const ObjectFolderTree& root,
                                               qint32 targetFolderId, int row, QUndoCommand* parent)
    : SnapshotArchiveCommand(text, parent)
    , m_itemArray(itemArray)
    , m_root(root)
    , m_target(targetFolderId)
    , m_row(row)
{
}

bool PasteFolderTreeCommand::prepare()
{
    if (m_root.isEmpty() || !folderExists(m_target))
        return false;
    return BrevixOperations::checkArrayCapacity(FolderArray, m_root.folderCount())
           && BrevixOperations::checkArrayCapacity(m_itemArray, itemCount()) && checkItems();
}

void PasteFolderTreeCommand::edit()
{
    m_createdItems.clear();
    m_createdFolders.clear();
    pasteLevel(m_root, quint32(m_target), m_row < 0 ? AtEnd : m_row);
}

void PasteFolderTreeCommand::pasteLevel(const ObjectFolderTree& level, quint32 folderId, int row)
{
    int position = row;
    for (const ObjectFolderTree& record : level.folders) {
        auto* folder = new ObjectFolder();
        Archive::ObjectPtr object(folder);
        folder->setUserName(record.name);
        folder->setParentFolderId(folderId);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FolderArray, id, object);
        Archive::editObject(FolderArray, folderId).as<ObjectFolder>()->insertSubfolder(id, position);
        if (position != AtEnd)
            ++position;
        m_createdFolders.push_back(id);
        pasteLevel(record, id, AtEnd);
    }
    for (const ObjectFolderTree::Item& record : level.items) {
        quint32 id = 0;
        if (createItem(record, folderId, id))
            m_createdItems.push_back(id);
    }
}

// ---- Move

MoveFolderTreeCommand::MoveFolderTreeCommand(const QString& text, quint32 itemArray, const ObjectFolderTree& root,
                                             qint32 targetFolderId, FolderOf folderOf, SetFolder setFolder,
                                             QUndoCommand* parent)
    : SnapshotArchiveCommand(text, parent)
    , m_itemArray(itemArray)
    , m_root(root)
    , m_target(targetFolderId)
    , m_folderOf(std::move(folderOf))
    , m_setFolder(std::move(setFolder))
{
}

bool MoveFolderTreeCommand::prepare()
{
    if (!m_root.items.empty()) {
        m_source = m_folderOf(m_root.items.front().objectId);
    } else if (!m_root.folders.empty()) {
        const qint32 first = m_root.folders.front().folderId;
        const auto folder = first < 0 ? Archive::ConstObjectPtr<ObjectFolder>()
                                      : Archive::ConstObjectPtr<ObjectFolder>(Archive::getObject(FolderArray, quint32(first)));
        m_source = folder ? qint32(folder->parentFolderId()) : -1;
    } else {
        return false;
    }
    if (m_source < 0 || m_source == m_target || !folderExists(m_source) || !folderExists(m_target))
        return false;
    for (const ObjectFolderTree& record : m_root.folders)
        if (record.folderId == m_target
            || (record.folderId >= 0 && ObjectFolder::isInsideFolder(FolderArray, quint32(record.folderId), quint32(m_target))))
            return false;
    return true;
}

void MoveFolderTreeCommand::edit()
{
    const quint32 source = quint32(m_source);
    const quint32 target = quint32(m_target);
    for (const ObjectFolderTree& record : m_root.folders) {
        const auto from = folderInContext(m_source);
        if (record.folderId < 0 || !from || from->indexOfSubfolder(quint32(record.folderId)) < 0)
            continue;
        const quint32 id = quint32(record.folderId);
        Archive::editObject(FolderArray, source).as<ObjectFolder>()->removeSubfolder(id);
        Archive::editObject(FolderArray, target).as<ObjectFolder>()->insertSubfolder(id, AtEnd);
        if (auto* moved = Archive::editObject(FolderArray, id).as<ObjectFolder>())
            moved->setParentFolderId(target);
    }
    for (const ObjectFolderTree::Item& record : m_root.items) {
        const auto from = folderInContext(m_source);
        const Archive::ObjectTag* tag = from ? findTag(*from, m_itemArray, record.objectId) : nullptr;
        if (!tag)
            continue;
        const Archive::ObjectTag moved = *tag;
        Archive::editObject(FolderArray, source).as<ObjectFolder>()->removeObject(moved);
        Archive::editObject(FolderArray, target)
            .as<ObjectFolder>()
            ->insertObject(Archive::ObjectTag(0, m_itemArray, record.objectId), AtEnd);
        m_setFolder(record.objectId, m_target);
    }
}
