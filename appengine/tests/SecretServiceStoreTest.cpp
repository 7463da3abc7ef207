// The Secret Service store over D-Bus: against a small Secret Service of the test's own on a
// private bus daemon (the calls, their argument types and replies as the freedesktop interface
// gives them), and against the desktop's store where one runs.

#include "appengine/BrevixPreferences.h"
#include "appengine/CredentialStore.h"

#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>

#include <gtest/gtest.h>

#include <map>

namespace {

struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& a, const Secret& s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Secret& s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}

using StringMap = QMap<QString, QString>;

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace {

// The part of the Secret Service the store uses: sessions, search, create, get and delete.
class FakeSecretService : public QDBusVirtualObject {
public:
    struct Item {
        StringMap attributes;
        QByteArray value;
    };

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        const QString path = m.path();
        const QString member = m.member();
        QDBusMessage reply;
        if (member == QLatin1String("OpenSession")) {
            sessionAlgorithm = m.arguments().value(0).toString();
            reply = m.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/s1")))});
        } else if (member == QLatin1String("SearchItems")) {
            StringMap wanted;
            m.arguments().value(0).value<QDBusArgument>() >> wanted;
            QList<QDBusObjectPath> found;
            for (const auto& [p, item] : items)
                if (item.attributes == wanted)
                    found << QDBusObjectPath(p);
            reply = m.createReply({QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
        } else if (member == QLatin1String("CreateItem") && path == QLatin1String("/org/freedesktop/secrets/aliases/default")) {
            QVariantMap properties;
            m.arguments().value(0).value<QDBusArgument>() >> properties;
            Secret secret;
            m.arguments().value(1).value<QDBusArgument>() >> secret;
            Item item;
            properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")).value<QDBusArgument>() >> item.attributes;
            item.value = secret.value;
            label = properties.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
            QString itemPath;
            for (const auto& [p, existing] : items)
                if (existing.attributes == item.attributes && m.arguments().value(2).toBool())
                    itemPath = p;
            if (itemPath.isEmpty())
                itemPath = QStringLiteral("/org/freedesktop/secrets/collection/login/%1").arg(++next);
            items[itemPath] = item;
            reply = m.createReply({QVariant::fromValue(QDBusObjectPath(itemPath)),
                                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
        } else if (member == QLatin1String("GetSecret") && items.count(path)) {
            const Secret secret{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/s1")), QByteArray(),
                                items[path].value, QStringLiteral("text/plain")};
            reply = m.createReply(QVariant::fromValue(secret));
        } else if (member == QLatin1String("Delete") && items.count(path)) {
            items.erase(path);
            reply = m.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))));
        } else if (member == QLatin1String("Close")) {
            reply = m.createReply();
        } else {
            reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        bus.send(reply);
        return true;
    }

    std::map<QString, Item> items;
    QString sessionAlgorithm;
    QString label;
    int next = 0;
};

// A private bus daemon for one test, with the fake service on its own thread.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<StringMap>();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            GTEST_SKIP() << "no dbus-daemon";
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(10000))
                GTEST_SKIP() << "the bus daemon gave no address";
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();

        m_thread.start();
        m_service.moveToThread(&m_thread);
        bool registered = false;
        QMetaObject::invokeMethod(
            &m_service,
            [this, &registered] {
                QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("secret-server"));
                registered = server.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &m_service,
                                                          QDBusConnection::SubPath) &&
                             server.registerService(QStringLiteral("org.freedesktop.secrets"));
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("secret-client")));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        m_client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("secret-client"));
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                &m_service, [] { QDBusConnection::disconnectFromBus(QStringLiteral("secret-server")); },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(10000);
        }
    }

    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    FakeSecretService m_service;
    std::unique_ptr<QDBusConnection> m_client;
};

} // namespace

TEST_F(PrivateBus, SecretsTravelThroughTheSecretServiceInterface)
{
    SecretServiceCredentialStore store(QStringLiteral("Orchelin tests"), *m_client);
    ASSERT_TRUE(store.isAvailable());
    EXPECT_FALSE(store.read(QStringLiteral("Proxy")).has_value());
    ASSERT_TRUE(store.write(QStringLiteral("Proxy"), QStringLiteral("pässword")));
    ASSERT_TRUE(store.write(QStringLiteral("Proxy"), QStringLiteral("replaced")));
    EXPECT_EQ(m_service.sessionAlgorithm, QStringLiteral("plain"));
    EXPECT_EQ(m_service.label, QStringLiteral("Orchelin tests: Proxy"));
    ASSERT_EQ(m_service.items.size(), 1u);
    EXPECT_EQ(m_service.items.begin()->second.attributes,
              (StringMap{{QStringLiteral("application"), QStringLiteral("Orchelin tests")}, {QStringLiteral("key"), QStringLiteral("Proxy")}}));
    EXPECT_EQ(store.read(QStringLiteral("Proxy")), std::optional<QString>(QStringLiteral("replaced")));
    EXPECT_FALSE(store.read(QStringLiteral("Other")).has_value());
    EXPECT_TRUE(store.remove(QStringLiteral("Proxy")));
    EXPECT_TRUE(m_service.items.empty());
    EXPECT_FALSE(store.read(QStringLiteral("Proxy")).has_value());
}

TEST_F(PrivateBus, ThePreferencesKeepTheProxyPasswordInTheService)
{
    TestSupport::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    auto store = std::make_shared<SecretServiceCredentialStore>(QStringLiteral("Orchelin tests"), *m_client);
    {
        BrevixPreferences p(std::make_unique<QSettings>(file, QSettings::IniFormat), QStringLiteral("2.16.5"), store);
        p.setValue(BrevixPreferences::NetworkProxyHostName, QStringLiteral("proxy.example"));
        p.setValue(BrevixPreferences::NetworkProxyPassword, QStringLiteral("via-the-bus"));
        p.settings().sync();
    }
    BrevixPreferences again(std::make_unique<QSettings>(file, QSettings::IniFormat), QStringLiteral("2.16.5"), store);
    EXPECT_EQ(again.value(BrevixPreferences::NetworkProxyPassword), QVariant(QStringLiteral("via-the-bus")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("proxy.example"));
    EXPECT_FALSE(bytes.contains("via-the-bus"));
}

TEST(SecretServiceStore, RoundTripThroughTheDesktopStoreWhereOneRuns)
{
    SecretServiceCredentialStore store(QStringLiteral("Orchelin tests"));
    if (!store.isAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus";
    const QString key = QStringLiteral("Test/%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(store.write(key, QStringLiteral("round-trip")));
    EXPECT_EQ(store.read(key), std::optional<QString>(QStringLiteral("round-trip")));
    EXPECT_TRUE(store.remove(key));
    EXPECT_FALSE(store.read(key).has_value());
}
