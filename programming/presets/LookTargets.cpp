#include "programming/presets/LookTargets.h"

#include "archive/ArchiveAccess.h"
#include "model/Group.h"
#include "model/ProjectSettings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace LookTargets {

namespace {

constexpr quint32 SpaceArray = 45;
constexpr quint32 NoSpace = 0xFFFFFFFFu;
constexpr quint32 GroupList = 0;
constexpr quint32 PixelMatrixList = 2;
constexpr quint8 PixelMatrixMember = 4;

Archive::ConstObjectPtr<Space> readSpace(quint32 number, int databaseId)
{
    return Archive::ConstObjectPtr<Space>(Archive::getObject(SpaceArray, number, databaseId));
}

Archive::ConstObjectPtr<Group> readGroup(quint32 number, int databaseId)
{
    return Archive::ConstObjectPtr<Group>(Archive::getObject(Group::ArrayId, number, databaseId));
}

// The counter value at the first member of the kind naming the number: start, start - 1, ...
qint32 rankInList(const Group& list, quint8 kind, quint32 number, qint32 start, qint32 none)
{
    qint32 counter = start;
    for (const FixOrGroupKey& key : list.members()) {
        if (key.kind() == kind && key.number() == number)
            return counter;
        --counter;
    }
    return none;
}

} // namespace

quint32 parentSpace(quint32 space, int databaseId)
{
    const Archive::ConstObjectPtr<Space> s = readSpace(space, databaseId);
    return s ? s->location().reference : NoSpace;
}

SpaceDepth spaceDepth(quint32 space, int databaseId)
{
    Archive::ConstObjectPtr<Space> current = readSpace(space, databaseId);
    if (!current)
        return {};
    SpaceDepth result{0, true};
    while (result.depth < MaxSpaceDepth) {
        const quint32 parent = current->location().reference;
        if (parent == NoSpace)
            break;
        Archive::ConstObjectPtr<Space> next = readSpace(parent, databaseId);
        if (!next)
            break;
        ++result.depth;
        current = std::move(next);
    }
    return result;
}

qint32 spaceNumber(quint32 space, int databaseId)
{
    const SpaceDepth d = spaceDepth(space, databaseId);
    if (!d.found)
        return -1;
    if (d.depth == 0)
        return 375;
    return qint32(space + 65 * d.depth + 310);
}

qint32 groupNumber(quint32 group, int databaseId)
{
    const Archive::ConstObjectPtr<Group> g = readGroup(group, databaseId);
    if (!g)
        return -1;
    switch (g->ruleKind()) {
    case Group::RuleKind::Manual: {
        const Archive::ConstObjectPtr<Group> list = readGroup(GroupList, databaseId);
        return list ? rankInList(*list, FixOrGroupKey::Group, group, 3326, 0) : 0;
    }
    case Group::RuleKind::SpaceGroup: {
        const quint32 space = g->getSpaceNumber();
        const quint32 depth = spaceDepth(space, databaseId).depth;
        std::vector<std::pair<qint32, quint32>> siblings;
        for (Archive::ObjectIterator<Group> it(Archive::getArray(Group::ArrayId, databaseId)); it.next();) {
            const Group* other = it.current().get();
            if (other->isSpaceGroup() && other->getSpaceNumber() == space)
                siblings.emplace_back(other->getUserNumber(), it.currentId());
        }
        std::sort(siblings.begin(), siblings.end());
        const auto own = std::find(siblings.begin(), siblings.end(), std::pair{g->getUserNumber(), group});
        return qint32(376 + 65 * depth + quint32(own - siblings.begin()));
    }
    default:
        return group == 1 ? 3328 : 3327;
    }
}

qint32 pixelMatrixNumber(quint32 pixelMatrix, int databaseId)
{
    const Archive::ConstObjectPtr<Group> list = readGroup(PixelMatrixList, databaseId);
    return list ? rankInList(*list, PixelMatrixMember, pixelMatrix, 1280, -1) : -1;
}

} // namespace LookTargets
