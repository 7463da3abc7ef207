#pragma once
// Undo commands of the playback groups (array 54): creating one group with the next free user
// number, and deleting a set of groups. Both give their user numbers to and take them from the
// playback-group number pool of the usage index in the same edit, so undo and redo restore the
// pool with the groups.

#include "appengine/ArchiveCommand.h"

#include <boost/dynamic_bitset.hpp>

class CreatePlaybackGroupCommand : public SnapshotArchiveCommand {
public:
    static constexpr quint32 NoGroup = 0xFFFFFFFFu;

    explicit CreatePlaybackGroupCommand(QUndoCommand* parent = nullptr);

    // False, after telling the user, when the array has no room for one more group.
    bool prepare() override;
    // The new group's id once the command has run.
    quint32 groupId() const { return m_groupId; }

protected:
    void edit() override;
    // After the first run: posts an ObjectCreatedEvent of the new group to the application.
    void contextCommitted() override;

private:
    quint32 m_groupId = NoGroup;
    bool m_announced = false;
};

class DeletePlaybackGroupsCommand : public SnapshotArchiveCommand {
public:
    using GroupIds = boost::dynamic_bitset<unsigned long>;

    explicit DeletePlaybackGroupsCommand(const GroupIds& groups, QUndoCommand* parent = nullptr);

    // True when the set names at least one group; there is no confirmation and no usage check.
    bool prepare() override { return m_groups.any(); }

protected:
    void edit() override;

private:
    GroupIds m_groups;
};
