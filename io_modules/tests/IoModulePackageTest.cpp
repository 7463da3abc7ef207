// Package folders and ".iom" files with real files in temporary folders, real Lua 5.3 and real
// libarchive; the packed payload is cross-checked with Python's tarfile.

#include "io_modules/IoModuleFile.h"
#include "io_modules/IoModulePackage.h"
#include "nimbet_core/ScrambledFile.h"
#include "nimbet_core/io/FileArchive.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

using TestSupport::TempDir;
using namespace IoModulePackageFiles;

namespace {

QStringList list(const std::list<QString>& messages)
{
    return QStringList(messages.begin(), messages.end());
}

const QByteArray PackageJson = R"({
    "uuid": "6f1c2a4e-1b2d-4c5e-8f90-123456789abc", "version": "1.4.2", "ioModuleApiVersion": "2.2",
    "controllerApiVersion": 12, "name": "Relay", "description": "Switches relays", "author": {"name": "Ann"},
    "config": "config.json", "instanceMain": "main.lua", "moduleMain": "module.lua", "sources": ["lib/util.lua"]
})";

const QByteArray ConfigJson = R"({
    "shortName": "Rly", "icon": "icons/module.svg",
    "instanceProperties": [{"name": "host", "type": "ipAddress", "editor": {"type": "ipAddress", "default": "10.0.0.1"}}],
    "moduleProperties": [{"name": "retries", "type": "int", "editor": {"type": "spinbox", "max": 9}}],
    "triggers": [{"name": "Press", "icon": "press.png"}],
    "conditions": [{"name": "Closed", "properties": [{"name": "relay", "type": "int", "editor": {"type": "spinbox"}}]}],
    "actions": [{"name": "Switch"}],
    "instanceStatusVariables": [{"key": "state", "label": "State"}]
})";

// A package folder with every kind of file; edits make the broken variants.
struct PackageFolder {
    TempDir dir;
    QString root = dir.filePath(QStringLiteral("pkg"));

