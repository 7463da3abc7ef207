#pragma once
// One show of the project: elements on rows along a time axis of up to 24 hours, with flags,
// waypoint sections, an A-B loop region, element labels, a base look and the playback settings.
// Every time inside a timeline is a multiple of 10 ms. The sequence is a derived index of every
// time at which something happens; it is rebuilt after loading and kept current by every edit,
// and each edit reports what it touched as change keys for the frame-array build.

#include "programming/ChangeKeys.h"
#include "programming/Look.h"
#include "programming/TimelineFragment.h"

#include "containers/sortvector.h"
#include "model/FreeUserNumbers.h"
#include "model/UserObjectId.h"

#include <QtCore/QString>

#include <bitset>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class TimelineProperties {
public:
    static constexpr quint32 ArchiveTypeId = 102;

    quint32 getBackgroundColour() const { return m_background; }
    void setBackgroundColour(quint32 colour) { m_background = colour; }
    bool areFlagPolesVisible() const { return m_flagPoles; }
    void setFlagPolesVisible(bool visible) { m_flagPoles = visible; }
    qint32 getLength() const { return m_length; }
    void setLengthValue(qint32 length) { m_length = length; }
    quint16 getTimecodeFormat() const { return m_timecodeFormat; }
    void setTimecodeFormat(quint16 format) { m_timecodeFormat = format > 4 ? 4 : format; }

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TimelineProperties&, const TimelineProperties&) = default;

private:
    quint32 m_background = 0xFFFFFFFFu;
    bool m_flagPoles = false;
    qint32 m_length = 0;
    quint16 m_timecodeFormat = 4;
};

struct TimelineOptions {
    static constexpr quint32 ArchiveTypeId = 175;
    static constexpr quint32 HoldingAtEnd = 0x2;
    static constexpr quint32 Looping = 0x4;
    static constexpr quint32 AutoReleaseAtEnd = 0x8;
    static constexpr quint32 ReleaseInRealTime = 0x10;
    static constexpr quint32 EndLinkedContent = 0x20;
    static constexpr quint32 MusicEnabled = 0x40;

    quint32 flags = 0;
    qint16 priority = 0;
    qint32 reserved = 200;
    quint16 audioBand = 2;
    quint16 audioChannel = 0;
    bool audioPeak = false;
    quint16 tempo = 120;
    quint8 beatsPerBar = 4;
    quint8 beatUnit = 4;
    quint8 timeSource = 0;
    qint32 timeOffset = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TimelineOptions&, const TimelineOptions&) = default;
};

struct WaypointEntry {
    static constexpr quint32 ArchiveTypeId = 333;
    quint8 event = 255;
    qint16 offset = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const WaypointEntry&, const WaypointEntry&) = default;
};

struct WaypointSection {
    static constexpr quint32 ArchiveTypeId = 332;
    qint32 start = 2147483647;
    qint32 end = 2147483647;
    std::map<quint16, WaypointEntry> entries;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const WaypointSection&, const WaypointSection&) = default;
};

struct AbLoopRegion {
    static constexpr quint32 ArchiveTypeId = 623;
    qint32 start = 2147483647;
    qint32 end = 2147483647;

    bool isSet() const { return start != 2147483647 && end != 2147483647; }
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const AbLoopRegion&, const AbLoopRegion&) = default;
};

struct SequencePoint {
    std::vector<quint32> starts;
    std::vector<quint32> ends;
    quint32 flagId = 0xFFFFFFFFu;
    quint32 waypointId = 0xFFFFFFFFu;
    qint32 loopTo = 2147483647;

    bool isEmpty() const
    {
        return starts.empty() && ends.empty() && flagId == 0xFFFFFFFFu && waypointId == 0xFFFFFFFFu
               && loopTo == 2147483647;
    }
};

// One problem the repair after loading found and mended.
struct TimelineRepairIssue {
    enum Reason : qint32 {
        StartMoved = 0,
        EndMoved = 1,
        TakenOffRow = 2,
        InvalidMediaClip = 3,
        // Stored times off the 10 ms grid, reversed, shorter than 100 ms or beyond 24 hours.
        TimesCorrected = 4,
    };
    FixOrGroupKey row;
    qint32 elementType = -1;
    qint32 start = 0;
    qint32 end = 0;
    qint32 reason = 0;
    friend bool operator==(const TimelineRepairIssue&, const TimelineRepairIssue&) = default;
};
using TimelineIssueMap = std::map<quint32, std::vector<TimelineRepairIssue>>;

