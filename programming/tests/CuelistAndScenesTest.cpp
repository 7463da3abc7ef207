#include "programming/Cuelist.h"
#include "programming/FrameArray.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include "ProgrammingTestSupport.h"

#include "archive/Stream.h"
#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

// An empty look as a stream of the writer's version stored it.
void writeOldLook(OutStream& out)
{
    const quint16 v = out.version();
    out.openTag(Look::ArchiveTypeId, true);
    Model::writeVector(out, std::vector<Lkel>{});
    out << quint16(0) << quint16(0) << quint16(0);
    if (v > 183)
        out << quint16(1) << quint16(1);
    if (v >= 112 && !(v >= 120 && v <= 124))
        Model::writeMap(out, std::map<quint32, quint32>{});
    Model::writeVector(out, std::vector<LookSequence>{});
    if (v >= 62)
        Model::writeVector(out, std::vector<LookFragment>{});
    if (v > 501)
        Model::writeMap(out, std::map<quint32, DaliEl>{});
    out.closeTag(Look::ArchiveTypeId);
}

Cuelist numbered(std::initializer_list<qint32> numbers)
{
    Cuelist list;
    for (qint32 n : numbers)
        list.insertCueAt(list.end(), n);
    return list;
}

TEST(Cuelist, Lookups)
{
    Cuelist empty;
    EXPECT_EQ(empty.findCue(3), empty.end());
    EXPECT_EQ(empty.lastCueIndexAtOrBefore(3), -1);

    Cuelist list = numbered({10, 20, 30});
    EXPECT_EQ(list.findCue(15)->number, 20);
    EXPECT_EQ(list.findCue(31), list.end());
    const std::pair<qint32, qint32> atOrBefore[] = {{5, -1}, {10, 0}, {25, 1}, {99, 2}};
    for (const auto& [number, index] : atOrBefore)
        EXPECT_EQ(list.lastCueIndexAtOrBefore(number), index) << number;

    // The build queue's pattern: find, then insert where the order keeps it.
    auto at = list.findCue(25);
    if (at == list.end() || at->number != 25)
        at = list.insertCueAt(at, 25);
    EXPECT_EQ(at->number, 25);
    EXPECT_EQ(list.cues()[2].number, 25);
}

TEST(Cuelist, NewCuesAndInsertion)
{
    Cuelist list;
    auto cue = list.insertCueAt(list.end(), 5);
    EXPECT_EQ(cue->number, 5);
    // The look's fade time is counted in units of 10 ms: a new cue fades in 2 seconds.
    EXPECT_EQ(cue->look.getFadeTime(), 200);
    EXPECT_TRUE(cue->macros.empty());
    EXPECT_EQ(list.insertCue(-1), 1);
    EXPECT_EQ(list.cues()[1].number, INT_MAX);
    EXPECT_EQ(list.insertCue(0), 0);
    EXPECT_EQ(list.cues()[1].number, 5);
    list.removeCue(0);
    EXPECT_EQ(list.cues().size(), 2u);
    list.clearCues();
    EXPECT_TRUE(list.cues().empty());
}

TEST(Cuelist, RoundTripKeepsCuesAndDaliMacros)
{
    Cuelist list = numbered({10, 20});
    CueMacro plain;
    plain.setKind(2);
    plain.setValue(77);
    CueMacro dali;
    dali.setKind(CueMacro::DaliKind);
    dali.daliMacro()->address = 9;
    dali.daliMacro()->setLevel(128);
    list.cues()[1].macros = {plain, dali};
    list.cues()[1].look.setFadeTime(350);
    for (Form form : ModelTest::BothForms) {
        auto read = ModelTest::roundTrip(list, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->cues(), list.cues());
        ASSERT_NE(read->cues()[1].macros[1].daliMacro(), nullptr);
        EXPECT_EQ(read->cues()[1].macros[1].daliMacro()->address, 9);
    }
}

