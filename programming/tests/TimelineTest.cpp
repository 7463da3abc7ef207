#include "programming/Timeline.h"

#include "ProgrammingTestSupport.h"
#include "TestRecords.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

// Records standing in for the real ones of the element types whose fields the timeline reads.
struct SlotRecord {
    quint16 slot = 0xFFFF;
    quint32 text = 0;
    void read(InStream& in) { in >> slot >> text; }
    void write(OutStream& out) const { out << slot << text; }
    bool operator==(const SlotRecord& o) const { return slot == o.slot && text == o.text; }
    void mergeMixed(const SlotRecord&) {}
    void applyEdited(const SlotRecord& e) { slot = e.slot; text = e.text; }
    quint16 textSlot() const { return slot; }
    void setTextSlot(quint16 s) { slot = s; }
};

struct MediaRecord {
    quint32 clip = 0xFFFFFFFF;
    void read(InStream& in) { in >> clip; }
    void write(OutStream& out) const { out << clip; }
    bool operator==(const MediaRecord& o) const { return clip == o.clip; }
    void mergeMixed(const MediaRecord&) {}
    void applyEdited(const MediaRecord& e) { clip = e.clip; }
    quint32 mediaClipId() const { return clip; }
};

struct ChaseRecord {
    quint32 colours = 4;
    quint32 direction = 2;
    quint32 fade = 500;
    void read(InStream& in) { in >> colours >> direction >> fade; }
    void write(OutStream& out) const { out << colours << direction << fade; }
    bool operator==(const ChaseRecord& o) const { return colours == o.colours && fade == o.fade; }
    void mergeMixed(const ChaseRecord&) {}
    void applyEdited(const ChaseRecord&) {}
    quint32 stepCount() const { return colours > 1 && direction == 2 ? 2 * colours - 2 : colours; }
    quint32 stepFade() const { return fade; }
    void setStepFade(quint32 f) { fade = f; }
};

struct DaliRecord {
    quint8 code = 2;
    void read(InStream& in) { in >> code; }
    void write(OutStream& out) const { out << code; }
    bool operator==(const DaliRecord& o) const { return code == o.code; }
    void mergeMixed(const DaliRecord&) {}
    void applyEdited(const DaliRecord&) {}
    int daliFadeCode() const { return code; }
};

const FixOrGroupKey RowA = FixOrGroupKey::fixture(1);
const FixOrGroupKey RowB = FixOrGroupKey::fixture(2);

TimelineEl element(qint32 type = 1, std::initializer_list<FixOrGroupKey> rows = {RowA})
{
    TimelineEl el;
    el.setType(type);
    el.linkedRows = rows;
    return el;
}

class TimelineTest : public ::testing::Test {
protected:
    TimelineTest()
    {
        timeline.setLength(100000);
        timeline.addRow();
    }
    quint32 add(int start, int end, std::initializer_list<FixOrGroupKey> rows = {RowA}, qint32 type = 1)
    {
        return timeline.addElement(element(type, rows), start, end, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, keys);
    }
    std::pair<qint32, qint32> times(quint32 index) { return timeline.getElementTimes(index); }

    ScopedRecord<SlotRecord> slotRecord{208};
    ScopedRecord<MediaRecord> mediaRecord{200};
    ScopedRecord<ChaseRecord> chaseRecord{6};
    ScopedRecord<DaliRecord> daliRecord{302};
    Timeline timeline;
    ChangeKeys keys;
};

// ---- Change keys

TEST(ChangeKeys, KindsAndPayloads)
{
    ChangeKeys keys;
    addTimeKey(keys, 1500);
    EXPECT_EQ(*keys.begin(), 0x20000000u | 1500);
    keys.clear();
    addTimeKey(keys, 1500, true);
    EXPECT_EQ(*keys.begin(), 0x50000000u | 1500);
    keys.clear();
    addFrameArrayKey(keys, 3, 17);
    EXPECT_EQ(changeKeyKind(*keys.begin()), 3u);
    EXPECT_EQ(changeKeyPayload(*keys.begin()), 3u * 65536 + 17);
    keys.clear();
    addTextSlotKey(keys, 99);
    addTextSlotKey(keys, 99);
    EXPECT_EQ(keys, (ChangeKeys{0x40000000u | 99}));
    keys.clear();
    addFrameArrayAddedKey(keys, 5);
    addFrameArrayRemovedKey(keys, 5);
    EXPECT_EQ(keys, (ChangeKeys{5, 0x10000005u}));
}

