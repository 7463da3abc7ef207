#include "programming/Timeline.h"

#include "programming/FrameArray.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "dali/DaliVocabulary.h"
#include "model/StreamSupport.h"
#include "nimbet_core/Assert.h"

#include <algorithm>
#include <set>
#include <stdexcept>

MODEL_REGISTER_CLASS(Timeline)
MODEL_REGISTER_RECORD(TimelineProperties)
MODEL_REGISTER_RECORD(TimelineOptions)
MODEL_REGISTER_RECORD(WaypointSection)
MODEL_REGISTER_RECORD(AbLoopRegion)

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

int cut10(int time)
{
    return (time / 10) * 10;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Embedded records

void TimelineProperties::read(InStream& in)
{
    quint16 format = 4;
    in >> m_background >> m_length >> format;
    m_timecodeFormat = format > 4 ? 4 : format;
    if (in.version() >= 586)
        in >> m_flagPoles;
}

void TimelineProperties::write(OutStream& out) const
{
    out << m_background << m_length << m_timecodeFormat << m_flagPoles;
}

void TimelineOptions::read(InStream& in)
{
    const quint16 v = in.version();
    in >> flags >> priority >> reserved >> audioBand >> audioChannel >> audioPeak;
    if (v >= 529) {
        in >> tempo >> beatsPerBar >> beatUnit;
        if (v <= 535) {
            bool dropped = false;
            in >> dropped;
        }
    }
    quint32 source = 0;
    in >> source >> timeOffset;
    timeSource = quint8(source);
}

void TimelineOptions::write(OutStream& out) const
{
    out << flags << priority << reserved << audioBand << audioChannel << audioPeak << tempo << beatsPerBar
        << beatUnit << quint32(timeSource) << timeOffset;
}

void WaypointEntry::read(InStream& in)
{
    in >> event >> offset;
}

void WaypointEntry::write(OutStream& out) const
{
    out << event << offset;
}

void WaypointSection::read(InStream& in)
{
    in >> start >> end;
    entries.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint16 index = 0;
        WaypointEntry entry;
        i >> index;
        Model::readRecord(i, entry);
        entries[index] = entry;
    });
}

void WaypointSection::write(OutStream& out) const
{
    out << start << end;
    Model::writeCounted(out, ClassCode::Map, entries, [](OutStream& o, const auto& e) {
        o << e.first;
        Model::writeRecord(o, e.second);
    });
}

void AbLoopRegion::read(InStream& in)
{
    in >> start >> end;
}

void AbLoopRegion::write(OutStream& out) const
{
    out << start << end;
}

// ---------------------------------------------------------------------------------------------
// Timed id sets

bool TimedIdSet::insert(qint32 time, quint32 id)
{
    if (m_byTime.count(time) || m_byId.count(id))
        return false;
    m_byTime[time] = id;
    m_byId[id] = time;
    return true;
}

bool TimedIdSet::eraseId(quint32 id)
{
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return false;
    m_byTime.erase(found->second);
    m_byId.erase(found);
    return true;
}

qint32 TimedIdSet::timeOf(quint32 id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? 2147483647 : found->second;
}

quint32 TimedIdSet::idAt(qint32 time) const
{
    const auto found = m_byTime.find(time);
    return found == m_byTime.end() ? None : found->second;
}

// ---------------------------------------------------------------------------------------------
// Construction and properties

Timeline::Timeline()
{
    m_look.setFadeTime(0);
    m_freeTextSlots.set();
}

void Timeline::setOptionBit(quint32 bit, bool on)
{
    if (on)
        m_options.flags |= bit;
    else
        m_options.flags &= ~bit;
}

int Timeline::getTimecodeFrameRate() const
{
    if (m_options.timeSource < 100 || m_options.timeSource > 111)
        return 0;
    switch (m_properties.getTimecodeFormat()) {
    case 0:
        return 24;
    case 1:
        return 25;
    default:
        return 30;
    }
}

