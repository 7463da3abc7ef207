#include "appengine/usage_tracker/UsageRecords.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"

namespace Usage {

bool NumberIndex::insert(quint32 objectId, quint32 number)
{
    if (m_byObject.contains(objectId) || m_byNumber.contains(number))
        return false;
    m_byObject.emplace(objectId, number);
    m_byNumber.emplace(number, objectId);
    return true;
}

void NumberIndex::eraseObject(quint32 objectId)
{
    const auto it = m_byObject.find(objectId);
    if (it == m_byObject.end())
        return;
    m_byNumber.erase(it->second);
    m_byObject.erase(it);
}

quint32 NumberIndex::numberOf(quint32 objectId) const
{
    const auto it = m_byObject.find(objectId);
    return it == m_byObject.end() ? 0xFFFFFFFFu : it->second;
}

quint32 NumberIndex::objectOf(quint32 number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? 0xFFFFFFFFu : it->second;
}

void NumberIndex::clear()
{
    m_byObject.clear();
    m_byNumber.clear();
}

quint32 NextNumber::take()
{
    // 0 means "no number": a counter that wrapped (or was set to the top) starts again at 1.
    const quint32 r = value();
    m_value = r + 1 == 0 ? 1 : r + 1;
    return r;
}

void UserMap::addUser(quint32 usedId, quint32 userArray, quint32 userId)
{
    m_entries[Key(usedId, userArray)].insert(userId);
}

void UserMap::removeUser(quint32 usedId, quint32 userArray, quint32 userId)
{
    const auto it = m_entries.find(Key(usedId, userArray));
    if (it == m_entries.end())
        return;
    it->second.erase(userId);
    if (it->second.empty())
        m_entries.erase(it);
}

const IdSet& UserMap::users(quint32 usedId, quint32 userArray) const
{
    static const IdSet empty;
    const auto it = m_entries.find(Key(usedId, userArray));
    return it == m_entries.end() ? empty : it->second;
}

bool UserMap::hasUsersOf(quint32 usedId) const
{
    // Keys order by used id first, so the object's first entry, if any, is the lower bound.
    const auto it = m_entries.lower_bound(Key(usedId, 0));
    return it != m_entries.end() && it->first.first == usedId;
}

} // namespace Usage