TEST(ChangeKeys, AllKeysOfAFlagOnlyTimeline)
{
    Timeline timeline;
    timeline.setLength(10000);
    ChangeKeys scratch;
    timeline.addFlag(2000, 0xFFFFFFFF, scratch);
    ChangeKeys keys;
    collectAllKeys(timeline, keys);
    EXPECT_EQ(keys, (ChangeKeys{0x20000000u | 2000}));
}

// ---- Properties

TEST(TimelineProperties, LengthAndFrameRate)
{
    Timeline timeline;
    const std::pair<int, int> lengths[] = {{105, 100}, {119, 110}, {-50, 100}, {90000000, 86400000}, {5000, 5000}};
    for (const auto& [in, out] : lengths) {
        timeline.setLength(in);
        EXPECT_EQ(timeline.getLength(), out) << in;
    }
    timeline.options().timeSource = 1;
    timeline.setTimecodeFormat(0);
    EXPECT_EQ(timeline.getTimecodeFrameRate(), 0);
    timeline.options().timeSource = 100;
    EXPECT_EQ(timeline.getTimecodeFrameRate(), 24);
    for (quint16 format : {2, 3, 4}) {
        timeline.setTimecodeFormat(format);
        EXPECT_EQ(timeline.getTimecodeFrameRate(), 30);
    }
    EXPECT_EQ(Timeline::astroEventTime(3, 10), 21600000 + (10 - 24) * 60000);
    EXPECT_EQ(Timeline::astroEventTime(9, 2), 120000);
}

// ---- Sequence and elements

TEST_F(TimelineTest, SequenceFollowsElements)
{
    const quint32 a = add(0, 1000);
    ASSERT_NE(timeline.getSequencePoint(0), nullptr);
    EXPECT_EQ(timeline.getSequencePoint(0)->starts, std::vector<quint32>{a});
    EXPECT_EQ(timeline.getSequencePoint(1000)->ends, std::vector<quint32>{a});
    const quint32 b = add(1000, 2000);
    timeline.addFlag(1000, 0xFFFFFFFF, keys);
    const SequencePoint* shared = timeline.getSequencePoint(1000);
    EXPECT_EQ(shared->ends, std::vector<quint32>{a});
    EXPECT_EQ(shared->starts, std::vector<quint32>{b});
    timeline.removeElement(a, keys);
    timeline.removeElement(b, keys);
    ASSERT_NE(timeline.getSequencePoint(1000), nullptr);
    EXPECT_EQ(timeline.getSequencePoint(1000)->flagId, 0u);
    timeline.removeFlag(0, keys);
    EXPECT_TRUE(timeline.sequence().empty());
    EXPECT_EQ(timeline.getSequenceEnd(), 0);
    EXPECT_EQ(timeline.getContentEnd(), 1000);
    EXPECT_THROW(timeline.getElementTimes(a), std::runtime_error);
}

TEST_F(TimelineTest, RowsAndTextSlots)
{
    timeline.addRow();
    timeline.addRow();
    EXPECT_EQ(timeline.addRow(), 3u);
    timeline.insertRowBeforeLast(7);
    EXPECT_EQ(timeline.rows(), (std::vector<quint32>{0, 1, 2, 7, 3}));
    for (int i = 0; i < 100; ++i)
        add(i * 200, i * 200 + 100, {FixOrGroupKey::fixture(quint16(i))}, 208);
    EXPECT_THROW(add(30000, 30100, {RowB}, 208), std::runtime_error);
    EXPECT_EQ(timeline.getTextSlotElement(99), 99);
    EXPECT_EQ(timeline.getElement(5).parameters.textSlot(), 5);
    timeline.removeElement(5, keys);
    EXPECT_EQ(timeline.getTextSlotElement(5), -1);
    EXPECT_EQ(add(30000, 30100, {RowB}, 208), 5u);
    EXPECT_EQ(timeline.getTextSlotElement(5), 5);
}

TEST_F(TimelineTest, DaliFadeTimesComeFromTheCode)
{
    const quint32 i = add(0, 1000, {RowA}, 302);
    EXPECT_EQ(timeline.getElementFadeTimes(i), std::make_pair(1000, 0));
}

