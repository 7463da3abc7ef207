#include "model/ObjectFolder.h"
#include "model/vask/Panorama.h"
#include "model/vask/Playlist.h"
#include "model/vask/VaskProject.h"
#include "model/vask/VaskViewStates.h"
#include "nimbet_core/ResourceManager.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

using ModelTest::BothForms;
using ModelTest::failureText;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;
using namespace Vask;

namespace {

// ---- project record, users and controller logins -----------------------------------------

TEST(VaskProject, PairSetsAndTexts)
{
    Project p;
    p.name = QStringLiteral("Gallery");
    p.uuid = QUuid::createUuid();
    p.value = 42;
    p.pairSets[4] = {{1, 2}, {0, 9}};
    p.setPairText(1, 2, QStringLiteral("a"));
    p.setPairText(1, 2, QStringLiteral("b"));
    EXPECT_EQ(p.pairText(1, 2), QStringLiteral("b"));
    EXPECT_EQ(p.pairText(2, 1), QString());
    for (const Form form : BothForms)
        EXPECT_TRUE(*ModelTest::roundTrip(p, form) == p);

    // A duplicate pair in a set is kept once; a duplicate text entry takes the later text.
    const Stored stored(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << QString() << QUuid() << QUuid() << quint32(1) << QStringLiteral("N");
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(7);
        out.openTag(ClassCode::Set, true);
        out << quint32(2) << quint32(1) << quint32(1) << quint32(1) << quint32(1);
        out.closeTag(ClassCode::Set);
        out.closeTag(ClassCode::Map);
        out.openTag(ClassCode::Map, true);
        out << quint32(2) << quint32(3) << quint32(4) << QStringLiteral("first") << quint32(3) << quint32(4)
            << QStringLiteral("second");
        out.closeTag(ClassCode::Map);
    });
    const auto read = stored.readFields<Project>();
    EXPECT_EQ(read.pairSets.at(7), (std::set<Project::Pair>{{1, 1}}));
    EXPECT_EQ(read.pairText(3, 4), QStringLiteral("second"));
}

TEST(VaskUsers, OldCredentialTextIsDropped)
{
    for (const Form form : BothForms) {
        const Stored v188(form, 188, [](OutStream& out) {
            out << QStringLiteral("ann") << quint8(3) << quint8(1) << QStringLiteral("old secret");
        });
        const auto user = v188.readFields<User>();
        EXPECT_EQ(user.name, QStringLiteral("ann"));
        EXPECT_EQ(user.number, 3);
        EXPECT_EQ(user.role, 1);
        EXPECT_TRUE(user.credential.isEmpty());
        const QByteArray again = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { user.write(out); });
        EXPECT_FALSE(again.contains(QStringLiteral("old secret").toUtf8()));

        User withCredential = user;
        withCredential.credential = QByteArray("\x01\x02", 2);
        EXPECT_TRUE(*ModelTest::roundTrip(withCredential, form) == withCredential);
    }
}

PasswordStore sampleStore()
{
    PasswordStore store;
    store.setCredentials(NodeKey::controller(3, QStringLiteral("WNF-0012")), {QStringLiteral("admin"), QStringLiteral("s3cret")});
    store.setCredentials(NodeKey::device(0x0102, QStringLiteral("dev")), {QStringLiteral("op"), QStringLiteral("pw")});
    return store;
}

TEST(VaskPasswordStore, OldFormGetsTheDefaultUserAndIsWrittenInTheNewForm)
{
    for (const Form form : BothForms) {
        const Stored v366(form, 366, [](OutStream& out) {
            out.openTag(ClassCode::Map, true);
            out << quint32(2);
            out.openTag(380, true);
            out << quint8(1) << QStringLiteral("KVD-1");
            out.closeTag(380);
            out << QStringLiteral("one");
            out.openTag(380, true);
            out << quint8(4) << QStringLiteral("QMZ-7");
            out.closeTag(380);
            out << QStringLiteral("two");
            out.closeTag(ClassCode::Map);
        });
        const auto store = v366.readFields<PasswordStore>();
        ASSERT_EQ(store.entries.size(), 2u);
        EXPECT_EQ(store.credentials(NodeKey::controller(1, QStringLiteral("KVD-1"))),
                  (Credentials{QStringLiteral("admin"), QStringLiteral("one")}));
        EXPECT_EQ(store.credentials(NodeKey::controller(4, QStringLiteral("QMZ-7"))).userName, QStringLiteral("admin"));

        const auto back = ModelTest::roundTrip(store, form);
        EXPECT_TRUE(*back == store);
        const auto both = ModelTest::roundTrip(sampleStore(), form);
        EXPECT_TRUE(*both == sampleStore());
    }
    // The new form: map, per entry the node key frame and the credentials frame.
    PasswordStore one;
    one.setCredentials(NodeKey::controller(3, QStringLiteral("A")), {QStringLiteral("u"), QStringLiteral("p")});
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { one.write(out); }),
                    hexBytes("0008 00000001 017C 00 03 00000002 0041 01FF 00000002 0075 00000002 0070"));
}

