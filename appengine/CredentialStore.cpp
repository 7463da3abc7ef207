#include "appengine/CredentialStore.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMap>

// ---- In memory

std::optional<QString> MemoryCredentialStore::read(const QString& key)
{
    if (!m_available)
        return std::nullopt;
    const auto it = m_secrets.find(key);
    if (it == m_secrets.end())
        return std::nullopt;
    return it->second;
}

bool MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    if (!m_available)
        return false;
    m_secrets[key] = secret;
    ++m_writes;
    return true;
}

bool MemoryCredentialStore::remove(const QString& key)
{
    if (!m_available)
        return false;
    m_secrets.erase(key);
    return true;
}

// ---- Secret Service

namespace {

const QString Service = QStringLiteral("org.freedesktop.secrets");
const QString ServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString ItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString CollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString DefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
constexpr int CallTimeoutMs = 5000;

// The secret as the service passes it: (session, parameters, value, content type).
struct SecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& a, const SecretValue& s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, SecretValue& s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}

using StringMap = QMap<QString, QString>;

void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<SecretValue>();
        qDBusRegisterMetaType<StringMap>();
        return true;
    }();
    (void)done;
}

QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method, const QList<QVariant>& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(Service, path, interface, method);
    m.setArguments(args);
    m.setAutoStartService(true);
    return bus.call(m, QDBus::Block, CallTimeoutMs);
}

bool isNoPrompt(const QVariant& v) { return v.value<QDBusObjectPath>().path() == QLatin1String("/"); }

} // namespace

Q_DECLARE_METATYPE(SecretValue)

struct SecretServiceCredentialStore::Session {
    QDBusObjectPath path;
};

SecretServiceCredentialStore::SecretServiceCredentialStore(const QString& application)
    : m_application(application)
    , m_bus(QStringLiteral("no bus"))
    , m_sessionBus(true)
{
    registerTypes();
}

SecretServiceCredentialStore::SecretServiceCredentialStore(const QString& application, const QDBusConnection& bus)
    : m_application(application)
    , m_bus(bus)
    , m_sessionBus(false)
{
    registerTypes();
}

SecretServiceCredentialStore::~SecretServiceCredentialStore()
{
    if (m_session && isAvailable())
        call(m_bus, m_session->path.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"), {});
}

bool SecretServiceCredentialStore::isAvailable() const
{
    if (m_sessionBus) {
        // Without a session bus address nothing is asked of the bus: an attempt would try to
        // launch one.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
             !QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"))))
            return false;
        m_bus = QDBusConnection::sessionBus();
    }
    const QDBusConnection& bus = m_bus;
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(Service);
    if (registered.isValid() && registered.value())
        return true;
    // A desktop whose store starts on demand lists it among the activatable names.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(Service);
}

bool SecretServiceCredentialStore::openSession() const
{
    if (m_session)
        return true;
    if (!isAvailable())
        return false;
    // The "plain" algorithm: the secret crosses the private session bus of this user unencrypted,
    // as it would with the service's own client library in its default mode.
    const QDBusMessage reply = call(m_bus, ServicePath, ServiceInterface, QStringLiteral("OpenSession"),
                                    {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return false;
    m_session = std::make_unique<Session>();
    m_session->path = reply.arguments().at(1).value<QDBusObjectPath>();
    return true;
}

namespace {

// The unlocked items of the application's key.
QList<QDBusObjectPath> findItems(const QDBusConnection& bus, const QString& application, const QString& key)
{
    StringMap attributes{{QStringLiteral("application"), application}, {QStringLiteral("key"), key}};
    const QDBusMessage reply =
        call(bus, ServicePath, ServiceInterface, QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QList<QDBusObjectPath> items;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    arg >> items;
    return items;
}

} // namespace

std::optional<QString> SecretServiceCredentialStore::read(const QString& key)
{
    if (!openSession())
        return std::nullopt;
    for (const QDBusObjectPath& item : findItems(m_bus, m_application, key)) {
        const QDBusMessage reply =
            call(m_bus, item.path(), ItemInterface, QStringLiteral("GetSecret"), {QVariant::fromValue(m_session->path)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        SecretValue secret;
        reply.arguments().at(0).value<QDBusArgument>() >> secret;
        return QString::fromUtf8(secret.value);
    }
    return std::nullopt;
}

bool SecretServiceCredentialStore::write(const QString& key, const QString& secret)
{
    if (!openSession())
        return false;
    StringMap attributes{{QStringLiteral("application"), m_application}, {QStringLiteral("key"), key}};
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("%1: %2").arg(m_application, key));
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes));
    SecretValue value{m_session->path, QByteArray(), secret.toUtf8(), QStringLiteral("text/plain; charset=utf8")};
    const QDBusMessage reply = call(m_bus, DefaultCollection, CollectionInterface, QStringLiteral("CreateItem"),
                                    {properties, QVariant::fromValue(value), true});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2 &&
           isNoPrompt(reply.arguments().at(1)) && reply.arguments().at(0).value<QDBusObjectPath>().path() != QLatin1String("/");
}

bool SecretServiceCredentialStore::remove(const QString& key)
{
    if (!openSession())
        return false;
    bool all = true;
    for (const QDBusObjectPath& item : findItems(m_bus, m_application, key)) {
        const QDBusMessage reply = call(m_bus, item.path(), ItemInterface, QStringLiteral("Delete"), {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() || !isNoPrompt(reply.arguments().at(0)))
            all = false;
    }
    return all;
}
