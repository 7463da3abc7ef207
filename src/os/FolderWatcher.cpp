#include "os/FolderWatcher.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <climits>

namespace {

void registerSetType()
{
    static const int id = qRegisterMetaType<std::set<QString>>("std::set<QString>");
    (void)id;
}

} // namespace

FolderWatcher::FolderWatcher(QObject* parent)
    : QFileSystemWatcher(parent)
{
    registerSetType();
    connect(this, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onDirectoryChanged);
    connect(this, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onFileChanged);
}

FolderWatcher::FolderWatcher(int64_t delayMs, bool restartOnChange, QObject* parent)
    : FolderWatcher(parent)
{
    m_delay = delayMs;
    m_restartOnChange = restartOnChange;
    if (delayMs != noDelay) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        // Delays beyond the timer's range are held at its longest interval rather than wrapped.
        m_timer->setInterval(static_cast<int>(std::clamp<int64_t>(delayMs, 0, INT_MAX)));
        connect(m_timer, &QTimer::timeout, this, &FolderWatcher::process);
    }
}

FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::setFileSuffixes(const QStringList& suffixes)
{
    m_suffixes = suffixes;
}

void FolderWatcher::addFolder(const QString& folder)
{
    watchFolder(QDir::cleanPath(folder), false, false);
}

void FolderWatcher::removeFolder(const QString& folder)
{
    unwatchBelow(QDir::cleanPath(folder), false);
}

void FolderWatcher::setIgnorePattern(const QString& pattern, bool add)
{
    if (add)
        m_ignorePatterns.insert_or_assign(pattern, QRegularExpression(pattern));
    else
        m_ignorePatterns.erase(pattern);
}

bool FolderWatcher::isIgnored(const QString& path) const
{
    for (const auto& entry : m_ignorePatterns) {
        if (entry.second.match(path, 1).hasMatch())
            return true;
    }
    return false;
}

bool FolderWatcher::hasPendingChanges() const
{
    return !m_modified.empty() || !m_added.empty() || !m_removed.empty() || !m_changedFolders.empty();
}

void FolderWatcher::scopeUnlocked()
{
    process();
}

bool FolderWatcher::watchPath(const QString& path)
{
    if (addPath(path))
        return true;
    // Already watched, gone, or refused by the system. A refusal of an existing path that is
    // not watched yet usually means the limit of watches is reached; say so once.
    if (!m_limitReported && QFileInfo::exists(path) && !files().contains(path) && !directories().contains(path)) {
        m_limitReported = true;
        Logging::_gLog(Logging::Warning,
                       "Folder watcher cannot watch %s; the system's limit of watched files "
                       "(fs.inotify.max_user_watches) may be reached, so changes there go unnoticed",
                       QFile::encodeName(path).constData());
    }
    return false;
}

void FolderWatcher::watchFolder(const QString& folder, bool record, bool rescan)
{
    const bool watched = rescan || watchPath(folder);
    if (watched || m_changedFolders.count(folder) != 0) {
        const QDir dir(folder);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            const QString path = folder + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    watchFolder(path, record, false);
                continue;
            }
            if (!m_suffixes.isEmpty() && !m_suffixes.contains(entry.completeSuffix()))
                continue;
            if (watchPath(path) && record && !isIgnored(path))
                m_added.insert(path);
        }
    }
    if (record)
        m_changedFolders.erase(folder);
}

void FolderWatcher::unwatchBelow(const QString& folder, bool record)
{
    const QString prefix = folder + QLatin1Char('/');
    QStringList paths;
    for (const QString& dir : directories()) {
        if (dir.startsWith(prefix)) {
            paths.append(dir);
            if (record)
                m_changedFolders.erase(dir);
        }
    }
    for (const QString& file : files()) {
        if (file.startsWith(prefix)) {
            paths.append(file);
            if (record)
                m_removed.insert(file);
        }
    }
    if (!paths.isEmpty())
        removePaths(paths);
}

void FolderWatcher::onDirectoryChanged(const QString& path)
{
    m_changedFolders.insert(path);
    schedule();
}

void FolderWatcher::onFileChanged(const QString& path)
{
    if (QFileInfo::exists(path)) {
        if (!isIgnored(path))
            m_modified.insert(path);
    } else {
        m_removed.insert(path);
        removePath(path);
    }
    schedule();
}

void FolderWatcher::schedule()
{
    if (isScopeLocked())
        return;
    if (!m_timer) {
        process();
        return;
    }
    if (!m_restartOnChange && m_timer->isActive())
        return;
    m_timer->start();
}

void FolderWatcher::process()
{
    while (!m_changedFolders.empty()) {
        const QString folder = *m_changedFolders.begin();
        if (QFileInfo(folder).isDir()) {
            watchFolder(folder, true, true);
        } else {
            unwatchBelow(folder, true);
        }
        m_changedFolders.erase(folder);
    }
    std::set<QString> modified = std::move(m_modified);
    std::set<QString> added = std::move(m_added);
    std::set<QString> removed = std::move(m_removed);
    m_modified.clear();
    m_added.clear();
    m_removed.clear();
    if (!modified.empty() || !added.empty() || !removed.empty())
        emit filesChanged(modified, added, removed);
    m_changedFolders.clear();
}