    PackageFolder()
    {
        file("package.json", PackageJson);
        file("config.json", ConfigJson);
        file("main.lua", "local util = require('lib.util')\nfunction initialise() end\n");
        file("module.lua", "function module_initialise() end\n");
        file("lib/util.lua", "return { twice = function(x) return 2 * x end }\n");
        file("readme.md", "# Relay\n");
        file("press.png", "\x89PNG-press");
        file("icons/module.svg", "<svg/>");
    }
    QString path(const QString& name) const { return root + u'/' + name; }
    void file(const char* name, const QByteArray& bytes) const { dir.write(QStringLiteral("pkg/") + QLatin1String(name), bytes); }
    void scrambled(const char* name, const QByteArray& bytes) const
    {
        QFile target(path(scrambledFileName(QLatin1String(name))));
        QDir().mkpath(QFileInfo(target).absolutePath());
        BasicScrambledFile writer(&target);
        ASSERT_TRUE(writer.openForWriting());
        ASSERT_EQ(writer.write(bytes), bytes.size());
        writer.close();
    }
    void remove(const char* name) const { QFile::remove(path(QLatin1String(name))); }
    // Replaces one key of package.json or the configuration.
    void setKey(const char* file, const char* key, const QJsonValue& value) const
    {
        QFile f(path(QLatin1String(file)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        if (value.isUndefined())
            object.remove(QLatin1String(key));
        else
            object.insert(QLatin1String(key), value);
        this->file(file, QJsonDocument(object).toJson());
    }
};

// Every file under a folder, relative, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ---- Package folders

TEST(IoModulePackage, AValidFolderLoadsEveryFile)
{
    PackageFolder folder;
    IoModulePackage package(folder.root);
    package.load();
    EXPECT_TRUE(list(package.fileErrors()).isEmpty()) << list(package.fileErrors()).join(u'\n').toStdString();
    EXPECT_TRUE(list(package.packageErrors()).isEmpty()) << list(package.packageErrors()).join(u'\n').toStdString();
    EXPECT_TRUE(list(package.configurationErrors()).isEmpty());
    ASSERT_TRUE(package.isValid());
    EXPECT_EQ(package.packageFile(), QStringLiteral("package.json"));
    EXPECT_EQ(package.configurationFile(), QStringLiteral("config.json"));
    EXPECT_EQ(package.instanceScriptFile(), QStringLiteral("main.lua"));
    EXPECT_EQ(package.moduleScriptFile(), QStringLiteral("module.lua"));
    EXPECT_EQ(package.readmeFile(), QStringLiteral("readme.md"));
    EXPECT_EQ(package.sourceFiles(), std::set<QString>{"lib/util.lua"});
    EXPECT_EQ(package.iconFiles(), (std::set<QString>{"icons/module.svg", "press.png"}));
    EXPECT_EQ(package.scrambleState(), 1);
    const IoModule& module = package.module();
    EXPECT_EQ(module.sourcePath(), folder.path(QStringLiteral("package.json")));
    EXPECT_EQ(module.package().name, QStringLiteral("Relay"));
    EXPECT_EQ(module.configuration().shortName, QStringLiteral("Rly"));
    EXPECT_EQ(module.configuration().templatesOf(17).at(0).properties.at(0).name, QStringLiteral("relay"));
    EXPECT_EQ(module.configuration().instanceStatusVariables().at(0).label(), QStringLiteral("State"));

    // A second load does nothing.
    QFile::remove(folder.path(QStringLiteral("main.lua")));
    package.load();
    EXPECT_TRUE(package.isValid());
}

TEST(IoModulePackage, ProblemsLandInTheirLists)
{
    struct Case {
        const char* what;
        std::function<void(PackageFolder&)> edit;
        QStringList packageErrors;
        QStringList configurationErrors;
        QStringList fileErrors;
    };
    const QString inside = QStringLiteral("must lie inside the IO module directory");
    const Case cases[] = {
        {"no config key", [](PackageFolder& f) { f.setKey("package.json", "config", QJsonValue::Undefined); },
         {"package.json: Key \"config\" must be specified"}, {},
         {"Configuration file at path  specified in package.json does not exist in the directory",
          "The configuration file  specified in package.json is not the correct format. The format must be json."}},
        {"config with a double suffix",
         [](PackageFolder& f) {
             f.file("settings.v2.json", ConfigJson);
             f.setKey("package.json", "config", QStringLiteral("settings.v2.json"));
         },
         {}, {}, {"The configuration file settings.v2.json specified in package.json is not the correct format. The format must be json."}},
        {"main with a double suffix",
         [](PackageFolder& f) {
             f.file("main.test.lua", "x = 1");
             f.setKey("package.json", "instanceMain", QStringLiteral("main.test.lua"));
         },
         {}, {}, {"Lua script at path main.test.lua specified in package.json is not a lua file"}},
        {"missing source", [](PackageFolder& f) { f.remove("lib/util.lua"); }, {}, {},
         {"Lua script at path lib/util.lua specified in package.json does not exist in the directory"}},
        {"upper-case icon suffix",
         [](PackageFolder& f) {
             f.file("Icon.PNG", "x");
             f.setKey("config.json", "triggers", QJsonArray{QJsonObject{{"name", "Press"}, {"icon", "Icon.PNG"}}});
         },
         {}, {}, {"For Trigger named Press, icon is not in a recognised image format"}},
        {"missing icons",
         [](PackageFolder& f) {
             f.remove("press.png");
             f.remove("icons/module.svg");
         },
         {}, {}, {"For Trigger named Press, no icon exists at the path specified", "Module icon does not exist at the specified path"}},
        {"module icon format", [](PackageFolder& f) { f.setKey("config.json", "icon", QStringLiteral("module.tiff")); }, {}, {},
         {"Module icon is not in a recognised image format"}},
        {"two triggers with one name",
         [](PackageFolder& f) {
             f.setKey("config.json", "triggers", QJsonArray{QJsonObject{{"name", "Input"}}, QJsonObject{{"name", "Input"}}});
         },
         {}, {"config.json: Trigger 2: The name Input is used by other Trigger templates"},
         {"Trigger name Input is used more than once"}},
        {"package error", [](PackageFolder& f) { f.setKey("package.json", "controllerApiVersion", 70000); },
         {"package.json: Key \"controllerApiVersion\" must be a 16-bit unsigned integer"}, {}, {}},
        {"config outside", [](PackageFolder& f) {
             f.dir.write(QStringLiteral("outside.json"), ConfigJson);
             f.setKey("package.json", "config", QStringLiteral("../outside.json"));
         },
         {}, {}, {"Path ../outside.json specified in package.json must lie inside the IO module directory"}},
        {"absolute script", [](PackageFolder& f) {
             f.setKey("package.json", "instanceMain", f.path(QStringLiteral("main.lua")));
         },
         {}, {}, {QStringLiteral("Path %1 specified in package.json must lie inside the IO module directory").arg(QString())}},
        {"source climbing out", [](PackageFolder& f) {
             f.dir.write(QStringLiteral("evil.lua"), "x = 1");
             f.setKey("package.json", "sources", QJsonArray{"lib/../../evil.lua"});
         },
         {}, {}, {"Path lib/../../evil.lua specified in package.json must lie inside the IO module directory"}},
        {"script linked out", [](PackageFolder& f) {
             f.dir.write(QStringLiteral("evil.lua"), "x = 1");
             f.remove("module.lua");
             QFile::link(f.dir.filePath(QStringLiteral("evil.lua")), f.path(QStringLiteral("module.lua")));
         },
         {}, {}, {"Path module.lua specified in package.json must lie inside the IO module directory"}},
        {"icon linked out", [](PackageFolder& f) {
             f.dir.write(QStringLiteral("secret.png"), "x");
             f.remove("press.png");
             QFile::link(f.dir.filePath(QStringLiteral("secret.png")), f.path(QStringLiteral("press.png")));
         },
         {}, {}, {"For Trigger named Press, the icon path must lie inside the IO module directory"}},
        {"oversized configuration", [](PackageFolder& f) {
             f.file("config.json", QByteArray(MaxJsonFileBytes + 1, ' '));
         },
         {}, {}, {"The file config.json is larger than the maximum of 8388608 bytes"}},
        {"oversized script", [](PackageFolder& f) {
             f.file("module.lua", QByteArray(MaxScriptFileBytes + 1, '\n'));
         },
         {}, {},
         {"Error parsing Lua script at path module.lua specified in package.json. [The file is larger than the maximum of "
          "16777216 bytes]"}},
    };
    for (const Case& c : cases) {
        PackageFolder folder;
        c.edit(folder);
        IoModulePackage package(folder.root);
        package.load();
        EXPECT_TRUE(package.loaded()) << c.what;
        EXPECT_FALSE(package.isValid()) << c.what;
        EXPECT_EQ(list(package.packageErrors()), c.packageErrors) << c.what;
        EXPECT_EQ(list(package.configurationErrors()), c.configurationErrors) << c.what;
        QStringList files = list(package.fileErrors());
        if (QString(QLatin1String(c.what)) == QLatin1String("absolute script"))
            files.replaceInStrings(folder.path(QStringLiteral("main.lua")), QString());
        EXPECT_EQ(files, c.fileErrors) << c.what;
        // A refused package names no files and keeps only its parsed description.
        EXPECT_TRUE(package.packageFile().isEmpty()) << c.what;
        EXPECT_EQ(package.scrambleState(), 0);
    }
}

TEST(IoModulePackage, FolderAndScriptFailures)
{
    TempDir dir;
    IoModulePackage missing(dir.filePath(QStringLiteral("absent")));
    missing.load();
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(list(missing.fileErrors()), QStringList{QStringLiteral("No directory exists at the path %1").arg(dir.filePath(QStringLiteral("absent")))});

    dir.mkdir(QStringLiteral("empty"));
    IoModulePackage empty(dir.filePath(QStringLiteral("empty")));
    empty.load();
    EXPECT_FALSE(empty.loaded());
    EXPECT_EQ(list(empty.fileErrors()), QStringList{"package.json must be present in the root of the IO module directory"});

    PackageFolder folder;
    folder.file("main.lua", "function broken(\n");
    IoModulePackage package(folder.root);
    package.load();
    ASSERT_EQ(package.fileErrors().size(), 1u);
    EXPECT_TRUE(package.fileErrors().front().startsWith(
        QStringLiteral("Error parsing Lua script at path main.lua specified in package.json. [Failed to load main.lua: ")))
        << package.fileErrors().front().toStdString();

    PackageFolder syntax;
    syntax.file("config.json", "{\n  \"shortName\": \"x\",\n  oops\n}\n");
    IoModulePackage bad(syntax.root);
    bad.load();
    ASSERT_EQ(bad.configurationErrors().size(), 1u);
    EXPECT_TRUE(bad.configurationErrors().front().startsWith(QStringLiteral("Error while parsing JSON in config.json at (line 3, col ")))
        << bad.configurationErrors().front().toStdString();
}

TEST(IoModulePackage, JsonErrorPositions)
{
    const QByteArray data = "{\n\"a\": 1,\n}\n";
    struct Case {
        qint64 offset;
        int line;
        int column;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{-3, 1, 1}, Case{100, 1, 1}, Case{1, 1, 2}, Case{2, 2, 1}, Case{4, 2, 3},
                          Case{10, 3, 1}, Case{12, 4, 1}}) {
        const auto [line, column] = IoModulePackage::jsonErrorPosition(data, c.offset);
        EXPECT_EQ(line, c.line) << c.offset;
        EXPECT_EQ(column, c.column) << c.offset;
    }
}

TEST(IoModulePackage, ScrambledFilesLoadAndTheFolderIsLeftAlone)
{
    PackageFolder folder;
    folder.remove("package.json");
    folder.scrambled("package.json", PackageJson);
    folder.remove("press.png");
    folder.scrambled("press.png", "\x89PNG-press");
    const QStringList before = filesUnder(folder.root);
    IoModulePackage package(folder.root);
    package.load();
    ASSERT_TRUE(package.isValid()) << list(package.fileErrors()).join(u'\n').toStdString();
    EXPECT_EQ(package.packageFile(), QStringLiteral("package.json.dat"));
    EXPECT_EQ(package.module().sourcePath(), folder.path(QStringLiteral("package.json")));
    EXPECT_EQ(package.iconFiles().count(QStringLiteral("press.png")), 1u);
    EXPECT_EQ(package.scrambleState(), 2);
    EXPECT_EQ(filesUnder(folder.root), before);

    // The copy holds the icon plain.
    TempDir target;
    EXPECT_TRUE(package.copyTo(target.path(), false));
    EXPECT_EQ(contents(target.filePath(QStringLiteral("press.png"))), QByteArray("\x89PNG-press"));
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("press.png.dat"))));

    // A scrambled package file names itself in the messages.
    PackageFolder broken;
    broken.remove("package.json");
    broken.scrambled("package.json", "{\"uuid\": 5}");
    IoModulePackage refused(broken.root);
    refused.load();
    ASSERT_FALSE(refused.packageErrors().empty());
    EXPECT_EQ(refused.packageErrors().front(), QStringLiteral("package.json.dat: Key \"uuid\" requires a value of type String"));
}

