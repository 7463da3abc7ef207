#include "widgets/SplitterGeometryManager.h"

#include "nimbet_core/VersionedSettings.h"

#include <QtWidgets/QSplitter>

namespace {

VersionedSettings& settingsOr(VersionedSettings* settings)
{
    return settings ? *settings : *VersionedSettings::instance();
}

int paneIndex(int pane)
{
    return pane == 0 ? 0 : 1;
}

} // namespace

SplitterGeometryManager* SplitterGeometryManager::instance()
{
    // Never deleted: views register splitters until the very end of the program.
    static auto* manager = new SplitterGeometryManager();
    return manager;
}

void SplitterGeometryManager::manage(QSplitter* splitter, int pane, const QString& key, int defaultSize)
{
    if (!splitter || m_entries.count(splitter))
        return;
    m_entries.emplace(splitter, Entry{pane, key, defaultSize});
    connect(splitter, &QSplitter::splitterMoved, this, &SplitterGeometryManager::splitterMoved);
    connect(splitter, &QObject::destroyed, this, &SplitterGeometryManager::splitterDestroyed);
}

void SplitterGeometryManager::splitterDestroyed(QObject* splitter)
{
    // Only addresses are compared: the splitter is no longer a splitter.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (static_cast<QObject*>(it->first) == splitter) {
            m_retired.push_back(it->second);
            m_entries.erase(it);
            return;
        }
    }
}

void SplitterGeometryManager::splitterMoved()
{
    auto* splitter = qobject_cast<QSplitter*>(sender());
    const auto found = m_entries.find(splitter);
    if (found == m_entries.end())
        return;
    const QList<int> sizes = splitter->sizes();
    const int index = paneIndex(found->second.pane);
    if (index < sizes.size())
        found->second.size = sizes.at(index);
}

void SplitterGeometryManager::restoreAll(VersionedSettings* settings)
{
    VersionedSettings& store = settingsOr(settings);
    for (auto& [splitter, entry] : m_entries) {
        // A stored value that is not a number gives 0.
        entry.size = store.value(entry.key, entry.size).toInt();
        splitter->setSizes(entry.pane == 0 ? QList<int>{entry.size, 1} : QList<int>{1, entry.size});
    }
}

void SplitterGeometryManager::saveAll(VersionedSettings* settings)
{
    VersionedSettings& store = settingsOr(settings);
    for (const auto& [splitter, entry] : m_entries)
        store.setValue(entry.key, entry.size);
    for (const Entry& entry : m_retired)
        store.setValue(entry.key, entry.size);
}

int SplitterGeometryManager::size(const QSplitter* splitter) const
{
    const auto found = m_entries.find(const_cast<QSplitter*>(splitter));
    return found == m_entries.end() ? -1 : found->second.size;
}