void Timeline::setLength(int ms)
{
    int length = cut10(ms);
    if (length < 101)
        length = 100;
    if (length > MaxLength)
        length = MaxLength;
    m_properties.setLengthValue(length);
}

int Timeline::astroEventTime(quint8 event, int offsetMinutes)
{
    switch (event) {
    case 0:
        return 21600000 + offsetMinutes * 60000;
    case 1:
        return 64800000 + offsetMinutes * 60000;
    case 2:
        return offsetMinutes * 60000;
    case 3:
        return 21600000 + (offsetMinutes - 24) * 60000;
    case 4:
        return 64800000 + (offsetMinutes + 24) * 60000;
    case 5:
        return 21600000 + (offsetMinutes - 48) * 60000;
    case 6:
        return 64800000 + (offsetMinutes + 48) * 60000;
    default:
        return offsetMinutes * 60000;
    }
}

// ---------------------------------------------------------------------------------------------
// Stored record

void Timeline::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        Model::readRecord(in, m_userObjectId);
    } else {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        m_userObjectId = UserObjectId(number, name);
    }
    if (v >= 11)
        in >> m_playbackGroup;
    Model::readRecord(in, m_properties);
    Model::readRecord(in, m_options);
    in >> m_editsLocked;
    if (v >= 688)
        Model::readRecord(in, m_look);

    m_elements.clear();
    m_textSlots.clear();
    m_freeTextSlots.set();
    m_sequence.clear();
    quint32 count = 0;
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        auto fragment = std::make_unique<TimelineFragment>();
        Model::readRecord(in, *fragment);
        in.checkRead();
        const bool isText = fragment->getTimelineEl().type() == TextElementType;
        const quint16 slot = isText ? fragment->getTimelineEl().parameters.textSlot() : NoTextSlot;
        const quint32 index = m_elements.add(fragment);
        if (index == ElementStorage::NoIndex)
            throw std::runtime_error("Cannot open the project: a timeline exceeds the maximum allowed number of "
                                     "elements.");
        // A slot beyond the 100 slots, or one an earlier element holds already, is not recorded.
        if (slot < TextSlotCount && m_freeTextSlots.test(slot)) {
            m_textSlots[slot] = qint32(index);
            m_freeTextSlots.reset(slot);
        }
    }
    if (v <= 687 && m_elements.size() == 1)
        m_look.setFadeTime(m_elements.begin()->fadeIn() / 10);

    m_labels.clear();
    if (v >= 607) {
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint32 index = 0;
            QString label;
            i >> index >> label;
            m_labels[index] = label;
        });
    }

    // Markers are kept on the 10 ms grid; a stored time off it is cut, and a pair that then
    // meets an earlier one is dropped like any other repeat.
    m_flags.clear();
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        qint32 time = 0;
        quint32 id = 0;
        in >> time >> id;
        in.checkRead();
        m_flags.insert(cut10(time), id);
    }

    m_flagNames.clear();
    m_flagNumbers.reset();
    in >> count;
    in.checkRead();
    if (v >= 758) {
        for (quint32 i = 0; i < count; ++i) {
            quint32 id = 0;
            UserObjectId name;
            in >> id;
            Model::readRecord(in, name);
            in.checkRead();
            m_flagNames[id] = name;
        }
        // A number given twice (or outside the pool) is replaced by a free one, in time order.
        for (const auto& [time, id] : m_flags.byTime()) {
            Q_UNUSED(time);
            UserObjectId& name = m_flagNames[id];
            const quint32 number = quint32(name.getUserNumber());
            if (number != 0 && m_flagNumbers.isFree(number)) {
                m_flagNumbers.take(number, false);
            } else {
                const quint32 fresh = m_flagNumbers.allocate();
                name.setUserNumber(qint32(fresh));
            }
        }
    } else {
        for (quint32 i = 0; i < count; ++i) {
            quint32 id = 0;
            QString name;
            in >> id >> name;
            in.checkRead();
            m_flagNames[id] = UserObjectId(0, name);
        }
        if (m_flags.size() > 99999)
            throw std::runtime_error("Cannot open the project: a timeline exceeds the maximum allowed number of "
                                     "flags. Please contact support if you need to continue using this project.");
        quint32 number = 1;
        for (const auto& [time, id] : m_flags.byTime()) {
            Q_UNUSED(time);
            m_flagNames[id].setUserNumber(qint32(number));
            m_flagNumbers.take(number, false);
            ++number;
        }
    }
    for (auto it = m_flagNames.begin(); it != m_flagNames.end();)
        it = m_flags.hasId(it->first) ? std::next(it) : m_flagNames.erase(it);

    m_waypoints.clear();
    m_sections.clear();
    m_abLoop = AbLoopRegion();
    if (v >= 120) {
        in >> count;
        in.checkRead();
        for (quint32 i = 0; i < count; ++i) {
            qint32 time = 0;
            quint32 id = 0;
            in >> time >> id;
            in.checkRead();
            m_waypoints.insert(cut10(time), id);
        }
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint16 id = 0;
            WaypointSection section;
            i >> id;
            Model::readRecord(i, section);
            m_sections[id] = std::move(section);
        });
        if (v >= 538)
            Model::readRecord(in, m_abLoop);
    }
    if (v <= 38) {
        Model::readCounted(in, ClassCode::Map, [](InStream& i) {
            quint16 a = 0;
            quint32 b = 0;
            i >> a >> b;
        });
    }

    m_rows.clear();
    if (v >= 27) {
        // Row ids beyond the editor's 1024 rows, and repeats, are dropped.
        std::set<quint32> seen;
        Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
            quint32 id = 0;
            i >> id;
            if (id <= MaxRowId && m_rows.size() <= MaxRowId && seen.insert(id).second)
                m_rows.push_back(id);
        });
        if (m_rows.empty())
            addRow();
    } else {
        std::set<quint32> sceneRows;
        for (const TimelineFragment& fragment : m_elements) {
            const TimelineEl& element = fragment.getTimelineEl();
            if (element.type() != 100 || element.linkedRows.empty())
                continue;
            const FixOrGroupKey first = *element.linkedRows.begin();
            if (first.kind() == 5)
                sceneRows.insert(first.number());
        }
        for (quint32 id : sceneRows)
            if (id <= MaxRowId)
                m_rows.push_back(id);
        addRow();
    }
}