TEST(IoModulePackage, CopiesScrambleAndUnscramble)
{
    PackageFolder folder;
    IoModulePackage package(folder.root);
    package.load();
    ASSERT_TRUE(package.isValid());

    TempDir scrambledCopy;
    ASSERT_TRUE(package.copyTo(scrambledCopy.path(), true));
    EXPECT_EQ(filesUnder(scrambledCopy.path()),
              (QStringList{"config.json.dat", "icons/module.svg", "lib/util.lua.dat", "main.lua.dat", "module.lua.dat",
                           "package.json.dat", "press.png", "readme.md"}));
    IoModulePackage copy(scrambledCopy.path());
    copy.load();
    ASSERT_TRUE(copy.isValid()) << list(copy.fileErrors()).join(u'\n').toStdString();
    EXPECT_EQ(copy.scrambleState(), 3);
    EXPECT_EQ(copy.module().package(), package.module().package());
    EXPECT_EQ(copy.module().configuration(), package.module().configuration());

    TempDir plainCopy;
    ASSERT_TRUE(copy.copyUnscrambledTo(plainCopy.path()));
    EXPECT_EQ(filesUnder(plainCopy.path()), filesUnder(folder.root));
    for (const QString& name : filesUnder(folder.root))
        EXPECT_EQ(contents(plainCopy.filePath(name)), contents(folder.path(name))) << name.toStdString();

    // Copying never goes through a link that leads out of the destination.
    TempDir trap;
    trap.mkdir(QStringLiteral("elsewhere"));
    QDir().mkpath(trap.filePath(QStringLiteral("dest")));
    QFile::link(trap.filePath(QStringLiteral("elsewhere")), trap.filePath(QStringLiteral("dest/lib")));
    EXPECT_FALSE(package.copyTo(trap.filePath(QStringLiteral("dest")), false));
    EXPECT_TRUE(filesUnder(trap.filePath(QStringLiteral("elsewhere"))).isEmpty());
}

