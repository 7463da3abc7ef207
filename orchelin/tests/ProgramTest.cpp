// The built program, run offscreen as a child process with real files and settings in a private
// home: its command line, the open road and the file commands (driven through the developer
// console on standard input), backups, damaged files, a lock held by a second instance, the
// quit by signal and the headless play.

#include "orchelin/tests/ProgramSupport.h"

#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <zlib.h>

#include <csignal>

using namespace ProgramTest;

namespace {

// The console lines that end a developer-mode run once everything before them ran.
const QStringList Quit{QStringLiteral("quit")};
const QStringList Developer{QStringLiteral("-d"), QStringLiteral("--nosplash")};

QStringList args(std::initializer_list<const char*> extra)
{
    QStringList list = Developer;
    for (const char* a : extra)
        list << QString::fromUtf8(a);
    return list;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A gzip member of the bytes.
QByteArray gzip(const QByteArray& data)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// One regular-file entry of a ustar archive, under any name.
QByteArray tarEntry(const QByteArray& name, const QByteArray& data)
{
    QByteArray header(512, '\0');
    auto put = [&](int at, const QByteArray& value) { header.replace(at, value.size(), value); };
    put(0, name.left(100));
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    put(124, QByteArray::number(data.size(), 8).rightJustified(11, '0'));
    put(136, "00000000000");
    put(148, "        ");
    put(156, "0");
    put(257, QByteArray("ustar\0" "00", 8));
    unsigned sum = 0;
    for (char c : header)
        sum += quint8(c);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    QByteArray body = data;
    body.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return header + body;
}

// A project file: the program's header and then the given gzip-compressed tar.
QByteArray projectFileWith(const QByteArray& tar)
{
    ProjectFileHeader header(1, 0);
    header.formatVersion = ProjectFileHeader::CurrentFormatVersion;
    header.identity = QUuid::createUuid();
    header.origin = ProjectFileHeader::EditorOrigin;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(header.write(&buffer));
    return buffer.data() + gzip(tar + QByteArray(1024, '\0'));
}

} // namespace

TEST(Program, HelpListsTheOptions)
{
    Home home;
    const Result r = run(home, {QStringLiteral("--help")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    for (const char* option : {"--nosplash", "--developer", "--disable_opencl", "--theme_rcc <path>", "--pbtest_dump2file",
                               "--pbtest_dumpLen <cs>", "--pbtest_single_step", "--pbtest_no_waits", "--maximise",
                               "Project file to open"})
        EXPECT_TRUE(r.contains(QLatin1String(option))) << option << "\n" << qPrintable(r.log);
}

// The playback-test options reach the engine as the command line gives them; a dump length is
// read only together with "pbtest_dump2file" and only as an unsigned 32-bit number.
TEST(Program, PlaybackTestOptionsReachTheEngine)
{
    struct Case {
        QStringList extra;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--pbtest_dumpLen"), QStringLiteral("500")},
         "dump to file 0, single step 0, no waits 0, dump length 0"},
        {{QStringLiteral("--pbtest_dump2file"), QStringLiteral("--pbtest_dumpLen"), QStringLiteral("abc")},
         "dump to file 1, single step 0, no waits 0, dump length 0"},
        {{QStringLiteral("--pbtest_dump2file"), QStringLiteral("--pbtest_dumpLen"), QStringLiteral("4294967296")},
         "dump to file 1, single step 0, no waits 0, dump length 0"},
        {{QStringLiteral("--pbtest_dump2file"), QStringLiteral("--pbtest_dumpLen"), QStringLiteral("4294967295"),
          QStringLiteral("--pbtest_single_step"), QStringLiteral("--pbtest_no_waits")},
         "dump to file 1, single step 1, no waits 1, dump length 4294967295"},
    };
    for (const Case& c : cases) {
        Home home;
        const Result r = run(home, Developer + c.extra, Quit);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
        EXPECT_TRUE(r.contains(QStringLiteral("Playback test options: ") + QLatin1String(c.expected)))
            << qPrintable(c.extra.join(u' ')) << "\n" << qPrintable(r.log);
    }
}

TEST(Program, ThemeDecidesTheResourceSearchPaths)
{
    Home light;
    Result r = run(light, Developer, Quit);
    EXPECT_TRUE(r.contains(QStringLiteral("Resource search paths: :/light, :/"))) << qPrintable(r.log);

    Home dark;
    dark.setSetting(QStringLiteral("Preference/System/Theme"), QStringLiteral("dark"));
    r = run(dark, Developer, Quit);
    EXPECT_TRUE(r.contains(QStringLiteral("Resource search paths: :/dark, :/"))) << qPrintable(r.log);
    // A theme file without developer mode is ignored.
    r = run(dark, {QStringLiteral("--nosplash"), QStringLiteral("--theme_rcc"), dark.filePath(QStringLiteral("x.rcc")),
                   QStringLiteral("-d")},
            Quit);
    EXPECT_TRUE(r.contains(QStringLiteral("Resource search paths: :/theme/x, :/dark, :/"))) << qPrintable(r.log);
}

// The launch runs before the project of the command line opens, and a relative path is taken
// from the folder the program was started in, although the launch changes the current folder.
TEST(Program, LaunchesBeforeOpeningARelativePath)
{
    Home home;
    const QString folder = home.filePath(QStringLiteral("shows"));
    QDir().mkpath(folder);
    writeProject(folder + QStringLiteral("/Show.vq2"));
    const Result r = run(home, args({"Show.vq2"}), {QStringLiteral("state"), QStringLiteral("quit")}, folder);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    const int launched = r.lineOf(QStringLiteral("Launched"));
    const int opened = r.lineOf(QStringLiteral("File opened: ") + folder + QStringLiteral("/Show.vq2"));
    ASSERT_GE(launched, 0) << qPrintable(r.log);
    ASSERT_GE(opened, 0) << qPrintable(r.log);
    EXPECT_LT(launched, opened);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1/Show.vq2, modified 0").arg(folder))) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Main window open: Project - Orchelin [Primary Window]"))) << qPrintable(r.log);
}

