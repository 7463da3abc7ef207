#pragma once
// Switches the project's simulation audio (a timeline row for the workstation's audio). Each run
// swaps the wanted value with the stored flag and counts one use of the "Timeline audio" feature
// up (flag now on) or down (flag now off).

#include "appengine/ArchiveCommand.h"

class SetSimulationAudioEnabledCommand : public ArchiveCommand {
public:
    explicit SetSimulationAudioEnabledCommand(bool enabled, QUndoCommand* parent = nullptr);

    // Refuses when the project already has the value.
    bool prepare() override;

protected:
    void doArchiveEdit() override { swap(); }
    void undoArchiveEdit() override { swap(); }

private:
    void swap();
    bool m_value;
};
