#include "nimbet_core/WorkingFolder.h"

#include "nimbet_core/io/FileArchive.h"
#include "os/DurableSave.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WorkingFolder", text); }

QString systemErrorText(int error) { return QString::fromLocal8Bit(strerror(error)); }

// A file whose permission bits allow nobody to write it is one the user protected; it is not
// replaced even when the process could (as an administrator can).
bool isProtectedFile(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

constexpr int kNewFolderLockWaitMs = 10000;

} // namespace

WorkingFolder::WorkingFolder(bool keepFolder, int maxFolders)
    : m_maxFolders(maxFolders)
    , m_keepFolder(keepFolder)
{
}

WorkingFolder::~WorkingFolder()
{
    releaseLock();
    if (!m_renameTo.isEmpty() && !m_folderPath.isEmpty()) {
        // A folder already at the new place (another instance's, perhaps) is left alone; the
        // old folder then stays and is cleaned up with the other old folders.
        QDir().rename(m_folderPath, m_renameTo);
    } else if (!m_keepFolder && !m_folderPath.isEmpty()) {
        removePathRecursively(m_folderPath, false);
        m_folderPath.clear();
    }
}

FileArchive::Limits WorkingFolder::defaultExpandLimits()
{
    FileArchive::Limits limits;
    limits.maxEntries = 2'000'000;
    limits.maxEntryBytes = int64_t(16) << 30;
    limits.maxTotalBytes = int64_t(64) << 30;
    return limits;
}

QDateTime WorkingFolder::lastModified(const QString&) const { return QDateTime(); }
int WorkingFolder::removeObsoleteData(const QString&, QString&) { return 0; }
bool WorkingFolder::confirmBreakLock() { return false; }
bool WorkingFolder::writeHeader(QIODevice*) { return true; }
int WorkingFolder::readHeader(QIODevice*, QString&) { return 0; }
bool WorkingFolder::afterExpand(const QString&) { return true; }
bool WorkingFolder::writeContents(QIODevice*, int64_t&, ProgressHandler*) { return false; }

bool WorkingFolder::isLocked() const { return m_lock && m_lock->isLocked(); }

QString WorkingFolder::folderName(const QString& filePath, const QUuid& uuid)
{
    const QString id = uuid.toString(QUuid::WithBraces);
    if (filePath.isEmpty())
        return id;
    QString normalised = filePath;
    normalised.replace(u'\\', u'/');
    const QByteArray digest = QCryptographicHash::hash(normalised.toUtf8(), QCryptographicHash::Md5).toHex();
    return id + u'-' + QString::fromLatin1(digest);
}

void WorkingFolder::setFilePath(const QString& path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    const QString root = rootFolder();
    if (!root.isEmpty())
        m_renameTo = (root.endsWith(u'/') ? root : root + u'/') + folderName(path, uuid());
}

void WorkingFolder::releaseLock()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