TEST_F(TimelineTest, NeighbourEventsAndFollowers)
{
    ChangeKeys k;
    timeline.addFlag(200, 0xFFFFFFFF, k);
    timeline.addFlag(900, 0xFFFFFFFF, k);
    const quint32 a = add(0, 500, {RowA, RowB});
    auto onlyFlags = [](quint32, bool isMarker) { return !isMarker; };
    EXPECT_EQ(timeline.findNeighbourEvents(500, onlyFlags), std::make_pair(200, 900));
    EXPECT_FALSE(timeline.isFollowedOnAllRows(a));
    add(500, 800, {RowA});
    EXPECT_FALSE(timeline.isFollowedOnAllRows(a));
    add(500, 700, {RowB});
    EXPECT_TRUE(timeline.isFollowedOnAllRows(a));
    const auto map = timeline.getRowTimeMap(RowB);
    EXPECT_EQ(map.at(500), std::make_pair(2, 0));
}

// ---- Editing examples

TEST_F(TimelineTest, MoveSnapsToTheGrid)
{
    const quint32 a = add(1000, 2000);
    int start = 1234;
    EXPECT_TRUE(timeline.moveElement(a, &start, keys));
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(times(a), std::make_pair(1230, 2230));
    EXPECT_EQ(timeline.getSequencePoint(1230)->starts, std::vector<quint32>{a});
    EXPECT_EQ(timeline.getSequencePoint(1000), nullptr);
}

TEST_F(TimelineTest, BlockersStopStartsAndEnds)
{
    const quint32 a = add(0, 1000);
    const quint32 b = add(1500, 2500);
    EXPECT_EQ(timeline.findMoveBlocker(b, 800), qint32(a));
    int t = 800;
    EXPECT_TRUE(timeline.setElementStartTime(b, &t, keys));
    EXPECT_EQ(times(b).first, 1000);
    EXPECT_EQ(t, 1500);
    t = 3000;
    EXPECT_EQ(timeline.setElementEndTime(a, &t, keys), 1);
    EXPECT_EQ(times(a).second, 1000);

    const quint32 c = add(5000, 5100);
    t = 5050;
    EXPECT_EQ(timeline.setElementEndTime(c, &t, keys), 0);
    t = 5050;
    EXPECT_FALSE(timeline.setElementStartTime(c, &t, keys));
    EXPECT_EQ(times(c), std::make_pair(5000, 5100));
}

TEST_F(TimelineTest, TrimmingKeepsTheMinimumLength)
{
    const quint32 a = add(0, 1000);
    int t = 5000;
    EXPECT_TRUE(timeline.setElementStartTime(a, &t, keys));
    EXPECT_EQ(times(a), std::make_pair(900, 1000));
}

TEST_F(TimelineTest, DraggingAnEndLengthensOnlyWhenApplied)
{
    timeline.setLength(3000);
    const quint32 a = add(0, 1000);
    // Queries leave the timeline alone.
    EXPECT_EQ(timeline.findMoveBlocker(a, 4000), -1);
    EXPECT_EQ(timeline.getLength(), 3000);
    int t = 5000;
    EXPECT_EQ(timeline.setElementEndTime(a, &t, keys), 1);
    EXPECT_EQ(timeline.getLength(), 5000);
    EXPECT_EQ(times(a).second, 5000);
}

TEST_F(TimelineTest, FadeOutIsClippedByTheNextElement)
{
    const quint32 a = add(0, 1000);
    add(1500, 2500);
    int t = 2000;
    EXPECT_TRUE(timeline.setElementFadeOut(a, &t, keys));
    EXPECT_EQ(timeline.getElementFadeOut(a), 500);
    t = 300;
    EXPECT_TRUE(timeline.setElementFadeIn(a, &t, keys));
    t = 90000000;
    EXPECT_TRUE(timeline.setElementFadeIn(a, &t, keys));
    EXPECT_EQ(timeline.getElementFadeIn(a), 0);
    EXPECT_EQ(t, 0);
    // Without a neighbour on the row the fade stops at the timeline's end.
    const quint32 c = add(3000, 4000, {RowB});
    t = 500000;
    timeline.setElementFadeOut(c, &t, keys);
    EXPECT_EQ(timeline.getElementFadeOut(c), 100000 - 4000);
}

