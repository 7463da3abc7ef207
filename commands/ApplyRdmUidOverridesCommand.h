#pragma once
// Takes the RDM UIDs that a controller learned on site for fixtures into the project: each UID
// that no fixture holds yet is added to its fixture's list and to the usage index, as one undo
// step. Entries for fixtures that are gone, or whose id was re-used since the controller recorded
// them (the re-use count in the top 8 bits of the sequence number differs), are ignored.

#include "appengine/ArchiveCommand.h"

#include <map>
#include <vector>

class FixtureOverrides;

class ApplyRdmUidOverridesCommand : public SnapshotArchiveCommand {
public:
    using Additions = std::map<quint32, std::vector<quint64>>;

    // Reads the overrides (which may belong to another database) and the project's fixtures now.
    explicit ApplyRdmUidOverridesCommand(const FixtureOverrides* overrides, QUndoCommand* parent = nullptr);

    // True when at least one UID is left to add; refusals show no message.
    bool prepare() override { return !m_additions.empty(); }
    const Additions& additions() const { return m_additions; }

protected:
    void edit() override;

private:
    Additions m_additions;
};
