#include "model/CustomProperties.h"
#include "model/LegacyStreamedData.h"
#include "model/ObjectFolder.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include "archive/ArchiveAccess.h"

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

Archive::ObjectTag tag(quint32 array, quint32 object)
{
    return Archive::ObjectTag(0, array, object);
}

TEST(ObjectFolder, ListsKeepOneOfEachAndClampPositions)
{
    ObjectFolder f;
    f.setUserName(QStringLiteral("Show\nfiles"));
    EXPECT_EQ(f.getUserName(), QStringLiteral("Show files"));
    EXPECT_EQ(f.insertObject(tag(2, 1), 0), 0);
    EXPECT_EQ(f.insertObject(tag(2, 2), 5), 1);
    EXPECT_EQ(f.insertObject(tag(2, 3), 99), 2);
    EXPECT_EQ(f.insertObject(tag(2, 3), 0), 2);
    EXPECT_EQ(f.objects().size(), 3);
    EXPECT_EQ(f.insertObject(tag(2, 4), -3), 0);
    EXPECT_EQ(f.removeObject(tag(9, 9)), -1);
    EXPECT_EQ(f.removeObject(tag(2, 4)), 0);
    EXPECT_EQ(f.indexOfObject(tag(2, 2)), 1);
    EXPECT_EQ(f.insertSubfolder(7, 0), 0);
    EXPECT_EQ(f.insertSubfolder(7, 1), 0);
    EXPECT_EQ(f.insertSubfolder(8, 10), 1);
    EXPECT_EQ(f.removeSubfolder(7), 0);
    EXPECT_EQ(f.indexOfSubfolder(8), 0);
    f.setParentFolderId(3);
    f.clear();
    EXPECT_TRUE(f.objects().isEmpty());
    EXPECT_TRUE(f.subfolderIds().isEmpty());
    EXPECT_EQ(f.parentFolderId(), 3u);
    EXPECT_EQ(f.getUserName(), QStringLiteral("Show files"));
}

TEST(ObjectFolder, StoredFormAndRoundTrips)
{
    ObjectFolder f;
    f.setUserName(QStringLiteral("A"));
    f.insertObject(tag(7, 2), 0);
    f.insertSubfolder(4, 0);
    f.setParentFolderId(1);
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { f.write(out); }),
                    hexBytes("00000002 0041"
                             "001F 00000001 0037 00000007 00000002 00000000"
                             "00000001"
                             "001F 00000001 00000004"));
    for (const Form form : BothForms) {
        for (const ObjectFolder& folder : {ObjectFolder(), f})
            EXPECT_TRUE(*ModelTest::roundTrip(folder, form) == folder) << ModelTest::formName(form);
    }
}

class FolderDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {28, Archive::STORAGE_BINARY, QStringLiteral("object_folder"), 256},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(config, table);
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    // Folders under the given ids, each with the given parent.
    void addFolders(const std::vector<std::pair<quint32, quint32>>& folders)
    {
        Archive::EditTransaction t(m_db);
        for (const auto& [id, parent] : folders) {
            auto* folder = new ObjectFolder();
            folder->setParentFolderId(parent);
            Archive::ObjectPtr p(folder);
            Archive::ObjectId wanted = id;
            Archive::addObject(ObjectFolder::ArrayId, wanted, p, m_db);
        }
        t.commit();
    }
    int m_db = -1;
};

