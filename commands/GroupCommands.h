#pragma once
// Member edits of fixture groups (array 5) and pixture groups (array 44), and the typed access to
// groups the group commands share.
//
// Both insertion commands keep the member keys they will insert and the position of the first
// one (-1 appends); prepare drops the keys the group cannot take, so that undo removes exactly
// the keys that redo inserted and redo puts them back at the same place.

#include "appengine/ArchiveCommand.h"
#include "archive/ObjectPtr.h"
#include "model/FixOrGroupKey.h"
#include "programming/presets/TimelineBuilder.h"

#include <vector>

class Group;
class PixtureGroup;

// A group member naming one element together with the fixture it belongs to (kind 2: the
// fixture in bytes 1-2, the element in bytes 3-4).
FixOrGroupKey fixtureElementMemberKey(quint16 fixtureId, quint16 elementId);

// Committed read of a group; null when there is none.
Archive::ConstObjectPtr<Group> getGroupObject(quint32 groupId, int databaseId = 0);
// The group inside the current edit transaction, writable; null when there is none.
Group* editGroupObject(quint32 groupId, int databaseId = 0);

class InsertKeysIntoGroupCommand : public ArchiveCommand {
public:
    InsertKeysIntoGroupCommand(quint32 groupId, const std::vector<FixOrGroupKey>& keys, qint32 position,
                               QUndoCommand* parent = nullptr);
    ~InsertKeysIntoGroupCommand() override;

    // Refuses unless the group exists and is a plain member-list or a space group; keeps, in
    // order, the keys the group accepts (Group::canInsertKey, and no key twice) and refuses when
    // none is left.
    bool prepare() override;

    quint32 groupId() const { return m_groupId; }
    const std::vector<FixOrGroupKey>& keys() const { return m_keys; }
    qint32 position() const { return m_position; }
    // The rebuilds collected by the runs so far.
    const TimelineBuilder::OperationsMap& rebuilds() const { return m_rebuilds; }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;
    // Queues the collected rebuilds: once per commit.
    void contextCommitted() override;

private:
    quint32 m_groupId;
    std::vector<FixOrGroupKey> m_keys;
    qint32 m_position;
    TimelineBuilder::OperationsMap m_rebuilds;
};

class InsertPixturesIntoGroupCommand : public ArchiveCommand {
public:
    static constexpr quint8 PixtureKind = 11;
    static constexpr quint16 NoContainer = 0xFFFF;
    static constexpr quint32 MaxIndex = 0xFFFFFF;

    // Kind 11: the container in bytes 1-2 and the pixture index in bytes 3-5, high byte first.
    // Containers above 254 are stored as 0xFFFF (none); indexes above 0xFFFFFF are clamped.
    static FixOrGroupKey pixtureMemberKey(quint32 containerId, quint32 index);
    static quint32 containerOf(FixOrGroupKey key);
    static quint32 indexOf(FixOrGroupKey key);

    InsertPixturesIntoGroupCommand(quint32 pixtureGroupId, const std::vector<FixOrGroupKey>& keys, qint32 position,
                                   QUndoCommand* parent = nullptr);
    ~InsertPixturesIntoGroupCommand() override;

    // Keeps the kind-11 keys of the group's container whose pixture is not yet a member (each
    // once); refuses when the group is missing or nothing is left.
    bool prepare() override;

    const std::vector<FixOrGroupKey>& keys() const { return m_keys; }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;

private:
    quint32 m_groupId;
    std::vector<FixOrGroupKey> m_keys;
    qint32 m_position;
};