TEST_F(TimelineTest, MultiElementMoves)
{
    const quint32 a = add(0, 1000);
    const quint32 b = add(1000, 2000);
    std::map<quint32, qint32> moves{{a, 500}, {b, 1500}};
    std::map<quint32, qint32> results;
    int minStart = 0;
    int maxEnd = 0;
    timeline.moveElements(moves, results, &minStart, &maxEnd, keys);
    EXPECT_EQ(times(a), std::make_pair(500, 1500));
    EXPECT_EQ(times(b), std::make_pair(1500, 2500));
    EXPECT_EQ(moves, (std::map<quint32, qint32>{{a, 0}, {b, 1000}}));
    EXPECT_EQ(results, (std::map<quint32, qint32>{{a, 1}, {b, 1}}));
    EXPECT_EQ(minStart, 500);
    EXPECT_EQ(maxEnd, 2500);
}

TEST_F(TimelineTest, MovesThatBlockEachOtherStillEnd)
{
    // Each element's wanted place is blocked by the other: swapping neighbours.
    const quint32 a = add(0, 1000);
    const quint32 b = add(1000, 2000);
    std::map<quint32, qint32> moves{{a, 1000}, {b, 0}};
    std::map<quint32, qint32> results;
    int minStart = 0;
    int maxEnd = 0;
    timeline.moveElements(moves, results, &minStart, &maxEnd, keys);
    EXPECT_TRUE(moves.empty() || moves.size() <= 2);
    // The rows stay free of overlaps.
    EXPECT_LE(times(a).second, times(b).first);
}

TEST_F(TimelineTest, EndLinkedContentMarksTheLastTime)
{
    timeline.options().flags |= TimelineOptions::EndLinkedContent;
    add(1000, 3000);
    keys.clear();
    add(0, 500, {RowB});
    EXPECT_TRUE(keys.count(0x20000000u | 3000));
}

TEST_F(TimelineTest, SetEndShortensStepFades)
{
    const quint32 c = add(0, 2000, {RowA}, 6);
    int t = 1200;
    EXPECT_EQ(timeline.setElementEndTime(c, &t, keys), 9);
    EXPECT_EQ(timeline.getElement(c).parameters.stepFade(), 200u);
    t = 3000;
    timeline.setElementEndTime(c, &t, keys);
    EXPECT_EQ(timeline.getElement(c).parameters.stepFade(), 200u);
}

TEST_F(TimelineTest, AddingAtATakenIndexIsRefused)
{
    const quint32 a = add(0, 1000);
    EXPECT_THROW(timeline.addElement(element(), 2000, 3000, 0, 0, a, 0xFFFFFFFF, keys), std::runtime_error);
    EXPECT_EQ(timeline.getSequencePoint(2000), nullptr);
    EXPECT_EQ(timeline.getElementCount(), 1u);
}

// ---- Flags, waypoints, loop

TEST_F(TimelineTest, Flags)
{
    EXPECT_EQ(timeline.addFlag(1234, 0xFFFFFFFF, keys), 0u);
    EXPECT_EQ(timeline.getFlagTime(0), 1230);
    EXPECT_EQ(timeline.addFlag(1230, 0xFFFFFFFF, keys), 0xFFFFFFFFu);
    EXPECT_EQ(timeline.addFlag(2000, 1, keys), 1u);
    EXPECT_EQ(timeline.addFlag(3000, 5, keys), 5u);
    EXPECT_EQ(timeline.addFlag(4000, 0xFFFFFFFF, keys), 6u);
    EXPECT_EQ(timeline.addFlag(200000, 0xFFFFFFFF, keys), 0xFFFFFFFFu);
    EXPECT_EQ(timeline.getFlagUserNumber(0), 1u);
    EXPECT_EQ(timeline.getFlagUserNumber(6), 4u);
    timeline.setFlagUserNumber(6, 1);
    EXPECT_EQ(timeline.getFlagUserNumber(6), 4u);
    timeline.setFlagUserNumber(6, 40);
    EXPECT_EQ(timeline.findFlagByUserNumber(40), 6u);
    EXPECT_FALSE(timeline.isFlagUserNumberUsed(4));
    timeline.setFlagName(5, QStringLiteral("A\nB"));
    EXPECT_EQ(timeline.getFlagName(5), QStringLiteral("A B"));
    EXPECT_EQ(timeline.getFlagNames().size(), 1u);
    EXPECT_FALSE(timeline.moveFlag(5, 2000, keys));
    EXPECT_TRUE(timeline.moveFlag(5, 2500, keys));
    EXPECT_EQ(timeline.getFlagAtTime(2500), 5u);
    EXPECT_EQ(timeline.getSequencePoint(3000), nullptr);
}

