#include "os/FileUtils.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

using TestSupport::TempDir;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool isLink(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A small tree with a hidden file, a nested folder and a read-only file.
void makeTree(const TempDir& dir, const QString& root)
{
    dir.write(root + "/a.txt", "a");
    dir.write(root + "/.hidden", "h");
    dir.write(root + "/sub/b.txt", "b");
    dir.write(root + "/sub/deeper/c.txt", "c");
    QFile::setPermissions(dir.filePath(root + "/sub/b.txt"), QFileDevice::ReadOwner);
}

TEST(FileUtils, RemoveFolderKeepingTheTop)
{
    TempDir dir;
    makeTree(dir, "tree");
    const QString tree = dir.filePath("tree");
    EXPECT_TRUE(removePathRecursively(tree, true));
    EXPECT_TRUE(QFileInfo(tree).isDir());
    EXPECT_TRUE(QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(removePathRecursively(tree, true));  // again: still true
    EXPECT_TRUE(removePathRecursively(tree, false));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(removePathRecursively(tree, false));  // missing
}

TEST(FileUtils, RemoveFileAndReadOnlyFolder)
{
    TempDir dir;
    const QString file = dir.write("single.txt", "x");
    EXPECT_TRUE(removePathRecursively(file, false));
    EXPECT_FALSE(QFileInfo::exists(file));

    dir.write("locked/inside.txt", "x");
    const QString locked = dir.filePath("locked");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(removePathRecursively(locked, false));
    EXPECT_FALSE(QFileInfo::exists(locked));
}

TEST(FileUtils, RemoveRefusesRelativeAndEmptyPaths)
{
    TempDir dir;
    dir.write("victim/keep.txt", "k");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QString& path : {QStringLiteral("victim"), QStringLiteral("victim/keep.txt"), QStringLiteral("."),
                                QString(), QStringLiteral("")}) {
        EXPECT_FALSE(removePathRecursively(path, false)) << path.toStdString();
        EXPECT_FALSE(removePathRecursively(path, true)) << path.toStdString();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(readAll(dir.filePath("victim/keep.txt")), QByteArray("k"));
}

TEST(FileUtils, RemoveNeverFollowsLinks)
{
    TempDir dir;
    const QString outsideFile = dir.write("outside/precious.txt", "p");
    const QString outsideFolder = dir.filePath("outside");
    dir.write("tree/own.txt", "o");
    ASSERT_TRUE(QFile::link(outsideFolder, dir.filePath("tree/folderLink")));
    ASSERT_TRUE(QFile::link(outsideFile, dir.filePath("tree/fileLink")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("tree/brokenLink")));
    QFile::setPermissions(outsideFile, QFileDevice::ReadOwner);

    EXPECT_TRUE(removePathRecursively(dir.filePath("tree"), false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
    EXPECT_EQ(readAll(outsideFile), QByteArray("p"));
    EXPECT_FALSE(QFile::permissions(outsideFile) & (QFileDevice::WriteOwner | QFileDevice::WriteOther));

    // A link given as the top is removed as a link; emptying through it is refused.
    ASSERT_TRUE(QFile::link(outsideFolder, dir.filePath("topLink")));
    EXPECT_FALSE(removePathRecursively(dir.filePath("topLink"), true));
    EXPECT_TRUE(removePathRecursively(dir.filePath("topLink"), false));
    EXPECT_FALSE(isLink(dir.filePath("topLink")));
    EXPECT_EQ(readAll(outsideFile), QByteArray("p"));
}

TEST(FileUtils, CopyTree)
{
    TempDir dir;
    makeTree(dir, "src");
    dir.mkdir("src/empty");
    const QString to = dir.filePath("dst/nested");
    EXPECT_TRUE(copyPathRecursively(dir.filePath("src"), to, true));
    EXPECT_EQ(readAll(to + "/a.txt"), QByteArray("a"));
    EXPECT_EQ(readAll(to + "/.hidden"), QByteArray("h"));
    EXPECT_EQ(readAll(to + "/sub/b.txt"), QByteArray("b"));
    EXPECT_EQ(readAll(to + "/sub/deeper/c.txt"), QByteArray("c"));
    EXPECT_TRUE(QFileInfo(to + "/empty").isDir());

    EXPECT_FALSE(copyPathRecursively(dir.filePath("missing"), dir.filePath("x"), true));
    // A single file; an existing destination is not overwritten.
    EXPECT_TRUE(copyPathRecursively(dir.filePath("src/a.txt"), dir.filePath("copy.txt"), true));
    EXPECT_FALSE(copyPathRecursively(dir.filePath("src/sub/b.txt"), dir.filePath("copy.txt"), true));
    EXPECT_EQ(readAll(dir.filePath("copy.txt")), QByteArray("a"));
}

TEST(FileUtils, CopyFailuresAreReported)
{
    struct Case {
        bool stopAtFirstFailure;
        bool expectedResult;
    };
    for (const Case c : {Case{true, false}, Case{false, false}}) {
        TempDir dir;
        dir.write("src/1.txt", "1");
        dir.write("src/2.txt", "2");
        dir.write("src/3.txt", "3");
        dir.write("dst/2.txt", "existing");
        const bool result = copyPathRecursively(dir.filePath("src"), dir.filePath("dst"), c.stopAtFirstFailure);
        EXPECT_EQ(result, c.expectedResult) << c.stopAtFirstFailure;
        EXPECT_EQ(readAll(dir.filePath("dst/2.txt")), QByteArray("existing"));
        if (!c.stopAtFirstFailure) {
            // Every other entry was still copied.
            EXPECT_EQ(readAll(dir.filePath("dst/1.txt")), QByteArray("1"));
            EXPECT_EQ(readAll(dir.filePath("dst/3.txt")), QByteArray("3"));
        }
    }
}

TEST(FileUtils, CopyKeepsLinksInsideAndRefusesLinksOut)
{
    TempDir dir;
    const QString secret = dir.write("outside/secret.txt", "s");
    dir.write("src/data.txt", "d");
    ASSERT_EQ(::symlink("data.txt", QFile::encodeName(dir.filePath("src/inner")).constData()), 0);
    ASSERT_TRUE(QFile::link(secret, dir.filePath("src/out")));
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("src/outFolder")));

    EXPECT_FALSE(copyPathRecursively(dir.filePath("src"), dir.filePath("dst"), false));
    EXPECT_EQ(readAll(dir.filePath("dst/data.txt")), QByteArray("d"));
    EXPECT_TRUE(isLink(dir.filePath("dst/inner")));
    EXPECT_EQ(readAll(dir.filePath("dst/inner")), QByteArray("d"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst/out")) || isLink(dir.filePath("dst/out")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst/outFolder")) || isLink(dir.filePath("dst/outFolder")));
}

TEST(FileUtils, CopyIntoItselfIsRefused)
{
    TempDir dir;
    dir.write("src/a.txt", "a");
    EXPECT_FALSE(copyPathRecursively(dir.filePath("src"), dir.filePath("src/inner"), true));
    EXPECT_FALSE(copyPathRecursively(dir.filePath("src"), dir.filePath("src"), true));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("src/inner")));
}

