#pragma once
// Sends e-mail through the Mailgun "messages" API: one multipart form POST per mail, answered
// through two mailStatus signals. The sending domain, the API key and the API address come from
// the caller's configuration (MailgunSettings); the program carries no key of its own.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <string>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

struct MailgunSettings {
    // Only https addresses are used: the API key travels with every request.
    QUrl apiBase = QUrl(QStringLiteral("https://api.mailgun.net"));
    QString domain;
    QString apiKey; // secret: never logged or shown

    // Reads "Mailgun/ApiBase", "Mailgun/Domain" and "Mailgun/ApiKey".
    static MailgunSettings load(const QSettings& settings);
};

class Mailgun : public QObject {
    Q_OBJECT

public:
    // Attachments are added while their running total stays at or below this many bytes.
    static constexpr qint64 MaxAttachmentBytes = 24 * 1024 * 1024 - 1;

    Mailgun(const QString& domain, const QString& apiKey, QObject* parent = nullptr);
    explicit Mailgun(const MailgunSettings& settings, QObject* parent = nullptr);

    QUrl messagesUrl() const { return m_messagesUrl; }

    // Sends one mail; the outcome arrives through mailStatus. Empty cc entries, empty tags and
    // headers with an empty name are left out; unreadable or oversized attachments are skipped.
    // A mail whose addresses, subject, tags or header names and values hold line breaks, or whose
    // API address is not https, is refused without contacting the server.
    void sendMail(const QString& from, const QString& to, const QString& subject, const QString& text,
                  const QStringList& attachments, const QStringList& cc = {},
                  const QStringList& tags = {}, const QList<QPair<QString, QString>>& headers = {});

signals:
    // Emitted first for every finished mail: true when it was accepted.
    void mailStatus(bool success);
    // Emitted second: the network error code (0 = none) and the server's message or the error text.
    void mailStatus(unsigned int statusCode, std::string message);

private:
    void onReplyFinished(QNetworkReply* reply);
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void refuse(unsigned int statusCode, const QString& message);

    QNetworkAccessManager* m_manager;
    QUrl m_messagesUrl;
    QString m_apiKey;
};
