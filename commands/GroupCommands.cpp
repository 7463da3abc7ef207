#include "commands/GroupCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "commands/operations/GroupUsers.h"
#include "fixtures/PixtureGroup.h"
#include "model/Group.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace {

// The archive's "Find error": the edited group is gone, so the run is rolled back and reported.
constexpr int FindError = 12;

QString editGroupContentsText()
{
    return QCoreApplication::translate("GroupCommands", "Edit Group Contents");
}

} // namespace

FixOrGroupKey fixtureElementMemberKey(quint16 fixtureId, quint16 elementId)
{
    return FixOrGroupKey(quint64(FixOrGroupKey::FixtureElement) | quint64(fixtureId >> 8) << 8
                         | quint64(fixtureId & 0xFF) << 16 | quint64(elementId >> 8) << 24
                         | quint64(elementId & 0xFF) << 32);
}

Archive::ConstObjectPtr<Group> getGroupObject(quint32 groupId, int databaseId)
{
    return Archive::ConstObjectPtr<Group>(Archive::getObject(Group::ArrayId, groupId, databaseId));
}

Group* editGroupObject(quint32 groupId, int databaseId)
{
    return Archive::editObject(Group::ArrayId, groupId, databaseId).as<Group>();
}

// ---- InsertKeysIntoGroupCommand

InsertKeysIntoGroupCommand::InsertKeysIntoGroupCommand(quint32 groupId, const std::vector<FixOrGroupKey>& keys,
                                                       qint32 position, QUndoCommand* parent)
    : ArchiveCommand(editGroupContentsText(), parent)
    , m_groupId(groupId)
    , m_keys(keys)
    , m_position(position)
{
}

InsertKeysIntoGroupCommand::~InsertKeysIntoGroupCommand() = default;

bool InsertKeysIntoGroupCommand::prepare()
{
    const auto group = getGroupObject(m_groupId);
    if (!group || !(group->isManual() || group->isSpaceGroup()))
        return false;
    // Group::canInsertKey's rule, with the membership test of fixtures and elements (the bulk of
    // a selection) answered from a set instead of a walk of the member list per key.
    std::unordered_set<quint64> members;
    members.reserve(group->members().size());
    for (FixOrGroupKey member : group->members())
        members.insert(member.value);
    std::vector<FixOrGroupKey> accepted;
    for (FixOrGroupKey key : m_keys) {
        const bool plain = key.kind() == FixOrGroupKey::Fixture || key.kind() == FixOrGroupKey::FixtureElement;
        if ((plain ? !members.count(key.value) : group->canInsertKey(key)) && members.insert(key.value).second)
            accepted.push_back(key);
    }
    m_keys = std::move(accepted);
    return !m_keys.empty();
}

void InsertKeysIntoGroupCommand::doArchiveEdit()
{
    Group* group = editGroupObject(m_groupId);
    if (!group)
        throw Archive::archive_exception(FindError, m_groupId, Group::ArrayId);
    qint32 position = m_position;
    for (FixOrGroupKey key : m_keys) {
        group->insertKey(key, position);
        if (position != -1)
            ++position;
        if (key.kind() == FixOrGroupKey::Group)
            UsageTracker::addUse(Group::ArrayId, key.number(), Group::ArrayId, m_groupId);
    }
    BrevixOperations::markGroupUsers(m_groupId, m_rebuilds);
}

void InsertKeysIntoGroupCommand::undoArchiveEdit()
{
    Group* group = editGroupObject(m_groupId);
    if (!group)
        throw Archive::archive_exception(FindError, m_groupId, Group::ArrayId);
    for (FixOrGroupKey key : m_keys) {
        group->removeKey(key);
        if (key.kind() == FixOrGroupKey::Group)
            UsageTracker::removeUse(Group::ArrayId, key.number(), Group::ArrayId, m_groupId);
    }
    BrevixOperations::markGroupUsers(m_groupId, m_rebuilds);
}

void InsertKeysIntoGroupCommand::contextCommitted()
{
    TimelineBuilder::queueOperationsCopy(m_rebuilds);
}

// ---- InsertPixturesIntoGroupCommand

FixOrGroupKey InsertPixturesIntoGroupCommand::pixtureMemberKey(quint32 containerId, quint32 index)
{
    const quint64 container = containerId > 254 ? NoContainer : containerId;
    const quint64 clamped = std::min(index, MaxIndex);
    return FixOrGroupKey(quint64(PixtureKind) | (container >> 8 & 0xFF) << 8 | (container & 0xFF) << 16
                         | (clamped >> 16 & 0xFF) << 24 | (clamped >> 8 & 0xFF) << 32 | (clamped & 0xFF) << 40);
}

quint32 InsertPixturesIntoGroupCommand::containerOf(FixOrGroupKey key)
{
    return key.number();
}

quint32 InsertPixturesIntoGroupCommand::indexOf(FixOrGroupKey key)
{
    return quint32(key.byte(3)) << 16 | quint32(key.byte(4)) << 8 | key.byte(5);
}

InsertPixturesIntoGroupCommand::InsertPixturesIntoGroupCommand(quint32 pixtureGroupId,
                                                               const std::vector<FixOrGroupKey>& keys,
                                                               qint32 position, QUndoCommand* parent)
    : ArchiveCommand(editGroupContentsText(), parent)
    , m_groupId(pixtureGroupId)
    , m_keys(keys)
    , m_position(position)
{
}

InsertPixturesIntoGroupCommand::~InsertPixturesIntoGroupCommand() = default;

bool InsertPixturesIntoGroupCommand::prepare()
{
    const Archive::ConstObjectPtr<PixtureGroup> group(Archive::getObject(PixtureGroup::ArrayId, m_groupId));
    if (!group)
        return false;
    const quint32 groupContainer = group->containerId > 254 ? NoContainer : group->containerId;
    std::vector<FixOrGroupKey> accepted;
    std::set<quint32> seen;
    for (FixOrGroupKey key : m_keys) {
        if (key.kind() != PixtureKind || containerOf(key) != groupContainer)
            continue;
        const quint32 index = indexOf(key);
        if (!group->contains(index) && seen.insert(index).second)
            accepted.push_back(key);
    }
    m_keys = std::move(accepted);
    return !m_keys.empty();
}

void InsertPixturesIntoGroupCommand::doArchiveEdit()
{
    auto* group = Archive::editObject(PixtureGroup::ArrayId, m_groupId).as<PixtureGroup>();
    if (!group)
        throw Archive::archive_exception(FindError, m_groupId, PixtureGroup::ArrayId);
    qint64 position = m_position;
    for (FixOrGroupKey key : m_keys) {
        const quint32 index = indexOf(key);
        group->insertMember(index, position);
        if (position != -1)
            ++position;
        if (containerOf(key) != NoContainer)
            UsageTracker::setPixtureGroupMembership(pixtureKey(index, quint8(containerOf(key))), m_groupId, true);
    }
}

void InsertPixturesIntoGroupCommand::undoArchiveEdit()
{
    auto* group = Archive::editObject(PixtureGroup::ArrayId, m_groupId).as<PixtureGroup>();
    if (!group)
        throw Archive::archive_exception(FindError, m_groupId, PixtureGroup::ArrayId);
    for (FixOrGroupKey key : m_keys) {
        const quint32 index = indexOf(key);
        group->removeMember(index);
        if (containerOf(key) != NoContainer)
            UsageTracker::setPixtureGroupMembership(pixtureKey(index, quint8(containerOf(key))), m_groupId, false);
    }
}