// The program's window opens with the project: the primary window switches to Layout with every
// tab the features allow; closing the project brings it back to Project with Project and Network.
TEST(Program, TheMainWindowShowsTheProjectsModes)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("Show.vq2"));
    writeProject(path);
    const Result r = run(home, args({qPrintable(path)}),
                         {QStringLiteral("windows"), QStringLiteral("close"), QStringLiteral("windows"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    const int open = r.lineOf(QStringLiteral("Window 1: \"Layout - Show.vq2 - Orchelin [Primary Window]\", mode 1, tabs "
                                             "Project,Layout,Mapping,Patch,"));
    const int closed = r.lineOf(QStringLiteral("Window 1: \"Project - Orchelin [Primary Window]\", mode 0, tabs Project,Network,"));
    EXPECT_GE(open, 0) << qPrintable(r.log);
    EXPECT_GT(closed, open) << qPrintable(r.log);
}

// New, Save (answering the save dialog), reopen from the command line, save again.
TEST(Program, NewSaveAndReopen)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("New.vq2"));
    Result r = run(home, Developer,
                   {QStringLiteral("new"), QStringLiteral("state"), QStringLiteral("save ") + path, QStringLiteral("state"),
                    QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command new: ok"))) << qPrintable(r.log);
    // A new project starts modified; after the save it is not.
    EXPECT_TRUE(r.contains(QStringLiteral("State: project -, modified 1"))) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 0").arg(path))) << qPrintable(r.log);
    ASSERT_TRUE(QFileInfo::exists(path));

    r = run(home, args({qPrintable(path)}), {QStringLiteral("state"), QStringLiteral("save"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 0, version %2, open 1")
                               .arg(path, SoftwareVersion::currentVersion().toString())))
        << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command save: ok"))) << qPrintable(r.log);
    // The default keeps one backup.
    int backups = 0;
    for (const QString& name : filesOf(home.path()))
        backups += name.startsWith(QStringLiteral("New_bak_")) ? 1 : 0;
    EXPECT_EQ(backups, 1);
    // The recent projects remember it.
    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(versionGroup() + QStringLiteral("/File/RecentFile1")).toString(), path);
}

// A file that needs a newer program is refused with its message; the open project stays.
TEST(Program, ANewerFileIsRefusedAndThePreviousProjectKept)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.vq2"));
    const QString newer = home.filePath(QStringLiteral("Newer.vq2"));
    writeProject(show);
    writeProject(newer, CurrentStreamVersion + 1);
    const Result r = run(home, args({qPrintable(show)}),
                         {QStringLiteral("open ") + newer, QStringLiteral("state"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Message \"Cannot open the project\": The project %1 was saved in a newer "
                                          "version of Orchelin 2. You must use version")
                               .arg(newer)))
        << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command open: failed"))) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 0").arg(show))) << qPrintable(r.log);
}

