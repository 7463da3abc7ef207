#pragma once
// Watches whole folder trees for changed, added and removed files and reports them in batches.
//
// A delay merges bursts of changes into one report; ignore patterns keep out files the program
// writes itself; while the watcher is scope-locked, reports are held back and the pending
// changes are reported at once at the last unlock. Hidden entries are never watched, and
// linked folders are not descended into (a link to a parent would never end).

#include "nimbet_core/ScopeLockable.h"

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QMetaType>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cstdint>
#include <limits>
#include <map>
#include <set>

class QTimer;

class FolderWatcher : public QFileSystemWatcher, public ScopeLockable {
    Q_OBJECT
public:
    static constexpr int64_t noDelay = std::numeric_limits<int64_t>::max();

    // Reports every change at once.
    explicit FolderWatcher(QObject* parent = nullptr);
    // Reports after the delay: counted from the first change, or (restartOnChange) from the
    // last one.
    FolderWatcher(int64_t delayMs, bool restartOnChange, QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Complete suffixes ("txt", "tar.gz") of the files to watch; empty watches every file.
    void setFileSuffixes(const QStringList& suffixes);
    const QStringList& fileSuffixes() const { return m_suffixes; }

    // Watches the folder, its subfolders and their matching files; reports nothing for them.
    void addFolder(const QString& folder);
    // Stops watching everything below the folder; reports nothing.
    void removeFolder(const QString& folder);

    // Adds (add true) or removes a regular expression; a file whose path matches one, from its
    // second character on, is never reported as modified or added.
    void setIgnorePattern(const QString& pattern, bool add);
    bool isIgnored(const QString& path) const;

    // True while changes wait for the delay or for the last unlock.
    bool hasPendingChanges() const;

signals:
    void filesChanged(const std::set<QString>& modified, const std::set<QString>& added,
                      const std::set<QString>& removed);

protected:
    void scopeUnlocked() override;

private:
    void onDirectoryChanged(const QString& path);
    void onFileChanged(const QString& path);
    void watchFolder(const QString& folder, bool record, bool rescan);
    void unwatchBelow(const QString& folder, bool record);
    bool watchPath(const QString& path);
    void schedule();
    void process();

    QStringList m_suffixes;
    std::map<QString, QRegularExpression> m_ignorePatterns;
    int64_t m_delay = noDelay;
    bool m_restartOnChange = false;
    QTimer* m_timer = nullptr;
    std::set<QString> m_modified;
    std::set<QString> m_added;
    std::set<QString> m_removed;
    std::set<QString> m_changedFolders;
    bool m_limitReported = false;
};

Q_DECLARE_METATYPE(std::set<QString>)
