#include "nimbet_core/net/Mailgun.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

// The server's answer is a short JSON object; anything longer is not read.
constexpr qint64 MaxReplyBytes = 1024 * 1024;

const char* const AuthTriedProperty = "mailgunAuthenticationTried";

QByteArray quoted(const QByteArray& text)
{
    return '"' + text + '"';
}

QHttpPart formField(const QByteArray& name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
    // UTF-8, so that every character of the mail arrives as written.
    part.setBody(value.toUtf8());
    return part;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A header name must be an HTTP token: it ends up inside a quoted form field name and, at the
// server, as a mail header name.
bool isTokenName(const QString& name)
{
    static const QByteArray separators = "()<>@,;:\\\"/[]?={} \t";
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7F || separators.contains(char(u)))
            return false;
    }
    return true;
}

// Only the file's own name goes into the request, never the folders it lies in; characters that
// would end the quoted header value or break the header are replaced.
QByteArray attachmentFileName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("attachment");
    return name.toUtf8();
}

QUrl buildMessagesUrl(const QUrl& apiBase, const QString& domain)
{
    QUrl url = apiBase;
    // The domain is one path segment: a "/" or "?" in it must not change the address.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(domain));
    url.setPath(QStringLiteral("/v3/%1/messages").arg(segment), QUrl::StrictMode);
    return url;
}

} // namespace

MailgunSettings MailgunSettings::load(const QSettings& settings)
{
    MailgunSettings result;
    const QString base = settings.value(QStringLiteral("Mailgun/ApiBase")).toString();
    if (!base.isEmpty())
        result.apiBase = QUrl(base);
    result.domain = settings.value(QStringLiteral("Mailgun/Domain")).toString();
    result.apiKey = settings.value(QStringLiteral("Mailgun/ApiKey")).toString();
    return result;
}

Mailgun::Mailgun(const QString& domain, const QString& apiKey, QObject* parent)
    : Mailgun(MailgunSettings{QUrl(QStringLiteral("https://api.mailgun.net")), domain, apiKey}, parent)
{
}

Mailgun::Mailgun(const MailgunSettings& settings, QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_messagesUrl(buildMessagesUrl(settings.apiBase, settings.domain))
    , m_apiKey(settings.apiKey)
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &Mailgun::onReplyFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &Mailgun::onAuthenticationRequired);
}

void Mailgun::refuse(unsigned int statusCode, const QString& message)
{
    // Reported like a finished request, after the caller has returned.
    QTimer::singleShot(0, this, [this, statusCode, message] {
        emit mailStatus(false);
        emit mailStatus(statusCode, message.toStdString());
    });
}

void Mailgun::sendMail(const QString& from, const QString& to, const QString& subject,
                       const QString& text, const QStringList& attachments, const QStringList& cc,
                       const QStringList& tags, const QList<QPair<QString, QString>>& headers)
{
    if (m_messagesUrl.scheme() != QLatin1String("https") || !m_messagesUrl.isValid()) {
        refuse(QNetworkReply::ProtocolUnknownError, tr("The mail service address must use https"));
        return;
    }
    bool lineBreak = hasLineBreak(from) || hasLineBreak(to) || hasLineBreak(subject);
    for (const QString& address : cc)
        lineBreak = lineBreak || hasLineBreak(address);
    for (const QString& tag : tags)
        lineBreak = lineBreak || hasLineBreak(tag);
    for (const auto& [name, value] : headers) {
        if (name.isEmpty())
            continue;
        if (!isTokenName(name)) {
            refuse(QNetworkReply::ProtocolInvalidOperationError, tr("Invalid mail header name"));
            return;
        }
        lineBreak = lineBreak || hasLineBreak(value);
    }
    if (lineBreak) {
        refuse(QNetworkReply::ProtocolInvalidOperationError,
               tr("Mail addresses, subject, tags and header values must not contain line breaks"));
        return;
    }

    QNetworkRequest request(m_messagesUrl);
    // The key must only ever reach the configured server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);

    multipart->append(formField("from", from));
    multipart->append(formField("to", to));
    multipart->append(formField("subject", subject));
    multipart->append(formField("text", text));
    for (const QString& address : cc) {
        if (!address.isEmpty())
            multipart->append(formField("cc", address));
    }

    qint64 total = 0;
    for (const QString& path : attachments) {
        auto* file = new QFile(path, multipart);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            continue;
        }
        const qint64 size = file->size();
        if (size > MaxAttachmentBytes - total) {
            delete file;
            continue;
        }
        QHttpPart part;
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted("attachment")
                                                     + "; filename=" + quoted(attachmentFileName(path)));
        part.setBodyDevice(file);
        multipart->append(part);
        total += size;
    }

    for (const QString& tag : tags) {
        if (!tag.isEmpty())
            multipart->append(formField("o:tag", tag));
    }
    for (const auto& [name, value] : headers) {
        if (!name.isEmpty())
            multipart->append(formField("h:" + name.toLatin1(), value));
    }

    QNetworkReply* reply = m_manager->post(request, multipart);
    multipart->setParent(reply);
}

void Mailgun::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    const QUrl url = reply->url();
    if (url.scheme() != QLatin1String("https") || url.host() != m_messagesUrl.host()
        || url.port() != m_messagesUrl.port())
        return;
    // A second challenge for the same request means the key was refused: leave the
    // authenticator empty so the request ends with an authentication error.
    if (reply->property(AuthTriedProperty).toBool())
        return;
    reply->setProperty(AuthTriedProperty, true);
    authenticator->setUser(QStringLiteral("api"));
    authenticator->setPassword(m_apiKey);
}

void Mailgun::onReplyFinished(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    emit mailStatus(error == QNetworkReply::NoError);

    QString message = reply->errorString();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (reply->isReadable() && contentType.contains(QLatin1String("application/json"))) {
        const QJsonDocument document = QJsonDocument::fromJson(reply->read(MaxReplyBytes));
        const QJsonValue value = document.object().value(QLatin1String("message"));
        if (document.isObject() && value.isString())
            message = value.toString();
    }
    emit mailStatus(static_cast<unsigned int>(error), message.toStdString());
    reply->deleteLater();
}