TEST(IoModulePackage, LibraryScriptsComeFromTheLibrariesFolder)
{
    PackageFolder folder;
    folder.setKey("package.json", "sources", QJsonArray{"lib/util.lua", "libs/json.lua"});
    IoModulePackage without(folder.root);
    without.load();
    EXPECT_EQ(list(without.fileErrors()),
              QStringList{"Lua script at path libs/json.lua specified in package.json does not exist in the directory"});

    folder.dir.write(QStringLiteral("libraries/json/json.lua"), "return {}\n");
    IoModulePackage with(folder.root);
    with.setLibrariesFolder(folder.dir.filePath(QStringLiteral("libraries")));
    with.load();
    EXPECT_TRUE(with.isValid()) << list(with.fileErrors()).join(u'\n').toStdString();
    EXPECT_EQ(with.sourceFiles(), (std::set<QString>{"lib/util.lua", "libs/json.lua"}));

    // A copy holds the library script itself.
    TempDir target;
    EXPECT_TRUE(with.copyTo(target.path(), true));
    EXPECT_TRUE(QFileInfo(target.filePath(QStringLiteral("libs/json.lua.dat"))).isFile());
    IoModulePackage copy(target.path());
    copy.load();
    EXPECT_TRUE(copy.isValid()) << list(copy.fileErrors()).join(u'\n').toStdString();
}

