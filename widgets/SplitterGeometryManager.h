#pragma once
// Remembers the size of one pane of each registered splitter of the main views under its
// "Geometry/..." key of the version-scoped settings: restored when the main GUI has built every
// view, saved when it goes away. One manager per process, created on first use. A splitter
// destroyed before the end keeps its last size, which is still saved, but is never touched again.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <map>
#include <vector>

class QSplitter;
class VersionedSettings;

class SplitterGeometryManager : public QObject {
    Q_OBJECT
public:
    static SplitterGeometryManager* instance();

    // A manager of its own (the process-wide one is instance()).
    SplitterGeometryManager() = default;

    // Registers the splitter once: a second registration of the same splitter changes nothing.
    // pane 0 remembers the first pane's size, any other value the second's.
    void manage(QSplitter* splitter, int pane, const QString& key, int defaultSize);

    // Every splitter gets its stored size (the newest version's that has one, else its current
    // size) as [size, 1] or [1, size]. Null settings: the program's.
    void restoreAll(VersionedSettings* settings = nullptr);
    // Writes every entry's size under its key for the running version.
    void saveAll(VersionedSettings* settings = nullptr);

    // The size an entry holds now; -1 for a splitter that is not registered.
    int size(const QSplitter* splitter) const;

private:
    struct Entry {
        int pane = 0;
        QString key;
        int size = 0;
    };

    void splitterMoved();
    void splitterDestroyed(QObject* splitter);

    std::map<QSplitter*, Entry> m_entries;
    // Entries of splitters that no longer exist: saved, never restored.
    std::vector<Entry> m_retired;
};