TEST(VaskPasswordStore, LookupsAndSecrets)
{
    PasswordStore store = sampleStore();
    const Credentials unknown = store.credentials(NodeKey::controller(9, QStringLiteral("x")));
    EXPECT_TRUE(unknown.userName.isEmpty());
    EXPECT_TRUE(unknown.password.isEmpty());
    EXPECT_EQ(store.entries.size(), 2u);

    // Never in clear in diagnostics.
    QString text;
    QDebug(&text) << store;
    EXPECT_TRUE(text.contains(QStringLiteral("WNF-0012"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pw\""))) << text.toStdString();

    const Stored badVariant(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Map, true);
        out << quint32(1);
        out.openTag(380, true);
        out << quint8(2) << quint8(1) << QStringLiteral("x");
        out.closeTag(380);
        out.closeTag(ClassCode::Map);
    });
    EXPECT_EQ(failureText([&] { badVariant.readFields<PasswordStore>(); }),
              "Unhandled NodeKey::TypeVariant variant index");
}

// ---- panoramas, content and media resources --------------------------------------------------

TEST(VaskPanorama, DefaultsAndOlderStreams)
{
    const Panorama fresh;
    EXPECT_EQ(fresh.resolution, QSize(1920, 1080));
    EXPECT_EQ(fresh.colour, 0xFFA0A0A4u);
    EXPECT_EQ(fresh.count, 24u);
    EXPECT_EQ(fresh.value, 4u);
    EXPECT_TRUE(fresh.flag);

    for (const Form form : BothForms) {
        const Stored v299(form, 299, [](OutStream& out) {
            out << QStringLiteral("Wall") << quint32(12);
            out << QSize(800, 600) << quint32(1) << QUuid() << QString() << quint8(2) << false << quint32(0xFF000001)
                << quint32(0) << quint32(9);
        });
        const auto p = v299.readFields<Panorama>();
        EXPECT_EQ(p.id, UserObjectId(12, QStringLiteral("Wall")));
        EXPECT_EQ(p.resolution, QSize(800, 600));
        EXPECT_EQ(p.count, 1u); // at least 1
        EXPECT_TRUE(*ModelTest::roundTrip(p, form) == p);

        const Stored v151(form, 151, [](OutStream& out) {
            for (int i = 0; i < 4; ++i)
                out << quint32(i);
            out << quint8(3) << QPoint(4, 5) << quint16(1) << quint16(2) << quint16(3) << quint16(4) << qint32(-6);
        });
        const auto content = v151.readFields<PanoramaContentInstance>();
        EXPECT_TRUE(content.uuid.isNull());
        EXPECT_EQ(content.numbers[3], 3u);
        EXPECT_EQ(content.contentKind, 3);
        EXPECT_EQ(content.extents[3], 4);
        EXPECT_EQ(content.value, -6);
        EXPECT_FALSE(content.flag);

        PanoramaContentInstance full = content;
        full.flag = true;
        full.uuid = QUuid::createUuid();
        EXPECT_TRUE(*ModelTest::roundTrip(full, form) == full);
    }
}

