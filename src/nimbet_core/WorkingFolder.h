#pragma once
// The expanded form of a project: a folder under the application's data location into which a
// project file is expanded when it is opened and from which it is written when it is saved.
// The folder is named after the project's identity and file path and guarded by a ".lock" file,
// so that two running instances never edit the same expanded project. Old folders are removed
// so that at most maxFolders stay; the folder is moved or removed when the object goes.
//
// The project class supplies the identity, the root folder, the file header and the contents.
// Failures are reported by results and errorString(), never by exceptions.
//
// A project file comes from outside: expanding it is bounded in entries, bytes of one entry and
// bytes of all (never more than the disk holds, less a reserve). A file past a bound, or one that
// fails otherwise, leaves no new folder behind. Unpacked files are not synced to the disk; a save
// syncs the project file and its folder before it reports success.

#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>
#include <memory>

class ProgressHandler;
class QIODevice;
class QLockFile;

class WorkingFolder {
public:
    enum ExpandResult { Expanded = 0, ExpandFailed = 1, LockDeclined = 2 };

    static constexpr const char* LockFileName = ".lock";

    WorkingFolder(bool keepFolder, int maxFolders);
    virtual ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    virtual void setFilePath(const QString& path);
    virtual QUuid uuid() const = 0;
    // Must end in "/".
    virtual QString rootFolder() const = 0;
    // When the project in the folder was last changed; null when unknown (the folder is then
    // removed by the next clean-up).
    virtual QDateTime lastModified(const QString& folder) const;
    // Removes caches an existing folder must not reuse; non-zero (with error set) on failure.
    virtual int removeObsoleteData(const QString& folder, QString& error);
    // Asks the user whether to break another instance's lock.
    virtual bool confirmBreakLock();
    virtual bool writeHeader(QIODevice* device);
    // Header length, or -1 (with error set) or -2 (input ended early).
    virtual int readHeader(QIODevice* device, QString& error);
    virtual bool afterExpand(const QString& folder);
    virtual bool writeContents(QIODevice* device, int64_t& sizeEstimate, ProgressHandler* progress);

    // The bounds expand() applies unless set otherwise.
    static FileArchive::Limits defaultExpandLimits();
    static constexpr int64_t DiskReserveBytes = int64_t(256) << 20;
    void setExpandLimits(const FileArchive::Limits& limits) { m_expandLimits = limits; }

    bool createFolder(const QUuid& uuid, const QString& filePath, ProgressHandler* progress);
    int expand(const QString& filePath, ProgressHandler* progress);
    bool save(const QString& filePath, ProgressHandler* progress);

    const QString& errorString() const { return m_errorString; }
    const QString& filePath() const { return m_filePath; }
    const QString& folderPath() const { return m_folderPath; }
    bool keepFolder() const { return m_keepFolder; }
    void setKeepFolder(bool keep) { m_keepFolder = keep; }
    int maxFolders() const { return m_maxFolders; }
    bool isLocked() const;

    // "{uuid}" for an empty path, else "{uuid}-" + MD5 of the path with "/" separators.
    static QString folderName(const QString& filePath, const QUuid& uuid);

protected:
    void removeStaleFolders(const QString& root);
    bool lockNewFolder(const QString& folder);
    int lockExistingFolder(const QString& folder);
    void releaseLock();

private:
    QString m_errorString;
    int m_maxFolders;
    bool m_keepFolder;
    QString m_filePath;
    QString m_folderPath;
    QString m_renameTo;
    std::unique_ptr<QLockFile> m_lock;
    FileArchive::Limits m_expandLimits = defaultExpandLimits();
};
