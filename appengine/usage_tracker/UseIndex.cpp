// Which objects refer to which: the user maps of the ten kinds of object that others refer to.

#include "appengine/usage_tracker/UsageInternal.h"

#include <optional>

using namespace UsageInternal;

namespace {

// The record kind that holds the users of an array's objects.
std::optional<quint32> userMapKind(quint32 usedArray)
{
    switch (usedArray) {
    case 5: return Usage::GroupKind;
    case 6: return Usage::StaticSceneKind;
    case 12: return Usage::DaliInterfaceKind;
    case 14: return Usage::TimelineKind;
    case 16: return Usage::TriggerKind;
    case 29: return Usage::TriggerScriptKind;
    case 34: return Usage::FixtureModelKind;
    case 40: return Usage::IoModuleKind;
    case 41: return Usage::IoMInstanceKind;
    case 54: return Usage::PlaybackGroupKind;
    default: return std::nullopt;
    }
}

template <class R>
const Usage::UserMap* usersIn(const Archive::ObjectBase* record)
{
    const R* typed = dynamic_cast<const R*>(record);
    return typed ? &typed->users : nullptr;
}

// The user map of a record of the kind, null for a record of another class.
const Usage::UserMap* userMapIn(const Archive::ObjectBase* record, quint32 kind)
{
    switch (kind) {
    case Usage::GroupKind: return usersIn<GroupUsage>(record);
    case Usage::StaticSceneKind: return usersIn<StaticSceneUsage>(record);
    case Usage::DaliInterfaceKind: return usersIn<DaliInterfaceUsage>(record);
    case Usage::TimelineKind: return usersIn<TimelineUsage>(record);
    case Usage::TriggerKind: return usersIn<TriggerUsage>(record);
    case Usage::TriggerScriptKind: return usersIn<TriggerScriptUsage>(record);
    case Usage::FixtureModelKind: return usersIn<FixtureModelUsage>(record);
    case Usage::IoModuleKind: return usersIn<IoModuleUsage>(record);
    case Usage::IoMInstanceKind: return usersIn<IoMInstanceUsage>(record);
    case Usage::PlaybackGroupKind: return usersIn<PlaybackGroupUsage>(record);
    default: return nullptr;
    }
}

Usage::UserMap* editUserMap(quint32 usedArray, quint32 usedId)
{
    if (usedId == 0xFFFFFFFFu)
        return nullptr;
    const auto kind = userMapKind(usedArray);
    if (!kind)
        return nullptr;
    const Archive::ObjectPtr record = Archive::editObject(Usage::ArrayId, *kind);
    // The edit's own copy of the record, which this thread may change.
    return const_cast<Usage::UserMap*>(userMapIn(record.get(), *kind));
}

} // namespace

void UsageTracker::addUse(quint32 usedArray, quint32 usedId, quint32 userArray, quint32 userId)
{
    if (Usage::UserMap* map = editUserMap(usedArray, usedId))
        map->addUser(usedId, userArray, userId);
}

void UsageTracker::removeUse(quint32 usedArray, quint32 usedId, quint32 userArray, quint32 userId)
{
    if (Usage::UserMap* map = editUserMap(usedArray, usedId))
        map->removeUser(usedId, userArray, userId);
}

UsageView<Usage::IdSet> UsageTracker::usersOf(quint32 usedArray, quint32 usedId, quint32 userArray)
{
    // Playback groups too are read as the calling thread sees them, so that a command sees the
    // uses it removed earlier in its own edit.
    const auto kind = userMapKind(usedArray);
    if (!kind)
        return {};
    Archive::ConstObjectPtr<> record = readRecord(*kind, true);
    const Usage::UserMap* map = userMapIn(record.get(), *kind);
    if (!map)
        return {};
    const Usage::IdSet& users = map->users(usedId, userArray);
    if (users.empty())
        return {};
    return UsageView<Usage::IdSet>(std::move(record), users);
}

bool UsageTracker::isUsed(quint32 usedArray, quint32 usedId)
{
    const auto kind = userMapKind(usedArray);
    if (!kind || usedId == 0xFFFFFFFFu)
        return false;
    const Archive::ConstObjectPtr<> record = readRecord(*kind, true);
    const Usage::UserMap* map = userMapIn(record.get(), *kind);
    return map && map->hasUsersOf(usedId);
}
