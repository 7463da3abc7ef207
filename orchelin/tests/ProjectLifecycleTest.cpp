// The activation, close and commit of a project as the program runs them: the order of their
// steps (from the developer console's log), the file kind an archive copy records, and the
// small answers of the application object.

#include "orchelin/BrevixApp.h"
#include "orchelin/tests/ProgramSupport.h"

#include "appengine/BrevixOrchelinProject.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"
#include "model/Layout.h"
#include "model/PanelStates.h"
#include "model/ProjectSettings.h"
#include "model/ViewStates.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"
#include "programming/Timeline.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

using namespace ProgramTest;

namespace {

const QStringList Developer{QStringLiteral("-d"), QStringLiteral("--nosplash")};

// Each text appears in the log on a line after the one of the text before.
void expectInOrder(const Result& r, const QStringList& texts)
{
    const QStringList lines = r.log.split(u'\n');
    qsizetype next = 0;
    for (const QString& text : texts) {
        while (next < lines.size() && !lines[next].contains(text))
            ++next;
        ASSERT_LT(next, lines.size()) << "missing or out of order: " << qPrintable(text) << "\n" << qPrintable(r.log);
        ++next;
    }
}

ProjectFileHeader headerOf(const QString& path)
{
    QFile file(path);
    ProjectFileHeader header;
    QString error;
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_GT(header.read(&file, error), 0) << qPrintable(error);
    return header;
}

// Runs the body on the database stored in a project file.
void withStoredDatabase(const QString& path, const std::function<void(int db)>& body)
{
    TestSupport::TempDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    {
        BrevixOrchelinProject project(true);
        EXPECT_EQ(project.expand(path, nullptr), 0) << qPrintable(project.errorString());
        const int db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647),
                                               Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = project.folderPath() + QStringLiteral("/archive.molt");
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = true;
        Archive::loadDatabase(request, db);
        body(db);
        Archive::deleteDatabase(db);
    }
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

// The identity of the default replication stored in a project file (null when it has none).
QUuid defaultReplicationOf(const QString& path)
{
    TestSupport::TempDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QUuid identity;
    {
        BrevixOrchelinProject project(true);
        EXPECT_EQ(project.expand(path, nullptr), 0) << qPrintable(project.errorString());
        const int db = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647),
                                               Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest request;
        request.path = project.folderPath() + QStringLiteral("/archive.molt");
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = true;
        Archive::loadDatabase(request, db);
        const Archive::ConstObjectPtr<ProjectReplication> replication(
            Archive::getObject(ProjectReplication::ArrayId, ProjectReplication::DefaultReplication, db));
        if (replication)
            identity = replication->getUuid();
        Archive::deleteDatabase(db);
    }
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
    return identity;
}

} // namespace