void WorkingFolder::removeStaleFolders(const QString& root)
{
    const QFileInfoList folders =
        QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::pair<QDateTime, QString>> dated;
    QStringList undated;
    for (const QFileInfo& info : folders) {
        if (info.isSymLink())
            continue;
        const QString folder = info.absoluteFilePath();
        const QString lockPath = folder + u'/' + QLatin1String(LockFileName);
        if (QFileInfo::exists(lockPath)) {
            QLockFile probe(lockPath);
            probe.setStaleLockTime(0);
            if (!probe.tryLock(0))
                continue; // in use by another instance
            probe.unlock();
        }
        const QDateTime time = lastModified(folder);
        if (time.isNull())
            undated.append(folder);
        else
            dated.emplace_back(time, folder);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t oldest = 0;
    while (dated.size() - oldest >= size_t(std::max(m_maxFolders, 1))) {
        removePathRecursively(dated[oldest].second, false);
        ++oldest;
    }
    for (const QString& folder : undated)
        removePathRecursively(folder, false);
}

bool WorkingFolder::lockNewFolder(const QString& folder)
{
    bool created = false;
    if (!QFileInfo::exists(folder)) {
        errno = 0;
        if (!QDir().mkpath(folder)) {
            const int error = errno;
            m_errorString = tr("Unable to create working folder - error %1 (%2)").arg(error).arg(systemErrorText(error));
            return false;
        }
        created = true;
    }
    releaseLock();
    m_lock = std::make_unique<QLockFile>(folder + u'/' + QLatin1String(LockFileName));
    if (!m_lock->tryLock(kNewFolderLockWaitMs)) {
        m_errorString = tr("Failed to lock the working folder - error %1").arg(int(m_lock->error()));
        m_lock.reset();
        if (created)
            removePathRecursively(folder, false);
        return false;
    }
    return true;
}

int WorkingFolder::lockExistingFolder(const QString& folder)
{
    releaseLock();
    m_lock = std::make_unique<QLockFile>(folder + u'/' + QLatin1String(LockFileName));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Expanded;
    if (!confirmBreakLock()) {
        m_lock.reset();
        return LockDeclined;
    }
    m_lock->removeStaleLockFile();
    if (m_lock->tryLock(0))
        return Expanded;
    m_errorString = tr("The lock couldn't be broken.");
    m_lock.reset();
    return ExpandFailed;
}

bool WorkingFolder::createFolder(const QUuid& uuid, const QString& filePath, ProgressHandler*)
{
    m_errorString.clear();
    QString root = rootFolder();
    if (root.isEmpty())
        return false;
    if (!root.endsWith(u'/'))
        root += u'/';
    removeStaleFolders(root);
    const QString folder = root + folderName(filePath, uuid);
    if (!lockNewFolder(folder))
        return false;
    m_filePath = filePath;
    m_folderPath = folder;
    return true;
}

int WorkingFolder::expand(const QString& filePath, ProgressHandler* progress)
{
    m_errorString.clear();
    QString root = rootFolder();
    if (root.isEmpty())
        return ExpandFailed;
    if (!root.endsWith(u'/'))
        root += u'/';
    if (!QFileInfo::exists(filePath)) {
        m_errorString = tr("File doesn't exist");
        return ExpandFailed;
    }
    QFile file(filePath);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        m_errorString = tr("Error %1 (%2)").arg(error).arg(systemErrorText(error));
        return ExpandFailed;
    }
    if (readHeader(&file, m_errorString) < 0) {
        releaseLock();
        return ExpandFailed;
    }
    const QString folder = root + folderName(filePath, uuid());
    bool created = false;
    if (QFileInfo(folder).isDir()) {
        const int locked = lockExistingFolder(folder);
        if (locked != Expanded)
            return locked;
        const int removed = removeObsoleteData(folder, m_errorString);
        if (removed != 0) {
            releaseLock();
            return removed;
        }
    } else {
        removeStaleFolders(root);
        if (!lockNewFolder(folder))
            return ExpandFailed;
        created = true;
    }
    FileArchive::Limits limits = m_expandLimits;
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    if (available >= 0) {
        const int64_t room = std::max<int64_t>(available - DiskReserveBytes, 0);
        if (limits.maxTotalBytes < 0 || limits.maxTotalBytes > room)
            limits.maxTotalBytes = room;
    }
    FileArchive archive;
    archive.setProgressHandler(progress);
    archive.setLimits(limits);
    bool ok = archive.open(FileArchive::Read, &file, FileArchive::TarGzip) && archive.extractAll(folder);
    if (!ok && m_errorString.isEmpty()) {
        if (FileArchive::lastError() == FileArchive::LimitExceeded)
            m_errorString = tr("The file holds more than can be opened (%1)").arg(archive.errorString());
        else
            m_errorString = archive.errorString();
    }
    archive.close();
    if (ok)
        ok = afterExpand(folder);
    m_filePath = filePath;
    m_folderPath = folder;
    file.close();
    if (!ok) {
        releaseLock();
        // What a failed expansion wrote into a folder of its own goes with it.
        if (created) {
            removePathRecursively(folder, false);
            m_folderPath.clear();
        }
        return ExpandFailed;
    }
    return Expanded;
}

bool WorkingFolder::save(const QString& filePath, ProgressHandler* progress)
{
    m_errorString.clear();
    if (isProtectedFile(filePath)) {
        m_errorString = tr("Failed to save file. If it already exists, it might not be writable.");
        return false;
    }
    QSaveFile file(filePath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        if (QFileInfo::exists(filePath) && !QFileInfo(filePath).isWritable())
            m_errorString = tr("Failed to save file. If it already exists, it might not be writable.");
        else
            m_errorString = tr("Error %1 (%2)").arg(error).arg(systemErrorText(error));
        return false;
    }
    int64_t sizeEstimate = 0;
    if (!writeHeader(&file) || !writeContents(&file, sizeEstimate, progress)) {
        file.cancelWriting();
        if (m_errorString.isEmpty())
            m_errorString = file.errorString();
        return false;
    }
    // The project file is the durable copy: its data and its name are on the disk before the
    // save reports success.
    if (!DurableSave::commit(file)) {
        if (file.error() == QFileDevice::NoError) {
            const int error = errno;
            m_errorString = tr("Error %1 (%2)").arg(error).arg(systemErrorText(error));
        } else if (file.error() == QFileDevice::RenameError) {
            m_errorString = tr("Failed to save file. If it already exists, it might not be writable.");
        } else {
            m_errorString = fileErrorText(int(file.error()));
        }
        return false;
    }
    return true;
}