void Timeline::write(OutStream& out) const
{
    Model::writeRecord(out, m_userObjectId);
    out << m_playbackGroup;
    Model::writeRecord(out, m_properties);
    Model::writeRecord(out, m_options);
    out << m_editsLocked;
    Model::writeRecord(out, m_look);
    out << quint32(m_elements.size());
    // Reading numbers the elements densely in stored order, so the labels are written under the
    // position each element is written at: they come back attached to their own elements.
    std::map<quint32, QString> labels;
    quint32 position = 0;
    for (const TimelineFragment& fragment : m_elements) {
        Model::writeRecord(out, fragment);
        const auto label = m_labels.find(fragment.getId());
        if (label != m_labels.end())
            labels[position] = label->second;
        ++position;
    }
    Model::writeCounted(out, ClassCode::Map, labels, [](OutStream& o, const auto& e) { o << e.first << e.second; });
    out << quint32(m_flags.size());
    for (const auto& [time, id] : m_flags.byTime())
        out << time << id;
    out << quint32(m_flags.size());
    for (const auto& [time, id] : m_flags.byTime()) {
        Q_UNUSED(time);
        out << id;
        const auto name = m_flagNames.find(id);
        Model::writeRecord(out, name == m_flagNames.end() ? UserObjectId() : name->second);
    }
    out << quint32(m_waypoints.size());
    for (const auto& [time, id] : m_waypoints.byTime())
        out << time << id;
    Model::writeCounted(out, ClassCode::Map, m_sections, [](OutStream& o, const auto& e) {
        o << e.first;
        Model::writeRecord(o, e.second);
    });
    Model::writeRecord(out, m_abLoop);
    Model::writeVector(out, m_rows);
}

