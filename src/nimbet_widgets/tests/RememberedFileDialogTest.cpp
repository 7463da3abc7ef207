// Remembered file dialogs, driven through Qt's own file dialogs and message boxes: where they
// start, what they remember in the versioned settings, how the save name is completed, and that
// the overwrite question never costs the existing file.

#include "nimbet_widgets/RememberedFileDialog.h"
#include "nimbet_widgets/tests/DialogDriver.h"

#include "nimbet_core/VersionedSettings.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::TempDir;

namespace {

constexpr const char* OlderOnlyKey = "File/OlderOnly";

// The process's settings live in a folder of their own; an older program version left one key.
struct SettingsFolder {
    QTemporaryDir dir;
    SettingsFolder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("OrchelinTests"));
        QCoreApplication::setApplicationName(QStringLiteral("RememberedFiles"));
        QSettings().setValue(QStringLiteral("0.0.1/") + QLatin1String(OlderOnlyKey), dir.path());
        QSettings().sync();
    }
};

SettingsFolder& settingsFolder()
{
    static SettingsFolder folder;
    VersionedSettings::instance();
    return folder;
}

QVariant stored(const QString& key) { return VersionedSettings::instance()->value(key, QVariant(), false); }

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct SaveRun {
    QString path;
    int code = -1;
};

SaveRun save(const FileDialogMemory& memory, int flags = SaveAskOverwrite | SaveReplaceExisting)
{
    SaveRun run;
    run.path = getSaveFileNameRemembered(nullptr, QStringLiteral("Export"), QStringLiteral("Report"),
                                         QStringLiteral("zip"), QString(), memory, flags, &run.code);
    return run;
}

} // namespace

TEST(RememberedFileDialogs, SaveCompletesAndCleansTheChosenName)
{
    settingsFolder();
    TempDir dir;
    const QString key = QStringLiteral("File/LastReport");
    const FileDialogMemory memory{key, QStandardPaths::TempLocation, QString()};
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"report", "report.zip"},
        {"report.zip", "report.zip"},
        // The extension check is case-sensitive.
        {"report.ZIP", "report.ZIP.zip"},
        // The cleaner drops one leading dot, so the file is not hidden.
        {".report", "report.zip"},
        {"a:b", "a_b.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogDriver::typeFileName(dir.filePath(QLatin1String(c.typed)));
        const SaveRun run = save(memory);
        EXPECT_EQ(run.code, SaveFileChosen);
        EXPECT_EQ(run.path, dir.filePath(QLatin1String(c.expected)));
        EXPECT_EQ(stored(key).toString(), run.path);
        EXPECT_EQ(rememberedFolder(memory, true), dir.path());
    }
    // Cancelling gives nothing and code 2.
    DialogDriver::cancelFileDialog();
    const SaveRun cancelled = save(memory);
    EXPECT_EQ(cancelled.code, SaveFileCancelled);
    EXPECT_TRUE(cancelled.path.isEmpty());
}

TEST(RememberedFileDialogs, TheOverwriteQuestionLeavesTheExistingFileInPlace)
{
    settingsFolder();
    TempDir dir;
    const QString existing = dir.write(QStringLiteral("report.zip"), "old contents");
    const FileDialogMemory memory{QStringLiteral("File/LastReport"), QStandardPaths::TempLocation, QString()};

    QStringList seen;
    DialogDriver::typeFileName(dir.filePath(QStringLiteral("report")));
    DialogDriver::clickMessageBoxButton(QStringLiteral("Cancel"), &seen);
    const SaveRun declined = save(memory);
    EXPECT_EQ(declined.code, SaveFileOverwriteDeclined);
    EXPECT_TRUE(declined.path.isEmpty());
    EXPECT_EQ(contents(existing), QByteArray("old contents"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Overwrite"), existing + QStringLiteral(" already exists."),
                                 QStringLiteral("Do you want to overwrite it?")}));

    // Agreeing hands out the name but deletes nothing: the caller's atomic save replaces the file.
    DialogDriver::typeFileName(dir.filePath(QStringLiteral("report.zip")));
    DialogDriver::clickMessageBoxButton(QStringLiteral("Overwrite"));
    const SaveRun agreed = save(memory);
    EXPECT_EQ(agreed.code, SaveFileChosen);
    EXPECT_EQ(agreed.path, existing);
    EXPECT_EQ(contents(existing), QByteArray("old contents"));

    // Without the ask flag nothing is asked.
    DialogDriver::typeFileName(dir.filePath(QStringLiteral("report.zip")));
    EXPECT_EQ(save(memory, 0).code, SaveFileChosen);
}

