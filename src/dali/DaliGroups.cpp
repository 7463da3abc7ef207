#include "dali/DaliGroups.h"

#include <mutex>

void DaliGroupTable::setGroup(quint8 group, quint64 members)
{
    if (group >= GroupCount)
        return;
    m_defined = quint16(m_defined | (1u << group));
    m_masks[group] = members;
}

void DaliGroupTable::removeGroup(quint8 group)
{
    if (group >= GroupCount)
        return;
    m_defined = quint16(m_defined & ~(1u << group));
    m_masks[group] = 0;
}

void DaliSceneLevels::setLevel(quint8 address, quint8 level)
{
    if (address < AddressCount)
        m_levels[address] = level;
}

namespace DaliLookup {
namespace {
std::mutex g_mutex;
GroupsFunction g_groups;
} // namespace

void installGroups(GroupsFunction function)
{
    std::lock_guard lock(g_mutex);
    g_groups = std::move(function);
}

std::optional<DaliGroupTable> groups(quint32 interfaceId)
{
    GroupsFunction f;
    {
        std::lock_guard lock(g_mutex);
        f = g_groups;
    }
    return f ? f(interfaceId) : std::nullopt;
}
} // namespace DaliLookup

namespace DaliLookup {
namespace {
std::mutex g_scenesMutex;
ScenesFunction g_scenes;
} // namespace

void installScenes(ScenesFunction function)
{
    std::lock_guard lock(g_scenesMutex);
    g_scenes = std::move(function);
}

std::optional<DaliSceneRecord> scene(quint32 sceneId)
{
    ScenesFunction f;
    {
        std::lock_guard lock(g_scenesMutex);
        f = g_scenes;
    }
    return f ? f(sceneId) : std::nullopt;
}
} // namespace DaliLookup