// ---- .iom files

const QUuid FileUuid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));

TEST(IoModuleFile, HeaderBytes)
{
    PackageFolder folder;
    IoModuleFile file;
    ASSERT_TRUE(file.createFromDirectory(folder.root, true, FileUuid));
    EXPECT_EQ(file.scrambled(), 1);
    EXPECT_EQ(file.uuid(), FileUuid);
    QBuffer buffer;
    ASSERT_TRUE(file.write(&buffer));
    const QByteArray bytes = buffer.data();
    EXPECT_EQ(bytes.left(6).toHex(), QByteArray("494f4d6f0001"));
    EXPECT_EQ(bytes.mid(6, 16).toHex(), QByteArray("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(bytes.at(22), 1);
    EXPECT_EQ(bytes.mid(23), file.payload());
    EXPECT_EQ(bytes.mid(23, 2).toHex(), QByteArray("1f8b")); // gzip

    // Version 0 has no scrambled byte.
    QByteArray v0 = QByteArray::fromHex("494f4d6f0000") + FileUuid.toRfc4122() + "PAYLOAD";
    QBuffer v0Buffer(&v0);
    IoModuleFile old;
    ASSERT_TRUE(old.read(&v0Buffer));
    EXPECT_EQ(old.version(), 0);
    EXPECT_EQ(old.scrambled(), 0);
    EXPECT_EQ(old.payload(), QByteArray("PAYLOAD"));

    // The package's own UUID when none is given.
    IoModuleFile own;
    ASSERT_TRUE(own.createFromDirectory(folder.root, false));
    EXPECT_EQ(own.uuid(), QUuid::fromString(QStringLiteral("6f1c2a4e-1b2d-4c5e-8f90-123456789abc")));
    EXPECT_EQ(own.scrambled(), 0);

    for (const QByteArray& refused : {QByteArray::fromHex("494f4d6f0002") + FileUuid.toRfc4122() + '\1' + "x",
                                      QByteArray::fromHex("494f4d6e0001") + FileUuid.toRfc4122() + '\1' + "x",
                                      QByteArray::fromHex("494f4d6fffff") + FileUuid.toRfc4122() + '\1',
                                      QByteArray::fromHex("494f4d6f0001") + FileUuid.toRfc4122().left(9),
                                      QByteArray::fromHex("494f4d6f0001") + FileUuid.toRfc4122(), QByteArray("IOM")}) {
        QByteArray copy = refused;
        QBuffer device(&copy);
        IoModuleFile kept = old;
        EXPECT_FALSE(kept.read(&device)) << refused.toHex().toStdString();
        EXPECT_EQ(kept.payload(), QByteArray("PAYLOAD"));
        EXPECT_EQ(kept.version(), 0);
    }
}

TEST(IoModuleFile, FolderToFileAndBackGivesTheSamePackage)
{
    PackageFolder folder;
    IoModulePackage original(folder.root);
    original.load();
    ASSERT_TRUE(original.isValid());

    IoModuleFile packed;
    ASSERT_TRUE(packed.createFromDirectory(folder.root, true, FileUuid));
    TempDir out;
    QFile target(out.filePath(QStringLiteral("relay.iom")));
    ASSERT_TRUE(packed.write(&target));
    target.close();

    QFile source(out.filePath(QStringLiteral("relay.iom")));
    IoModuleFile read;
    ASSERT_TRUE(read.read(&source));
    EXPECT_EQ(read.uuid(), FileUuid);
    EXPECT_EQ(read.scrambled(), 1);
    EXPECT_EQ(read.payload(), packed.payload());
    const QString unpacked = out.mkdir(QStringLiteral("unpacked"));
    ASSERT_TRUE(read.extractTo(unpacked));
    EXPECT_EQ(filesUnder(unpacked),
              (QStringList{"config.json.dat", "icons/module.svg", "lib/util.lua.dat", "main.lua.dat", "module.lua.dat",
                           "package.json.dat", "press.png", "readme.md"}));
    EXPECT_EQ(contents(out.filePath(QStringLiteral("unpacked/readme.md"))), QByteArray("# Relay\n"));
    EXPECT_EQ(contents(out.filePath(QStringLiteral("unpacked/press.png"))), QByteArray("\x89PNG-press"));

    IoModulePackage loaded(unpacked);
    loaded.load();
    ASSERT_TRUE(loaded.isValid()) << list(loaded.fileErrors()).join(u'\n').toStdString();
    EXPECT_EQ(loaded.scrambleState(), 3);
    EXPECT_EQ(loaded.packageFile(), QStringLiteral("package.json.dat"));
    EXPECT_EQ(loaded.configurationFile(), QStringLiteral("config.json.dat"));
    EXPECT_EQ(loaded.instanceScriptFile(), QStringLiteral("main.lua.dat"));
    EXPECT_EQ(loaded.moduleScriptFile(), QStringLiteral("module.lua.dat"));
    EXPECT_EQ(loaded.sourceFiles(), std::set<QString>{"lib/util.lua.dat"});
    EXPECT_EQ(loaded.module().package(), original.module().package());
    EXPECT_EQ(loaded.module().configuration(), original.module().configuration());

    // An all-scrambled package packs as scrambled whatever the flag says; a mixed one not at all.
    IoModuleFile again;
    ASSERT_TRUE(again.createFromPackage(loaded, false));
    EXPECT_EQ(again.scrambled(), 1);
    PackageFolder mixed;
    mixed.remove("module.lua");
    mixed.scrambled("module.lua", "x = 1\n");
    IoModulePackage mixedPackage(mixed.root);
    mixedPackage.load();
    ASSERT_TRUE(mixedPackage.isValid());
    IoModuleFile refused;
    EXPECT_FALSE(refused.createFromPackage(mixedPackage, true));
    EXPECT_FALSE(refused.createFromDirectory(mixed.dir.filePath(QStringLiteral("absent")), true));

    // The payload is a gzip-compressed GNU tar that another reader lists the same way.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not available to cross-check the payload";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import io, sys, tarfile
with tarfile.open(fileobj=io.BytesIO(sys.stdin.buffer.read()), mode='r:gz') as t:
    for m in sorted(t.getmembers(), key=lambda m: m.name):
        print(m.name, 'd' if m.isdir() else 'f', oct(m.mode), m.size)
)")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(packed.payload());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ');
        ASSERT_EQ(fields.size(), 4);
        names.append(fields[0]);
        EXPECT_EQ(fields[2], fields[1] == QLatin1String("d") ? QStringLiteral("0o755") : QStringLiteral("0o644")) << line.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"config.json.dat", "icons", "icons/module.svg", "lib", "lib/util.lua.dat", "main.lua.dat",
                                  "module.lua.dat", "package.json.dat", "press.png", "readme.md"}));
}