TEST(VaskMediaResourceIndex, KeysAndClips)
{
    MediaResourceIndex index;
    const MediaResourceKey a{1, 2, 3};
    const MediaResourceKey b{1, 2, 4};
    const MediaResourceKey c{0, 9, 9};
    EXPECT_EQ(index.findResource(a), 0xFFFFFFFFu);
    EXPECT_TRUE(index.resourcesOfClip(5).empty());
    index.addEntry(a, 5, 10);
    index.addEntry(a, 6, 11); // the key is present: nothing changes
    index.addEntry(b, 7, 12);
    index.addEntry(c, 5, 13);
    EXPECT_EQ(index.findResource(a), 10u);
    EXPECT_EQ(index.resourcesOfClip(5), (std::vector<quint32>{10, 13})); // insertion order
    EXPECT_FALSE(index.hasClip(6));
    EXPECT_TRUE(index.setClipOf(b, 5));
    EXPECT_FALSE(index.setClipOf(MediaResourceKey{}, 5));
    EXPECT_EQ(index.resourcesOfClip(5), (std::vector<quint32>{10, 13, 12}));
    EXPECT_FALSE(index.hasClip(7));
    MediaResourceIndex copy = index;
    index.removeKey(c);
    EXPECT_EQ(index.resourcesOfClip(5), (std::vector<quint32>{10, 12}));
    index.removeClip(5);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(copy.size(), 3u);

    MediaResource r;
    r.key = c;
    r.clipNumber = 8;
    r.objectId = 44;
    index.addResource(r);
    EXPECT_EQ(index.findResource(c), 44u);
    EXPECT_TRUE(MediaResourceKey({0, 9, 9}) < MediaResourceKey({1, 0, 0}));
}

class VaskDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = Archive::createDatabase(makeVaskDatabaseConfig(2147483647, 2147483647), Archive::vaskArrayTable());
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    template <class T>
    quint32 add(quint32 arrayId, const T& object, quint32 wanted = Archive::INVALID_OBJECT, int db = 0)
    {
        Archive::EditTransaction t(db);
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = wanted;
        Archive::addObject(arrayId, id, p, db);
        t.commit();
        return id;
    }
    int m_db = -1;
    TestSupport::TempDir m_dir;
};

TEST_F(VaskDatabase, DisplayNamesAndCounts)
{
    EXPECT_EQ(countRoleZeroUsers(), 0u);
    User anonymous;
    add(Array::Users, anonymous, 0);
    User named;
    named.name = QStringLiteral("Operator");
    named.number = 4;
    named.role = 2;
    add(Array::Users, named, 1);
    EXPECT_EQ(userDisplayName(0), QStringLiteral("User 255"));
    EXPECT_EQ(userDisplayName(1), QStringLiteral("Operator"));
    EXPECT_EQ(userDisplayName(7), QString());
    EXPECT_EQ(userDisplayName(0xFFFFFFFF), QString());
    EXPECT_EQ(countRoleZeroUsers(), 1u);

    Project project;
    project.name = QStringLiteral("Museum");
    add(Array::Project, project, 2);
    EXPECT_EQ(projectName(2), QStringLiteral("Museum"));
    EXPECT_EQ(projectName(0xFFFFFFFF), QString());
    EXPECT_EQ(projectName(3), QString());

    Panorama unnamed;
    unnamed.id = UserObjectId(6, QString());
    add(Array::Panorama, unnamed, 0);
    Panorama wall;
    wall.id = UserObjectId(7, QStringLiteral("Wall"));
    add(Array::Panorama, wall, 1);
    EXPECT_EQ(panoramaDisplayName(0), QStringLiteral("Panorama 6"));
    EXPECT_EQ(panoramaDisplayName(1), QStringLiteral("Wall"));
    EXPECT_EQ(panoramaDisplayName(5), QString());

    // A database of the main product has no user array: no users, no names.
    Archive::setCurrentDatabase(-1);
    EXPECT_EQ(userDisplayName(0), QString());
    EXPECT_EQ(countRoleZeroUsers(m_db + 1000), 0u);
}