TEST_F(FolderDatabase, InsideFolderWalksTheParentsAndStopsAtCycles)
{
    const quint32 top = ObjectFolder::TopLevel;
    // A (1) <- B (2) <- C (3); D (4) at the top; E (5) and F (6) each other's parent.
    addFolders({{1, top}, {2, 1}, {3, 2}, {4, top}, {5, 6}, {6, 5}, {7, 7}});
    const struct {
        quint32 ancestor, folder;
        bool inside;
    } cases[] = {
        {1, 3, true}, {2, 3, true}, {1, 2, true}, {3, 3, false}, {4, 3, false}, {1, 4, false},
        {1, 5, false}, {6, 5, true}, {5, 5, true}, {1, 7, false}, {7, 7, true}, {1, 99, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectFolder::isInsideFolder(28, c.ancestor, c.folder), c.inside) << c.ancestor << " " << c.folder;
}

TEST(MediaClip, VersionGates)
{
    const QUuid uuid = QUuid::createUuid();
    struct Case {
        quint16 version;
        std::function<void(OutStream&)> body;
        bool hasResource;
        bool collected;
    };
    auto head = [](quint16 v) {
        return [v](OutStream& out) {
            if (v >= 300) {
                UserObjectId(3, QStringLiteral("Clip")).writeInOwner(out);
            } else {
                out << QStringLiteral("Clip") << quint32(3);
            }
        };
    };
    auto tail = [](quint16 v, OutStream& out) {
        if (v <= 107) {
            out << 1.0 << 2.0;
            if (v >= 12)
                out << quint32(1) << quint32(2);
            if (v >= 100)
                out << QStringLiteral("dropped");
        }
    };
    const Case cases[] = {
        {11, [&](OutStream& o) { head(11)(o); o << QStringLiteral("old"); tail(11, o); }, false, false},
        {12, [&](OutStream& o) { head(12)(o); o << QStringLiteral("old"); tail(12, o); }, false, false},
        {14, [&](OutStream& o) { head(14)(o); o << QStringLiteral("old"); tail(14, o); }, false, false},
        {15, [&](OutStream& o) { head(15)(o); o << quint32(44); tail(15, o); }, false, true},
        {61, [&](OutStream& o) { head(61)(o); o << quint32(0xFFFFFFFF); tail(61, o); }, false, false},
        {61, [&](OutStream& o) { head(61)(o); o << quint32(44); tail(61, o); }, false, true},
        {62, [&](OutStream& o) { head(62)(o); o << uuid << QStringLiteral("a.png"); tail(62, o); }, true, false},
        {99, [&](OutStream& o) { head(99)(o); o << uuid << QStringLiteral("a.png"); tail(99, o); }, true, false},
        {100, [&](OutStream& o) { head(100)(o); o << uuid << QStringLiteral("a.png"); tail(100, o); }, true, false},
        {107, [&](OutStream& o) { head(107)(o); o << uuid << QStringLiteral("a.png"); tail(107, o); }, true, false},
        {108, [&](OutStream& o) { head(108)(o); o << uuid << QStringLiteral("a.png"); }, true, false},
        {299, [&](OutStream& o) { head(299)(o); o << uuid << QStringLiteral("a.png"); }, true, false},
        {300, [&](OutStream& o) { head(300)(o); o << uuid << QStringLiteral("a.png"); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto legacy = std::make_shared<LegacyStreamedData>();
        legacy->resources.mediaClips[8] = 1;
        const Stored stored(Form::Binary, c.version, c.body);
        const MediaClip clip = stored.readFields<MediaClip>({QVariant(quint32(8)), QVariant(), legacyStreamedDataValue(legacy)});
        EXPECT_EQ(clip.getUserNumber(), 3);
        EXPECT_EQ(clip.getUserName(), QStringLiteral("Clip"));
        EXPECT_EQ(clip.resourceUuid(), c.hasResource ? uuid : QUuid());
        EXPECT_EQ(clip.path(), c.hasResource ? QStringLiteral("a.png") : QString());
        EXPECT_EQ(legacy->resources.mediaClips.at(8), c.collected ? 44 : 1);
    }
    // A clip read from an old stream is written in the newest layout.
    const Stored v61(Form::Binary, 61, cases[4].body);
    const MediaClip old = v61.readFields<MediaClip>();
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { old.write(out); }),
                    hexBytes("01B9 00000003 00000008 0043006C00690070"
                             "00000000 0000 0000 0000 00000000 0000"         // null QUuid
                             "FFFFFFFF"));                                       // null path
    // Without a load's collector the old number is dropped.
    const Stored alone(Form::Binary, 40, [&](OutStream& o) { head(40)(o); o << quint32(44); tail(40, o); });
    EXPECT_TRUE(alone.readFields<MediaClip>().resourceUuid().isNull());

    MediaClip clip;
    clip.setUserName(QStringLiteral("Intro"));
    ProjectModel::ResourceReference& reference = clip;
    reference.setResourcePath(QStringLiteral("x"));
    EXPECT_EQ(clip.path(), QStringLiteral("x"));
    EXPECT_EQ(reference.resourceOwnerName(), QStringLiteral("Intro"));
    clip.setResourceUuid(uuid);
    clip.setPath(QStringLiteral("media/intro.mov"));
    for (const Form form : BothForms)
        for (const MediaClip& c : {MediaClip(), clip})
            EXPECT_TRUE(*ModelTest::roundTrip(c, form) == c);
}

TEST(ResourceKeys, LookupsAndAStoredFormItsReaderAccepts)
{
    ResourceKeys keys;
    keys.setKey(3, QStringLiteral("k1"));
    keys.setKey(5, QStringLiteral("k1"));
    keys.setKey(-1, QStringLiteral("none"));
    EXPECT_EQ(keys.getKey(3), QStringLiteral("k1"));
    EXPECT_TRUE(keys.getKey(-1).isEmpty());
    EXPECT_TRUE(keys.getKey(4).isEmpty());
    EXPECT_EQ(keys.getNumbersForKey(QStringLiteral("k1")), (std::set<qint32>{3, 5}));
    // What the conversion of old resources asks of the table.
    const ProjectModel::ResourceKeyTable& table = keys;
    EXPECT_EQ(table.keysOfPath(QStringLiteral("k1")), (QList<int>{3, 5}));
    EXPECT_TRUE(table.pathOfKey(-1).isEmpty());
    EXPECT_EQ(table.pathOfKey(5), QStringLiteral("k1"));
    for (const Form form : BothForms)
        EXPECT_TRUE(*ModelTest::roundTrip(keys, form) == keys);
    // What older programs stored: a uint32 the reader ignores, then the map.
    const Stored old(Form::Binary, 61, [](OutStream& out) {
        out << quint32(0xABCD);
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << qint32(2) << QStringLiteral("key");
        out.closeTag(ClassCode::Map);
    });
    EXPECT_EQ(old.readFields<ResourceKeys>().getKey(2), QStringLiteral("key"));
}

CustomProperties::ObjectSet objects(std::initializer_list<std::size_t> numbers)
{
    CustomProperties::ObjectSet set(64);
    for (std::size_t n : numbers)
        set.set(n);
    return set;
}

TEST(CustomProperties, Operations)
{
    CustomProperties p;
    const QString name = QStringLiteral("Zone");
    EXPECT_FALSE(p.setValue(2, 1, name, QStringLiteral("A")));
    EXPECT_TRUE(p.addPropertyName(2, name));
    EXPECT_TRUE(p.addPropertyName(2, QStringLiteral("Area")));
    EXPECT_EQ(p.getPropertyNames(2), (QStringList{"Area", "Zone"}));
    p.setValues(2, name, objects({1, 2}), QStringLiteral("A"));
    EXPECT_EQ(p.getCommonValue(2, name, objects({1, 2})), QStringLiteral("A"));
    EXPECT_EQ(p.getCommonValue(2, name, objects({1, 3})), QString());
    EXPECT_EQ(p.getCommonValue(2, name, objects({})), QString());
    EXPECT_EQ(p.getCommonValue(2, QStringLiteral("Nope"), objects({1})), QString());
    EXPECT_TRUE(p.setValue(2, 1, name, QString()));
    EXPECT_TRUE(p.getObjectValues(2, 1).empty());
    EXPECT_EQ(p.getValue(2, 2, name), QStringLiteral("A"));

    p.setValue(2, 4, QStringLiteral("Area"), QStringLiteral("North"));
    p.setValue(2, 4, name, QStringLiteral("B"));
    p.setValue(2, 5, name, QStringLiteral("keep"));
    p.copyValues(2, 4, 5);
    EXPECT_EQ(p.getValue(2, 5, name), QStringLiteral("keep"));
    EXPECT_EQ(p.getValue(2, 5, QStringLiteral("Area")), QStringLiteral("North"));

    const CustomProperties before = p;
    const auto taken = p.takeObjectValues(2, 4);
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(p.getObjectValues(2, 4).empty());
    p.setObjectValues(2, 4, taken);
    EXPECT_TRUE(p == before);

    p.renamePropertyName(2, name, QStringLiteral("Zone 2"));
    EXPECT_EQ(p.getValue(2, 2, QStringLiteral("Zone 2")), QStringLiteral("A"));
    EXPECT_EQ(p.getPropertyNames(2), (QStringList{"Area", "Zone 2"}));
    p.removePropertyName(2, QStringLiteral("Area"));
    EXPECT_EQ(p.getPropertyNames(2), (QStringList{"Zone 2"}));
    EXPECT_TRUE(p.getPropertyNames(14).isEmpty());
    EXPECT_EQ(CustomProperties::supportedArrayIds(), (std::vector<qint32>{2, 23, 14}));
}

TEST(CustomProperties, LimitsOfTheStoredCountsAreKept)
{
    CustomProperties p;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(p.addPropertyName(2, QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(p.addPropertyName(2, QStringLiteral("one more")));
    EXPECT_TRUE(p.addPropertyName(2, QStringLiteral("n000")));
    for (quint32 t = 100; t < 354; ++t)
        ASSERT_TRUE(p.addPropertyName(t, QStringLiteral("x")));
    EXPECT_FALSE(p.addPropertyName(999, QStringLiteral("x")));
    for (quint32 o = 0; o < 65535; ++o)
        ASSERT_TRUE(p.setValue(2, o, QStringLiteral("n000"), QStringLiteral("v")));
    EXPECT_FALSE(p.setValue(2, 70000, QStringLiteral("n000"), QStringLiteral("v")));
    EXPECT_TRUE(p.setValue(2, 7, QStringLiteral("n000"), QStringLiteral("w")));
    p.copyValues(2, 7, 70001);
    EXPECT_TRUE(p.getValue(2, 70001, QStringLiteral("n000")).isEmpty());
    EXPECT_TRUE(*ModelTest::roundTrip(p, Form::Binary) == p);
}

TEST(CustomProperties, StoredFormAndVersionGate)
{
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { CustomProperties().write(out); }),
                    hexBytes("00"));
    CustomProperties p;
    p.addPropertyName(23, QStringLiteral("N"));
    p.addPropertyName(2, QStringLiteral("E"));
    p.setValue(2, 9, QStringLiteral("E"), QStringLiteral("v"));
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { p.write(out); }),
                    hexBytes("02 00000002 01 00000002 0045 0001 00000009 00000002 0076"
                             "   00000017 01 00000002 004E 0000"));
    for (const Form form : BothForms)
        for (const CustomProperties& c : {CustomProperties(), p})
            EXPECT_TRUE(*ModelTest::roundTrip(c, form) == c);

    const struct {
        quint16 version;
        bool wideCount;
    } gates[] = {{22, false}, {23, true}};
    for (const auto& g : gates) {
        const Stored stored(Form::Binary, g.version, [&](OutStream& out) {
            out << quint8(1) << quint32(14) << quint8(1) << QStringLiteral("T");
            if (g.wideCount)
                out << quint16(2);
            else
                out << quint8(2);
            out << quint32(1) << QStringLiteral("a") << quint32(1) << QStringLiteral("b");
        });
        const CustomProperties read = stored.readFields<CustomProperties>();
        EXPECT_EQ(read.getValue(14, 1, QStringLiteral("T")), QStringLiteral("b")) << g.version;
        EXPECT_EQ(read.properties().at(14).at(QStringLiteral("T")).size(), 1u);
    }
}

} // namespace

