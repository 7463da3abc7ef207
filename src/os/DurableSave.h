#pragma once
// Saves the user asks for (a project, a backup, an exported file) are on the disk when they
// report success: the file's data, and the folder entry that names it after the rename. Files
// of the working folder are not synced this way; the saved project file is the durable copy.

#include <QtCore/QString>

class QSaveFile;

namespace DurableSave {

// Writes the file's data to the disk (fsync). False, with errno set, when that fails.
bool syncFile(int fd);
// Writes the folder's entries to the disk, so that a rename or a new file in it survives a
// crash. False, with errno set, when the folder cannot be opened or synced.
bool syncFolder(const QString& folderPath);
// Syncs the data of an open save file, commits it (renames it over its target) and syncs the
// target's folder. On failure nothing was renamed over the target, or the rename happened but
// may not survive a crash; either way the caller reports a failed save.
bool commit(QSaveFile& file);

} // namespace DurableSave
