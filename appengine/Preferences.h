#pragma once
// The generic preference store: numbered preferences, each with a settings key, a default value
// and the type it is written as. Current values live in memory; every change is written at once
// through the version-scoped settings and announced with valueChanged. Preferences marked
// secret are kept in a credential store instead of the settings file.

#include "nimbet_core/VersionedSettings.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <memory>
#include <set>

class CredentialStore;


// How a new group is named: by number or by fixture model. Stored as an unsigned number.
enum GroupDefaultNaming : int {
    GroupNamingByNumber = 0,
    GroupNamingByFixtureModel = 1,
};

// How fixtures are highlighted: a static or a flashing highlight. Stored as an unsigned number.
enum HighlightMode : int {
    HighlightStatic = 0,
    HighlightFlashing = 1,
};

QDataStream& operator<<(QDataStream& out, GroupDefaultNaming value);
QDataStream& operator>>(QDataStream& in, GroupDefaultNaming& value);
QDataStream& operator<<(QDataStream& out, HighlightMode value);
QDataStream& operator>>(QDataStream& in, HighlightMode& value);

Q_DECLARE_METATYPE(GroupDefaultNaming)
Q_DECLARE_METATYPE(HighlightMode)

class Preferences : public QObject {
    Q_OBJECT
public:
    Preferences(const SoftwareVersion& version, QObject* parent = nullptr);
    Preferences(const QString& organisation, const QString& application, const SoftwareVersion& version,
                QObject* parent = nullptr);
    // Settings kept in the given store for the version written as text (tests, tools).
    Preferences(std::unique_ptr<QSettings> store, const QString& version, QObject* parent = nullptr);
    ~Preferences() override;

    // Registers (or re-registers) the id and reads its current value; no signal.
    void addPreference(quint32 id, const QString& key, const QVariant& defaultValue, int storeType);
    void addPreference(quint32 id, const QString& key, const QVariant& defaultValue)
    {
        addPreference(id, key, defaultValue, defaultValue.metaType().id());
    }

    // The current value; invalid for an id that was never registered.
    QVariant value(quint32 id) const;
    QVariant defaultValue(quint32 id) const;
    QString key(quint32 id) const;
    bool contains(quint32 id) const { return m_entries.count(id) != 0; }
    // Changes, persists and announces the value; equal values and unknown ids do nothing.
    void setValue(quint32 id, const QVariant& value);
    void resetToDefault(quint32 id);

    void setEnabled(quint32 id, bool enabled);
    bool isEnabled(quint32 id) const;

    // A key no preference uses, read with inheritance from older versions; nothing (and ok
    // false) for a preference's key.
    QVariant storedValue(const QString& key, const QVariant& defaultValue, bool* ok = nullptr);
    // Removes a key no preference uses from every version; false for a preference's key.
    bool removeStoredKey(const QString& key);

    // The secret store of the secret preferences (may be null: secrets then stay in memory).
    void setCredentialStore(std::shared_ptr<CredentialStore> store);
    CredentialStore* credentialStore() const { return m_credentials.get(); }
    // Marks the id as secret: its value is kept in the credential store, never in the settings.
    // Call before the id is registered.
    void setSecret(quint32 id) { m_secretIds.insert(id); }
    bool isSecret(quint32 id) const { return m_secretIds.count(id) != 0; }

    VersionedSettings& settings() { return *m_settings; }

    // The value converted to the type; false (and the value unchanged) when it cannot be.
    static bool convertValue(QVariant& value, int type);

signals:
    void valueChanged(quint32 id, const QVariant& value);
    void enabledChanged(quint32 id, bool enabled);

protected:
    // Persists the value of the id (converted to its store type).
    virtual void writeValue(quint32 id, const QVariant& value);
    // Reads the id's stored value, converted to its value type; the default when none is stored
    // or the stored one does not convert.
    virtual QVariant readValue(quint32 id, const QVariant& defaultValue);

private:
    struct Entry {
        QString key;
        QVariant value;
        QVariant defaultValue;
        int valueType = 0;
        int storeType = 0;
    };

    bool keyInUse(const QString& key) const;
    QVariant readSecret(const Entry& entry, const QVariant& defaultValue);
    void writeSecret(const Entry& entry, const QVariant& value);

    std::map<quint32, Entry> m_entries;
    boost::dynamic_bitset<> m_disabled;
    std::unique_ptr<VersionedSettings> m_settings;
    std::shared_ptr<CredentialStore> m_credentials;
    std::set<quint32> m_secretIds;
};