namespace {

TEST(LegacyStreamedData, LoadsCollectIntoTheModelsCollector)
{
    // What the storage code makes for a load is the model's collector, and readers find it.
    const LegacyStreamedDataPtr made = makeLegacyStreamedData();
    const auto collector = std::dynamic_pointer_cast<LegacyStreamedData>(made);
    ASSERT_TRUE(collector);
    const Stored old(Form::Binary, 40, [](OutStream& out) {
        out << QStringLiteral("Clip") << quint32(3) << quint32(12) << 0.0 << 0.0 << quint32(0) << quint32(0);
    });
    old.readFields<MediaClip>({QVariant(quint32(6)), QVariant(), QVariant::fromValue(made)});
    EXPECT_EQ(collector->resources.mediaClips, (std::map<Archive::ObjectId, int>{{6, 12}}));
    // A context value of another kind, or the archive's bare collector, is no model collector.
    const Stored plain(Form::Binary, 40, [](OutStream&) {});
    plain.read([](InStream& in) { EXPECT_EQ(legacyStreamedData(in), nullptr); }, {QVariant(), QVariant(), QVariant(5)});
    plain.read([](InStream& in) {
        in.setContextValue(2, QVariant::fromValue(std::make_shared<LegacyStreamedDataBase>()));
        EXPECT_EQ(legacyStreamedData(in), nullptr);
    });
}

} // namespace