TEST_F(VaskDatabase, MediaResourcesFollowTheirContentAndClip)
{
    const QString file = m_dir.write(QStringLiteral("intro.clip.mov"), QByteArray("movie"));
    Vask::ResourceManager manager;
    const QUuid resource = manager.resources().addFile(file);
    add(Array::ResourceManager, manager, 0);
    MediaClip clip;
    clip.setResourceUuid(resource);
    add(Array::MediaClip, clip, 4);
    MediaClip noResource;
    add(Array::MediaClip, noResource, 5);

    PanoramaContentInstance media;
    media.numbers = {1, 2, 30, 40};
    media.contentKind = 7;
    add(Array::PanoramaContent, media, 0);
    PanoramaContentInstance direct;
    direct.numbers = {1, 2, 30, 40};
    direct.contentKind = PanoramaContentInstance::DirectContentKind;
    add(Array::PanoramaContent, direct, 1);

    const MediaResourceKey key{1, 2, 3};
    MediaResource fromMedia(key, 4, 0, 12345);
    EXPECT_EQ(fromMedia.contentKind, 7u);
    EXPECT_EQ(fromMedia.sourceNumber, 30u);
    EXPECT_EQ(fromMedia.extension, QStringLiteral("mov"));
    EXPECT_EQ(fromMedia.duration, 1234u);
    EXPECT_FALSE(fromMedia.uuid.isNull());

    MediaResource fromDirect(key, 4, 1, -19);
    EXPECT_EQ(fromDirect.sourceNumber, 40u);
    EXPECT_TRUE(fromDirect.extension.isEmpty());
    EXPECT_EQ(qint32(fromDirect.duration), -1);

    MediaResource missing(key, 4, 9, 0);
    EXPECT_EQ(missing.contentKind, 254u);
    EXPECT_TRUE(missing.extension.isEmpty());

    const QUuid before = fromMedia.uuid;
    fromMedia.setClip(5, 100);
    EXPECT_TRUE(fromMedia.extension.isEmpty());
    EXPECT_EQ(fromMedia.clipNumber, 5u);
    EXPECT_EQ(fromMedia.duration, 10u);
    EXPECT_NE(fromMedia.uuid, before);
    fromMedia.setClip(4, 0);
    EXPECT_EQ(fromMedia.extension, QStringLiteral("mov"));

    for (const Form form : BothForms)
        EXPECT_TRUE(*ModelTest::roundTrip(fromMedia, form) == fromMedia);
}

TEST_F(VaskDatabase, ArchiveSavedAndLoadedEqual)
{
    Project project;
    project.name = QStringLiteral("Museum");
    project.pairTexts[{1, 2}] = QStringLiteral("x");
    User user;
    user.name = QStringLiteral("ann");
    Panorama panorama;
    panorama.id = UserObjectId(1, QStringLiteral("Wall"));
    PanoramaContentInstance content;
    content.position = QPoint(10, 20);
    MediaResource resource;
    resource.key = {1, 2, 3};
    resource.extension = QStringLiteral("png");
    Playlist playlist;
    playlist.id = UserObjectId(2, QStringLiteral("Loop"));
    playlist.insertAction(MediaPlayAction(), PlaylistSection::Main, 0);
    playlist.setLoop(true);

    Archive::DatabaseLoadRequest start;
    start.path = m_dir.filePath(QStringLiteral("archive.molt"));
    start.expectedVersion = CurrentStreamVersion;
    start.openExisting = false;
    Archive::loadDatabase(start, m_db);
    {
        Archive::EditTransaction t;
        const auto addTo = [](quint32 array, Archive::ObjectBase* object) {
            Archive::ObjectPtr p(object);
            Archive::ObjectId id = 0;
            Archive::addObject(array, id, p);
        };
        addTo(Array::Project, project.clone());
        addTo(Array::Users, user.clone());
        addTo(Array::Panorama, panorama.clone());
        addTo(Array::PanoramaContent, content.clone());
        addTo(Array::MediaResources, resource.clone());
        addTo(Array::Playlist, playlist.clone());
        t.commit();
    }
    // Binary single file and XML folder.
    const std::pair<int, int> forms[] = {{1, 1}, {2, 2}};
    for (const auto& [format, layout] : forms) {
        SCOPED_TRACE(format);
        const QString path = m_dir.filePath(format == 1 ? QStringLiteral("show.molt") : QStringLiteral("showxml"));
        Archive::saveDatabaseCopy(path, CurrentStreamVersion, format, layout, nullptr, m_db);
        if (format == 2) {
            QFile playlists(path + QStringLiteral("/playlist.moltt"));
            ASSERT_TRUE(playlists.open(QIODevice::ReadOnly));
            EXPECT_TRUE(playlists.readAll().contains("<Vask id=\"355\">"));
        }

        const int loaded = Archive::createDatabase(makeVaskDatabaseConfig(2147483647, 2147483647), Archive::vaskArrayTable());
        Archive::DatabaseLoadRequest r;
        r.path = path;
        r.expectedVersion = CurrentStreamVersion;
        Archive::loadDatabase(r, loaded);
        const auto get = [&](quint32 array) { return Archive::getObject(array, 0, loaded); };
        EXPECT_TRUE(*Archive::ConstObjectPtr<Project>(get(Array::Project)) == project);
        EXPECT_TRUE(*Archive::ConstObjectPtr<User>(get(Array::Users)) == user);
        EXPECT_TRUE(*Archive::ConstObjectPtr<Panorama>(get(Array::Panorama)) == panorama);
        EXPECT_TRUE(*Archive::ConstObjectPtr<PanoramaContentInstance>(get(Array::PanoramaContent)) == content);
        EXPECT_TRUE(*Archive::ConstObjectPtr<MediaResource>(get(Array::MediaResources)) == resource);
        const Archive::ConstObjectPtr<Playlist> back(get(Array::Playlist));
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == playlist);
        Archive::deleteDatabase(loaded);
    }
}