TEST_F(TimelineTest, WaypointSections)
{
    timeline.setLength(86400000);
    EXPECT_EQ(timeline.addWaypointSection(0, 86400000, 0xFFFF, keys), 0);
    EXPECT_EQ(timeline.getWaypointAtTime(0), 0u);
    EXPECT_EQ(timeline.getWaypointAtTime(86400000), 0xFFFFu);
    EXPECT_EQ(timeline.addWaypoint(0, 0, 21600000, 0, 0xFFFF, keys), 1u);
    EXPECT_EQ(timeline.addWaypoint(1, 0, 64800000, 0, 0xFFFF, keys), 2u);
    EXPECT_EQ(timeline.findSectionContaining(0), 0xFFFF);
    EXPECT_EQ(timeline.findSectionContaining(86400000), 0xFFFF);
    EXPECT_EQ(timeline.findSectionContaining(10), 0);
    EXPECT_TRUE(timeline.hasWaypointWithEvent(1, 0));
    EXPECT_EQ(timeline.getWaypointEvent(2), 1);
    EXPECT_EQ(timeline.getWaypointOffset(9), 0x7FFF);
    int min = 0;
    int max = 0;
    ASSERT_TRUE(timeline.getWaypointMoveLimits(1, &min, &max));
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 86400000 - 10);
    std::map<quint32, qint32> removed;
    EXPECT_TRUE(timeline.removeWaypointSection(0, removed, keys));
    EXPECT_EQ(removed.size(), 4u);
    EXPECT_TRUE(timeline.sequence().empty());
}

TEST_F(TimelineTest, FreeRangeBetweenWaypoints)
{
    timeline.addWaypointSection(1000, 9000, 0xFFFF, keys);
    int min = 0;
    int max = 0;
    timeline.getFreeRange(5000, &min, &max);
    EXPECT_EQ(min, 1010);
    EXPECT_EQ(max, 8990);
}

TEST_F(TimelineTest, AbLoopRegion)
{
    timeline.setAbLoopRegion({2000, 8000}, keys);
    EXPECT_EQ(timeline.getSequencePoint(8000)->loopTo, 2000);
    timeline.setAbLoopRegion({3000, 8000}, keys);
    EXPECT_EQ(timeline.getSequencePoint(8000)->loopTo, 3000);
    timeline.setAbLoopRegion({2147483647, 2147483647}, keys);
    EXPECT_EQ(timeline.getSequencePoint(8000), nullptr);
}

// ---- Stored record

TEST_F(TimelineTest, LabelsAndTextSlotsFollowTheirElementsThroughSaveAndLoad)
{
    for (int i = 0; i < 6; ++i)
        add(i * 1000, i * 1000 + 500, {RowA}, i == 5 ? 208 : 1);
    timeline.removeElement(1, keys);
    timeline.removeElement(3, keys);
    timeline.removeElement(4, keys);
    timeline.setElementLabel(2, QStringLiteral("two"));
    timeline.setElementLabel(5, QStringLiteral("five"));
    for (Form form : ModelTest::BothForms) {
        auto read = ModelTest::roundTrip(timeline, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getElementCount(), 3u);
        EXPECT_EQ(read->getElementTimes(1).first, 2000);
        EXPECT_EQ(read->getElementLabel(1), QStringLiteral("two"));
        EXPECT_EQ(read->getElementLabel(2), QStringLiteral("five"));
        EXPECT_EQ(read->getTextSlotElement(0), 2);
    }
}

TEST_F(TimelineTest, RoundTripKeepsMarkersAndSettings)
{
    timeline.setUserName(QStringLiteral("Show"));
    timeline.setPlaybackGroup(4);
    timeline.options().flags = 0x1234;
    timeline.options().timeSource = 101;
    timeline.addFlag(500, 0xFFFFFFFF, keys);
    timeline.setFlagName(0, QStringLiteral("Go"));
    timeline.addWaypointSection(0, 5000, 0xFFFF, keys);
    timeline.addWaypoint(2, 15, 2500, 0, 0xFFFF, keys);
    timeline.setAbLoopRegion({1000, 2000}, keys);
    auto read = ModelTest::roundTrip(timeline, Form::Binary);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getUserName(), QStringLiteral("Show"));
    EXPECT_EQ(read->getPlaybackGroup(), 4u);
    EXPECT_EQ(read->options(), timeline.options());
    EXPECT_EQ(read->getFlagName(0), QStringLiteral("Go"));
    EXPECT_EQ(read->getFlagUserNumber(0), 1u);
    EXPECT_EQ(read->waypoints(), timeline.waypoints());
    EXPECT_EQ(read->waypointSections(), timeline.waypointSections());
    EXPECT_EQ(read->abLoopRegion().start, 1000);
    EXPECT_EQ(read->rows(), timeline.rows());
}