TEST(Cuelist, OldCueLayout)
{
    const Stored old(Form::Binary, 90, [](OutStream& out) {
        out.openTag(Cue::ArchiveTypeId, true);
        writeOldLook(out);
        out << qint32(4) << quint16(2);
        out << quint16(1) << quint32(11);
        out << quint16(3) << quint32(12);
        out << qint32(40);
        out.closeTag(Cue::ArchiveTypeId);
    });
    Cue cue;
    old.read([&](InStream& in) { Model::readRecord(in, cue); });
    EXPECT_EQ(cue.number, 40);
    ASSERT_EQ(cue.macros.size(), 2u);
    EXPECT_EQ(cue.macros[0].kind(), 1);
    EXPECT_EQ(cue.macros[1].value(), 12u);
}

TEST(FrameArray, UuidsAndSource)
{
    FrameArray a;
    FrameArray b(FrameArray::PixelMatrixArray, 3);
    EXPECT_FALSE(a.getUuid(-1).isNull());
    EXPECT_NE(a.getUuid(-1), b.getUuid(-1));
    EXPECT_TRUE(a.getUuid(5).isNull());
    EXPECT_EQ(a.sourceArray(), 0xFFFFFFFFu);
    a.renewUuid(5);
    const QUuid whole = a.getUuid(-1);
    EXPECT_FALSE(a.getUuid(5).isNull());
    EXPECT_EQ(a.getUuid(-1), whole);
    a.clearUuid(5);
    EXPECT_TRUE(a.getUuid(5).isNull());
    EXPECT_TRUE(a.getUuid(40).isNull());
    b.renewUuid(39);
    auto read = ModelTest::roundTrip(b, Form::Binary);
    ASSERT_NE(read, nullptr);
    for (int entry = -1; entry < 40; ++entry)
        EXPECT_EQ(read->getUuid(entry), b.getUuid(entry));
    EXPECT_EQ(read->sourceArray(), 8u);
    EXPECT_EQ(read->sourceId(), 3u);
}

TEST(FrameArray, OldLayouts)
{
    const QUuid stored = QUuid::createUuid();
    const Stored v115(Form::Binary, 115, [&](OutStream& out) {
        out.openTag(FrameArray::ArchiveTypeId, true);
        out << quint32(1) << stored << quint32(6);
        out.closeTag(FrameArray::ArchiveTypeId);
    });
    auto a = v115.readSlot();
    auto* fa = dynamic_cast<FrameArray*>(a.get());
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa->getUuid(-1), stored);
    EXPECT_EQ(fa->sourceArray(), 8u);
    EXPECT_EQ(fa->sourceId(), 6u);

    const Stored v100(Form::Binary, 100, [&](OutStream& out) {
        out.openTag(FrameArray::ArchiveTypeId, true);
        out << quint32(1);
        Model::writeMap(out, std::map<quint32, quint32>{{1, 2}});
        out.closeTag(FrameArray::ArchiveTypeId);
    });
    auto b = v100.readSlot();
    auto* fb = dynamic_cast<FrameArray*>(b.get());
    ASSERT_NE(fb, nullptr);
    EXPECT_FALSE(fb->getUuid(-1).isNull());
    EXPECT_EQ(fb->sourceArray(), 0xFFFFFFFFu);

    // More uuids than the table holds are read and dropped.
    const Stored wide(Form::Binary, 600, [&](OutStream& out) {
        out.openTag(FrameArray::ArchiveTypeId, true);
        out.openTag(ClassCode::Array, true);
        out << quint32(43);
        for (int i = 0; i < 43; ++i)
            out << (i == 0 ? stored : QUuid());
        out.closeTag(ClassCode::Array);
        out << quint32(55) << quint32(2);
        out.closeTag(FrameArray::ArchiveTypeId);
    });
    auto c = wide.readSlot();
    auto* fc = dynamic_cast<FrameArray*>(c.get());
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->getUuid(-1), stored);
    EXPECT_EQ(fc->sourceArray(), 55u);
}

TEST(Scenes, UuidMapping)
{
    const QUuid uuid = sceneUuid(42);
    EXPECT_EQ(uuid.toString(QUuid::WithoutBraces), QStringLiteral("00000030-0000-8000-8000-00000000002a"));
    EXPECT_EQ(sceneNumberFromUuid(uuid), 42u);
    EXPECT_EQ(sceneNumberFromUuid(QUuid::createUuid()), 0xFFFFFFFFu);
    EXPECT_EQ(sceneTypeName(1), QStringLiteral("Dynamic"));
    EXPECT_TRUE(sceneTypeName(3).isEmpty());
}

