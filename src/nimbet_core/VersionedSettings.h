#pragma once
// The program settings, kept in one group per program version ("2.16.5/Preference/..."), so
// that running an older and a newer program side by side does not mix their settings. A new
// version takes over, on first read, the values of older versions where it has none of its own;
// a downgrade never sees what a newer version wrote.
//
// Per-version flags live directly in each version's group: "InheritsOlderVersions" (true when
// absent) cuts the walk to older versions after that version, and "ClearSettingsOnStartup" wipes
// the whole store at the next start.

#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <map>
#include <memory>

class QSettings;

class VersionedSettings : public QObject {
public:
    enum ChildKeyMode {
        CurrentVersionOnly = 0,
        // Takes over the keys of the newest older version that has any, and stops there.
        FirstVersionWithKeys = 1,
        // Copies into the current version every child key (with a value) that only older
        // versions have.
        TakeOverOlderVersions = 2,
    };

    static constexpr const char* ClearOnStartupKey = "ClearSettingsOnStartup";
    static constexpr const char* InheritsKey = "InheritsOlderVersions";

    // The program's settings for the running version (the application's organisation and
    // application names). The first call must come from the GUI thread.
    static VersionedSettings* instance();

    // The native store of the application's names, for the given version.
    explicit VersionedSettings(const SoftwareVersion& version, QObject* parent = nullptr);
    // The native store of the given names.
    VersionedSettings(const QString& organisation, const QString& application, const SoftwareVersion& version,
                      QObject* parent = nullptr);
    // Settings kept in the given store for the version written as text ("2.16.5", "2.16.5.RC1").
    VersionedSettings(std::unique_ptr<QSettings> store, const QString& currentVersion);
    ~VersionedSettings() override;
    VersionedSettings(const VersionedSettings&) = delete;
    VersionedSettings& operator=(const VersionedSettings&) = delete;

    // The key's value in the current version; when it is missing there and inherit is set, the
    // value of the newest older version that has it (copied into the current version); else
    // the default.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant(), bool inherit = true);
    void setValue(const QString& key, const QVariant& value);
    // The key's list, topped up with the items of older versions' lists when inheriting.
    QVariantList valueList(const QString& key, int maximum, bool inherit = true);
    // Moves or adds the value to the front of the key's list, keeping at most maximum items.
    void pushToList(const QString& key, const QVariant& value, int maximum);
    // Full keys (group + "/" + child) of the group's children.
    QStringList childKeys(const QString& group, ChildKeyMode mode);
    QStringList childKeys(const QString& group, bool inherit)
    {
        return childKeys(group, inherit ? TakeOverOlderVersions : CurrentVersionOnly);
    }
    // Keys directly under a top-level group outside the version groups.
    QStringList unversionedChildKeys(const QString& group) const;
    // Removes the key (or every key under the group) from the current version and, with
    // allVersions, from every older one, so that a later inheriting read cannot bring it back.
    void remove(const QString& key, bool allVersions);
    void removeGroup(const QString& group, bool allVersions);
    // The whole store is cleared at the next start.
    void clearOnNextStartup();
    void sync();

    const QString& currentVersion() const { return m_current; }
    const SoftwareVersion& version() const { return m_version; }
    // The older version groups, newest first.
    QStringList olderVersions() const;

private:
    struct OlderVersion {
        QString group;
        bool inherits = true;
    };
    struct NewestFirst {
        bool operator()(const SoftwareVersion& a, const SoftwareVersion& b) const { return b < a; }
    };

    void startUp();
    QString stored(const QString& key) const;
    static QString joined(const QString& group, const QString& key);

    std::unique_ptr<QSettings> m_store;
    SoftwareVersion m_version;
    QString m_current;
    std::map<SoftwareVersion, OlderVersion, NewestFirst> m_older;
};
