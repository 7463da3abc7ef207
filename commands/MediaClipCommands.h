#pragma once
// The media clip list's commands: files imported as clips into a folder, a dragged folder tree
// pasted as new folders and clips (copies of the clips it names), and folders and clips moved to
// another folder.

#include "commands/FolderTreeCommands.h"

#include <QtCore/QStringList>

class ImportMediaClipCommand : public SnapshotArchiveCommand {
public:
    ImportMediaClipCommand(const QStringList& paths, qint32 folderId, int position, QUndoCommand* parent = nullptr);
    // Keeps the regular files the media decoder (or the image reader) opens; asks whether to go
    // on when some cannot be, refuses when none can, then checks the clip array's room.
    bool prepare() override;
    const QStringList& importable() const { return m_importable; }
    const std::vector<quint32>& createdClips() const { return m_created; }

protected:
    void edit() override;

private:
    QStringList m_paths;
    QStringList m_importable;
    qint32 m_folder;
    int m_position;
    std::vector<quint32> m_created;
};

class PasteMediaClipCommand : public PasteFolderTreeCommand {
public:
    PasteMediaClipCommand(const ObjectFolderTree& root, qint32 folderId, int position, QUndoCommand* parent = nullptr);

protected:
    // A copy of the clip the record names (its file and name); nothing when that clip is gone.
    bool createItem(const ObjectFolderTree::Item& record, quint32 folderId, quint32& id) override;
};

class MoveMediaClipCommand : public MoveFolderTreeCommand {
public:
    MoveMediaClipCommand(const ObjectFolderTree& root, qint32 folderId, QUndoCommand* parent = nullptr);
};