// (time, id) pairs unique by time and by id.
class TimedIdSet {
public:
    // False (and nothing changes) when the time or the id is already present.
    bool insert(qint32 time, quint32 id);
    bool eraseId(quint32 id);
    qint32 timeOf(quint32 id) const;
    quint32 idAt(qint32 time) const;
    bool hasId(quint32 id) const { return m_byId.count(id) != 0; }
    bool empty() const { return m_byTime.empty(); }
    std::size_t size() const { return m_byTime.size(); }
    void clear()
    {
        m_byTime.clear();
        m_byId.clear();
    }
    const std::map<qint32, quint32>& byTime() const { return m_byTime; }
    const std::map<quint32, qint32>& byId() const { return m_byId; }
    friend bool operator==(const TimedIdSet&, const TimedIdSet&) = default;

private:
    std::map<qint32, quint32> m_byTime;
    std::map<quint32, qint32> m_byId;
};

class Timeline : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 110;
    static constexpr quint32 ArrayId = 14;
    static constexpr qint32 MaxLength = 86400000;
    static constexpr qint32 MinElementLength = 100;
    static constexpr quint32 MaxElements = 16384;
    static constexpr quint32 MaxRowId = 1023;
    static constexpr quint16 TextSlotCount = 100;
    static constexpr quint16 NoTextSlot = 0xFFFF;
    static constexpr quint32 NoId = 0xFFFFFFFFu;
    static constexpr qint32 NoTime = 2147483647;
    static constexpr qint32 TextElementType = 208;
    using SectionMap = std::map<quint16, WaypointSection>;
    using ElementStorage = sortvector<TimelineFragment>;

    Timeline();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Timeline* clone() const override { return new Timeline(*this); }

    // ---- Properties and options
    const UserObjectId& userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId& id) { m_userObjectId = id; }
    QString getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }
    quint32 getPlaybackGroup() const { return m_playbackGroup; }
    void setPlaybackGroup(quint32 group) { m_playbackGroup = group; }
    const TimelineProperties& properties() const { return m_properties; }
    const TimelineOptions& options() const { return m_options; }
    TimelineOptions& options() { return m_options; }
    quint32 getBackgroundColour() const { return m_properties.getBackgroundColour(); }
    void setBackgroundColour(quint32 colour) { m_properties.setBackgroundColour(colour); }
    bool areFlagPolesVisible() const { return m_properties.areFlagPolesVisible(); }
    void setFlagPolesVisible(bool visible) { m_properties.setFlagPolesVisible(visible); }
    quint16 getTimecodeFormat() const { return m_properties.getTimecodeFormat(); }
    void setTimecodeFormat(quint16 format) { m_properties.setTimecodeFormat(format); }
    bool getEditsLocked() const { return m_editsLocked; }
    void setEditsLocked(bool locked) { m_editsLocked = locked; }
    bool isHoldingAtEnd() const { return m_options.flags & TimelineOptions::HoldingAtEnd; }
    void setHoldingAtEnd(bool on) { setOptionBit(TimelineOptions::HoldingAtEnd, on); }
    bool isLooping() const { return m_options.flags & TimelineOptions::Looping; }
    void setLooping(bool on) { setOptionBit(TimelineOptions::Looping, on); }
    bool isAutoReleaseAtEnd() const { return m_options.flags & TimelineOptions::AutoReleaseAtEnd; }
    void setAutoReleaseAtEnd(bool on) { setOptionBit(TimelineOptions::AutoReleaseAtEnd, on); }
    int getTimecodeFrameRate() const;
    qint32 getLength() const { return m_properties.getLength(); }
    // Cut to 10 ms and kept within 100 ms to 24 hours.
    void setLength(int ms);
    static int astroEventTime(quint8 event, int offsetMinutes);

    const Look& look() const { return m_look; }
    Look& look() { return m_look; }

    // ---- Elements (operations marked "throws" raise std::runtime_error "element doesn't exist")
    quint32 getElementCount() const { return m_elements.size(); }
    bool elementExists(quint32 index) const { return m_elements.exists(index); }
    const TimelineFragment* findElement(quint32 index) const { return m_elements.find(index); }
    const ElementStorage& elements() const { return m_elements; }
    const TimelineEl& getElement(quint32 index) const;
    const TimelineEl& getElementData(quint32 index) const { return getElement(index); }
    std::pair<qint32, qint32> getElementTimes(quint32 index) const;
    std::pair<qint32, qint32> getElementFadeTimes(quint32 index) const;
    qint32 getElementFadeIn(quint32 index) const;
    qint32 getElementFadeOut(quint32 index) const;
    qint32 getElementType(quint32 index) const;
    quint32 getElementFrameArray(quint32 index) const;
    boost::dynamic_bitset<> getElementIndexMask() const;
    boost::dynamic_bitset<> getFrameArrayMask(quint32 bitCount) const;
    void forEachElement(const std::function<void(quint32 index)>& callback) const;

    // ---- Sequence
    const std::map<qint32, SequencePoint>& sequence() const { return m_sequence; }
    const SequencePoint* getSequencePoint(qint32 time) const;
    qint32 getSequenceEnd() const;
    qint32 getContentEnd() const;
    std::map<qint32, std::pair<qint32, qint32>> getRowTimeMap(FixOrGroupKey rowKey) const;
    bool hasElementOnRow(FixOrGroupKey rowKey) const;
    std::pair<qint32, qint32> findNeighbourEvents(qint32 time,
                                                  const std::function<bool(quint32 id, bool isMarker)>& ignore) const;
    bool isFollowedOnAllRows(quint32 index) const;

    void addElementToSequence(quint32 index, qint32 start, qint32 end);
    void removeElementFromSequence(quint32 index, qint32 start, qint32 end, ChangeKeys& keys);
    void moveElementBoundary(bool isStart, quint32 index, qint32 oldTime, qint32 newTime, ChangeKeys& keys);
    void setFlagPoint(qint32 time, quint32 flagId, ChangeKeys& keys);
    void setWaypointPoint(qint32 time, quint32 waypointId, ChangeKeys& keys);
    void clearFlagPoint(qint32 time, ChangeKeys& keys);
    void clearWaypointPoint(qint32 time, ChangeKeys& keys);
    void setLoopPoint(ChangeKeys& keys);

    // ---- Rows
    const std::vector<quint32>& rows() const { return m_rows; }
    quint32 addRow();
    void insertRowBeforeLast(quint32 id);
    void removeRow(quint32 id);
    bool isLastRow(quint32 id) const;
    quint32 getLastRow() const;

    // ---- Text slots
    quint16 allocateTextSlot(quint32 elementIndex);
    void freeTextSlot(quint16 slot);
    qint32 getTextSlotElement(quint16 slot) const;

    // ---- Element editing
    quint32 addElement(const TimelineEl& element, int start, int end, int fadeIn, int fadeOut,
                       quint32 requestedIndex, quint32 frameArray, ChangeKeys& keys);
    void removeElement(quint32 index, ChangeKeys& keys);
    void setElement(quint32 index, const TimelineEl& element, quint32 frameArray, ChangeKeys& keys);
    bool setElementStartTime(quint32 index, int* time, ChangeKeys& keys);
    int setElementEndTime(quint32 index, int* time, ChangeKeys& keys);
    bool moveElement(quint32 index, int* newStart, ChangeKeys& keys);
    // A query: the timeline is not changed.
    qint32 findMoveBlocker(quint32 index, int newStart) const;
    void moveElements(std::map<quint32, qint32>& moves, std::map<quint32, qint32>& results, int* minStart,
                      int* maxEnd, ChangeKeys& keys);
    bool setElementFadeIn(quint32 index, int* time, ChangeKeys& keys);
    bool setElementFadeOut(quint32 index, int* time, ChangeKeys& keys);
    void addElementLinkedRow(quint32 index, FixOrGroupKey key, ChangeKeys& keys);
    void removeElementLinkedRow(quint32 index, FixOrGroupKey key, ChangeKeys& keys);
    void setElementTarget(quint32 index, qint32 value);
    int getLookFadeTime() const;
    void setLookFadeTime(int* time, ChangeKeys& keys);
    void markFrameArray(quint32 index, quint32 frameArray, ChangeKeys& keys);
    // Placement checks behind the moves. `t` goes in as the wanted time and comes out as the
    // time the move may reach; `blocker` (when given) receives the index of a stopping element.
    // canMoveEnd lengthens the timeline for an end past its length only when `apply` is set.
    bool canMoveStart(const TimelineFragment& fragment, int* t, qint32* blocker) const;
    bool canMoveEnd(const TimelineFragment& fragment, int* t, qint32* blocker, bool apply);

    // ---- Flags and labels
    const TimedIdSet& flags() const { return m_flags; }
    quint32 addFlag(int time, quint32 id, ChangeKeys& keys, quint32 userNumber = 0);
    bool removeFlag(quint32 id, ChangeKeys& keys);
    bool moveFlag(quint32 id, int time, ChangeKeys& keys);
    quint32 getFlagAtTime(int time) const { return m_flags.idAt(time); }
    qint32 getFlagTime(quint32 id) const { return m_flags.timeOf(id); }
    QString getFlagName(quint32 id) const;
    void setFlagName(quint32 id, const QString& name);
    quint32 getFlagUserNumber(quint32 id) const;
    void setFlagUserNumber(quint32 id, quint32 number);
    bool isFlagUserNumberUsed(quint32 number) const { return !m_flagNumbers.isFree(number); }
    quint32 findFlagByUserNumber(quint32 number) const;
    std::map<quint32, QString> getFlagNames() const;
    QString getElementLabel(quint32 index) const;
    void setElementLabel(quint32 index, const QString& label);
    const std::map<quint32, QString>& elementLabels() const { return m_labels; }

    // ---- Waypoints and the A-B loop
    const TimedIdSet& waypoints() const { return m_waypoints; }
    const SectionMap& waypointSections() const { return m_sections; }
    quint16 addWaypointSection(int start, int end, quint16 id, ChangeKeys& keys);
    bool removeWaypointSection(quint16 id, std::map<quint32, qint32>& removed, ChangeKeys& keys);
    void restoreWaypointSection(quint16 id, const WaypointSection& section, const std::map<quint32, qint32>& waypoints,
                                ChangeKeys& keys);
    quint32 addWaypoint(quint8 event, qint16 offset, int time, quint16 sectionId, quint16 index, ChangeKeys& keys);
    bool removeWaypoint(quint32 id, ChangeKeys& keys);
    bool moveWaypoint(quint32 id, int time, ChangeKeys& keys);
    quint32 getWaypointAtTime(int time) const { return m_waypoints.idAt(time); }
    qint32 getWaypointTime(quint32 id) const { return m_waypoints.timeOf(id); }
    quint16 findSectionContaining(int time) const;
    bool sectionOverlaps(int start, int end) const;
    bool getWaypointMoveLimits(quint32 id, int* min, int* max) const;
    void getFreeRange(int time, int* min, int* max) const;
    bool hasWaypointWithEvent(quint8 event, qint16 offset) const;
    bool getWaypointSection(quint16 id, WaypointSection& out) const;
    quint8 getWaypointEvent(quint32 id) const;
    void setWaypointEvent(quint32 id, quint8 event);
    qint16 getWaypointOffset(quint32 id) const;
    void setWaypointOffset(quint32 id, qint16 offset);
    void setWaypoints(const TimedIdSet& waypoints, const SectionMap& sections, ChangeKeys& keys);
    const AbLoopRegion& abLoopRegion() const { return m_abLoop; }
    void setAbLoopRegion(AbLoopRegion region, ChangeKeys& keys);

    // ---- Repair after loading
    // Checks `isMediaClip` for the clip reference of media elements (missing clips are erased).
    void repair(const std::function<bool(quint32 clipId)>& isMediaClip, ChangeKeys& keys, TimelineIssueMap& issues);
    void remapRowTargets(const std::map<quint16, quint32>& controllerTargets);

