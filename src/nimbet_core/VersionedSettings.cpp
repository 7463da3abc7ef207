#include "nimbet_core/VersionedSettings.h"

#include <QtCore/QSettings>

VersionedSettings* VersionedSettings::instance()
{
    static VersionedSettings* settings = new VersionedSettings(SoftwareVersion::currentVersion());
    return settings;
}

VersionedSettings::VersionedSettings(const SoftwareVersion& version, QObject* parent)
    : QObject(parent)
    , m_store(std::make_unique<QSettings>())
    , m_version(version)
{
    startUp();
}

VersionedSettings::VersionedSettings(const QString& organisation, const QString& application,
                                     const SoftwareVersion& version, QObject* parent)
    : QObject(parent)
    , m_store(std::make_unique<QSettings>(organisation, application))
    , m_version(version)
{
    startUp();
}

VersionedSettings::VersionedSettings(std::unique_ptr<QSettings> store, const QString& currentVersion)
    : m_store(std::move(store))
    , m_version(SoftwareVersion::fromString(currentVersion))
{
    startUp();
}

VersionedSettings::~VersionedSettings() = default;

namespace {

bool isNull(const SoftwareVersion& v) { return v.major() == 0 && v.minor() == 0 && v.patch() == 0; }

} // namespace

QString VersionedSettings::joined(const QString& group, const QString& key)
{
    return group.isEmpty() ? key : group + u'/' + key;
}

QString VersionedSettings::stored(const QString& key) const { return joined(m_current, key); }

void VersionedSettings::startUp()
{
    m_older.clear();
    if (!isNull(m_version)) {
        m_current = m_version.toString(true);
        for (const QString& group : m_store->childGroups()) {
            const SoftwareVersion older = SoftwareVersion::fromString(group);
            if (isNull(older) || !(older < m_version))
                continue;
            const QString name = older.toString(true);
            const QVariant flag = m_store->value(name + u'/' + QLatin1String(InheritsKey));
            // The first group found for a version stays.
            m_older.emplace(older, OlderVersion{name, flag.isValid() ? flag.toBool() : true});
        }
    }
    const QString clearKey = stored(QLatin1String(ClearOnStartupKey));
    if (m_store->contains(clearKey) && m_store->value(clearKey).toBool()) {
        m_store->clear();
        m_store->setValue(clearKey, false);
        m_store->setValue(stored(QLatin1String(InheritsKey)), false);
    }
}

QStringList VersionedSettings::olderVersions() const
{
    QStringList names;
    for (const auto& [version, older] : m_older)
        names.append(older.group);
    return names;
}

QVariant VersionedSettings::value(const QString& key, const QVariant& defaultValue, bool inherit)
{
    const QString own = stored(key);
    if (m_store->contains(own))
        return m_store->value(own);
    if (inherit) {
        for (const auto& [version, older] : m_older) {
            const QString old = joined(older.group, key);
            if (m_store->contains(old)) {
                const QVariant found = m_store->value(old);
                m_store->setValue(own, found);
                return found;
            }
            if (!older.inherits)
                break;
        }
    }
    return defaultValue;
}

void VersionedSettings::setValue(const QString& key, const QVariant& value) { m_store->setValue(stored(key), value); }

QVariantList VersionedSettings::valueList(const QString& key, int maximum, bool inherit)
{
    QVariantList list = m_store->value(stored(key)).toList();
    if (!inherit || list.size() >= maximum)
        return list;
    for (const auto& [version, older] : m_older) {
        const QVariantList old = m_store->value(joined(older.group, key)).toList();
        for (const QVariant& item : old) {
            if (list.size() >= maximum)
                return list;
            if (!list.contains(item))
                list.append(item);
        }
        if (list.size() >= maximum || !older.inherits)
            break;
    }
    return list;
}

void VersionedSettings::pushToList(const QString& key, const QVariant& value, int maximum)
{
    QVariantList list = valueList(key, maximum, false);
    const qsizetype at = list.indexOf(value);
    if (at >= 0)
        list.removeAt(at);
    else if (!list.isEmpty() && list.size() >= maximum)
        list.removeLast();
    list.prepend(value);
    m_store->setValue(stored(key), list);
}

QStringList VersionedSettings::childKeys(const QString& group, ChildKeyMode mode)
{
    QStringList result;
    QStringList seen;
    m_store->beginGroup(stored(group));
    for (const QString& child : m_store->childKeys()) {
        result.append(group + u'/' + child);
        seen.append(child);
    }
    m_store->endGroup();
    if (mode == CurrentVersionOnly || (mode == FirstVersionWithKeys && !result.isEmpty()))
        return result;
    for (const auto& [version, older] : m_older) {
        m_store->beginGroup(joined(older.group, group));
        const QStringList keys = m_store->childKeys();
        m_store->endGroup();
        for (const QString& child : keys) {
            const QString name = child.section(u'/', -1);
            if (seen.contains(name))
                continue;
            const QString old = joined(older.group, group + u'/' + name);
            if (!m_store->contains(old))
                continue;
            m_store->setValue(stored(group + u'/' + name), m_store->value(old));
            result.append(group + u'/' + name);
            seen.append(name);
        }
        if ((mode == FirstVersionWithKeys && !result.isEmpty()) || !older.inherits)
            break;
    }
    return result;
}

QStringList VersionedSettings::unversionedChildKeys(const QString& group) const
{
    m_store->beginGroup(group);
    const QStringList keys = m_store->childKeys();
    m_store->endGroup();
    return keys;
}

void VersionedSettings::remove(const QString& key, bool allVersions)
{
    m_store->remove(stored(key));
    if (allVersions) {
        for (const auto& [version, older] : m_older)
            m_store->remove(joined(older.group, key));
    }
}

void VersionedSettings::removeGroup(const QString& group, bool allVersions)
{
    // QSettings::remove of a group name removes every key under it.
    remove(group, allVersions);
}

void VersionedSettings::clearOnNextStartup() { setValue(QLatin1String(ClearOnStartupKey), true); }

void VersionedSettings::sync() { m_store->sync(); }