TEST(ProjectLifecycle, ActivationThenCloseRunTheirStepsInOrder)
{
    Home home;
    const Result r = run(home, Developer, {QStringLiteral("new"), QStringLiteral("close"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    expectInOrder(r, {QStringLiteral("Activation: usage index and resources"),
                      QStringLiteral("Activation: build queue and playback engine"),
                      QStringLiteral("Activation: application engine"), QStringLiteral("Activation: clock started"),
                      QStringLiteral("Project active: new project"), QStringLiteral("Command new: ok"),
                      // The clock stops before any model is reset.
                      QStringLiteral("Closing Project: Cleaning views"),
                      QStringLiteral("Closing Project: Disconnecting node controller"),
                      QStringLiteral("Closing Project: Resetting models"),
                      QStringLiteral("Closing Project: Resetting application environment"),
                      QStringLiteral("Closing Project: Cleaning undo stack"),
                      QStringLiteral("Closing Project: Shutting down playback engine"),
                      QStringLiteral("Project closed"), QStringLiteral("Command close: ok")});
}

// The load repair empties every compiled cue list; the activation queues the builds of every
// timeline, so a loaded project's scene element is compiled and plays: the dump of the played
// DMX fades the fixtures' red up to full and never touches green or blue.
TEST(ProjectLifecycle, ALoadedProjectsTimelinesAreBuiltAndPlay)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Built.vq2"));
    // Controller 38: dump file names no other test writes.
    writeProjectWithUniverses(show, 2, 1, 38);
    const QDir dump(QFileInfo(QStringLiteral(ORCHELIN_PROGRAM)).absolutePath() + QStringLiteral("/dump"));
    const QString name = dump.filePath(QStringLiteral("dmx_dump_38_0000.csv"));
    QFile::remove(name);
    QStringList arguments = Developer;
    arguments << show << QStringLiteral("--pbtest_dump2file") << QStringLiteral("--pbtest_dumpLen")
              << QStringLiteral("400") << QStringLiteral("--pbtest_no_waits");
    const Result r = run(home, arguments, {});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    expectInOrder(r, {QStringLiteral("Activation: 1 timelines to build"), QStringLiteral("Project active: ") + show,
                      QStringLiteral("Playback test: simulating until tick 400")});

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(r.log);
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    file.close();
    QFile::remove(name);
    ASSERT_FALSE(lines.isEmpty());
    int previous = 0;
    bool faded = false;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> values = line.split(',');
        ASSERT_EQ(values.size(), 512);
        const int red = values[0].toInt();
        // Both fixtures fade together; the level never falls back while the scene fades in.
        EXPECT_EQ(values[3].toInt(), red) << line.constData();
        EXPECT_GE(red, previous) << line.constData();
        for (int channel : {1, 2, 4, 5})
            EXPECT_EQ(values[channel].toInt(), 0) << line.constData();
        faded = faded || (red > 0 && red < 255);
        previous = red;
    }
    EXPECT_EQ(previous, 255) << qPrintable(r.log);
    EXPECT_TRUE(faded);
}

// New without the wizard: one controller of type 1, the first timeline open in the timeline view, the fixture presets in the preset library and one plain
// layout with a space covering it, open and current.
TEST(ProjectLifecycle, ANewProjectStartsWithItsControllerTimelineAndPlainLayout)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("Fresh.vq2"));
    const Result r = run(home, Developer, {QStringLiteral("new"), QStringLiteral("save ") + path, QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.log);
    withStoredDatabase(path, [](int db) {
        std::vector<quint32> controllers;
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId, db)); it.next();) {
            controllers.push_back(it.currentId());
            EXPECT_EQ(it.current()->getType(), 1);
            EXPECT_EQ(it.current()->getPatchCapacity(), controllerTypeCapacity(1));
        }
        EXPECT_EQ(controllers.size(), 1u);
        // A KVD of 1024 channels drives both its DMX ports.
        std::vector<std::pair<qint32, quint32>> universes;
        for (Archive::ObjectIterator<Universe> it(Archive::getArray(Universe::ArrayId, db)); it.next();) {
            EXPECT_EQ(it.current()->getKey().type, Patch::ProtocolDmx);
            universes.emplace_back(it.current()->getControllerId(), it.current()->getKey().number);
        }
        ASSERT_FALSE(controllers.empty());
        const qint32 controller = qint32(controllers.front());
        EXPECT_EQ(universes, (std::vector<std::pair<qint32, quint32>>{{controller, 0}, {controller, 1}}));

        std::vector<quint32> timelines;
        for (Archive::ObjectIterator<Timeline> it(Archive::getArray(Timeline::ArrayId, db)); it.next();) {
            timelines.push_back(it.currentId());
            EXPECT_EQ(it.current()->userObjectId().getUserNumber(), 1);
        }
        ASSERT_EQ(timelines.size(), 1u);
        // (Cue lists are compiled, never saved: every open makes one beside each timeline.)
        const Archive::ConstObjectPtr<TimelineViewState> view(Archive::getObject(35, 8, db));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->tabKeys, std::vector<quint32>{timelines.front()});
        EXPECT_EQ(view->currentTab, timelines.front());
        EXPECT_EQ(view->presetLibraryFilter(), (std::vector<TimelineViewState::TimelineRowType>{0, 1}));

        std::vector<quint32> layouts;
        for (Archive::ObjectIterator<Layout> it(Archive::getArray(23, db)); it.next();) {
            layouts.push_back(it.currentId());
            const Archive::ConstObjectPtr<Space> space(Archive::getObject(45, it.current()->getSpaceNumber(), db));
            ASSERT_TRUE(space);
            const QSize size = it.current()->properties().size;
            EXPECT_EQ(space->outline(), (std::vector<QPointF>{QPointF(0, 0), QPointF(size.width(), 0),
                                                              QPointF(size.width(), size.height()),
                                                              QPointF(0, size.height())}));
        }
        ASSERT_EQ(layouts.size(), 1u);
        const Archive::ConstObjectPtr<LayoutManagerState> layoutState(Archive::getObject(35, 2, db));
        ASSERT_TRUE(layoutState);
        EXPECT_EQ(layoutState->tabKeys, layouts);
        EXPECT_EQ(layoutState->currentTab, layouts.front());
        const Archive::ConstObjectPtr<ColourDataState> colours(Archive::getObject(35, 0, db));
        ASSERT_TRUE(colours);
        EXPECT_EQ(colours->swatchColours, (std::vector<quint32>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));
        EXPECT_EQ(colours->paletteColours.size(), 8u);
    });
}