// ---------------------------------------------------------------------------------------------
// Element access

TimelineFragment& Timeline::fragmentOrThrow(quint32 index)
{
    TimelineFragment* fragment = m_elements.find(index);
    if (!fragment)
        throw std::runtime_error("element doesn't exist");
    return *fragment;
}

const TimelineFragment& Timeline::fragmentOrThrow(quint32 index) const
{
    const TimelineFragment* fragment = m_elements.find(index);
    if (!fragment)
        throw std::runtime_error("element doesn't exist");
    return *fragment;
}

const TimelineEl& Timeline::getElement(quint32 index) const
{
    return fragmentOrThrow(index).getTimelineEl();
}

std::pair<qint32, qint32> Timeline::getElementTimes(quint32 index) const
{
    const TimelineFragment& f = fragmentOrThrow(index);
    return {f.start(), f.end()};
}

std::pair<qint32, qint32> Timeline::getElementFadeTimes(quint32 index) const
{
    const TimelineFragment& f = fragmentOrThrow(index);
    const qint32 type = f.getTimelineEl().type();
    if (type >= 300 && type <= 303) {
        const float seconds = daliFadeTimeSeconds(f.getTimelineEl().parameters.daliFadeCode());
        // The table's values are decimal fractions that a float holds just below their value.
        return {qint32(double(seconds) * 1000.0 + 0.001), 0};
    }
    return {f.fadeIn(), f.fadeOut()};
}

qint32 Timeline::getElementFadeIn(quint32 index) const
{
    return fragmentOrThrow(index).fadeIn();
}

qint32 Timeline::getElementFadeOut(quint32 index) const
{
    return fragmentOrThrow(index).fadeOut();
}

qint32 Timeline::getElementType(quint32 index) const
{
    return fragmentOrThrow(index).getTimelineEl().type();
}

quint32 Timeline::getElementFrameArray(quint32 index) const
{
    return fragmentOrThrow(index).getFrameArray();
}

boost::dynamic_bitset<> Timeline::getElementIndexMask() const
{
    boost::dynamic_bitset<> mask(std::size_t(m_elements.highestIndex() + 1));
    for (const auto& [time, point] : m_sequence) {
        Q_UNUSED(time);
        for (quint32 index : point.starts)
            if (index < mask.size())
                mask.set(index);
    }
    return mask;
}

boost::dynamic_bitset<> Timeline::getFrameArrayMask(quint32 bitCount) const
{
    boost::dynamic_bitset<> mask(bitCount);
    for (const TimelineFragment& f : m_elements)
        if (f.getTimelineEl().isLinkable() && f.getFrameArray() < bitCount)
            mask.set(f.getFrameArray());
    return mask;
}

