#pragma once
// The custom preset commands of the preset list's drops: a folder tree pasted as new folders and
// presets inside a folder, and the dragged folders and presets moved from the folder they sit in
// to another one.

#include "appengine/ArchiveCommand.h"
#include "model/DragPayloads.h"

#include <vector>

class PasteCustomPresetCommand : public SnapshotArchiveCommand {
public:
    // Top-level folders go into the target folder from `row` on (-1: at the end).
    PasteCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, int row, QUndoCommand* parent = nullptr);
    // Refuses an empty tree and a missing target; checks the room of the folder array, then of
    // the preset array (each failed check tells the user).
    bool prepare() override;

    const std::vector<quint32>& createdPresets() const { return m_createdPresets; }
    const std::vector<quint32>& createdFolders() const { return m_createdFolders; }

    // The name a pasted preset gets among the existing ones: a name whose stem (the name without
    // a trailing " (n)") is already a preset's name becomes "stem (m)", m one more than the
    // largest n in use and at least 2; any other name is kept.
    static QString uniqueName(const QString& name, const std::vector<QString>& existing);

protected:
    void edit() override;

private:
    void pasteLevel(const ObjectFolderTree& level, quint32 folderId, int row);

    ObjectFolderTree m_root;
    qint32 m_target;
    int m_row;
    std::vector<quint32> m_createdPresets;
    std::vector<quint32> m_createdFolders;
};

class MoveCustomPresetCommand : public SnapshotArchiveCommand {
public:
    MoveCustomPresetCommand(const ObjectFolderTree& root, qint32 targetFolderId, QUndoCommand* parent = nullptr);
    // The source is the folder of the first preset, else the parent of the first folder; refused
    // when there is none, when it is the target, when the target is missing, or when a dragged
    // folder would end up inside itself.
    bool prepare() override;
    qint32 sourceFolder() const { return m_source; }

protected:
    void edit() override;

private:
    ObjectFolderTree m_root;
    qint32 m_target;
    qint32 m_source = -1;
};