// Writes the body of a timeline record of an old version, with the elements and flags given.
Stored oldTimeline(quint16 version, const std::vector<TimelineFragment>& fragments,
                   const std::vector<std::pair<qint32, quint32>>& flags, bool emptyRows = false)
{
    return Stored(Form::Binary, version, [&](OutStream& out) {
        out.openTag(Timeline::ArchiveTypeId, true);
        if (version >= 300) {
            Model::writeRecord(out, UserObjectId(3, QStringLiteral("Old")));
        } else {
            out << QStringLiteral("Old") << quint16(3);
        }
        out << quint32(0xFFFFFFFF);
        out.openTag(TimelineProperties::ArchiveTypeId, true);
        out << quint32(0xFFFFFFFF) << qint32(0) << quint16(4);
        if (version >= 586)
            out << false;
        out.closeTag(TimelineProperties::ArchiveTypeId);
        out.openTag(TimelineOptions::ArchiveTypeId, true);
        out << quint32(0) << qint16(0) << qint32(200) << quint16(2) << quint16(0) << false;
        if (version >= 529)
            out << quint16(120) << quint8(4) << quint8(4);
        out << quint32(0) << qint32(0);
        out.closeTag(TimelineOptions::ArchiveTypeId);
        out << false;
        if (version >= 688)
            Model::writeRecord(out, Look());
        out << quint32(fragments.size());
        for (const auto& f : fragments)
            Model::writeRecord(out, f);
        if (version >= 607)
            Model::writeCounted(out, ClassCode::Map, std::map<quint32, QString>{}, [](OutStream&, const auto&) {});
        out << quint32(flags.size());
        for (const auto& [time, id] : flags)
            out << time << id;
        out << quint32(0);
        out << quint32(0);
        Model::writeCounted(out, ClassCode::Map, std::map<quint16, WaypointSection>{}, [](OutStream&, const auto&) {});
        if (version >= 538)
            Model::writeRecord(out, AbLoopRegion());
        if (version >= 27)
            Model::writeVector(out, emptyRows ? std::vector<quint32>{} : std::vector<quint32>{0});
        out.closeTag(Timeline::ArchiveTypeId);
    });
}

TEST(TimelineRecord, LegacyLookFade)
{
    TimelineEl el = element();
    const TimelineFragment f(el, 0xFFFFFFFF, 0, 2000, 1234, 0);
    auto t600 = oldTimeline(600, {f}, {}).readSlot();
    EXPECT_EQ(static_cast<Timeline*>(t600.get())->look().getFadeTime(), 123);
    auto t700 = oldTimeline(700, {f}, {}).readSlot();
    EXPECT_EQ(static_cast<Timeline*>(t700.get())->look().getFadeTime(), Look().getFadeTime());
}

TEST(TimelineRecord, OldFlagsAreNumberedInTimeOrder)
{
    std::vector<std::pair<qint32, quint32>> flags{{3000, 0}, {1000, 1}, {2000, 2}, {2003, 9}};
    auto read = oldTimeline(757, {}, flags).readSlot();
    auto* t = static_cast<Timeline*>(read.get());
    EXPECT_EQ(t->getFlagUserNumber(1), 1u);
    EXPECT_EQ(t->getFlagUserNumber(2), 2u);
    EXPECT_EQ(t->getFlagUserNumber(0), 3u);
    // 2003 lies off the grid and lands on 2000, which flag 2 holds: it is dropped.
    EXPECT_EQ(t->getFlagTime(9), Timeline::NoTime);
}

TEST(TimelineRecord, TooManyFlagsRefuseTheProject)
{
    std::vector<std::pair<qint32, quint32>> flags;
    for (quint32 i = 0; i < 100000; ++i)
        flags.emplace_back(qint32(i * 10), i);
    EXPECT_EQ(ModelTest::failureText([&] { oldTimeline(757, {}, flags).readSlot(); }),
              "Cannot open the project: a timeline exceeds the maximum allowed number of flags. Please contact "
              "support if you need to continue using this project.");
    flags.pop_back();
    auto read = oldTimeline(757, {}, flags).readSlot();
    EXPECT_EQ(static_cast<Timeline*>(read.get())->getFlagUserNumber(99998), 99999u);
}