TEST(ProjectLifecycle, AProjectCanBeReopenedAfterItsClose)
{
    // The services a close takes down come up again for the next project.
    Home home;
    const QString path = home.filePath(QStringLiteral("Again.vq2"));
    writeProject(path);
    const Result r = run(home, Developer,
                         {QStringLiteral("open ") + path, QStringLiteral("close"), QStringLiteral("open ") + path,
                          QStringLiteral("state"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_EQ(r.log.count(QStringLiteral("Project active: ") + path), 2) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 0").arg(path))) << qPrintable(r.log);
}

TEST(ProjectLifecycle, AnArchiveCopyIsMarkedAsSuchAndTheProjectFileIsNot)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("Show.vq2"));
    const QString archive = home.filePath(QStringLiteral("Show.archive.vq2"));
    const Result r = run(home, Developer,
                         {QStringLiteral("new"), QStringLiteral("name"), QStringLiteral("save ") + path,
                          QStringLiteral("name"), QStringLiteral("archive ") + archive, QStringLiteral("open ") + archive,
                          QStringLiteral("name"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command archive: ok"))) << qPrintable(r.log);
    EXPECT_EQ(headerOf(path).origin, ProjectFileHeader::EditorOrigin);
    EXPECT_EQ(headerOf(archive).origin, 2);
    // An archive copy is its own project: a new identity.
    EXPECT_NE(headerOf(path).identity, headerOf(archive).identity);
    // Its default replication takes the copy's identity.
    const QUuid copied = defaultReplicationOf(archive);
    EXPECT_FALSE(copied.isNull());
    EXPECT_NE(copied, defaultReplicationOf(path));
    EXPECT_EQ(copied, headerOf(archive).identity);
    expectInOrder(r, {QStringLiteral("Display name: unnamed"), QStringLiteral("Display name: Show"),
                      QStringLiteral("Command open: ok"), QStringLiteral("Display name: Show")});
}

TEST(ProjectLifecycle, SaveAsMovesTheServicesToTheNewWorkingFolder)
{
    Home home;
    const QString first = home.filePath(QStringLiteral("First.vq2"));
    const QString second = home.filePath(QStringLiteral("Second.vq2"));
    const Result r = run(home, Developer,
                         {QStringLiteral("new"), QStringLiteral("save ") + first, QStringLiteral("folders"),
                          QStringLiteral("saveas ") + second, QStringLiteral("folders"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command saveas: ok"))) << qPrintable(r.log);
    QStringList folders;
    for (const QString& line : r.log.split(u'\n'))
        if (line.contains(QStringLiteral("Folders: project ")))
            folders << line.mid(line.indexOf(QStringLiteral("Folders: project ")) + 17);
    ASSERT_EQ(folders.size(), 2) << qPrintable(r.log);
    // Each line: "<working folder>, frame arrays <folder>, recordings <folder>".
    for (const QString& line : folders) {
        const QString working = line.section(QStringLiteral(", frame arrays "), 0, 0);
        ASSERT_FALSE(working.isEmpty()) << qPrintable(line);
        EXPECT_TRUE(line.contains(QStringLiteral("frame arrays ") + working + u'/')) << qPrintable(line);
        EXPECT_TRUE(line.contains(QStringLiteral("recordings ") + working)) << qPrintable(line);
    }
    EXPECT_NE(folders[0].section(u',', 0, 0), folders[1].section(u',', 0, 0));
}

TEST(ProjectLifecycle, DisplayNames)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"", "unnamed"},
        {"/shows/Show.vq2", "Show"},
        {"/shows/Show.archive.vq2", "Show"},
        {"/shows/Hall.b.vq2", "Hall.b"},
        {"/shows/archive.vq2", "archive"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrevixApp::displayNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(ProjectLifecycle, TheClockReportsTheDateOnTheFirstTickAndAtMidnight)
{
    const QDateTime evening(QDate(2026, 12, 17), QTime(23, 59, 59));
    const QStringList both{QStringLiteral("time"), QStringLiteral("date")};
    EXPECT_EQ(BrevixApp::clockFields(QDateTime(), evening), both);
    EXPECT_EQ(BrevixApp::clockFields(evening.addSecs(-1), evening), QStringList{QStringLiteral("time")});
    EXPECT_EQ(BrevixApp::clockFields(evening, evening.addSecs(1)), both);
}

TEST(ProjectLifecycle, TheProxyNeedsAHostAndAPortThatFitsSixteenBits)
{
    const QString host = QStringLiteral("proxy.example");
    const struct {
        bool use;
        const char* host;
        qulonglong port;
        bool wanted;
    } cases[] = {
        {true, "proxy.example", 1080, true},   {true, "proxy.example", 65535, true},
        {true, "proxy.example", 65536, false}, {true, "proxy.example", 70000, false},
        {true, "proxy.example", 0, false},     {true, "", 1080, false},
        {false, "proxy.example", 1080, false},
    };
    for (const auto& c : cases) {
        const std::optional<QNetworkProxy> proxy = BrevixApp::proxyFromPreferences(
            c.use, QString::fromUtf8(c.host), c.port, QStringLiteral("user"), QStringLiteral("secret"));
        ASSERT_EQ(proxy.has_value(), c.wanted) << c.host << " " << c.port;
        if (!proxy)
            continue;
        EXPECT_EQ(proxy->type(), QNetworkProxy::Socks5Proxy);
        EXPECT_EQ(proxy->hostName(), host);
        EXPECT_EQ(proxy->port(), c.port);
        EXPECT_EQ(proxy->user(), QStringLiteral("user"));
        EXPECT_EQ(proxy->password(), QStringLiteral("secret"));
    }
}

TEST(ProjectLifecycle, TheTestPatternTakesItsParameterByKind)
{
    using P = BrevixApp::TestPattern;
    // Kind 0: the repeat in 16.16 fixed point, truncated; kinds 1 to 3: the grid exponent; the
    // frame size cut to 16 bits a side.
    EXPECT_EQ(BrevixApp::testPatternFromPreferences(0, QSize(640, 480), 1.5, 3), (P{640, 480, 0, 98304}));
    EXPECT_EQ(BrevixApp::testPatternFromPreferences(0, QSize(640, 480), 0.00001, 3), (P{640, 480, 0, 0}));
    EXPECT_EQ(BrevixApp::testPatternFromPreferences(2, QSize(70000, 5), 1.5, 4), (P{4464, 5, 2, 4}));
    EXPECT_EQ(BrevixApp::testPatternFromPreferences(3, QSize(1, 1), 1.5, -2), (P{1, 1, 3, -2}));
    EXPECT_FALSE(BrevixApp::testPatternFromPreferences(4, QSize(640, 480), 1.5, 3));
    EXPECT_FALSE(BrevixApp::testPatternFromPreferences(0xFFFFFFFFu, QSize(640, 480), 1.5, 3));
}

TEST(ProjectLifecycle, OnlyALaterBuildDateGetsTheNewerBuildText)
{
    const QString own = QStringLiteral("Sep 30 2026");
    EXPECT_TRUE(BrevixApp::savedByNewerBuild(QStringLiteral("Oct  2 2026"), own));
    EXPECT_FALSE(BrevixApp::savedByNewerBuild(QStringLiteral("Sep 30 2026"), own));
    EXPECT_FALSE(BrevixApp::savedByNewerBuild(QStringLiteral("Sep  1 2026"), own));
    EXPECT_FALSE(BrevixApp::savedByNewerBuild(QString(), own));
    EXPECT_FALSE(BrevixApp::savedByNewerBuild(QStringLiteral("not a date"), own));
}

TEST(ProjectLifecycle, OnlyRegularFilesAreReloadedAsResourceSources)
{
    TestSupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("image.png"), QByteArray("png"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(BrevixApp::isReloadableSource(file));
    EXPECT_TRUE(BrevixApp::isReloadableSource(link));
    EXPECT_FALSE(BrevixApp::isReloadableSource(fifo));
    EXPECT_FALSE(BrevixApp::isReloadableSource(dir.path()));
    EXPECT_FALSE(BrevixApp::isReloadableSource(QStringLiteral("/dev/zero")));
    EXPECT_FALSE(BrevixApp::isReloadableSource(dir.filePath(QStringLiteral("missing.png"))));
    // Too large to take in (a sparse file: it takes no room on disk).
    QFile huge(dir.filePath(QStringLiteral("huge.mov")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(BrevixApp::MaxReloadableSourceBytes + 1));
    huge.close();
    EXPECT_FALSE(BrevixApp::isReloadableSource(huge.fileName()));
    ASSERT_TRUE(QFile::resize(huge.fileName(), BrevixApp::MaxReloadableSourceBytes));
    EXPECT_TRUE(BrevixApp::isReloadableSource(huge.fileName()));
}
