// The build queue's work end to end: real worker threads and event loop, the project database,
// the patch cache, and real frame-array files in a temporary project folder.

#include "programming/presets/BuildWork.h"
#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/FrameArrayFilter.h"
#include "programming/presets/LookAccumulator.h"

#include "model/PixelMatrix.h"
#include "output/tests/PatchCacheTestSupport.h"
#include "playback/DynamicTextRegistry.h"
#include "playback/FrameArrayStore.h"
#include "programming/ContentRecords.h"
#include "programming/Cuelist.h"
#include "programming/FrameArray.h"
#include "programming/Timeline.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <gmock/gmock.h>

using namespace TimelineBuilder;
using Patch::FixtureRecord;

namespace {

class EventLog : public QObject {
public:
    std::vector<bool> events;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QueueEvent::type()) {
            events.push_back(static_cast<QueueEvent*>(e)->isBusy());
            return true;
        }
        return QObject::event(e);
    }
};

// One plain colour entry per fixture element.
class PlainColour : public LookPresetModule {
public:
    bool prepare(const LookPresetContext&) override { return true; }
    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        Lkel lkel;
        lkel.setElementIndex(quint16(e.elementId));
        lkel.setOrderRank(quint32(e.targetNumber) & 0xFFF);
        lkel.setParameterIndex(1);
        accumulator.addLkel(lkel, e.duration);
    }
};

class BuildWorkTest : public PatchTest::PatchProject {
protected:
    void SetUp() override
    {
        PatchTest::PatchProject::SetUp();
        setEventReceiver(&log);
        LookPresets::registerModule(11, [] { return std::make_unique<PlainColour>(); });
    }
    void TearDown() override
    {
        shutdown();
        setEntryHandler({});
        setEventReceiver(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QueueEvent::type());
        LookPresets::registerModule(11, {});
        PatchCache::instance().clear();
        FrameArrayStore::clear();
        PatchTest::PatchProject::TearDown();
    }

    // The worker's handler as the program installs it, with the real presets it registers; the
    // plain colour stand-in then takes type 11 back.
    void installWork()
    {
        BuildWork::install();
        LookPresets::registerModule(11, [] { return std::make_unique<PlainColour>(); });
    }