TEST(TimelineRecord, LegacyRows)
{
    auto empty = oldTimeline(700, {}, {}, true).readSlot();
    EXPECT_EQ(static_cast<Timeline*>(empty.get())->rows(), std::vector<quint32>{0});

}

TEST(TimelineFragmentRecord, SetElementRenewal)
{
    TimelineFragment f(element(1), 0xFFFFFFFF, 200, 700, 0, 0);
    f.moveStart(1000);
    EXPECT_EQ(f.start(), 1000);
    EXPECT_EQ(f.end(), 1500);
    EXPECT_FALSE(f.setElement(element(1), 7));
    EXPECT_FALSE(f.setElement(element(2), 0xFFFFFFFF));
    EXPECT_EQ(f.getFrameArray(), 0xFFFFFFFFu);
    EXPECT_TRUE(f.setElement(element(3), 12));
    EXPECT_EQ(f.getFrameArray(), 12u);
    std::unique_ptr<TimelineFragment> copy(f.clone());
    EXPECT_EQ(copy->start(), 1000);
    EXPECT_EQ(copy->getFrameArray(), 12u);
    EXPECT_EQ(copy->getTimelineEl().type(), 3);
    EXPECT_EQ(copy->extraValue(), 30u);
}

// ---- Repair

class TimelineRepairTest : public TimelineTest {
protected:
    quint32 place(int start, int end, std::initializer_list<FixOrGroupKey> rows = {RowA}, qint32 type = 1)
    {
        // A stored project may hold what editing never makes: go through a stream.
        return add(start, end, rows, type);
    }
    std::unique_ptr<Timeline> stored()
    {
        return ModelTest::roundTrip(timeline, Form::Binary);
    }
    TimelineIssueMap repair(Timeline& t, std::function<bool(quint32)> clips = [](quint32) { return true; })
    {
        TimelineIssueMap issues;
        ChangeKeys repairKeys;
        t.repair(clips, repairKeys, issues);
        return issues;
    }
};

// Builds a timeline whose elements overlap by writing them raw.
std::unique_ptr<Timeline> rawTimeline(const std::vector<TimelineFragment>& fragments,
                                      const std::vector<std::pair<qint32, quint32>>& flags = {})
{
    auto read = oldTimeline(CurrentStreamVersion, fragments, flags).readSlot();
    return std::unique_ptr<Timeline>(static_cast<Timeline*>(read.release()));
}

TEST_F(TimelineRepairTest, OverlapsAreMovedOrTakenOff)
{
    struct Case {
        int a0, a1, b0, b1;
        int wantB0, wantB1;
        qint32 reason;
        bool erased;
    };
    const Case cases[] = {
        {0, 1000, 500, 1500, 1000, 1500, 0, false},
        {0, 1000, 200, 800, 0, 0, 2, true},
        {1000, 2000, 0, 1500, 0, 1000, 1, false},
        {0, 1000, 0, 1500, 1000, 1500, 0, false},
        {0, 1000, 0, 700, 0, 0, 2, true},
    };
    for (const Case& c : cases) {
        auto t = rawTimeline({TimelineFragment(element(), 0xFFFFFFFF, c.a0, c.a1, 0, 0),
                              TimelineFragment(element(), 0xFFFFFFFF, c.b0, c.b1, 0, 0)});
        const auto issues = repair(*t);
        ASSERT_EQ(issues.count(1), 1u) << c.b0;
        EXPECT_EQ(issues.at(1).front(), (TimelineRepairIssue{RowA, 1, c.b0, c.b1, c.reason}));
        EXPECT_EQ(t->elementExists(1), !c.erased);
        if (!c.erased) {
            EXPECT_EQ(t->getElementTimes(1), std::make_pair(c.wantB0, c.wantB1));
        }
    }
}

