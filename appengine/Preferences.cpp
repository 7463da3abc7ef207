#include "appengine/Preferences.h"

#include "appengine/CredentialStore.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QDataStream>
#include <QtCore/QSettings>

namespace {

template <class E>
QDataStream& writeEnum(QDataStream& out, E value)
{
    return out << qint32(value);
}

template <class E>
QDataStream& readEnum(QDataStream& in, E& value)
{
    qint32 v = 0;
    in >> v;
    value = E(v);
    return in;
}

bool isOwnEnum(int type)
{
    return type == QMetaType::fromType<GroupDefaultNaming>().id() || type == QMetaType::fromType<HighlightMode>().id();
}

void registerTypes()
{
    static const bool done = [] {
        qRegisterMetaType<GroupDefaultNaming>("GroupDefaultNaming");
        qRegisterMetaType<HighlightMode>("HighlightMode");
        return true;
    }();
    (void)done;
}

} // namespace

QDataStream& operator<<(QDataStream& out, GroupDefaultNaming value) { return writeEnum(out, value); }
QDataStream& operator>>(QDataStream& in, GroupDefaultNaming& value) { return readEnum(in, value); }
QDataStream& operator<<(QDataStream& out, HighlightMode value) { return writeEnum(out, value); }
QDataStream& operator>>(QDataStream& in, HighlightMode& value) { return readEnum(in, value); }

Preferences::Preferences(const SoftwareVersion& version, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<VersionedSettings>(version))
{
    registerTypes();
}

Preferences::Preferences(const QString& organisation, const QString& application, const SoftwareVersion& version,
                         QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<VersionedSettings>(organisation, application, version))
{
    registerTypes();
}

Preferences::Preferences(std::unique_ptr<QSettings> store, const QString& version, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<VersionedSettings>(std::move(store), version))
{
    registerTypes();
}

Preferences::~Preferences() = default;

bool Preferences::convertValue(QVariant& value, int type)
{
    if (value.metaType().id() == type)
        return true;
    const int from = value.metaType().id();
    if (isOwnEnum(type) || isOwnEnum(from)) {
        // The enumerations travel as their integer value in both directions.
        qint64 number = 0;
        if (isOwnEnum(from)) {
            number = *static_cast<const int*>(value.constData());
        } else {
            bool ok = false;
            number = value.toLongLong(&ok);
            if (!ok)
                return false;
        }
        if (isOwnEnum(type)) {
            const int v = int(number);
            value = QVariant(QMetaType(type), &v);
            return true;
        }
        QVariant n{qlonglong(number)};
        if (!n.convert(QMetaType(type)))
            return false;
        value = n;
        return true;
    }
    QVariant converted = value;
    if (!converted.convert(QMetaType(type)))
        return false;
    value = converted;
    return true;
}

void Preferences::addPreference(quint32 id, const QString& key, const QVariant& defaultValue, int storeType)
{
    Entry& entry = m_entries[id];
    entry.key = key;
    entry.defaultValue = defaultValue;
    entry.valueType = defaultValue.metaType().id();
    entry.storeType = storeType;
    entry.value = readValue(id, defaultValue);
}

QVariant Preferences::value(quint32 id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QVariant() : it->second.value;
}

QVariant Preferences::defaultValue(quint32 id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QVariant() : it->second.defaultValue;
}

QString Preferences::key(quint32 id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QString() : it->second.key;
}

void Preferences::setValue(quint32 id, const QVariant& value)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    if (it->second.value == value)
        return;
    writeValue(id, value);
    it->second.value = value;
    it->second.valueType = value.metaType().id();
    emit valueChanged(id, value);
}

void Preferences::resetToDefault(quint32 id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    const QVariant def = it->second.defaultValue;
    setValue(id, def);
}

void Preferences::setEnabled(quint32 id, bool enabled)
{
    if (id >= m_disabled.size()) {
        if (enabled)
            return;
        m_disabled.resize(std::size_t(id) + 1);
    }
    m_disabled[id] = !enabled;
    emit enabledChanged(id, enabled);
}

bool Preferences::isEnabled(quint32 id) const { return id >= m_disabled.size() || !m_disabled[id]; }

bool Preferences::keyInUse(const QString& key) const
{
    for (const auto& [id, entry] : m_entries)
        if (entry.key == key)
            return true;
    return false;
}

QVariant Preferences::storedValue(const QString& key, const QVariant& defaultValue, bool* ok)
{
    if (keyInUse(key)) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    if (ok)
        *ok = true;
    return m_settings->value(key, defaultValue, true);
}

bool Preferences::removeStoredKey(const QString& key)
{
    if (keyInUse(key))
        return false;
    m_settings->remove(key, true);
    return true;
}

void Preferences::setCredentialStore(std::shared_ptr<CredentialStore> store) { m_credentials = std::move(store); }

void Preferences::writeValue(quint32 id, const QVariant& value)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    const Entry& entry = it->second;
    if (isSecret(id)) {
        writeSecret(entry, value);
        return;
    }
    QVariant stored = value;
    if (stored.metaType().id() != entry.storeType && !convertValue(stored, entry.storeType))
        stored = value;
    m_settings->setValue(entry.key, stored);
}

QVariant Preferences::readValue(quint32 id, const QVariant& defaultValue)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return defaultValue;
    const Entry& entry = it->second;
    QVariant v = isSecret(id) ? readSecret(entry, defaultValue) : m_settings->value(entry.key, defaultValue, true);
    // A stored value of another type is converted; one that does not convert gives the default.
    if (v.metaType().id() != entry.valueType && !convertValue(v, entry.valueType))
        return defaultValue;
    return v;
}

QVariant Preferences::readSecret(const Entry& entry, const QVariant& defaultValue)
{
    CredentialStore* store = m_credentials && m_credentials->isAvailable() ? m_credentials.get() : nullptr;
    std::optional<QString> secret = store ? store->read(entry.key) : std::nullopt;
    // A clear value in the settings file (written by an older program, or by hand) never stays
    // there: it moves into the credential store when there is one.
    const QVariant clear = m_settings->value(entry.key, QVariant(), true);
    if (clear.isValid()) {
        const QString text = clear.toString();
        if (!secret && store && !text.isEmpty()) {
            if (store->write(entry.key, text)) {
                Logging::_gLog(134, "Preferences: %s moved from the settings file into the credential store",
                               qPrintable(entry.key));
            } else {
                Logging::_gLog(132, "Preferences: %s could not be moved into the credential store; it is kept for this session only",
                               qPrintable(entry.key));
            }
        } else if (!secret && !text.isEmpty()) {
            Logging::_gLog(132, "Preferences: no credential store; %s is removed from the settings file and kept for this session only",
                           qPrintable(entry.key));
        }
        m_settings->remove(entry.key, true);
        m_settings->sync();
        if (!secret && !text.isEmpty())
            secret = text;
    }
    return secret ? QVariant(*secret) : defaultValue;
}

void Preferences::writeSecret(const Entry& entry, const QVariant& value)
{
    const QString text = value.toString();
    CredentialStore* store = m_credentials && m_credentials->isAvailable() ? m_credentials.get() : nullptr;
    bool kept = false;
    if (store)
        kept = text.isEmpty() ? store->remove(entry.key) : store->write(entry.key, text);
    if (!kept && !text.isEmpty())
        Logging::_gLog(132, "Preferences: no credential store took %s; it is kept for this session only", qPrintable(entry.key));
}