TEST(RememberedFileDialogs, ATargetThatCannotBeReplacedGivesCodeOne)
{
    settingsFolder();
    TempDir dir;
    const QString folder = dir.mkdir(QStringLiteral("report.zip"));
    const FileDialogMemory memory{QString(), QStandardPaths::TempLocation, QString()};
    QStringList seen;
    DialogDriver::typeFileName(dir.filePath(QStringLiteral("report")));
    // The error box comes after the question: it is answered once the question is gone.
    DialogDriver::whenShown<QMessageBox>([&seen](QMessageBox* question) {
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QStringLiteral("Overwrite")) {
                DialogDriver::clickMessageBoxButton(QStringLiteral("OK"), &seen);
                return button->click();
            }
    });
    const SaveRun run = save(memory);
    EXPECT_EQ(run.code, SaveFileNotReplaceable);
    EXPECT_TRUE(run.path.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("Error"));
    EXPECT_EQ(seen[1], QStringLiteral("Failed to remove %1").arg(folder));
}

TEST(RememberedFileDialogs, OpenStartsWhereTheLastChoiceWas)
{
    settingsFolder();
    TempDir dir;
    const QString key = QStringLiteral("File/LastProject");
    const FileDialogMemory memory{key, QStandardPaths::TempLocation, QString()};
    const QString first = dir.write(QStringLiteral("projects/first.show"), "1");
    const QString second = dir.write(QStringLiteral("projects/second.show"), "2");

    // A remembered file that is gone opens its folder.
    VersionedSettings::instance()->setValue(key, dir.filePath(QStringLiteral("projects/gone.show")));
    EXPECT_EQ(rememberedFolder(memory, false), dir.filePath(QStringLiteral("projects")));
    QString startFolder;
    DialogDriver::typeFileName(QStringLiteral("first.show"), &startFolder);
    const QString chosen = getOpenFileNameRemembered(nullptr, memory, QString(), QStringLiteral("Open"),
                                                     QStringLiteral("Shows (*.show)"));
    EXPECT_EQ(startFolder, dir.filePath(QStringLiteral("projects")));
    EXPECT_EQ(chosen, first);
    // The chosen file itself is remembered, so that the next dialog preselects it.
    EXPECT_EQ(stored(key).toString(), first);
    EXPECT_EQ(rememberedFolder(memory, false), first);
    EXPECT_EQ(rememberedFolder(memory, true), dir.filePath(QStringLiteral("projects")));

    // Several files: the first one is remembered.
    DialogDriver::typeFileName(QStringLiteral("\"second.show\" \"first.show\""));
    const QStringList several = getOpenFileNamesRemembered(nullptr, memory, QString(), QStringLiteral("Open"),
                                                           QStringLiteral("Shows (*.show)"));
    EXPECT_EQ(several, (QStringList{second, first}));
    EXPECT_EQ(stored(key).toString(), second);

    // A cancelled dialog changes nothing.
    DialogDriver::cancelFileDialog();
    EXPECT_TRUE(getOpenFileNameRemembered(nullptr, memory, QString(), QStringLiteral("Open"), QString()).isEmpty());
    EXPECT_EQ(stored(key).toString(), second);
}