// A static scene record body of an old version.
Stored oldStaticScene(quint16 v, const std::shared_ptr<LegacyStreamedData>& = {})
{
    return Stored(Form::Binary, v, [v](OutStream& out) {
        out.openTag(StaticScene::ArchiveTypeId, true);
        if (v >= 300)
            Model::writeRecord(out, UserObjectId(12, QStringLiteral("Warm")));
        else
            out << QStringLiteral("Warm") << quint16(12);
        if (v < 11) {
            out << quint32(0);
        } else {
            out << quint32(3);
            if (v >= 377)
                out << qint16(5);
            if (v <= 18)
                out << quint32(99);
        }
        writeOldLook(out);
        if (v < 92)
            out << quint16(4) << quint16(2);
        if (v >= 92 && v <= 501) {
            // The DALI entries' own old layouts are the DALI library's; an empty map shows the
            // hand-over.
            std::map<quint32, DaliEl> dali;
            Model::writeCounted(out, ClassCode::Map, dali, [](OutStream& o, const auto& e) {
                o << e.first;
                Model::writeRecord(o, e.second);
            });
            if (v <= 183)
                out << quint16(4) << quint16(2);
        }
        if (v >= 300)
            out << false;
        out.closeTag(StaticScene::ArchiveTypeId);
    });
}

TEST(Scenes, StaticSceneVersions)
{
    struct Case {
        quint16 version;
        qint16 priority;
        quint32 group;
        quint16 repeat;
        bool flag;
        bool daliHandedOver;
    };
    const Case cases[] = {
        {10, 0, 0xFFFFFFFF, 4, true, false},   {18, 0, 3, 4, true, false},   {91, 0, 3, 4, true, false},
        {150, 0, 3, 4, true, true},            {299, 0, 3, 1, true, true},   {376, 0, 3, 1, false, true},
        {377, 5, 3, 1, false, true},           {502, 5, 3, 1, false, false}, {CurrentStreamVersion, 5, 3, 1, false, false},
    };
    for (const Case& c : cases) {
        auto legacy = std::make_shared<LegacyStreamedData>();
        auto made = oldStaticScene(c.version).readSlot({QVariant(quint32(21)), QVariant(), legacyStreamedDataValue(legacy)});
        auto* scene = dynamic_cast<StaticScene*>(made.get());
        ASSERT_NE(scene, nullptr) << c.version;
        EXPECT_EQ(scene->userObjectId.getUserName(), QStringLiteral("Warm")) << c.version;
        EXPECT_EQ(scene->userObjectId.getUserNumber(), 12) << c.version;
        EXPECT_EQ(scene->priority, c.priority) << c.version;
        EXPECT_EQ(scene->playbackGroup, c.group) << c.version;
        EXPECT_EQ(scene->look.skewRepeat, c.repeat) << c.version;
        EXPECT_EQ(scene->sceneFlag, c.flag) << c.version;
        EXPECT_EQ(legacy->sceneDaliElements.count(21) == 1, c.daliHandedOver) << c.version;
    }
}

TEST(Scenes, SceneObjectRoundTripAndOldTags)
{
    Scene scene;
    scene.userObjectId = UserObjectId(2, QStringLiteral("Lobby"));
    scene.sceneType = 2;
    scene.location.reference = 4;
    scene.contentRef = 9;
    scene.sceneEnabled = true;
    scene.setTag(3, true);
    auto read = ModelTest::roundTrip(scene, Form::Binary);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->userObjectId, scene.userObjectId);
    EXPECT_TRUE(read->hasTag(3));
    EXPECT_EQ(read->contentRef, 9u);

    const Stored old(Form::Binary, 600, [](OutStream& out) {
        out.openTag(Scene::ArchiveTypeId, true);
        Model::writeRecord(out, UserObjectId(1, QStringLiteral("Old")));
        out << quint8(1);
        Model::writeRecord(out, SpaceLocation());
        out << quint32(5) << true;
        boost::dynamic_bitset<unsigned long> tags(8);
        tags.set(6);
        out << tags;
        out.closeTag(Scene::ArchiveTypeId);
    });
    auto made = old.readSlot();
    auto* oldScene = dynamic_cast<Scene*>(made.get());
    ASSERT_NE(oldScene, nullptr);
    EXPECT_TRUE(oldScene->hasTag(6));
    EXPECT_EQ(oldScene->sceneType, 1);
}