// Rows of three: the third element, moved past the first, is then checked against the second.
// Whatever the case, no two elements on the row overlap afterwards.
TEST_F(TimelineRepairTest, AStartMovedPastThePreviousElementIsCheckedAgainstTheNext)
{
    struct Case {
        const char* what;
        int a0, a1, b0, b1, c0, c1;
        int wantC0, wantC1; // 0, 0: taken off the row and erased
        std::vector<qint32> reasons;
    };
    const Case cases[] = {
        {"moved into the next: the end moves to its start", 0, 1000, 1200, 2000, 500, 1500, 1000, 1200, {0, 1}},
        {"moved onto the next's start, which covers it: taken off", 0, 1000, 1000, 1300, 500, 1200, 0, 0, {0, 2}},
        {"moved onto the next's start, reaching past it: moved again", 0, 1000, 1000, 1300, 500, 1600, 1300, 1600, {0, 0}},
        {"moved, clear of the next", 0, 1000, 2000, 3000, 500, 1500, 1000, 1500, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = rawTimeline({TimelineFragment(element(), 0xFFFFFFFF, c.a0, c.a1, 0, 0),
                              TimelineFragment(element(), 0xFFFFFFFF, c.b0, c.b1, 0, 0),
                              TimelineFragment(element(), 0xFFFFFFFF, c.c0, c.c1, 0, 0)});
        const auto issues = repair(*t);
        EXPECT_EQ(issues.count(0) + issues.count(1), 0u);
        ASSERT_EQ(issues.count(2), 1u);
        std::vector<qint32> reasons;
        for (const TimelineRepairIssue& issue : issues.at(2)) {
            EXPECT_EQ(issue, (TimelineRepairIssue{RowA, 1, c.c0, c.c1, issue.reason}));
            reasons.push_back(issue.reason);
        }
        EXPECT_EQ(reasons, c.reasons);
        const bool erased = c.wantC0 == 0 && c.wantC1 == 0;
        ASSERT_EQ(t->elementExists(2), !erased);
        std::vector<std::pair<int, int>> placed = {t->getElementTimes(0), t->getElementTimes(1)};
        if (!erased) {
            EXPECT_EQ(t->getElementTimes(2), std::make_pair(c.wantC0, c.wantC1));
            placed.push_back(t->getElementTimes(2));
        }
        std::sort(placed.begin(), placed.end());
        for (std::size_t i = 1; i < placed.size(); ++i)
            EXPECT_LE(placed[i - 1].second, placed[i].first) << "overlap on the row";
    }
}

TEST_F(TimelineRepairTest, CoveredOnOneRowKeepsTheOther)
{
    auto t = rawTimeline({TimelineFragment(element(1, {RowA}), 0xFFFFFFFF, 0, 1000, 0, 0),
                          TimelineFragment(element(1, {RowA, RowB}), 0xFFFFFFFF, 200, 800, 0, 0)});
    repair(*t);
    ASSERT_TRUE(t->elementExists(1));
    EXPECT_EQ(t->getElement(1).linkedRows, std::set<FixOrGroupKey>{RowB});
    EXPECT_EQ(t->getElementTimes(1), std::make_pair(200, 800));
}

TEST_F(TimelineRepairTest, MissingClipsAndFlags)
{
    TimelineEl media = element(200, {RowA, RowB});
    media.parameters.record<MediaRecord>()->clip = 4;
    auto t = rawTimeline({TimelineFragment(media, 0xFFFFFFFF, 0, 1000, 0, 0)}, {{500, 0}, {1500, 1}});
    const auto issues = repair(*t, [](quint32 clip) { return clip != 4; });
    EXPECT_FALSE(t->elementExists(0));
    ASSERT_EQ(issues.at(0).size(), 2u);
    EXPECT_EQ(issues.at(0)[0].reason, 3);
    EXPECT_EQ(issues.at(0)[1].row, RowB);
    EXPECT_EQ(t->sequence().size(), 2u);
    EXPECT_EQ(t->getSequencePoint(500)->flagId, 0u);
}

TEST_F(TimelineRepairTest, TimesOffTheGridAreCorrected)
{
    auto t = rawTimeline({TimelineFragment(element(), 0xFFFFFFFF, 1005, 1003, 0, 0),
                          TimelineFragment(element(1, {RowB}), 0xFFFFFFFF, 0, 90000000, 0, 0)});
    const auto issues = repair(*t);
    EXPECT_EQ(t->getElementTimes(0), std::make_pair(1000, 1100));
    EXPECT_EQ(t->getElementTimes(1), std::make_pair(0, 86400000));
    EXPECT_EQ(issues.at(0).front().reason, TimelineRepairIssue::TimesCorrected);
    EXPECT_EQ(issues.at(1).front().reason, TimelineRepairIssue::TimesCorrected);
}

} // namespace
