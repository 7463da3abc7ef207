#include "appengine/VersionedSettings.h"

#include "nimbet_core/BuildValues.h"

#include <QtCore/QSettings>
#include <QtCore/QVersionNumber>

#include <algorithm>

VersionedSettings* VersionedSettings::instance()
{
    static VersionedSettings settings(std::make_unique<QSettings>(),
                                      QVersionNumber::fromString(QString::fromUtf8(BuildValues::versionText())).toString());
    return &settings;
}

VersionedSettings::VersionedSettings(std::unique_ptr<QSettings> store, const QString& currentVersion)
    : m_store(std::move(store))
    , m_current(currentVersion)
{
}

VersionedSettings::~VersionedSettings() = default;

QStringList VersionedSettings::olderVersions() const
{
    const QVersionNumber current = QVersionNumber::fromString(m_current);
    std::vector<std::pair<QVersionNumber, QString>> older;
    for (const QString& group : m_store->childGroups()) {
        qsizetype end = 0;
        const QVersionNumber version = QVersionNumber::fromString(group, &end);
        if (!version.isNull() && end == group.size() && version < current)
            older.emplace_back(version, group);
    }
    std::sort(older.begin(), older.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    QStringList names;
    for (const auto& entry : older)
        names.append(entry.second);
    return names;
}

QVariant VersionedSettings::value(const QString& key, const QVariant& defaultValue, bool inherit) const
{
    const QString own = m_current + u'/' + key;
    if (m_store->contains(own))
        return m_store->value(own);
    if (inherit) {
        for (const QString& version : olderVersions()) {
            const QString old = version + u'/' + key;
            if (m_store->contains(old))
                return m_store->value(old);
        }
    }
    return defaultValue;
}

void VersionedSettings::setValue(const QString& key, const QVariant& value)
{
    m_store->setValue(m_current + u'/' + key, value);
}

QStringList VersionedSettings::childKeys(const QString& group, ChildKeyMode mode)
{
    if (mode == TakeOverOlderVersions) {
        for (const QString& version : olderVersions()) {
            m_store->beginGroup(version + u'/' + group);
            const QStringList keys = m_store->childKeys();
            m_store->endGroup();
            for (const QString& child : keys) {
                const QString own = m_current + u'/' + group + u'/' + child;
                const QVariant old = m_store->value(version + u'/' + group + u'/' + child);
                if (!m_store->contains(own) && !old.isNull())
                    m_store->setValue(own, old);
            }
        }
    }
    m_store->beginGroup(m_current + u'/' + group);
    const QStringList keys = m_store->childKeys();
    m_store->endGroup();
    QStringList full;
    for (const QString& child : keys)
        full.append(group + u'/' + child);
    return full;
}

void VersionedSettings::remove(const QString& key, bool allVersions)
{
    m_store->remove(m_current + u'/' + key);
    if (allVersions) {
        for (const QString& version : olderVersions())
            m_store->remove(version + u'/' + key);
    }
}

void VersionedSettings::sync() { m_store->sync(); }
