// Element editing under the placement rules: every time on the 10 ms grid, elements at least
// 100 ms long, nothing beyond 24 hours, and no two elements overlapping on a shared row (a move
// stops at the first element in the way instead of failing).

#include "programming/Timeline.h"

#include "programming/FrameArray.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliVocabulary.h"
#include "nimbet_core/Assert.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>

namespace {

int cut10(int time)
{
    return (time / 10) * 10;
}

} // namespace

void Timeline::markEndChange(qint32 previousEnd, bool startsAtZero, ChangeKeys& keys)
{
    if (!(m_options.flags & TimelineOptions::EndLinkedContent))
        return;
    const qint32 newEnd = getSequenceEnd();
    if (newEnd != previousEnd)
        addTimeKey(keys, std::min(previousEnd, newEnd));
    if (startsAtZero)
        addTimeKey(keys, newEnd);
}

quint32 Timeline::addElement(const TimelineEl& element, int start, int end, int fadeIn, int fadeOut,
                             quint32 requestedIndex, quint32 frameArray, ChangeKeys& keys)
{
    NIMBET_TRAP(end > properties().getLength());
    if (m_elements.size() >= MaxElements)
        throw std::runtime_error("Unable to create any more elements on timeline");
    // An index that cannot be given is refused before anything changes.
    if (requestedIndex != NoId
        && (requestedIndex >= MaxElements || m_elements.exists(requestedIndex)))
        throw std::runtime_error("Unable to create any more elements on timeline");

    TimelineEl data = element;
    quint16 slot = NoTextSlot;
    if (data.type() == TextElementType) {
        slot = allocateTextSlot(0);
        if (slot == NoTextSlot)
            throw std::runtime_error("Unable to create any more dynamic text elements on timeline");
        data.parameters.setTextSlot(slot);
        addTextSlotKey(keys, slot);
    }
    const qint32 previousEnd = getSequenceEnd();
    auto fragment = std::make_unique<TimelineFragment>(data, frameArray, start, end, fadeIn, fadeOut);
    const quint32 index = m_elements.add(fragment, requestedIndex == NoId ? -1 : qint64(requestedIndex));
    if (index == ElementStorage::NoIndex) {
        if (slot != NoTextSlot)
            freeTextSlot(slot);
        throw std::runtime_error("Unable to create any more elements on timeline");
    }
    if (slot != NoTextSlot)
        m_textSlots[slot] = qint32(index);

    addElementToSequence(index, start, end);
    addTimeKey(keys, start);
    addTimeKey(keys, end);
    if (data.isLinkable())
        addFrameArrayKey(keys, frameArray, index);
    markEndChange(previousEnd, start == 0, keys);
    return index;
}

void Timeline::eraseElementFromStorage(quint32 index)
{
    m_elements.erase(index);
    m_labels.erase(index);
}

void Timeline::removeElement(quint32 index, ChangeKeys& keys)
{
    const TimelineFragment& f = fragmentOrThrow(index);
    if (f.getTimelineEl().type() == TextElementType) {
        const quint16 slot = f.getTimelineEl().parameters.textSlot();
        if (slot < TextSlotCount && getTextSlotElement(slot) == qint32(index)) {
            freeTextSlot(slot);
            addTextSlotKey(keys, slot);
        }
    }
    const qint32 previousEnd = getSequenceEnd();
    const qint32 start = f.start();
    removeElementFromSequence(index, start, f.end(), keys);
    markEndChange(previousEnd, start == 0, keys);
    eraseElementFromStorage(index);
}

void Timeline::setElement(quint32 index, const TimelineEl& element, quint32 frameArray, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    const bool wasText = f.getTimelineEl().type() == TextElementType;
    const bool isText = element.type() == TextElementType;
    TimelineEl edit = element;
    if (wasText || isText) {
        const quint16 oldSlot = f.getTimelineEl().parameters.textSlot();
        if (wasText && !isText) {
            if (oldSlot < TextSlotCount) {
                freeTextSlot(oldSlot);
                addTextSlotKey(keys, oldSlot);
            }
        } else if (wasText && isText) {
            edit.parameters.setTextSlot(oldSlot);
            if (oldSlot < TextSlotCount)
                addTextSlotKey(keys, oldSlot);
        } else {
            const quint16 slot = allocateTextSlot(index);
            if (slot == NoTextSlot)
                throw std::runtime_error("Unable to create any more dynamic text elements on timeline");
            edit.parameters.setTextSlot(slot);
            addTextSlotKey(keys, slot);
        }
    }
    const bool renew = f.setElement(edit, frameArray);
    if (isText && !wasText)
        f.getTimelineEl().parameters.setTextSlot(edit.parameters.textSlot());
    addTimeKey(keys, f.start());
    addTimeKey(keys, f.end());
    if (renew)
        markFrameArray(index, f.getFrameArray(), keys);
}

