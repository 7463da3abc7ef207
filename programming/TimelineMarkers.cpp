// Markers on a timeline's time axis: flags with their user numbers and names, element labels,
// waypoint sections with their inner waypoints, and the A-B loop region. Each is filed in the
// sequence, and each change adds the time keys of the times it touched.

#include "programming/Timeline.h"

#include <algorithm>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

int cut10(int time)
{
    return (time / 10) * 10;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Flags

quint32 Timeline::addFlag(int time, quint32 id, ChangeKeys& keys, quint32 userNumber)
{
    time = cut10(time);
    if (m_flags.idAt(time) != None || time > getLength() || time < 0)
        return None;
    if (id == None)
        id = m_flags.empty() ? 0 : m_flags.byId().rbegin()->first + 1;
    if (!m_flags.insert(time, id))
        return None;
    setFlagPoint(time, id, keys);
    quint32 number = userNumber;
    if (number != 0 && m_flagNumbers.isFree(number))
        m_flagNumbers.take(number, false);
    else
        number = m_flagNumbers.allocate();
    m_flagNames[id] = UserObjectId(qint32(number), QString());
    return id;
}

bool Timeline::removeFlag(quint32 id, ChangeKeys& keys)
{
    const qint32 time = m_flags.timeOf(id);
    if (time == NoTime)
        return false;
    clearFlagPoint(time, keys);
    m_flags.eraseId(id);
    const auto name = m_flagNames.find(id);
    if (name != m_flagNames.end()) {
        m_flagNumbers.release(quint32(name->second.getUserNumber()));
        m_flagNames.erase(name);
    }
    return true;
}

bool Timeline::moveFlag(quint32 id, int time, ChangeKeys& keys)
{
    const qint32 old = m_flags.timeOf(id);
    if (old == NoTime)
        return false;
    time = cut10(time);
    if (time < 0)
        return false;
    const quint32 there = m_flags.idAt(time);
    if (there != None && there != id)
        return false;
    clearFlagPoint(old, keys);
    m_flags.eraseId(id);
    m_flags.insert(time, id);
    setFlagPoint(time, id, keys);
    return true;
}

QString Timeline::getFlagName(quint32 id) const
{
    const auto found = m_flagNames.find(id);
    return found == m_flagNames.end() ? QString() : found->second.getUserName();
}

void Timeline::setFlagName(quint32 id, const QString& name)
{
    const auto found = m_flagNames.find(id);
    if (found != m_flagNames.end())
        found->second.setUserName(name);
}

quint32 Timeline::getFlagUserNumber(quint32 id) const
{
    const auto found = m_flagNames.find(id);
    return found == m_flagNames.end() ? 0 : quint32(found->second.getUserNumber());
}

void Timeline::setFlagUserNumber(quint32 id, quint32 number)
{
    const auto found = m_flagNames.find(id);
    if (found == m_flagNames.end() || !m_flags.hasId(id) || number == 0 || !m_flagNumbers.isFree(number))
        return;
    m_flagNumbers.release(quint32(found->second.getUserNumber()));
    m_flagNumbers.take(number, false);
    found->second.setUserNumber(qint32(number));
}

quint32 Timeline::findFlagByUserNumber(quint32 number) const
{
    for (const auto& [id, name] : m_flagNames)
        if (quint32(name.getUserNumber()) == number)
            return id;
    return None;
}

std::map<quint32, QString> Timeline::getFlagNames() const
{
    std::map<quint32, QString> names;
    for (const auto& [id, name] : m_flagNames)
        if (!name.getUserName().isEmpty())
            names[id] = name.getUserName();
    return names;
}

QString Timeline::getElementLabel(quint32 index) const
{
    const auto found = m_labels.find(index);
    return found == m_labels.end() ? QString() : found->second;
}

void Timeline::setElementLabel(quint32 index, const QString& label)
{
    m_labels[index] = label;
}

// ---------------------------------------------------------------------------------------------
// Waypoints

quint16 Timeline::addWaypointSection(int start, int end, quint16 id, ChangeKeys& keys)
{
    if (id == 0xFFFF)
        id = m_sections.empty() ? 0 : quint16(m_sections.rbegin()->first + 1);
    if (!m_sections.count(id)) {
        WaypointSection section;
        section.start = start;
        section.end = end;
        m_sections[id] = section;
    }
    const quint32 startId = quint32(id) * 65536u;
    const quint32 endId = startId + 0xFFFF;
    if (m_waypoints.insert(start, startId))
        setWaypointPoint(start, startId, keys);
    if (m_waypoints.insert(end, endId))
        setWaypointPoint(end, endId, keys);
    return id;
}

bool Timeline::removeWaypointSection(quint16 id, std::map<quint32, qint32>& removed, ChangeKeys& keys)
{
    const auto section = m_sections.find(id);
    if (section == m_sections.end())
        return false;
    const quint32 base = quint32(id) * 65536u;
    auto take = [&](quint32 waypointId) {
        const qint32 time = m_waypoints.timeOf(waypointId);
        if (time == NoTime)
            return;
        clearWaypointPoint(time, keys);
        m_waypoints.eraseId(waypointId);
        removed[waypointId] = time;
    };
    for (const auto& [index, entry] : section->second.entries) {
        Q_UNUSED(entry);
        take(base + index);
    }
    take(base);
    take(base + 0xFFFF);
    m_sections.erase(section);
    return true;
}

void Timeline::restoreWaypointSection(quint16 id, const WaypointSection& section,
                                      const std::map<quint32, qint32>& waypoints, ChangeKeys& keys)
{
    if (!m_sections.count(id))
        m_sections[id] = section;
    for (const auto& [waypointId, time] : waypoints)
        if (m_waypoints.insert(time, waypointId))
            setWaypointPoint(time, waypointId, keys);
}

quint32 Timeline::addWaypoint(quint8 event, qint16 offset, int time, quint16 sectionId, quint16 index,
                              ChangeKeys& keys)
{
    const auto section = m_sections.find(sectionId);
    if (section == m_sections.end())
        return None;
    auto& entries = section->second.entries;
    if (index == 0xFFFF)
        index = entries.empty() ? 1 : quint16(entries.rbegin()->first + 1);
    if (index == 0 || index == 0xFFFF)
        return None;
    time = cut10(time);
    const quint32 id = quint32(sectionId) * 65536u + index;
    if (!m_waypoints.insert(time, id))
        return None;
    if (!entries.count(index))
        entries[index] = WaypointEntry{event, offset};
    setWaypointPoint(time, id, keys);
    return id;
}

bool Timeline::removeWaypoint(quint32 id, ChangeKeys& keys)
{
    const qint32 time = m_waypoints.timeOf(id);
    if (time == NoTime)
        return false;
    clearWaypointPoint(time, keys);
    m_waypoints.eraseId(id);
    const auto section = m_sections.find(quint16(id >> 16));
    if (section != m_sections.end())
        section->second.entries.erase(quint16(id & 0xFFFF));
    return true;
}

bool Timeline::moveWaypoint(quint32 id, int time, ChangeKeys& keys)
{
    const qint32 old = m_waypoints.timeOf(id);
    if (old == NoTime)
        return false;
    time = cut10(time);
    const quint32 there = m_waypoints.idAt(time);
    if (there != None && there != id)
        return false;
    clearWaypointPoint(old, keys);
    m_waypoints.eraseId(id);
    m_waypoints.insert(time, id);
    setWaypointPoint(time, id, keys);
    const auto section = m_sections.find(quint16(id >> 16));
    if (section != m_sections.end()) {
        if ((id & 0xFFFF) == 0)
            section->second.start = time;
        else if ((id & 0xFFFF) == 0xFFFF)
            section->second.end = time;
    }
    return true;
}

quint16 Timeline::findSectionContaining(int time) const
{
    for (const auto& [id, section] : m_sections)
        if (section.start < time && time < section.end)
            return id;
    return 0xFFFF;
}

bool Timeline::sectionOverlaps(int start, int end) const
{
    const auto& byTime = m_waypoints.byTime();
    const auto first = byTime.lower_bound(start);
    if (first == byTime.end())
        return false;
    if ((first->second & 0xFFFF) != 0)
        return true;
    return first->first <= end;
}

bool Timeline::getWaypointMoveLimits(quint32 id, int* min, int* max) const
{
    const quint16 index = quint16(id & 0xFFFF);
    if (index == 0 || index == 0xFFFF) {
        const qint32 time = m_waypoints.timeOf(id);
        if (time == NoTime)
            return false;
        const auto& byTime = m_waypoints.byTime();
        const auto at = byTime.find(time);
        *min = at == byTime.begin() ? 0 : std::prev(at)->first + 10;
        const auto after = std::next(at);
        *max = after == byTime.end() ? getLength() : after->first - 10;
        return true;
    }
    const auto section = m_sections.find(quint16(id >> 16));
    if (section == m_sections.end())
        return false;
    *min = section->second.start + 10;
    *max = section->second.end - 10;
    return true;
}

void Timeline::getFreeRange(int time, int* min, int* max) const
{
    *min = 0;
    *max = getLength();
    for (const auto& [t, id] : m_waypoints.byTime()) {
        Q_UNUSED(id);
        if (t > time) {
            *max = t - 10;
            break;
        }
        *min = t + 10;
    }
}

bool Timeline::hasWaypointWithEvent(quint8 event, qint16 offset) const
{
    for (const auto& [id, section] : m_sections) {
        Q_UNUSED(id);
        for (const auto& [index, entry] : section.entries) {
            Q_UNUSED(index);
            if (entry.event == event && entry.offset == offset)
                return true;
        }
    }
    return false;
}

bool Timeline::getWaypointSection(quint16 id, WaypointSection& out) const
{
    const auto found = m_sections.find(id);
    if (found == m_sections.end())
        return false;
    out = found->second;
    return true;
}

quint8 Timeline::getWaypointEvent(quint32 id) const
{
    const auto section = m_sections.find(quint16(id >> 16));
    if (section == m_sections.end())
        return 255;
    const auto entry = section->second.entries.find(quint16(id & 0xFFFF));
    return entry == section->second.entries.end() ? 255 : entry->second.event;
}

void Timeline::setWaypointEvent(quint32 id, quint8 event)
{
    const auto section = m_sections.find(quint16(id >> 16));
    if (section == m_sections.end())
        return;
    const auto entry = section->second.entries.find(quint16(id & 0xFFFF));
    if (entry != section->second.entries.end())
        entry->second.event = event;
}

qint16 Timeline::getWaypointOffset(quint32 id) const
{
    const auto section = m_sections.find(quint16(id >> 16));
    if (section == m_sections.end())
        return 0x7FFF;
    const auto entry = section->second.entries.find(quint16(id & 0xFFFF));
    return entry == section->second.entries.end() ? qint16(0x7FFF) : entry->second.offset;
}

void Timeline::setWaypointOffset(quint32 id, qint16 offset)
{
    const auto section = m_sections.find(quint16(id >> 16));
    if (section == m_sections.end())
        return;
    const auto entry = section->second.entries.find(quint16(id & 0xFFFF));
    if (entry != section->second.entries.end())
        entry->second.offset = offset;
}

void Timeline::setWaypoints(const TimedIdSet& waypoints, const SectionMap& sections, ChangeKeys& keys)
{
    for (const auto& [time, id] : m_waypoints.byTime()) {
        Q_UNUSED(id);
        clearWaypointPoint(time, keys);
    }
    m_waypoints.clear();
    m_sections = sections;
    for (const auto& [time, id] : waypoints.byTime()) {
        const qint32 t = cut10(time);
        if (m_waypoints.insert(t, id))
            setWaypointPoint(t, id, keys);
    }
}

void Timeline::setAbLoopRegion(AbLoopRegion region, ChangeKeys& keys)
{
    const AbLoopRegion previous = m_abLoop;
    m_abLoop = region;
    if (previous.isSet() && previous.end != region.end) {
        const qint32 oldEnd = cut10(previous.end);
        const auto found = m_sequence.find(oldEnd);
        if (found != m_sequence.end()) {
            found->second.loopTo = NoTime;
            erasePointIfEmpty(oldEnd);
        }
        addTimeKey(keys, oldEnd);
    }
    setLoopPoint(keys);
}
