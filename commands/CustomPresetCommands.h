#pragma once
// The custom preset list's drops: a folder tree pasted as new folders and presets (each preset
// compiled from its script, its name made unique), and folders and presets moved to another
// folder.

#include "commands/FolderTreeCommands.h"

#include <vector>

class PasteCustomPresetCommand : public PasteFolderTreeCommand {
public:
    PasteCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, int row, QUndoCommand* parent = nullptr);

    // The name a pasted preset gets among the existing ones: a name whose stem (the name without
    // a trailing " (n)") is already a preset's name becomes "stem (m)", m one more than the
    // largest n in use and at least 2; any other name is kept.
    static QString uniqueName(const QString& name, const std::vector<QString>& existing);

protected:
    bool createItem(const ObjectFolderTree::Item& record, quint32 folderId, quint32& id) override;
};

class MoveCustomPresetCommand : public MoveFolderTreeCommand {
public:
    MoveCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, QUndoCommand* parent = nullptr);
};