// ---- override settings and view states -------------------------------------------------------

TEST(VaskOverrideProperties, FieldsByVersion)
{
    struct Case {
        quint16 version;
        quint8 third;
        bool tail;
        bool colour;
        bool fourth;
    };
    const Case cases[] = {
        {169, 10, false, false, false},
        {170, 7, false, false, false},
        {171, 7, true, false, false},
        {190, 7, true, false, true},
        {196, 7, true, true, true},
    };
    for (const Form form : BothForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.version);
            const Stored stored(form, c.version, [&](OutStream& out) {
                out << quint8(1) << quint8(2);
                if (c.version >= 170)
                    out << quint8(7);
                out << quint32(5) << quint32(6) << false;
                if (c.version >= 171)
                    out << quint32(8) << QUuid() << QStringLiteral("t");
                if (c.version >= 196)
                    out << quint32(0xFF112233);
                if (c.version >= 187)
                    out << quint8(9);
            });
            const auto p = stored.readFields<OverrideProperties>();
            EXPECT_EQ(p.firstByte, 1);
            EXPECT_EQ(p.thirdByte, c.third);
            EXPECT_FALSE(p.flag);
            EXPECT_EQ(p.reference, c.tail ? 8u : 0xFFFFFFFFu);
            EXPECT_EQ(p.text, c.tail ? QStringLiteral("t") : QString());
            EXPECT_EQ(p.colour, c.colour ? 0xFF112233u : 0xFF000000u);
            EXPECT_EQ(p.fourthByte, c.fourth ? 9 : 0);
            EXPECT_TRUE(*ModelTest::roundTrip(p, form) == p);
        }
    }
}

TEST(VaskViewStates, ProjectAndPanoramaViews)
{
    ProjectViewState s;
    EXPECT_EQ(s.activeView, 1);
    EXPECT_TRUE(s.flag);
    EXPECT_TRUE(s.keyedValues.empty());
    EXPECT_EQ(s.keyedValue(3), -1);
    s.setKeyedValue(3, 10);
    s.setKeyedValue(3, 11);
    EXPECT_EQ(s.keyedValue(3), 11);
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { s.write(out); }),
                    hexBytes("0008 00000001 0003 0000000B 0001 01"));

    PanoramaViewState panorama;
    panorama.tabKeys = {2};
    panorama.setCentre(2, QPointF(5, 6));
    for (const Form form : BothForms) {
        EXPECT_TRUE(*ModelTest::roundTrip(s, form) == s);
        const auto back = ModelTest::roundTrip(panorama, form);
        EXPECT_TRUE(*back == panorama);
        EXPECT_EQ(back->typeId(), 352u);
    }
}

TEST(VaskViewStates, ScheduleViewKeepsItsLocation)
{
    Vask::ScheduleViewState s;
    EXPECT_TRUE(s.location == LocationData());
    s.location.name = QStringLiteral("Oslo");
    s.location.utcOffset = 60;
    s.location.dstEnabled = true;
    // Tagged as the location record.
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { s.write(out); });
    EXPECT_EQ(bytes.left(2), hexBytes("017A"));
    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(s, form);
        EXPECT_TRUE(*back == s);
        EXPECT_EQ(back->typeId(), 379u);
    }
}

} // namespace