private:
    TimelineFragment& fragmentOrThrow(quint32 index);
    const TimelineFragment& fragmentOrThrow(quint32 index) const;
    void setOptionBit(quint32 bit, bool on);
    void markEndChange(qint32 previousEnd, bool startsAtZero, ChangeKeys& keys);
    SequencePoint& pointAt(qint32 time);
    void erasePointIfEmpty(qint32 time);
    void eraseElementFromStorage(quint32 index);
    bool lookHoldsAnything() const;

    UserObjectId m_userObjectId;
    quint32 m_playbackGroup = 0xFFFFFFFFu;
    TimelineProperties m_properties;
    TimelineOptions m_options;
    bool m_editsLocked = false;
    Look m_look;
    ElementStorage m_elements{256, MaxElements};
    std::map<quint32, QString> m_labels;
    TimedIdSet m_flags;
    FreeUserNumbers m_flagNumbers{100000};
    std::map<quint32, UserObjectId> m_flagNames;
    TimedIdSet m_waypoints;
    SectionMap m_sections;
    AbLoopRegion m_abLoop;
    std::vector<quint32> m_rows;
    std::map<qint32, SequencePoint> m_sequence;
    std::map<quint16, qint32> m_textSlots;
    std::bitset<TextSlotCount> m_freeTextSlots;
};

// The result of the repair pass over a project's timelines.
struct TimelineRepairResult {
    std::map<quint32, ChangeKeys> keys;
    std::map<quint32, TimelineIssueMap> issues;
};

// Repairs every timeline of the database as the current edit sees it (an edit must be open),
// collects its change keys and issues and empties its companion cue list.
void repairAllTimelines(int databaseId, TimelineRepairResult& result);
void repairTimeline(Timeline& timeline, int databaseId, ChangeKeys& keys, TimelineIssueMap& issues);
void remapRowTargets(Timeline& timeline, const std::map<quint16, quint32>& controllerTargets);
