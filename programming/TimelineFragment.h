#pragma once
// One element of a timeline as the timeline stores it: its times, its content (rows and typed
// parameters) and the number of the frame array holding its pre-built output. Its index in the
// timeline's sorted vector is its identity.

#include "programming/TimelineEl.h"

#include "containers/sortvector.h"

class InStream;
class OutStream;

class TimelineFragment : public sortvector_el {
public:
    static constexpr quint32 ArchiveTypeId = 196;
    static constexpr qint32 NoTime = 0x7FFFFFFF;
    static constexpr quint32 NoFrameArray = 0xFFFFFFFFu;

    TimelineFragment() = default;
    TimelineFragment(const TimelineEl& element, quint32 frameArray, qint32 start, qint32 end, qint32 fadeIn,
                     qint32 fadeOut);

    TimelineFragment* clone() const override { return new TimelineFragment(*this); }

    TimelineEl& getTimelineEl() { return m_element; }
    const TimelineEl& getTimelineEl() const { return m_element; }

    void addLinkedRow(FixOrGroupKey key) { m_element.linkedRows.insert(key); }
    void removeLinkedRow(FixOrGroupKey key) { m_element.linkedRows.erase(key); }
    bool hasLinkedRow(FixOrGroupKey key) const { return m_element.linkedRows.count(key) != 0; }
    bool sharesLinkedRow(const TimelineFragment& other) const;

    qint32 start() const { return m_start; }
    qint32 end() const { return m_end; }
    qint32 fadeIn() const { return m_fadeIn; }
    qint32 fadeOut() const { return m_fadeOut; }
    void setStart(qint32 start) { m_start = start; }
    // Also shortens the per-step fade of stepped presets so that every step fits.
    void setEnd(quint32 end);
    // Moves the element keeping its duration.
    void moveStart(qint32 start);
    void setFadeIn(qint32 time) { m_fadeIn = time; }
    void setFadeOut(qint32 time) { m_fadeOut = time; }
    void setControllerTarget(qint32 target) { m_element.controllerTarget = target; }
    // Applies an edit record; true when the frame array must be renewed.
    bool setElement(const TimelineEl& edit, quint32 frameArray);

    quint32 getFrameArray() const { return m_frameArray; }
    void setFrameArray(quint32 frameArray) { m_frameArray = frameArray; }
    quint32 extraValue() const { return m_extra; }

    void read(InStream& in);
    void write(OutStream& out) const;

private:
    qint32 m_start = NoTime;
    qint32 m_end = NoTime;
    qint32 m_fadeIn = NoTime;
    qint32 m_fadeOut = NoTime;
    TimelineEl m_element;
    quint32 m_frameArray = NoFrameArray;
    quint32 m_extra = 30;
};