int FixtureModelUsage::channelRank(const QString& name)
{
    static const char* const ranked[] = {"red", "green", "blue", "amber", "white"};
    for (int i = 0; i < 5; ++i)
        if (name.compare(QLatin1String(ranked[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 5;
}

void FixtureModelUsage::addMergedName(std::vector<std::pair<QString, int>>& list, const QString& name)
{
    const int rank = channelRank(name);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return;
        if (it->second > rank) {
            // A later item of the same name may follow at a higher rank only when the name has
            // the rank of that item, which a name equal without regard to case cannot have.
            list.emplace(it, name, rank);
            return;
        }
    }
    list.emplace_back(name, rank);
}

std::vector<std::pair<QString, int>> FixtureModelUsage::buildMergedList() const
{
    std::vector<std::pair<QString, int>> list;
    for (const auto& [id, entry] : entries)
        for (const auto& channel : entry.colourChannels)
            addMergedName(list, channel.first);
    return list;
}

Usage::Bits& SpaceUsage::contentBits(quint32 spaceId, quint32 arrayId)
{
    auto& perArray = contents[spaceId];
    auto it = perArray.find(arrayId);
    if (it != perArray.end())
        return it->second;
    quint32 capacity = 0;
    try {
        capacity = Archive::objectCapacity(arrayId);
    } catch (const Archive::archive_exception&) {
    }
    return perArray.emplace(arrayId, Usage::Bits(capacity)).first->second;
}

void SpaceUsage::refileFixture(quint32 fixtureId, std::optional<quint32> oldSpace)
{
    const auto it = fixtureSpaces.find(fixtureId);
    std::optional<quint32> newSpace;
    if (it != fixtureSpaces.end())
        newSpace = it->second.space();
    if (newSpace == oldSpace)
        return;
    if (oldSpace) {
        const auto old = fixturesBySpace.find(*oldSpace);
        if (old != fixturesBySpace.end()) {
            old->second.erase(fixtureId);
            if (old->second.empty())
                fixturesBySpace.erase(old);
        }
    }
    if (newSpace)
        fixturesBySpace[*newSpace].insert(fixtureId);
}

std::optional<quint32> SpaceUsage::fixtureSpace(quint32 fixtureId) const
{
    const auto it = fixtureSpaces.find(fixtureId);
    if (it == fixtureSpaces.end())
        return std::nullopt;
    return it->second.space();
}

FunctionUsage::FunctionUsage()
    : freeIds(128)
{
    freeIds.set();
    for (quint32 id = 0; id < 32; ++id)
        freeIds.reset(id);
}

qint32 GuiFeatureUsage::useCount(qint32 feature) const
{
    const auto it = useCounts.find(feature);
    return it == useCounts.end() ? 0 : it->second;
}

qint32 GuiFeatureUsage::hintCount(qint32 key) const
{
    const auto it = hintCounts.find(key);
    return it == hintCounts.end() ? 0 : it->second;
}

void GuiFeatureUsage::remove(std::map<qint32, qint32>& counts, qint32 key)
{
    const auto it = counts.find(key);
    if (it == counts.end())
        return;
    if (--it->second <= 0)
        counts.erase(it);
}

void TimelineUsage::addReference(Usage::ReferenceIndex& index, quint32 objectId, quint32 timelineId,
                                 quint32 elementId)
{
    index[objectId][timelineId].insert(elementId);
}

void TimelineUsage::removeReference(Usage::ReferenceIndex& index, quint32 objectId, quint32 timelineId,
                                    quint32 elementId)
{
    const auto object = index.find(objectId);
    if (object == index.end())
        return;
    const auto timeline = object->second.find(timelineId);
    if (timeline == object->second.end())
        return;
    timeline->second.erase(elementId);
    if (timeline->second.empty())
        object->second.erase(timeline);
}

void TimelineUsage::addTargetUse(quint64 key, quint32 timelineId, quint32 elementId)
{
    targets[key][timelineId].insert(elementId);
}

void TimelineUsage::removeTargetUse(quint64 key, quint32 timelineId, quint32 elementId)
{
    const auto target = targets.find(key);
    if (target == targets.end())
        return;
    const auto timeline = target->second.find(timelineId);
    if (timeline == target->second.end())
        return;
    timeline->second.erase(elementId);
    if (timeline->second.empty())
        target->second.erase(timeline);
    if (target->second.empty())
        targets.erase(target);
}

void TimelineUsage::addGroupCount(quint32 timelineId, quint16 groupId)
{
    ++groupCounts[timelineId][groupId];
}

void TimelineUsage::removeGroupCount(quint32 timelineId, quint16 groupId)
{
    const auto timeline = groupCounts.find(timelineId);
    if (timeline == groupCounts.end())
        return;
    const auto group = timeline->second.find(groupId);
    if (group == timeline->second.end())
        return;
    if (--group->second <= 0)
        timeline->second.erase(group);
    if (timeline->second.empty())
        groupCounts.erase(timeline);
}

void TimelineUsage::setTimeSource(quint8 source, quint32 timelineId, bool on)
{
    if (timelineId >= TimeSourceBits)
        return;
    if (on) {
        auto& bits = timeSources[source];
        if (bits.size() != TimeSourceBits)
            bits.resize(TimeSourceBits);
        bits.set(timelineId);
        return;
    }
    const auto it = timeSources.find(source);
    if (it != timeSources.end())
        it->second.reset(timelineId);
}

void TimelineUsage::changeMediaOutput(quint32 clipId, quint16 outputId, bool audio, bool add)
{
    if (add) {
        auto& counts = mediaOutputs[clipId][outputId];
        ++(audio ? counts.second : counts.first);
        return;
    }
    const auto clip = mediaOutputs.find(clipId);
    if (clip == mediaOutputs.end())
        return;
    const auto output = clip->second.find(outputId);
    if (output == clip->second.end())
        return;
    qint32& count = audio ? output->second.second : output->second.first;
    if (count > 0)
        --count;
    if (output->second.first == 0 && output->second.second == 0)
        clip->second.erase(output);
    if (clip->second.empty())
        mediaOutputs.erase(clip);
}
