#pragma once
// Qt's standard file dialogs, started in the folder the user last chose for the same kind of
// file. The last choice is kept in the versioned settings under a key the caller picks
// ("File/LastProject", "File/LastReport", ...); while nothing is remembered the dialog starts in
// a standard folder of the user, optionally a sub-folder of it that is made on demand.

#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

struct FileDialogMemory {
    // Empty: nothing is read or stored.
    QString settingsKey;
    QStandardPaths::StandardLocation fallbackLocation = QStandardPaths::DocumentsLocation;
    // Relative to the fallback location; may be empty.
    QString fallbackSubfolder;
};

// Results of getSaveFileNameRemembered.
enum SaveFileResult {
    SaveFileChosen = 0,
    // The chosen file exists and cannot be replaced.
    SaveFileNotReplaceable = 1,
    SaveFileCancelled = 2,
    SaveFileOverwriteDeclined = 3,
};

// Bits of the save flags.
enum SaveFileFlag {
    SaveAskOverwrite = 1,
    // The chosen file will be replaced: check that it can be before the name is handed out.
    SaveReplaceExisting = 2,
};

// The folder (or, outside folder mode, the remembered file itself when it still exists) a dialog
// of this memory starts in.
QString rememberedFolder(const FileDialogMemory& memory, bool folderMode);

// An empty start folder means the remembered one.
QString getOpenFileNameRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                  const QString& caption, const QString& filter, QString* selectedFilter = nullptr);
QStringList getOpenFileNamesRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                       const QString& caption, const QString& filter,
                                       QString* selectedFilter = nullptr);
// Remembers the parent of the chosen folder, so that the next dialog shows the folder itself.
QString getExistingFolderRemembered(QWidget* parent, const FileDialogMemory& memory, const QString& startFolder,
                                    const QString& caption);

// The absolute path to save to, with a clean file name ending in "." + extension; empty unless
// the result (written to *result when given) is SaveFileChosen. The file itself is left alone:
// the caller writes it with an atomic save, so a failed write keeps the old file.
QString getSaveFileNameRemembered(QWidget* parent, const QString& caption, const QString& filterDescription,
                                  const QString& extension, const QString& suggestedName,
                                  const FileDialogMemory& memory, int flags, int* result = nullptr);

enum OverwriteAnswer { OverwriteFile = 0, SkipFile = 1, CancelOverwrite = 2 };
// Asks whether the existing file at path is to be overwritten.
OverwriteAnswer askOverwrite(const QString& path, bool offerSkip, QWidget* parent);

// True for equal paths; else true when both files can be read and have the same SHA-1 digest.
bool sameFileContents(const QString& a, const QString& b);
