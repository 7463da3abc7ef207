#pragma once
// Stores an edited look into a static scene ("Modify Scene"). Redo and undo each exchange the
// scene's look with the look the command holds. A following command for the same scene with the
// same sequence number (not -1) merges into this one, so one gesture on a live editor control is
// one undo step: this command already holds the look from before its first run, and the merged
// command's change is already in the scene.

#include "appengine/ArchiveCommand.h"

#include "programming/Look.h"

class ModifyStaticSceneCommand : public ArchiveCommand {
public:
    ModifyStaticSceneCommand(quint32 sceneId, const Look& look, qint32 sequence, QUndoCommand* parent = nullptr);

    // Refuses a scene that does not exist.
    bool prepare() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    quint32 sceneId() const { return m_sceneId; }
    qint32 sequence() const { return m_sequence; }

protected:
    void doArchiveEdit() override { swap(); }
    void undoArchiveEdit() override { swap(); }

private:
    void swap();

    qint32 m_sequence;
    quint32 m_sceneId;
    Look m_look;
};
