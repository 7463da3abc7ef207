#pragma once
// Open-file dialogs that start in the folder where the user last chose a file for the same
// purpose. The folder is remembered under a settings key; while nothing is remembered the dialog
// starts in a writable standard location (plus a sub-folder, made when missing).

#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

struct FileDialogMemory {
    QString settingsKey;
    QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
    QString subFolder;
};

// The folder an open dialog of this memory starts in.
QString rememberedFolder(const FileDialogMemory& memory);
// Remembers the folder of a chosen file under the key; an empty path changes nothing.
void rememberChosenFile(const QString& settingsKey, const QString& path);

// The chosen file, or empty when the dialog was cancelled.
QString getOpenFileNameRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& caption,
                                  const QString& filter, QString* selectedFilter = nullptr);
QString getOpenFileNameRemembered(QWidget* parent, const QString& settingsKey, const QString& caption,
                                  const QString& filter, QString* selectedFilter = nullptr);
// The chosen files, or none when the dialog was cancelled.
QStringList getOpenFileNamesRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& caption,
                                       const QString& filter, QString* selectedFilter = nullptr);