    bool waitForIdle()
    {
        QDeadlineTimer deadline(60000);
        QTimer wake;
        wake.start(5);
        while (log.events.empty() || log.events.back() || pendingCount() != 0) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    std::vector<quint32> fixtures(int count)
    {
        const quint32 model = addModel(ModelTest::barModel(1, 3));
        std::vector<quint32> list;
        for (int i = 0; i < count; ++i)
            list.push_back(addFixture(model));
        return list;
    }
    quint32 elementOf(quint32 f) { return fixture(f)->getElementIds().front(); }

    Archive::ConstObjectPtr<Cuelist> cuelist(quint32 array, quint32 id) { return get<Cuelist>(array, id); }
    static const Cue* cueAt(const Cuelist& list, qint32 number)
    {
        for (const Cue& c : list.cues())
            if (c.number == number)
                return &c;
        return nullptr;
    }
    QString folder() const { return dir.path() + "/framearrays/"; }

    TestSupport::TempDir dir;
    EventLog log;
};

TEST_F(BuildWorkTest, AnElementEditIsCompiledAndDistributedToEveryController)
{
    const std::vector<quint32> list = fixtures(2);
    const quint32 a = elementOf(list[0]);
    const quint32 b = elementOf(list[1]);
    addController(Controller(Patch::ControllerKvd), 1);
    addController(Controller(Patch::ControllerQmz), 4);
    Universe u(1, {Patch::ProtocolDmx, 1, 0}, 1);
    u.setPatchRecords({FixtureRecord{qint32(a), 0, 0, 3}});
    addUniverse(u);
    PatchCache::instance().rebuild();

    Timeline timeline;
    timeline.setLength(10000);
    Lkel used;
    used.setElementIndex(quint16(b));
    timeline.look().addEntry(used);
    add(Timeline::ArrayId, timeline, 1);
    add(Cuelist::ArrayId, Cuelist(), 1);

    initialise(dir.path(), 2);
    installWork();

    TimelineEl colour;
    colour.setType(11);
    colour.linkedRows = {FixOrGroupKey::fixture(quint16(list[0])), FixOrGroupKey::fixture(quint16(list[1]))};
    ChangeKeys keys;
    quint32 index = 0;
    {
        Archive::EditTransaction edit;
        index = Archive::editObject(Timeline::ArrayId, 1).as<Timeline>()->addElement(colour, 1000, 3000, 500, 0,
                                                                                         Timeline::NoId, 0xFFFFFFFFu, keys);
        edit.commit();
    }
    queueControllerOperations(1, keys);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(log.events, (std::vector<bool>{true, false}));

    const auto compiled = cuelist(Cuelist::ArrayId, 1);
    ASSERT_TRUE(compiled);
    const Cue* start = cueAt(*compiled, 100);
    const Cue* end = cueAt(*compiled, 300);
    ASSERT_TRUE(start && end);
    ASSERT_EQ(start->look.entries.size(), 2u);
    EXPECT_EQ(start->look.entries[0].getElementIndex(), a);
    EXPECT_EQ(start->look.entries[1].getElementIndex(), b);
    // The last cue releases the element's fixtures and everything the timeline's look uses.
    ASSERT_TRUE(end->look.keyedMasks.count(4095));
    ASSERT_TRUE(end->look.keyedMasks.count(4094));

    // Controller 1 outputs only a; controller 4 plays no look entries.
    const auto kvd = cuelist(BuildWork::ControllerCuelistBase + 1, 1);
    const auto qmz = cuelist(BuildWork::ControllerCuelistBase + 4, 1);
    ASSERT_TRUE(kvd && qmz);
    ASSERT_TRUE(cueAt(*kvd, 100) && cueAt(*qmz, 100) && cueAt(*kvd, 300));
    ASSERT_EQ(cueAt(*kvd, 100)->look.entries.size(), 1u);
    EXPECT_EQ(cueAt(*kvd, 100)->look.entries[0].getElementIndex(), a);
    EXPECT_TRUE(cueAt(*qmz, 100)->look.entries.empty());
    EXPECT_EQ(cueAt(*qmz, 100)->look.fadeCode(), start->look.fadeCode());

    // Deleting the element removes its time points' cues everywhere.
    keys.clear();
    {
        Archive::EditTransaction edit;
        Archive::editObject(Timeline::ArrayId, 1).as<Timeline>()->removeElement(index, keys);
        edit.commit();
    }
    log.events.clear();
    queueControllerOperations(1, keys);
    ASSERT_TRUE(waitForIdle());
    for (quint32 array : {Cuelist::ArrayId, BuildWork::ControllerCuelistBase + 1, BuildWork::ControllerCuelistBase + 4}) {
        const auto list2 = cuelist(array, 1);
        ASSERT_TRUE(list2) << array;
        EXPECT_TRUE(list2->cues().empty()) << array;
    }
}

TEST_F(BuildWorkTest, CuesStartFromTheBaseLookCarryFlagsAndKeepLoopingElements)
{
    const std::vector<quint32> list = fixtures(2);
    const quint32 a = elementOf(list[0]);
    const quint32 b = elementOf(list[1]);
    Timeline timeline;
    timeline.setLength(10000);
    timeline.options().flags = TimelineOptions::Looping | TimelineOptions::EndLinkedContent;
    Lkel base;
    base.setElementIndex(quint16(b));
    timeline.look().addEntry(base);
    TimelineEl colour;
    colour.setType(11);
    colour.linkedRows = {FixOrGroupKey::fixture(quint16(list[0]))};
    ChangeKeys keys;
    timeline.addElement(colour, 0, 2000, 0, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
    timeline.addElement(colour, 2000, 4000, 0, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
    ASSERT_NE(timeline.addFlag(2000, 5, keys), 0xFFFFFFFFu);
    add(Timeline::ArrayId, timeline, 1);
    add(Cuelist::ArrayId, Cuelist(), 1);
    initialise(dir.path(), 0);

    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    const auto compile = [&](qint32 t) {
        const auto followUp = BuildWork::work(targetKey(1, TimelineTarget), QueueEntry{Build, 3, t, 0}, cancel);
        EXPECT_EQ(followUp, (QueueEntry{Distribute, 3, t, 0}));
    };
    for (qint32 t : {0, 2000, 4000})
        compile(t);
    auto compiled = cuelist(Cuelist::ArrayId, 1);
    ASSERT_EQ(compiled->cues().size(), 3u);
    // Time 0: the base look and the starting element.
    const Cue* first = cueAt(*compiled, 0);
    ASSERT_EQ(first->look.entries.size(), 2u);
    EXPECT_EQ(first->look.entries[0].getElementIndex(), a);
    EXPECT_EQ(first->look.entries[1].getElementIndex(), b);
    // The flag's time point carries its event.
    const Cue* middle = cueAt(*compiled, 200);
    ASSERT_EQ(middle->macros.size(), 1u);
    EXPECT_EQ(middle->macros[0].kind(), 2);
    EXPECT_EQ(middle->macros[0].value(), 5u);
    // The last cue releases what the timeline's look uses, but not the element that starts again
    // unchanged at time 0 of the loop.
    const Cue* last = cueAt(*compiled, 400);
    EXPECT_TRUE(last->look.keyedMasks.count(4095));
    EXPECT_FALSE(last->look.keyedMasks.count(4094));

    // Without looping the ending element is released.
    {
        Archive::EditTransaction edit;
        Archive::editObject(Timeline::ArrayId, 1).as<Timeline>()->options().flags = 0;
        edit.commit();
    }
    compile(4000);
    compiled = cuelist(Cuelist::ArrayId, 1);
    EXPECT_TRUE(cueAt(*compiled, 400)->look.keyedMasks.count(4094));

    // A cancelled compile forms no follow-up; a timeline that does not exist does nothing.
    cancel->store(true);
    EXPECT_FALSE(BuildWork::work(targetKey(1, TimelineTarget), QueueEntry{Build, 3, 0, 0}, cancel));
    cancel->store(false);
    EXPECT_FALSE(BuildWork::work(targetKey(9, TimelineTarget), QueueEntry{Build, 3, 0, 0}, cancel));
}

TEST_F(BuildWorkTest, ControllersJoinAndLeaveEveryCuelist)
{
    add(Timeline::ArrayId, Timeline(), 2);
    Cuelist compiled;
    compiled.insertCueAt(compiled.cues().end(), 0);
    compiled.insertCueAt(compiled.cues().end(), 50);
    add(Cuelist::ArrayId, compiled, 2);
    addController(Controller(Patch::ControllerKvd), 3);
    initialise(dir.path(), 1);
    installWork();

    queueControllerChange(3, 1, true);
    ASSERT_TRUE(waitForIdle());
    const auto copy = cuelist(BuildWork::ControllerCuelistBase + 3, 2);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->cues().size(), 2u);
    EXPECT_EQ(copy->cues()[1].number, 50);

    log.events.clear();
    queueControllerChange(3, 1, false);
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(cuelist(BuildWork::ControllerCuelistBase + 3, 2));
}

TEST_F(BuildWorkTest, AFailingRendererNeverEndsAWorker)
{
    // Element 0 renders by throwing something that is not even an exception class; element 1
    // renders normally. The one worker goes on to the second and the queue drains.
    Timeline timeline;
    timeline.setLength(10000);
    ChangeKeys ignored;
    TimelineEl media;
    media.setType(15);
    timeline.addElement(media, 0, 1000, 0, 0, Timeline::NoId, 4, ignored);
    timeline.addElement(media, 1000, 2000, 0, 0, Timeline::NoId, 5, ignored);
    add(Timeline::ArrayId, timeline, 1);
    std::atomic<int> rendered{0};
    initialise(dir.path(), 1);
    installWork();
    // After the install, which registers the real recording builder.
    FrameArrayBuilders::registerBuilder(15, [&](const TimelineFragment& f, const CancelFlag&, qint32) -> int {
        if (f.getFrameArray() == 4)
            throw 42;
        ++rendered;
        return 0;
    });
    ChangeKeys keys;
    addFrameArrayKey(keys, 4, 0);
    addFrameArrayKey(keys, 5, 1);
    queueControllerOperations(1, keys);
    const bool idle = waitForIdle();
    FrameArrayBuilders::registerBuilder(15, {});
    ASSERT_TRUE(idle);
    EXPECT_EQ(rendered.load(), 1);
}

TEST_F(BuildWorkTest, ARenderIsFollowedByItsFilteringUnlessItBuiltNothingOrWasCancelled)
{
    Timeline timeline;
    timeline.setLength(10000);
    ChangeKeys ignored;
    TimelineEl recording;
    recording.setType(15);
    timeline.addElement(recording, 0, 1000, 0, 0, Timeline::NoId, 4, ignored);
    add(Timeline::ArrayId, timeline, 1);
    initialise(dir.path(), 0);
    struct Case {
        int result;
        bool cancelled;
        std::optional<QueueEntry> followUp;
    };
    const std::vector<Case> cases = {
        {1, false, QueueEntry{Distribute, 7, qint32(0x80000001u), 0}},
        {0, false, QueueEntry{Distribute, 7, 1, 0}},
        {-1, false, std::nullopt},
        {1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        FrameArrayBuilders::registerBuilder(15, [&](const TimelineFragment&, const CancelFlag&, qint32) { return c.result; });
        CancelFlag cancel = std::make_shared<std::atomic<bool>>(c.cancelled);
        EXPECT_EQ(BuildWork::work(targetKey(4, FrameArrayTarget), QueueEntry{Build, 7, 1, 0}, cancel), c.followUp)
            << c.result << " " << c.cancelled;
    }
    FrameArrayBuilders::registerBuilder(15, {});
    // A type without a renderer queues no filtering.
    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(BuildWork::work(targetKey(4, FrameArrayTarget), QueueEntry{Build, 7, 1, 0}, cancel));
}

TEST_F(BuildWorkTest, DynamicTextAreasAreRegisteredWithTheirSize)
{
    const std::vector<quint32> list = fixtures(2);
    PixelMatrix m;
    m.setSize(QSize(24, 8));
    const quint32 matrix = add(PixelMatrix::ArrayId, m);
    Timeline timeline;
    timeline.setLength(10000);
    TimelineEl text;
    text.setType(Timeline::TextElementType);
    text.linkedRows = {makeRowKey(4, quint16(matrix))};
    ChangeKeys keys;
    const quint32 index = timeline.addElement(text, 0, 1000, 0, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
    // The slot the timeline gave the element, as its text key names it.
    quint16 slot = 0xFFFF;
    for (quint32 k : keys)
        if (changeKeyKind(k) == ChangeKeyKind::TextSlot)
            slot = quint16(changeKeyPayload(k));
    ASSERT_LT(slot, Timeline::TextSlotCount);
    add(Timeline::ArrayId, timeline, 3);
    initialise(dir.path(), 0);

    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    BuildWork::work(targetKey(3, DynamicTextTarget), QueueEntry{Build, 0, slot, 0}, cancel);
    const auto record = DynamicTextRegistry::find(DynamicTextRegistry::key(3, slot));
    {
        const auto t = get<Timeline>(Timeline::ArrayId, 3);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->getTextSlotElement(slot), qint32(index));
        const TimelineFragment* f = t->findElement(index);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->getTimelineEl().parameters.record<DynamicTextParameters>());
        ASSERT_TRUE(get<PixelMatrix>(PixelMatrix::ArrayId, matrix));
        ASSERT_EQ(f->getTimelineEl().linkedRows.begin()->kind(), 4);
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size, QSize(24, 8));
    EXPECT_TRUE(record->needsDrawing);
    // The same again changes nothing; a slot without an element registers nothing.
    EXPECT_FALSE(DynamicTextRegistry::registerText(3, slot, record->text, record->size));
    BuildWork::work(targetKey(3, DynamicTextTarget), QueueEntry{Build, 0, slot + 1, 0}, cancel);
    EXPECT_EQ(DynamicTextRegistry::size(DynamicTextRegistry::key(3, quint16(slot + 1))), QSize(-1, -1));
    DynamicTextRegistry::clear();
}

class FrameArrayFiles : public BuildWorkTest {
protected:
    void SetUp() override
    {
        BuildWorkTest::SetUp();
        initialise(dir.path(), 0);
    }
    // A pixel matrix of the fixtures side by side.
    quint32 pixelMatrix(const std::vector<quint32>& list)
    {
        PixelMatrix m;
        m.setSize(QSize(int(list.size()), 1));
        qint32 x = 0;
        for (quint32 f : list) {
            PixmatFixtureInfo item;
            item.fixtureId = f;
            item.position = {x++, 0};
            m.addItem(item);
        }
        return add(PixelMatrix::ArrayId, m);
    }
    // Writes a frame array's own file of `pixels` pixels and two frames.
    void writeMain(quint32 number, quint32 pixels)
    {
        const auto array = get<FrameArray>(FrameArray::ArrayId, number);
        FrameArrayStore::Reference ref;
        ASSERT_EQ(FrameArrayStore::create(number, folder(), array->getUuid(-1), pixels * 3, 2, ref), 1);
        for (quint32 frame = 0; frame < 2; ++frame)
            for (quint32 p = 0; p < pixels; ++p)
                FrameArrayStore::writePixel(ref, p, frame, quint8(p), quint8(frame), 7);
        FrameArrayStore::completeWrite(ref);
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    QStringList files() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    static QString name(const QUuid& id, const char* extension) { return id.toString(QUuid::WithBraces) + extension; }
};

TEST_F(FrameArrayFiles, OnlyControllersThatPlayFrameArraysGetFilteredCopies)
{
    const std::vector<quint32> list = fixtures(3);
    addController(Controller(Patch::ControllerKvd), 1);
    addController(Controller(Patch::ControllerQmz), 4);
    Universe u(1, {Patch::ProtocolDmx, 1, 0}, 1);
    u.setPatchRecords({FixtureRecord{qint32(elementOf(list[1])), 0, 0, 3}});
    addUniverse(u);
    PatchCache::instance().rebuild();
    const quint32 matrix = pixelMatrix(list);
    add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, matrix), 3);
    writeMain(3, 3);

    const auto before = get<FrameArray>(FrameArray::ArrayId, 3);
    FrameArrayFilter::internalFilterFrameArray(3, true, FrameArrayFilter::filterFor(*before, 3));
    const auto after = get<FrameArray>(FrameArray::ArrayId, 3);
    ASSERT_FALSE(after->getUuid(1).isNull());
    EXPECT_TRUE(after->getUuid(4).isNull());
    EXPECT_EQ(files(), sorted({name(after->getUuid(-1), ".fa"), name(after->getUuid(1), ".ffa")}));
    // Controller 1's copy holds its one pixel (the middle one) of both frames.
    QFile copy(folder() + name(after->getUuid(1), ".ffa"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.size(), 12 + 2 * 3);
}

TEST_F(FrameArrayFiles, TheCleanUpKeepsNamedFilesOnly)
{
    FrameArray nullOwn;
    nullOwn.clearUuid(-1);
    nullOwn.renewUuid(2);
    add(FrameArray::ArrayId, nullOwn, 6);
    const auto kept = get<FrameArray>(FrameArray::ArrayId, 6);
    const QString nullName = name(QUuid(), ".fa");
    const QString copyName = name(kept->getUuid(2), ".ffa");
    dir.write("framearrays/" + nullName, "x");
    dir.write("framearrays/" + copyName, "x");
    dir.write("framearrays/" + name(QUuid::createUuid(), ".dfa"), "x");
    dir.write("framearrays/" + name(QUuid::createUuid(), ".ffa"), "x");
    dir.write("framearrays/.hidden", "x");
    dir.write("framearrays/sub/" + name(QUuid::createUuid(), ".fa"), "x");
    const QString outside = dir.write("outside.fa", "keep me");
    ASSERT_TRUE(QFile::link(outside, folder() + "link.fa"));

    // The clean-up runs when the queue resumes.
    resume();
    EXPECT_EQ(files(), sorted({copyName, nullName, "link.fa"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("framearrays/sub")));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(FrameArrayFiles, AddingAControllerToAFrameArrayOfADeletedMatrixGivesANewIdentifierOnly)
{
    addController(Controller(Patch::ControllerKvd), 3);
    add(FrameArray::ArrayId, FrameArray(FrameArray::PixelMatrixArray, 77), 8);
    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    BuildWork::work(targetKey(8, FrameArrayTarget), QueueEntry{AddController, 0, 3, 0}, cancel);
    const auto array = get<FrameArray>(FrameArray::ArrayId, 8);
    EXPECT_FALSE(array->getUuid(3).isNull());
    EXPECT_TRUE(files().isEmpty());

    // A frame array that does not exist: the entry ends without an object or a file.
    EXPECT_FALSE(BuildWork::work(targetKey(99, FrameArrayTarget), QueueEntry{AddController, 0, 3, 0}, cancel));
    EXPECT_FALSE(get<FrameArray>(FrameArray::ArrayId, 99));
    EXPECT_TRUE(files().isEmpty());

    // Removing it again clears the identifier.
    BuildWork::work(targetKey(8, FrameArrayTarget), QueueEntry{RemoveController, 0, 3, 0}, cancel);
    EXPECT_TRUE(get<FrameArray>(FrameArray::ArrayId, 8)->getUuid(3).isNull());
}

TEST(RecordedRanges, IncludedBlocksMergeAndExcludedOnesSplit)
{
    boost::dynamic_bitset<> patch(20);
    patch.set(1);
    patch.set(3);
    patch.set(4);
    patch.set(5);
    quint32 total = 0;
    // Blocks 1 (3 bytes) kept, 2 (4) dropped, 3, 4, 5 (2, 1, 5) kept, 6 (2) dropped.
    const auto ranges = FrameArrayFilter::recordedRanges({{1, 3}, {2, 4}, {3, 2}, {4, 1}, {5, 5}, {6, 2}}, patch, total);
    EXPECT_EQ(ranges, (std::map<quint32, quint32>{{0, 3}, {7, 8}}));
    EXPECT_EQ(total, 11u);
}

} // namespace