TEST(FileUtils, TemporaryFoldersArePrivateAndUnpredictable)
{
    TempDir dir;
    dir.mkdir("tmp");
    dir.mkdir("tmp0");
    const QString first = createTemporaryFolder("tmp", dir.path());
    const QString second = createTemporaryFolder("tmp", dir.path());
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir());
        EXPECT_TRUE(info.isAbsolute());
        EXPECT_EQ(info.dir().absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith("tmp"));
        EXPECT_GT(info.fileName().size(), 4);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(createTemporaryFolder("x", dir.filePath("no/such/parent")).isNull());

    const QString system = createTemporaryFolder("orchelin-test-");
    ASSERT_FALSE(system.isNull());
    EXPECT_TRUE(system.startsWith(QDir::tempPath()));
    EXPECT_TRUE(removePathRecursively(system, false));
}

TEST(FileUtils, FileNamePolicies)
{
    struct Case {
        QString name;
        bool valid;
        QString sanitised;
    };
    const Case cases[] = {
        {".:ab", false, "_ab"},
        {"..hidden", true, ".hidden"},
        {"plain name.txt", true, "plain name.txt"},
        {"a/b\\c?d|e*f^g<h>i:j\"k", false, "a_b_c_d_e_f_g_h_i_j_k"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidFileName(c.name), c.valid) << c.name.toStdString();
        QString copy = c.name;
        QString& result = sanitiseFileName(copy, QLatin1Char('_'));
        EXPECT_EQ(&result, &copy);
        EXPECT_EQ(copy, c.sanitised) << c.name.toStdString();
    }

    struct StrictCase {
        QString text;
        bool unsafe;
        QString replaced;
    };
    const StrictCase strict[] = {
        {"Preset_01-b.lua", false, "Preset_01-b.lua"},
        {"My  Preset (2)", true, "My_Preset_2_"},
        {"caf\u00e9", true, "caf_"},
        {"", false, ""},
    };
    for (const StrictCase& c : strict) {
        EXPECT_EQ(containsUnsafeFileNameCharacters(c.text), c.unsafe) << c.text.toStdString();
        EXPECT_EQ(replaceUnsafeFileNameCharacters(c.text, "_"), c.replaced) << c.text.toStdString();
    }
}