// A payload written entry by entry, for files no honest packer makes.
QByteArray craftedPayload(const std::function<void(FileArchive&)>& fill)
{
    QByteArray payload;
    QBuffer buffer(&payload);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
    fill(archive);
    EXPECT_TRUE(archive.close());
    return payload;
}

TEST(IoModuleFile, CraftedPayloadsAreRefused)
{
    TempDir dir;
    struct Case {
        const char* what;
        QByteArray payload;
    };
    std::vector<Case> cases = {
        {"climbing entry", craftedPayload([](FileArchive& a) {
             a.addData("x = 1", QStringLiteral("package.json"));
             a.addData("owned", QStringLiteral("../escaped.lua"));
         })},
        {"absolute entry", craftedPayload([&](FileArchive& a) { a.addData("owned", dir.filePath(QStringLiteral("absolute.lua"))); })},
        {"too many entries", craftedPayload([](FileArchive& a) {
             for (int i = 0; i <= IoModuleFile::MaxEntries; ++i)
                 a.addEmptyFile(QStringLiteral("f%1").arg(i));
         })},
        {"not an archive", QByteArray(64, 'x')},
    };
    // A link entry pointing out of the folder, written by another tool.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import io, sys, tarfile
out = io.BytesIO()
with tarfile.open(fileobj=out, mode='w:gz') as t:
    link = tarfile.TarInfo('lib')
    link.type = tarfile.SYMTYPE
    link.linkname = '/tmp'
    t.addfile(link)
    data = b'owned'
    f = tarfile.TarInfo('lib/escaped.lua')
    f.size = len(data)
    t.addfile(f, io.BytesIO(data))
sys.stdout.buffer.write(out.getvalue())
)")});
        ASSERT_TRUE(process.waitForFinished());
        cases.push_back({"outward link", process.readAllStandardOutput()});
    }
    for (const Case& c : cases) {
        IoModuleFile file;
        QByteArray bytes = QByteArray::fromHex("494f4d6f0001") + FileUuid.toRfc4122() + '\0' + c.payload;
        QBuffer device(&bytes);
        ASSERT_TRUE(file.read(&device)) << c.what;
        const QString target = dir.mkdir(QStringLiteral("target/%1").arg(QLatin1String(c.what)));
        EXPECT_FALSE(file.extractTo(target)) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("target/escaped.lua"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("absolute.lua"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped.lua")));
}

} // namespace