bool Timeline::canMoveStart(const TimelineFragment& fragment, int* t, qint32* blocker) const
{
    const qint32 s = fragment.start();
    const qint32 e = fragment.end();
    *t = cut10(*t);
    if (*t > MaxLength)
        *t = s - e + MaxLength;
    // A start before the beginning of the timeline is kept at 0.
    if (*t < 0)
        *t = 0;
    if (*t == s)
        return false;
    if (*t < s) {
        auto it = m_sequence.find(s);
        if (it == m_sequence.end() || it == m_sequence.begin())
            return true;
        for (;; --it) {
            if (it->first <= *t)
                break;
            for (quint32 i : it->second.ends) {
                const TimelineFragment* other = m_elements.find(i);
                if (other && other != &fragment && fragment.sharesLinkedRow(*other)) {
                    if (blocker)
                        *blocker = qint32(i);
                    *t = it->first;
                    return true;
                }
            }
            if (it == m_sequence.begin())
                break;
        }
        return true;
    }
    const qint32 m = e - MinElementLength;
    if (s == m)
        return false;
    if (*t > m)
        *t = m;
    return true;
}

bool Timeline::canMoveEnd(const TimelineFragment& fragment, int* t, qint32* blocker, bool apply)
{
    const qint32 s = fragment.start();
    const qint32 e = fragment.end();
    *t = cut10(*t);
    if (*t > getLength()) {
        *t = std::max(std::min(*t, MaxLength), MinElementLength);
        if (apply)
            setLength(*t);
    }
    if (*t == e)
        return false;
    if (*t > e) {
        for (auto it = m_sequence.find(e); it != m_sequence.end() && it->first < *t; ++it) {
            for (quint32 i : it->second.starts) {
                const TimelineFragment* other = m_elements.find(i);
                if (other && other != &fragment && fragment.sharesLinkedRow(*other)) {
                    if (blocker)
                        *blocker = qint32(i);
                    *t = it->first;
                    return true;
                }
            }
        }
        return true;
    }
    if (e == s + MinElementLength)
        return false;
    if (*t < s + MinElementLength)
        *t = s + MinElementLength;
    return true;
}

bool Timeline::setElementStartTime(quint32 index, int* time, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    const auto& rows = f.getTimelineEl().linkedRows;
    if (!rows.empty())
        NIMBET_TRAP(rows.begin()->kind() == 6);
    bool moved = false;
    if (canMoveStart(f, time, nullptr)) {
        const qint32 old = f.start();
        f.setStart(*time);
        moveElementBoundary(true, index, old, *time, keys);
        *time = old;
        moved = true;
    }
    if (f.getFrameArray() != TimelineFragment::NoFrameArray)
        markFrameArray(index, f.getFrameArray(), keys);
    return moved;
}

int Timeline::setElementEndTime(quint32 index, int* time, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    int result = 0;
    if (canMoveEnd(f, time, nullptr, true)) {
        const qint32 old = f.end();
        f.setEnd(quint32(*time));
        moveElementBoundary(false, index, old, *time, keys);
        addTimeKey(keys, f.start());
        *time = old;
        const qint32 type = f.getTimelineEl().type();
        result = (type == 2 || type == 6) ? 9 : 1;
    }
    if (f.getFrameArray() != TimelineFragment::NoFrameArray)
        markFrameArray(index, f.getFrameArray(), keys);
    return result;
}

bool Timeline::moveElement(quint32 index, int* newStart, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    const qint32 s = f.start();
    const qint32 e = f.end();
    const qint32 d = ((e - s) / 10) * 10;
    if (*newStart < s) {
        if (!canMoveStart(f, newStart, nullptr))
            return false;
    } else {
        int t = *newStart + d;
        if (!canMoveEnd(f, &t, nullptr, true))
            return false;
        *newStart = t - d;
    }
    const qint32 target = *newStart;
    f.moveStart(target);
    moveElementBoundary(true, index, s, f.start(), keys);
    moveElementBoundary(false, index, e, f.end(), keys);
    *newStart = s;
    return true;
}

qint32 Timeline::findMoveBlocker(quint32 index, int newStart) const
{
    const TimelineFragment& f = fragmentOrThrow(index);
    qint32 blocker = -1;
    const qint32 s = f.start();
    const qint32 e = f.end();
    if (newStart < s) {
        int t = newStart;
        canMoveStart(f, &t, &blocker);
    } else {
        int t = newStart + (e - s) - ((e - s) % 10);
        // A query only: the length is not changed.
        const_cast<Timeline*>(this)->canMoveEnd(f, &t, &blocker, false);
    }
    return blocker;
}

