#include "nimbet_widgets/RememberedFileDialog.h"

#include "nimbet_core/VersionedSettings.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

QString trObject(const char* text) { return QCoreApplication::translate("QObject", text); }

QString folderOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? path : info.absolutePath();
}

void remember(const FileDialogMemory& memory, const QString& value)
{
    if (!memory.settingsKey.isEmpty())
        VersionedSettings::instance()->setValue(memory.settingsKey, value);
}

// An atomic save writes a new file beside the old one and renames it over the old one: that needs
// a writable folder, and Qt's atomic save refuses to replace a file it may not write.
bool canBeReplaced(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

QByteArray digest(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    *ok = hash.addData(&file);
    return hash.result();
}

} // namespace

QString rememberedFolder(const FileDialogMemory& memory, bool folderMode)
{
    if (!memory.settingsKey.isEmpty()) {
        const QString stored = VersionedSettings::instance()->value(memory.settingsKey, QString(), true).toString();
        if (!stored.isEmpty()) {
            if (folderMode)
                return folderOf(stored);
            // A remembered file that is still there is preselected.
            return QFileInfo::exists(stored) ? stored : QFileInfo(stored).absolutePath();
        }
    }
    QString folder = QStandardPaths::writableLocation(memory.fallbackLocation);
    if (!memory.fallbackSubfolder.isEmpty()) {
        folder += u'/' + memory.fallbackSubfolder;
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
    }
    return folder;
}

QString getOpenFileNameRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                  const QString& caption, const QString& filter, QString* selectedFilter)
{
    const QString start = startFolder.isEmpty() ? rememberedFolder(memory, false) : startFolder;
    const QString path = QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter);
    if (!path.isEmpty())
        remember(memory, path);
    return path;
}

QStringList getOpenFileNamesRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                       const QString& caption, const QString& filter, QString* selectedFilter)
{
    const QString start = startFolder.isEmpty() ? rememberedFolder(memory, false) : startFolder;
    const QStringList paths = QFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter);
    if (!paths.isEmpty())
        remember(memory, paths.first());
    return paths;
}

QString getExistingFolderRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                    const QString& caption)
{
    const QString start = startFolder.isEmpty() ? rememberedFolder(memory, true) : startFolder;
    const QString folder = QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        remember(memory, QFileInfo(folder).absolutePath());
    return folder;
}

QString getSaveFileNameRemembered(QWidget* parent, const QString& caption, const QString& filterDescription,
                                  const QString& extension, const QString& suggestedName,
                                  const FileDialogMemory& memory, int flags, int* result)
{
    const auto answer = [result](const QString& path, int code) {
        if (result)
            *result = code;
        return path;
    };
    QString start = rememberedFolder(memory, true);
    if (!start.isEmpty() && !suggestedName.isEmpty())
        start = QDir(folderOf(start)).absoluteFilePath(suggestedName);
    const QString filter =
        filterDescription.isEmpty() ? QString() : filterDescription + QStringLiteral(" (*.") + extension + u')';
    QString path = QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return answer(QString(), SaveFileCancelled);

    const QFileInfo chosen(path);
    const QString name = chosen.fileName();
    QString clean = name;
    sanitiseFileName(clean, u'_');
    if (clean != name)
        path = QDir(chosen.absolutePath()).filePath(clean);
    const QString suffix = u'.' + extension;
    if (!path.endsWith(suffix))
        path += suffix;
    path = QFileInfo(path).absoluteFilePath();
    remember(memory, path);

    if ((flags & SaveAskOverwrite) && QFileInfo::exists(path)) {
        if (askOverwrite(path, false, parent) == CancelOverwrite)
            return answer(QString(), SaveFileOverwriteDeclined);
        // The old file stays until the caller's atomic save replaces it, so a save that fails
        // half-way loses nothing; only a file that cannot be replaced is refused here.
        if ((flags & SaveReplaceExisting) && !canBeReplaced(path)) {
            QMessageBox box(QMessageBox::Critical, trObject("Error"), QString(), QMessageBox::Ok, parent);
            box.setTextFormat(Qt::PlainText);
            box.setText(trObject("Failed to remove %1").arg(QDir::toNativeSeparators(path)));
            box.exec();
            return answer(QString(), SaveFileNotReplaceable);
        }
    }
    return answer(path, SaveFileChosen);
}

OverwriteAnswer askOverwrite(const QString& path, bool offerSkip, QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(trObject("Overwrite"));
    // File names may hold characters that rich text would read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(trObject("%1 already exists.").arg(QDir::toNativeSeparators(path)));
    box.setInformativeText(trObject("Do you want to overwrite it?"));
    QPushButton* overwrite = box.addButton(trObject("Overwrite"), QMessageBox::YesRole);
    QPushButton* skip = offerSkip ? box.addButton(trObject("Skip"), QMessageBox::NoRole) : nullptr;
    box.addButton(QMessageBox::Cancel);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == overwrite)
        return OverwriteFile;
    if (clicked && clicked == skip)
        return SkipFile;
    return CancelOverwrite;
}

bool sameFileContents(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty())
        return false;
    bool okA = false;
    bool okB = false;
    const QByteArray digestA = digest(a, &okA);
    if (!okA)
        return false;
    const QByteArray digestB = digest(b, &okB);
    return okB && digestA == digestB;
}