class PlaybackGroupTest : public DatabaseFixture {};

TEST_F(PlaybackGroupTest, DisplayNames)
{
    static const Archive::ArrayDefinition table[] = {
        {54, Archive::STORAGE_BINARY, QStringLiteral("playback_group"), 100},
        {-1, 0, QString(), 0},
    };
    Archive::DatabaseConfig config;
    config.applicationName = QStringLiteral("Orchelin tests");
    config.singleFile = false;
    config.binaryStreams = true;
    config.binaryFileExtension = QStringLiteral("molt");
    config.textFileExtension = QStringLiteral("moltt");
    config.headerFileName = QStringLiteral(".brevix_project");
    config.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(config, table);
    quint32 unnamed = Archive::INVALID_OBJECT;
    quint32 named = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        auto a = std::make_unique<PlaybackGroup>();
        a->userObjectId = UserObjectId(7, QString());
        Archive::ObjectPtr pa(a.release());
        Archive::addObject(54, unnamed, pa, db);
        auto b = std::make_unique<PlaybackGroup>();
        b->userObjectId = UserObjectId(3, QStringLiteral("Front"));
        Archive::ObjectPtr pb(b.release());
        Archive::addObject(54, named, pb, db);
        edit.commit();
    }
    bool isDefault = false;
    EXPECT_EQ(playbackGroupDisplayName(qint32(unnamed), true, &isDefault, db), QStringLiteral("7: Group 7"));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(playbackGroupDisplayName(qint32(named), true, &isDefault, db), QStringLiteral("3: Front"));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(playbackGroupDisplayName(qint32(named), false, nullptr, db), QStringLiteral("Front"));
    EXPECT_TRUE(playbackGroupDisplayName(-1, true, nullptr, db).isEmpty());
    EXPECT_TRUE(playbackGroupDisplayName(50, true, nullptr, db).isEmpty());
    Archive::deleteDatabase(db);
}

} // namespace

namespace {

class RepairAllTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {7, Archive::STORAGE_BINARY, QStringLiteral("media_clip"), 100},
            {14, Archive::STORAGE_BINARY, QStringLiteral("timeline"), 1000},
            {15, Archive::STORAGE_BINARY, QStringLiteral("cuelist"), 1000},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, table);
    }
    void TearDown() override { Archive::deleteDatabase(db); }
    int db = -1;
};

TEST_F(RepairAllTest, EveryTimelineIsIndexedAndItsCuesEmptied)
{
    quint32 timelineId = 3;
    quint32 cuelistId = 3;
    {
        Archive::EditTransaction edit(db);
        auto timeline = std::make_unique<Timeline>();
        timeline->setLength(10000);
        ChangeKeys keys;
        timeline->addFlag(500, 0xFFFFFFFF, keys);
        timeline->addFlag(1500, 0xFFFFFFFF, keys);
        // What a load leaves: the stored record without its time index.
        auto stored = ModelTest::roundTrip(*timeline, Form::Binary);
        Archive::ObjectPtr t(stored.release());
        Archive::addObject(Timeline::ArrayId, timelineId, t, db);
        auto cues = std::make_unique<Cuelist>();
        cues->insertCue(-1);
        Archive::ObjectPtr c(cues.release());
        Archive::addObject(Cuelist::ArrayId, cuelistId, c, db);
        edit.commit();
    }
    TimelineRepairResult result;
    {
        Archive::EditTransaction edit(db);
        repairAllTimelines(db, result);
        edit.commit();
    }
    EXPECT_EQ(result.keys.at(timelineId), (ChangeKeys{0x20000000u | 500, 0x20000000u | 1500}));
    EXPECT_TRUE(result.issues.empty());
    const Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, timelineId, db));
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->sequence().size(), 2u);
    const Archive::ConstObjectPtr<Cuelist> cues(Archive::getObject(Cuelist::ArrayId, cuelistId, db));
    ASSERT_TRUE(cues);
    EXPECT_TRUE(cues->cues().empty());
}

} // namespace