TEST(RememberedFileDialogs, AFolderDialogRemembersTheParentOfTheChosenFolder)
{
    settingsFolder();
    TempDir dir;
    const QString key = QStringLiteral("File/ExportObject");
    const QString chosen = dir.mkdir(QStringLiteral("exports/today"));
    const FileDialogMemory memory{key, QStandardPaths::TempLocation, QString()};
    QString startFolder;
    DialogDriver::whenShown<QFileDialog>([&startFolder, chosen](QFileDialog* dialog) {
        startFolder = dialog->directory().absolutePath();
        dialog->setDirectory(chosen);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(getExistingFolderRemembered(nullptr, memory, dir.path(), QStringLiteral("Export")), chosen);
    EXPECT_EQ(startFolder, dir.path());
    EXPECT_EQ(stored(key).toString(), dir.filePath(QStringLiteral("exports")));
    EXPECT_EQ(rememberedFolder(memory, true), dir.filePath(QStringLiteral("exports")));
}

TEST(RememberedFileDialogs, AnEmptyKeyReadsAndStoresNothingAndMakesTheFallbackSubfolder)
{
    settingsFolder();
    TempDir dir;
    const QString sub = QFileInfo(dir.path()).fileName() + QStringLiteral("/Reports/Monthly");
    const FileDialogMemory memory{QString(), QStandardPaths::TempLocation, sub};
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/' + sub;
    VersionedSettings::instance()->sync();
    const QStringList keysBefore = QSettings().allKeys();

    EXPECT_EQ(rememberedFolder(memory, false), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    const QString file = dir.write(QStringLiteral("pick.txt"), "x");
    QString startFolder;
    DialogDriver::typeFileName(file, &startFolder);
    EXPECT_EQ(getOpenFileNameRemembered(nullptr, memory, QString(), QStringLiteral("Open"), QString()), file);
    EXPECT_EQ(QDir(startFolder).canonicalPath(), QDir(fallback).canonicalPath());
    VersionedSettings::instance()->sync();
    EXPECT_EQ(QSettings().allKeys(), keysBefore);
    QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/' + QFileInfo(dir.path()).fileName())
        .removeRecursively();
}

TEST(RememberedFileDialogs, AKeyStoredOnlyUnderAnOlderVersionIsFound)
{
    const SettingsFolder& folder = settingsFolder();
    const FileDialogMemory memory{QLatin1String(OlderOnlyKey), QStandardPaths::TempLocation, QString()};
    EXPECT_EQ(rememberedFolder(memory, true), folder.dir.path());
    // Found once, it now belongs to the running version.
    EXPECT_EQ(stored(QLatin1String(OlderOnlyKey)).toString(), folder.dir.path());
}

TEST(RememberedFileDialogs, AskOverwriteAnswersAndShowsTheNameAsPlainText)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("<b>bold</b>.zip"), "x");
    const struct {
        const char* button;
        bool offerSkip;
        OverwriteAnswer expected;
    } cases[] = {
        {"Overwrite", false, OverwriteFile},
        {"Skip", true, SkipFile},
        {"Cancel", true, CancelOverwrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        bool plain = false;
        bool hasSkip = false;
        DialogDriver::whenShown<QMessageBox>([&](QMessageBox* box) {
            plain = box->textFormat() == Qt::PlainText;
            for (QAbstractButton* button : box->buttons())
                hasSkip = hasSkip || button->text() == QStringLiteral("Skip");
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(u'&') == QLatin1String(c.button))
                    return button->click();
        });
        EXPECT_EQ(askOverwrite(path, c.offerSkip, nullptr), c.expected);
        EXPECT_TRUE(plain);
        EXPECT_EQ(hasSkip, c.offerSkip);
    }
    // Escape is a cancel.
    DialogDriver::whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(askOverwrite(path, true, nullptr), CancelOverwrite);
}

TEST(RememberedFileDialogs, SameFileContentsComparesDigests)
{
    TempDir dir;
    QByteArray big(3 * 1024 * 1024, 'a');
    const QString a = dir.write(QStringLiteral("a.bin"), big);
    const QString b = dir.write(QStringLiteral("b.bin"), big);
    big[big.size() - 1] = 'b';
    const QString c = dir.write(QStringLiteral("c.bin"), big);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    EXPECT_TRUE(sameFileContents(a, a));
    EXPECT_TRUE(sameFileContents(missing, missing));
    EXPECT_TRUE(sameFileContents(a, b));
    EXPECT_FALSE(sameFileContents(a, c));
    EXPECT_FALSE(sameFileContents(a, missing));
    EXPECT_FALSE(sameFileContents(missing, a));
    EXPECT_FALSE(sameFileContents(a, QString()));
    EXPECT_FALSE(sameFileContents(QString(), a));
}