TEST(FileUtils, UniqueFilePath)
{
    TempDir dir;
    dir.write("Show.mp3", "");
    dir.write("Show(1).mp3", "");
    dir.write("Notes", "");
    EXPECT_EQ(uniqueFilePath("Show", "mp3", dir.path()), "Show(2).mp3");
    EXPECT_EQ(uniqueFilePath("Show", ".mp3", dir.path()), "Show(2).mp3");
    EXPECT_EQ(uniqueFilePath("Show", "wav", dir.path()), "Show.wav");
    EXPECT_EQ(uniqueFilePath("Notes", "", dir.path()), "Notes(1)");
    EXPECT_EQ(uniqueFilePath("Show", "mp3", dir.filePath("missing")), "Show.mp3");
    // A dangling link occupies its name too.
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("Link.txt")));
    EXPECT_EQ(uniqueFilePath("Link", "txt", dir.path()), "Link(1).txt");
}

TEST(FileUtils, FileErrorTexts)
{
    EXPECT_EQ(fileErrorText(QFileDevice::NoError), "No error occurred");
    EXPECT_EQ(fileErrorText(QFileDevice::OpenError), "The file could not be opened");
    EXPECT_EQ(fileErrorText(QFileDevice::PermissionsError), "The file could not be accessed");
    EXPECT_EQ(fileErrorText(QFileDevice::CopyError), "The file could not be copied");
    EXPECT_EQ(fileErrorText(99), "Unknown error");
    EXPECT_EQ(fileErrorText(-1), "Unknown error");
}

} // namespace

#include <QtDBus/QDBusMessage>
#include <QtCore/QUrl>

namespace {

TEST(FileUtils, RevealPassesThePathAsOneUrlArgument)
{
    const QString path = QStringLiteral("/tmp/a \"quoted\" name'; rm -rf x.txt");
    const QDBusMessage call = fileManagerShowItemsCall(path);
    EXPECT_EQ(call.service(), "org.freedesktop.FileManager1");
    EXPECT_EQ(call.member(), "ShowItems");
    const QList<QVariant> args = call.arguments();
    ASSERT_EQ(args.size(), 2);
    const QStringList items = args[0].toStringList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(QUrl(items[0]).toLocalFile(), path);
    EXPECT_FALSE(items[0].contains('"'));
    EXPECT_EQ(args[1].toString(), QString());
}

} // namespace