void Timeline::forEachElement(const std::function<void(quint32 index)>& callback) const
{
    for (const auto& [time, point] : m_sequence) {
        Q_UNUSED(time);
        for (quint32 index : point.starts)
            callback(index);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequence

const SequencePoint* Timeline::getSequencePoint(qint32 time) const
{
    const auto found = m_sequence.find(time);
    return found == m_sequence.end() ? nullptr : &found->second;
}

qint32 Timeline::getSequenceEnd() const
{
    return m_sequence.empty() ? 0 : m_sequence.rbegin()->first;
}

qint32 Timeline::getContentEnd() const
{
    return m_sequence.empty() ? 1000 : m_sequence.rbegin()->first;
}

std::map<qint32, std::pair<qint32, qint32>> Timeline::getRowTimeMap(FixOrGroupKey rowKey) const
{
    std::map<qint32, std::pair<qint32, qint32>> result;
    for (const auto& [time, point] : m_sequence) {
        qint32 starting = -1;
        qint32 ending = -1;
        for (quint32 index : point.starts) {
            const TimelineFragment* f = m_elements.find(index);
            if (f && f->hasLinkedRow(rowKey)) {
                starting = qint32(index);
                break;
            }
        }
        for (quint32 index : point.ends) {
            const TimelineFragment* f = m_elements.find(index);
            if (f && f->hasLinkedRow(rowKey)) {
                ending = qint32(index);
                break;
            }
        }
        if (starting != -1 || ending != -1)
            result[time] = {starting, ending};
    }
    return result;
}

bool Timeline::hasElementOnRow(FixOrGroupKey rowKey) const
{
    for (const auto& [time, point] : m_sequence) {
        Q_UNUSED(time);
        for (quint32 index : point.starts) {
            const TimelineFragment* f = m_elements.find(index);
            if (f && f->hasLinkedRow(rowKey))
                return true;
        }
    }
    return false;
}

std::pair<qint32, qint32>
Timeline::findNeighbourEvents(qint32 time, const std::function<bool(quint32 id, bool isMarker)>& ignore) const
{
    auto hasItem = [&](const SequencePoint& p) {
        for (quint32 i : p.starts)
            if (!ignore(i, false))
                return true;
        for (quint32 i : p.ends)
            if (!ignore(i, false))
                return true;
        if (p.flagId != None && !ignore(p.flagId, true))
            return true;
        if (p.waypointId != None && !ignore(p.waypointId, true))
            return true;
        return false;
    };
    qint32 previous = 0;
    qint32 next = 2147483647;
    const auto split = m_sequence.lower_bound(time);
    for (auto it = split; it != m_sequence.begin();) {
        --it;
        if (hasItem(it->second)) {
            previous = it->first;
            break;
        }
    }
    for (auto it = split; it != m_sequence.end(); ++it)
        if (hasItem(it->second)) {
            next = it->first;
            break;
        }
    return {previous, next};
}

bool Timeline::isFollowedOnAllRows(quint32 index) const
{
    const TimelineFragment& f = fragmentOrThrow(index);
    const auto& rows = f.getTimelineEl().linkedRows;
    if (rows.empty())
        return true;
    const SequencePoint* point = getSequencePoint(f.end());
    if (!point)
        return false;
    for (const FixOrGroupKey& row : rows) {
        bool covered = false;
        for (quint32 i : point->starts) {
            const TimelineFragment* next = m_elements.find(i);
            if (next && next->hasLinkedRow(row)) {
                covered = true;
                break;
            }
        }
        if (!covered)
            return false;
    }
    return true;
}

SequencePoint& Timeline::pointAt(qint32 time)
{
    return m_sequence[time];
}

void Timeline::erasePointIfEmpty(qint32 time)
{
    const auto found = m_sequence.find(time);
    if (found != m_sequence.end() && found->second.isEmpty())
        m_sequence.erase(found);
}

void Timeline::addElementToSequence(quint32 index, qint32 start, qint32 end)
{
    if (!m_sequence.count(start))
        NIMBET_TRAP(start % 10);
    pointAt(start).starts.push_back(index);
    if (!m_sequence.count(end))
        NIMBET_TRAP(end % 10);
    pointAt(end).ends.push_back(index);
}

void Timeline::removeElementFromSequence(quint32 index, qint32 start, qint32 end, ChangeKeys& keys)
{
    auto removeFrom = [&](qint32 time, bool isStart) {
        const auto found = m_sequence.find(time);
        if (found == m_sequence.end())
            return;
        auto& list = isStart ? found->second.starts : found->second.ends;
        const auto at = std::find(list.begin(), list.end(), index);
        if (at != list.end())
            list.erase(at);
        if (found->second.isEmpty())
            m_sequence.erase(found);
    };
    removeFrom(start, true);
    removeFrom(end, false);
    addTimeKey(keys, start);
    addTimeKey(keys, end);
}

void Timeline::moveElementBoundary(bool isStart, quint32 index, qint32 oldTime, qint32 newTime, ChangeKeys& keys)
{
    const qint32 previousEnd = getSequenceEnd();
    const auto iOldPoint = m_sequence.find(oldTime);
    NIMBET_TRAP(iOldPoint == m_sequence.end());
    auto& oldList = isStart ? iOldPoint->second.starts : iOldPoint->second.ends;
    const auto at = std::find(oldList.begin(), oldList.end(), index);
    if (at != oldList.end())
        oldList.erase(at);
    if (!m_sequence.count(newTime))
        NIMBET_TRAP(newTime % 10);
    SequencePoint& target = pointAt(newTime);
    (isStart ? target.starts : target.ends).push_back(index);
    erasePointIfEmpty(oldTime);
    addTimeKey(keys, oldTime);
    addTimeKey(keys, newTime);
    if (m_options.flags & TimelineOptions::EndLinkedContent) {
        const qint32 newEnd = getSequenceEnd();
        if (newEnd != previousEnd)
            addTimeKey(keys, std::min(previousEnd, newEnd));
        if (isStart && (oldTime == 0 || newTime == 0))
            addTimeKey(keys, newEnd);
    }
}

void Timeline::setFlagPoint(qint32 time, quint32 flagId, ChangeKeys& keys)
{
    if (!m_sequence.count(time))
        NIMBET_TRAP(time % 10);
    pointAt(time).flagId = flagId;
    addTimeKey(keys, time);
}

void Timeline::setWaypointPoint(qint32 time, quint32 waypointId, ChangeKeys& keys)
{
    if (!m_sequence.count(time))
        NIMBET_TRAP(time % 10);
    pointAt(time).waypointId = waypointId;
    addTimeKey(keys, time);
}

void Timeline::clearFlagPoint(qint32 time, ChangeKeys& keys)
{
    const auto found = m_sequence.find(time);
    if (found == m_sequence.end())
        return;
    found->second.flagId = None;
    erasePointIfEmpty(time);
    addTimeKey(keys, time);
}

void Timeline::clearWaypointPoint(qint32 time, ChangeKeys& keys)
{
    const auto found = m_sequence.find(time);
    if (found == m_sequence.end())
        return;
    found->second.waypointId = None;
    erasePointIfEmpty(time);
    addTimeKey(keys, time);
}

void Timeline::setLoopPoint(ChangeKeys& keys)
{
    if (!m_abLoop.isSet())
        return;
    const qint32 end = cut10(m_abLoop.end);
    const qint32 start = cut10(m_abLoop.start);
    pointAt(end).loopTo = start;
    addTimeKey(keys, end);
}

// ---------------------------------------------------------------------------------------------
// Rows

quint32 Timeline::addRow()
{
    const quint32 id = m_rows.empty() ? 0 : m_rows.back() + 1;
    if (id > MaxRowId)
        return None;
    m_rows.push_back(id);
    return id;
}

void Timeline::insertRowBeforeLast(quint32 id)
{
    if (m_rows.empty())
        m_rows.push_back(id);
    else
        m_rows.insert(m_rows.end() - 1, id);
}

void Timeline::removeRow(quint32 id)
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), id);
    if (found != m_rows.end())
        m_rows.erase(found);
}

bool Timeline::isLastRow(quint32 id) const
{
    return !m_rows.empty() && m_rows.back() == id;
}

quint32 Timeline::getLastRow() const
{
    return m_rows.empty() ? None : m_rows.back();
}

// ---------------------------------------------------------------------------------------------
// Text slots

quint16 Timeline::allocateTextSlot(quint32 elementIndex)
{
    for (quint16 slot = 0; slot < TextSlotCount; ++slot) {
        if (m_freeTextSlots.test(slot)) {
            m_freeTextSlots.reset(slot);
            m_textSlots[slot] = qint32(elementIndex);
            return slot;
        }
    }
    return NoTextSlot;
}

void Timeline::freeTextSlot(quint16 slot)
{
    if (slot >= TextSlotCount)
        return;
    m_freeTextSlots.set(slot);
    m_textSlots.erase(slot);
}

qint32 Timeline::getTextSlotElement(quint16 slot) const
{
    const auto found = m_textSlots.find(slot);
    return found == m_textSlots.end() ? -1 : found->second;
}
