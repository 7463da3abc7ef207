#pragma once
// The patch commands a universe paste is made of: moving universes to a controller, replacing
// the patch of universes, and setting a universe's per-channel sACN priorities.

#include "appengine/ArchiveCommand.h"
#include "model/fixtures/PatchRecordContainer.h"

#include <boost/dynamic_bitset.hpp>

#include <array>

class MoveUniverseCommand : public SnapshotArchiveCommand {
public:
    static constexpr std::size_t UniverseBits = 10500;
    MoveUniverseCommand(boost::dynamic_bitset<unsigned long> universes, qint32 controllerId, QUndoCommand* parent = nullptr);
    // Refuses a missing controller and a set with no existing universe.
    bool prepare() override;

protected:
    void edit() override;

private:
    boost::dynamic_bitset<unsigned long> m_universes;
    qint32 m_controllerId;
};

class PatchFixturesCommand : public SnapshotArchiveCommand {
public:
    enum Flags { PasteFlag = 4, QmzFlag = 32 };
    // `removed` are replaced by `added`; `unpatched` lists further entries to take out (none for
    // a paste). The universes of `moved` are counted as the controller's already.
    PatchFixturesCommand(PatchRecordContainer removed, PatchRecordContainer added, PatchRecordContainer unpatched,
                         qint32 controllerId, boost::dynamic_bitset<unsigned long> moved, int flags,
                         QUndoCommand* parent = nullptr);
    // Refuses when a patch point is already taken: an added entry overlaps channels that stay
    // patched, or another added entry, on the same universe; and an entry on a missing universe.
    bool prepare() override;

    const PatchRecordContainer& added() const { return m_added; }
    int flags() const { return m_flags; }

protected:
    void edit() override;

private:
    PatchRecordContainer m_removed;
    PatchRecordContainer m_added;
    PatchRecordContainer m_unpatched;
    qint32 m_controllerId;
    boost::dynamic_bitset<unsigned long> m_moved;
    int m_flags;
};

class SetSacnChannelPriorityCommand : public SnapshotArchiveCommand {
public:
    SetSacnChannelPriorityCommand(quint32 universeId, const std::array<quint8, 512>& priorities,
                                  QUndoCommand* parent = nullptr);
    bool prepare() override;
    quint32 universeId() const { return m_universeId; }

protected:
    void edit() override;

private:
    quint32 m_universeId;
    std::array<quint8, 512> m_priorities;
};