// A file of an older stored format: a backup is made before it opens (beside it, without a
// display), and the open project counts as modified.
TEST(Program, AnOlderFormatIsBackedUpAndOpensModified)
{
    Home home;
    const QString old = home.filePath(QStringLiteral("Old.vq2"));
    writeProject(old, 779);
    const QByteArray before = readAll(old);
    const Result r = run(home, args({qPrintable(old)}), {QStringLiteral("state"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Question \"Save a backup\""))) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 1").arg(old))) << qPrintable(r.log);
    const QStringList copies = QDir(home.path()).entryList({QStringLiteral("Old.bck_*.vq2")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << qPrintable(r.log);
    EXPECT_EQ(readAll(home.filePath(copies[0])), before);
    // Nothing was written over the file itself (the modified project was discarded on quit).
    EXPECT_EQ(readAll(old), before);
}

// Keeping 3: the oldest of three stamped backups goes and a new one comes; backups of another
// project and upgrade copies are never touched.
TEST(Program, BackupsKeepTheNewestAndTouchNothingElse)
{
    Home home;
    const QString folder = home.filePath(QStringLiteral("shows"));
    QDir().mkpath(folder);
    const QString show = folder + QStringLiteral("/Show.vq2");
    writeProject(show);
    const QByteArray previous = readAll(show);
    const QStringList others = {QStringLiteral("Show_bak_2026-03-01_11-00-00.vq2"),
                                QStringLiteral("Show_bak_2026-03-01_12-00-00.vq2"),
                                QStringLiteral("Show2_bak_2026-03-01_09-00-00.vq2"),
                                QStringLiteral("Show.bck_2.16.4.vq2"), QStringLiteral("Show_bak_old.vq2")};
    for (const QString& name : others + QStringList{QStringLiteral("Show_bak_2026-03-01_10-00-00.vq2")}) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old backup");
    }
    home.setSetting(QStringLiteral("Preference/System/NumBackupsToKeep"), 3);
    const Result r = run(home, args({qPrintable(show)}), {QStringLiteral("save"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command save: ok"))) << qPrintable(r.log);
    const QStringList files = filesOf(folder);
    EXPECT_FALSE(files.contains(QStringLiteral("Show_bak_2026-03-01_10-00-00.vq2"))) << qPrintable(files.join(u' '));
    for (const QString& name : others)
        EXPECT_TRUE(files.contains(name)) << qPrintable(name);
    QStringList fresh;
    for (const QString& name : files)
        if (name.startsWith(QStringLiteral("Show_bak_20")) && !others.contains(name))
            fresh << name;
    ASSERT_EQ(fresh.size(), 1) << qPrintable(files.join(u' '));
    // The backup is the previous file, as it was.
    EXPECT_EQ(readAll(folder + u'/' + fresh[0]), previous);
    EXPECT_TRUE(QFileInfo::exists(show));
}

// A suffix with pattern characters is matched literally: the backups of "Show.a+b" are found.
TEST(Program, BackupsOfASuffixWithPatternCharacters)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.a+b"));
    writeProject(show);
    for (const char* stamp : {"10", "11", "12"}) {
        QFile f(home.filePath(QStringLiteral("Show_bak_2026-03-01_%1-00-00.a+b").arg(QLatin1String(stamp))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old backup");
    }
    home.setSetting(QStringLiteral("Preference/System/NumBackupsToKeep"), 3);
    const Result r = run(home, args({qPrintable(show)}), {QStringLiteral("save"), QStringLiteral("quit")});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Command save: ok"))) << qPrintable(r.log);
    const QStringList files = filesOf(home.path());
    EXPECT_FALSE(files.contains(QStringLiteral("Show_bak_2026-03-01_10-00-00.a+b"))) << qPrintable(files.join(u' '));
    EXPECT_TRUE(files.contains(QStringLiteral("Show_bak_2026-03-01_11-00-00.a+b")));
}

// Damaged files: a clear message, the open project kept, nothing written outside the working
// folder.
TEST(Program, DamagedFilesAreRefusedWithoutHarm)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.vq2"));
    writeProject(show);
    const QString garbage = home.write(QStringLiteral("Garbage.vq2"), QByteArray("Molt and then nothing useful"));
    const QString truncated = home.filePath(QStringLiteral("Truncated.vq2"));
    {
        QByteArray bytes = readAll(show);
        bytes.truncate(bytes.size() / 2);
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString escaping = home.filePath(QStringLiteral("Escaping.vq2"));
    {
        QFile f(escaping);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(projectFileWith(tarEntry("../../escaped.txt", "outside") + tarEntry("/tmp/absolute-escape.txt", "x")));
    }
    const Result r = run(home, args({qPrintable(show)}),
                         {QStringLiteral("open ") + garbage, QStringLiteral("open ") + truncated,
                          QStringLiteral("open ") + escaping, QStringLiteral("state"), QStringLiteral("quit")});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_EQ(r.log.count(QStringLiteral("Command open: failed")), 3) << qPrintable(r.log);
    EXPECT_EQ(r.log.count(QStringLiteral("Message \"Open project\": Failed to open the project")), 3) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("State: project %1, modified 0").arg(show))) << qPrintable(r.log);
    QDirIterator it(home.path(), {QStringLiteral("escaped.txt")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << qPrintable(it.next());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-escape.txt")));
}

// A second instance finds the project locked by the first: without a display it declines to
// break the lock; the first quits through the close road on SIGTERM.
TEST(Program, ALockHeldByAnotherInstanceIsNotBroken)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.vq2"));
    writeProject(show);
    Program first(home, args({qPrintable(show)}));
    ASSERT_TRUE(first.waitFor(QStringLiteral("Idle"))) << qPrintable(first.log());
    ASSERT_TRUE(first.log().contains(QStringLiteral("Project active: ") + show)) << qPrintable(first.log());

    const Result second = run(home, {QStringLiteral("--nosplash"), show, QStringLiteral("--pbtest_dump2file"),
                                     QStringLiteral("--pbtest_dumpLen"), QStringLiteral("10")});
    ASSERT_TRUE(second.finished);
    EXPECT_TRUE(second.contains(QStringLiteral("Question \"Project is locked\""))) << qPrintable(second.log);
    EXPECT_TRUE(second.contains(QStringLiteral("-> Cancel (no display)"))) << qPrintable(second.log);
    EXPECT_TRUE(second.contains(QStringLiteral("Playback test: no project to play"))) << qPrintable(second.log);
    EXPECT_EQ(second.exitCode, 1);

    first.terminate(SIGTERM);
    const Result r = first.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Signal 15: quitting through the close road"))) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Project closed"))) << qPrintable(r.log);
    // The lock went with the first instance: the working folder is gone or unlocked.
    QDirIterator locks(home.projectsFolder(), {QStringLiteral(".lock")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(locks.hasNext());
}

TEST(Program, SigintQuitsWithoutAProject)
{
    Home home;
    Program program(home, {QStringLiteral("--nosplash")});
    ASSERT_TRUE(program.waitFor(QStringLiteral("Idle"))) << qPrintable(program.log());
    program.terminate(SIGINT);
    const Result r = program.finish();
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Signal 2: quitting through the close road"))) << qPrintable(r.log);
}

// Headless play: the simulation starts after the activation and the program quits with status 0
// when the engine's tick reaches the dump length.
TEST(Program, HeadlessPlayEndsWithStatusZero)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.vq2"));
    writeProject(show, 0, 3);
    const Result r = run(home, {QStringLiteral("--nosplash"), show, QStringLiteral("--pbtest_dump2file"),
                                QStringLiteral("--pbtest_dumpLen"), QStringLiteral("30"), QStringLiteral("--pbtest_no_waits")});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    EXPECT_TRUE(r.contains(QStringLiteral("Playback test options: dump to file 1, single step 0, no waits 1, dump length 30")))
        << qPrintable(r.log);
    const int active = r.lineOf(QStringLiteral("Project active: ") + show);
    const int started = r.lineOf(QStringLiteral("Playback test: simulating until tick 30"));
    const int reached = r.lineOf(QStringLiteral("Playback test: tick "));
    ASSERT_GE(active, 0) << qPrintable(r.log);
    EXPECT_LT(active, started);
    EXPECT_LT(started, reached);
}

// Headless play with the dump on writes one file per DMX universe into "dump" beside the
// program, a line of 512 three-digit values per pass.
TEST(Program, HeadlessPlayWritesTheDmxDump)
{
    Home home;
    const QString show = home.filePath(QStringLiteral("Show.vq2"));
    // Controller 37: file names no other test writes.
    writeProjectWithUniverses(show, 2, 2, 37);
    const QDir dump(QFileInfo(QStringLiteral(ORCHELIN_PROGRAM)).absolutePath() + QStringLiteral("/dump"));
    const QStringList names = {QStringLiteral("dmx_dump_37_0000.csv"), QStringLiteral("dmx_dump_37_0001.csv")};
    for (const QString& name : names)
        QFile::remove(dump.filePath(name));
    const Result r = run(home, {QStringLiteral("--nosplash"), show, QStringLiteral("--pbtest_dump2file"),
                                QStringLiteral("--pbtest_dumpLen"), QStringLiteral("30"), QStringLiteral("--pbtest_no_waits")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        QFile file(dump.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(r.log);
        const QByteArray all = file.readAll();
        ASSERT_TRUE(all.endsWith('\n'));
        const QList<QByteArray> lines = all.left(all.size() - 1).split('\n');
        EXPECT_GE(lines.size(), 1);
        for (const QByteArray& line : lines) {
            const QList<QByteArray> values = line.split(',');
            ASSERT_EQ(values.size(), 512);
            for (const QByteArray& v : values)
                ASSERT_TRUE(v.size() == 3 && v.toInt() <= 255) << line.constData();
        }
        file.close();
        QFile::remove(dump.filePath(name));
    }
}

// The sample project of the repository plays headless, as the README shows.
TEST(Program, TheRepositorySamplePlaysHeadless)
{
    Home home;
    const QString original = QStringLiteral(ORCHELIN_SAMPLES) + QStringLiteral("/Sample.vq2");
    ASSERT_TRUE(QFileInfo::exists(original));
    // Played from a copy: opening a file may write beside it (a backup of an older format), and
    // the test must never write into the source tree.
    const QString sample = home.filePath(QStringLiteral("Sample.vq2"));
    ASSERT_TRUE(QFile::copy(original, sample));
    const QByteArray before = readAll(sample);
    const Result r = run(home, {QStringLiteral("--nosplash"), sample, QStringLiteral("--pbtest_dump2file"),
                                QStringLiteral("--pbtest_dumpLen"), QStringLiteral("20"), QStringLiteral("--pbtest_no_waits")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.log);
    // Playing changes nothing in the file, and the sample is of the current format: no backup.
    EXPECT_EQ(readAll(sample), before);
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("Sample.bck_*")}, QDir::Files).isEmpty());
}
