#pragma once
// Where the program keeps secrets that must not sit in the settings file (the network proxy
// password): a small interface over the platform's credential store, the freedesktop Secret
// Service implementation used on Linux desktops, and an in-memory store for tests and for runs
// without a desktop session.
//
// Secrets are addressed by a key (the preference's settings key). A store that is not available
// answers nothing and refuses writes; callers then keep the secret in memory only.

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <map>
#include <memory>
#include <optional>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Whether secrets can be read and written now.
    virtual bool isAvailable() const = 0;
    // The secret under the key; nothing when there is none or the store cannot answer.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Stores (or replaces) the secret; false when the store refused it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Removes the secret; true when none is left under the key.
    virtual bool remove(const QString& key) = 0;
};

// A store held in memory, optionally unavailable (to stand for a desktop without a store).
class MemoryCredentialStore : public CredentialStore {
public:
    explicit MemoryCredentialStore(bool available = true)
        : m_available(available)
    {
    }

    bool isAvailable() const override { return m_available; }
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

    const std::map<QString, QString>& secrets() const { return m_secrets; }
    int writeCount() const { return m_writes; }

private:
    bool m_available;
    std::map<QString, QString> m_secrets;
    int m_writes = 0;
};

// The freedesktop Secret Service (GNOME Keyring, KWallet's bridge, KeePassXC) on the session bus.
// Items live in the default collection, labelled "<application>: <key>", with the attributes
// "application" and "key". A locked collection or a store that wants to prompt counts as
// unavailable for that call. A store the bus starts on demand counts as available; without a
// session bus nothing is asked, so a session without one does not wait.
class SecretServiceCredentialStore : public CredentialStore {
public:
    // On the session bus (when the session has one).
    explicit SecretServiceCredentialStore(const QString& application);
    // On the given bus.
    SecretServiceCredentialStore(const QString& application, const QDBusConnection& bus);
    ~SecretServiceCredentialStore() override;

    bool isAvailable() const override;
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    struct Session;
    bool openSession() const;

    QString m_application;
    mutable QDBusConnection m_bus;
    bool m_sessionBus;
    mutable std::unique_ptr<Session> m_session;
};
