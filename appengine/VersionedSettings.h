#pragma once
// The program settings, kept in one group per program version ("1.4.0/Interface/Themes/..."), so
// that running an older and a newer program side by side does not mix their settings. A new
// version takes over the values of older versions where it has none of its own.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class QSettings;

class VersionedSettings {
public:
    enum ChildKeyMode {
        CurrentVersionOnly = 0,
        // First copies into the current version every child key (with a value) that only older
        // versions have.
        TakeOverOlderVersions = 1,
    };

    // The program's settings for the running version.
    static VersionedSettings* instance();

    // Settings kept in the given store for the given version; older versions are the groups of
    // the store whose names are lower version numbers.
    VersionedSettings(std::unique_ptr<QSettings> store, const QString& currentVersion);
    ~VersionedSettings();
    VersionedSettings(const VersionedSettings&) = delete;
    VersionedSettings& operator=(const VersionedSettings&) = delete;

    // The key's value in the current version; when it is missing there and inherit is set, in the
    // newest older version that has it; else the default.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant(), bool inherit = true) const;
    void setValue(const QString& key, const QVariant& value);
    // Full keys (group + "/" + child) of the group's children in the current version.
    QStringList childKeys(const QString& group, ChildKeyMode mode);
    // Removes the key from the current version and, with allVersions, from every older one.
    void remove(const QString& key, bool allVersions);
    void sync();

    const QString& currentVersion() const { return m_current; }
    // The older version groups, newest first.
    QStringList olderVersions() const;

private:
    std::unique_ptr<QSettings> m_store;
    QString m_current;
};
