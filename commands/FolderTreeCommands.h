#pragma once
// The commands of the folder lists' drops (custom presets, media clips): a dragged folder tree
// pasted as new folders and objects inside a folder, and the dragged folders and objects moved
// from the folder they sit in to another one. The kinds differ in how a pasted object is made
// and in the usage index's record of an object's folder.

#include "appengine/ArchiveCommand.h"
#include "model/DragPayloads.h"

#include <functional>
#include <vector>

class PasteFolderTreeCommand : public SnapshotArchiveCommand {
public:
    // Top-level folders go into the target from `row` on (-1: at the end); deeper levels and
    // the objects append.
    PasteFolderTreeCommand(const QString& text, quint32 itemArray, const ObjectFolderTree& root, qint32 targetFolderId,
                           int row, QUndoCommand* parent = nullptr);
    // Refuses an empty tree and a missing target; then the room of the folder array, then of
    // the object array (each failed check tells the user).
    bool prepare() override;

    const std::vector<quint32>& createdItems() const { return m_createdItems; }
    const std::vector<quint32>& createdFolders() const { return m_createdFolders; }
    const ObjectFolderTree& tree() const { return m_root; }
    qint32 targetFolder() const { return m_target; }

protected:
    void edit() override;
    // Adds the object of a record inside the open edit and files it in the folder; false when
    // the record makes no object.
    virtual bool createItem(const ObjectFolderTree::Item& record, quint32 folderId, quint32& id) = 0;
    // Called by prepare after the capacity checks; the default accepts.
    virtual bool checkItems() { return true; }
    // The room the object array must have.
    virtual quint32 itemCount() const { return m_root.itemCount(); }

private:
    void pasteLevel(const ObjectFolderTree& level, quint32 folderId, int row);

    quint32 m_itemArray;
    ObjectFolderTree m_root;
    qint32 m_target;
    int m_row;
    std::vector<quint32> m_createdItems;
    std::vector<quint32> m_createdFolders;
};

class MoveFolderTreeCommand : public SnapshotArchiveCommand {
public:
    using FolderOf = std::function<qint32(quint32 objectId)>;
    using SetFolder = std::function<void(quint32 objectId, qint32 folderId)>;

    MoveFolderTreeCommand(const QString& text, quint32 itemArray, const ObjectFolderTree& root, qint32 targetFolderId,
                          FolderOf folderOf, SetFolder setFolder, QUndoCommand* parent = nullptr);
    // The source is the folder of the first object, else the parent of the first folder;
    // refused when there is none, when it is the target, when either folder is missing, or when
    // a dragged folder would end up inside itself.
    bool prepare() override;
    qint32 sourceFolder() const { return m_source; }

protected:
    // Moves what still sits in the source folder (the drag data may be stale or foreign).
    void edit() override;

private:
    quint32 m_itemArray;
    ObjectFolderTree m_root;
    qint32 m_target;
    qint32 m_source = -1;
    FolderOf m_folderOf;
    SetFolder m_setFolder;
};
