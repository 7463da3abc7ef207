#include "nimbet_widgets/RememberedFileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtWidgets/QFileDialog>

QString rememberedFolder(const FileDialogMemory& memory)
{
    const QString remembered = QSettings().value(memory.settingsKey).toString();
    if (!remembered.isEmpty())
        return remembered;
    QString folder = QStandardPaths::writableLocation(memory.location);
    if (!memory.subFolder.isEmpty())
        folder += QLatin1Char('/') + memory.subFolder;
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

void rememberChosenFile(const QString& settingsKey, const QString& path)
{
    if (path.isEmpty())
        return;
    QSettings().setValue(settingsKey, QFileInfo(path).absolutePath());
}

QString getOpenFileNameRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& caption,
                                  const QString& filter, QString* selectedFilter)
{
    const QString path =
        QFileDialog::getOpenFileName(parent, caption, rememberedFolder(memory), filter, selectedFilter);
    rememberChosenFile(memory.settingsKey, path);
    return path;
}

QString getOpenFileNameRemembered(QWidget* parent, const QString& settingsKey, const QString& caption,
                                  const QString& filter, QString* selectedFilter)
{
    return getOpenFileNameRemembered(parent, FileDialogMemory{settingsKey, QStandardPaths::DocumentsLocation, QString()}, caption, filter, selectedFilter);
}

QStringList getOpenFileNamesRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& caption,
                                       const QString& filter, QString* selectedFilter)
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(parent, caption, rememberedFolder(memory), filter, selectedFilter);
    if (!paths.isEmpty())
        rememberChosenFile(memory.settingsKey, paths.first());
    return paths;
}