void Timeline::moveElements(std::map<quint32, qint32>& moves, std::map<quint32, qint32>& results, int* minStart,
                            int* maxEnd, ChangeKeys& keys)
{
    *minStart = INT_MAX;
    *maxEnd = 0;
    std::map<quint32, qint32> oldStarts;
    while (!moves.empty()) {
        auto it = moves.begin();
        // Follow the chain of blockers that are themselves to be moved; an element met again
        // closes a cycle, and the element reached is then moved as far as it can go.
        std::set<quint32> visited{it->first};
        for (;;) {
            const qint32 blocker = findMoveBlocker(it->first, it->second);
            if (blocker < 0)
                break;
            const auto next = moves.find(quint32(blocker));
            if (next == moves.end() || !visited.insert(next->first).second)
                break;
            it = next;
        }
        const quint32 index = it->first;
        int start = it->second;
        if (moveElement(index, &start, keys)) {
            results[index] = 1;
            oldStarts[index] = start;
        }
        const TimelineFragment& f = fragmentOrThrow(index);
        *minStart = std::min(*minStart, int(f.start()));
        *maxEnd = std::max(*maxEnd, int(f.end()));
        moves.erase(it);
    }
    moves = std::move(oldStarts);
}

bool Timeline::setElementFadeIn(quint32 index, int* time, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    if (*time > MaxLength)
        *time = 0;
    if (*time == f.fadeIn())
        return false;
    f.setFadeIn(*time);
    addTimeKey(keys, f.start());
    return true;
}

bool Timeline::setElementFadeOut(quint32 index, int* time, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    if (*time > MaxLength)
        *time = 0;
    const qint32 end = f.end();
    bool limited = false;
    for (auto it = m_sequence.find(end); it != m_sequence.end() && qint64(it->first) < qint64(end) + *time; ++it) {
        for (quint32 i : it->second.starts) {
            const TimelineFragment* other = m_elements.find(i);
            if (other && other != &f && f.sharesLinkedRow(*other)) {
                *time = it->first - end;
                limited = true;
                break;
            }
        }
        if (limited)
            break;
    }
    if (!limited)
        *time = std::min(*time, getLength() - end);
    if (*time == f.fadeOut())
        return false;
    f.setFadeOut(*time);
    addTimeKey(keys, end);
    return true;
}

void Timeline::addElementLinkedRow(quint32 index, FixOrGroupKey key, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    f.addLinkedRow(key);
    addTimeKey(keys, f.start());
    addTimeKey(keys, f.end());
    if (f.getFrameArray() != TimelineFragment::NoFrameArray)
        markFrameArray(index, f.getFrameArray(), keys);
}

void Timeline::removeElementLinkedRow(quint32 index, FixOrGroupKey key, ChangeKeys& keys)
{
    TimelineFragment& f = fragmentOrThrow(index);
    f.removeLinkedRow(key);
    addTimeKey(keys, f.start());
    addTimeKey(keys, f.end());
    if (f.getFrameArray() != TimelineFragment::NoFrameArray)
        markFrameArray(index, f.getFrameArray(), keys);
}

void Timeline::setElementTarget(quint32 index, qint32 value)
{
    fragmentOrThrow(index).setControllerTarget(value);
}

bool Timeline::lookHoldsAnything() const
{
    return !m_look.entries.empty() || !m_look.daliElements.empty() || !m_look.fragments.empty()
           || !m_look.sequences.empty() || !m_look.keyedMasks.empty();
}

int Timeline::getLookFadeTime() const
{
    return m_look.getFadeTime() * 10;
}

void Timeline::setLookFadeTime(int* time, ChangeKeys& keys)
{
    if (*time > MaxLength)
        *time = 0;
    const int value = *time / 10;
    const int previous = m_look.getFadeTime();
    if (value == previous)
        return;
    m_look.setFadeTime(value);
    // The caller keeps what undoes the change.
    *time = previous * 10;
    if (!m_look.entries.empty())
        m_look.computeFixtureOrder();
    const quint8 code = daliFadeTimeCode(value);
    for (auto& [key, dali] : m_look.daliElements) {
        Q_UNUSED(key);
        dali.fadeCode = code;
    }
    if (lookHoldsAnything())
        addTimeKey(keys, 0);
}

void Timeline::markFrameArray(quint32 index, quint32 frameArray, ChangeKeys& keys)
{
    if (Archive::isEditing()) {
        Archive::ObjectPtr object = Archive::editObject(FrameArray::ArrayId, frameArray);
        if (FrameArray* frames = object.as<FrameArray>())
            frames->renewUuid(-1);
    }
    addFrameArrayKey(keys, frameArray, index);
}

void Timeline::remapRowTargets(const std::map<quint16, quint32>& controllerTargets)
{
    for (TimelineFragment& f : m_elements) {
        const auto& rows = f.getTimelineEl().linkedRows;
        if (rows.empty() || rows.begin()->kind() != 10)
            continue;
        const auto found = controllerTargets.find(rows.begin()->number());
        if (found != controllerTargets.end())
            f.setControllerTarget(qint32(found->second));
    }
}

void remapRowTargets(Timeline& timeline, const std::map<quint16, quint32>& controllerTargets)
{
    timeline.remapRowTargets(controllerTargets);
}
