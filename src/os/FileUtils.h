#pragma once
// File-system and file-name helpers shared by the whole system.
//
// Recursive delete and copy work on absolute paths and never follow symbolic links: a link is
// removed as a link, and copied as a link only when it points inside the tree being copied.

#include <QtCore/QChar>
#include <QtCore/QString>

class QDBusMessage;

// Deletes a file, a link or a folder tree. With keepTopFolder the emptied folder stays.
// A relative or empty path is refused. A missing path gives false. Stops at the first entry
// that cannot be removed and leaves the rest.
bool removePathRecursively(const QString& path, bool keepTopFolder);

// Copies a file or a folder tree; existing destination files are not overwritten. With
// stopAtFirstFailure the first failing entry ends the copy; otherwise every entry is tried.
// The result is true only when everything was copied. A destination inside the source is
// refused.
bool copyPathRecursively(const QString& source, const QString& destination, bool stopAtFirstFailure);

// Creates a new private folder (owner-only access) whose name starts with the base name and
// ends in random characters, inside the parent (the system's temporary folder for a null
// parent). Returns its absolute path, or a null string.
QString createTemporaryFolder(const QString& baseName, const QString& parentFolder = QString());

// True when the name holds none of \ / ? | * ^ < > : "
bool isValidFileName(const QString& name);
// Replaces every forbidden character with the replacement, then drops one leading dot so the
// name is not hidden. Changes the name in place and returns it.
QString& sanitiseFileName(QString& name, QChar replacement = QLatin1Char('_'));

// True when the text holds a character other than ASCII letters, digits, ".", "_" and "-".
bool containsUnsafeFileNameCharacters(const QString& text);
// Replaces each run of such characters with the replacement.
QString replaceUnsafeFileNameCharacters(const QString& text, const QString& replacement);

// A file name (without the folder) not yet present in the folder: base + extension, else
// base(1) + extension, base(2) + extension, ... The extension may be given with or without
// its dot.
QString uniqueFilePath(const QString& baseName, const QString& extension, const QString& folder);

// The user-visible text of a QFileDevice::FileError code; "Unknown error" for others.
QString fileErrorText(int fileError);

// Shows the file in the desktop's file manager (selected when the file manager supports it,
// otherwise its folder is opened). Never runs a shell; does not wait.
void revealInFinder(const QString& path);

// The freedesktop file-manager call that selects the file: one argument list holding the
// file's URL, and an empty start-up id.
QDBusMessage fileManagerShowItemsCall(const QString& path);
