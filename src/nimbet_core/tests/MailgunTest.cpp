// The mail client against a real HTTPS server on 127.0.0.1, with a self-signed certificate made
// for this test run and trusted by this test process only.
#include "nimbet_core/net/Mailgun.h"

#include "testsupport/TempDir.h"

#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>

#include <gtest/gtest.h>

namespace {

struct ReceivedPart {
    QByteArray contentDisposition;
    QByteArray contentType;
    QByteArray body;

    QByteArray parameter(const QByteArray& key) const
    {
        const QByteArray marker = key + "=\"";
        const int start = contentDisposition.indexOf(marker);
        if (start < 0)
            return {};
        const int from = start + marker.size();
        return contentDisposition.mid(from, contentDisposition.indexOf('"', from) - from);
    }
    QByteArray name() const { return parameter("name"); }
    QByteArray fileName() const { return parameter("filename"); }
};

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QList<ReceivedPart> parts() const
    {
        QList<ReceivedPart> result;
        const QByteArray type = headers.value("content-type");
        const int at = type.indexOf("boundary=");
        if (at < 0)
            return result;
        QByteArray boundary = type.mid(at + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
        const QByteArray delimiter = "--" + boundary;
        int pos = body.indexOf(delimiter);
        while (pos >= 0) {
            pos += delimiter.size();
            if (body.mid(pos, 2) == "--")
                break;
            pos += 2; // CRLF after the delimiter
            const int headEnd = body.indexOf("\r\n\r\n", pos);
            const int next = body.indexOf("\r\n" + delimiter, headEnd);
            if (headEnd < 0 || next < 0)
                break;
            ReceivedPart part;
            for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
                const QByteArray trimmed = line.trimmed();
                const int colon = trimmed.indexOf(':');
                const QByteArray name = trimmed.left(colon).toLower();
                const QByteArray value = trimmed.mid(colon + 1).trimmed();
                if (name == "content-disposition")
                    part.contentDisposition = value;
                else if (name == "content-type")
                    part.contentType = value;
            }
            part.body = body.mid(headEnd + 4, next - headEnd - 4);
            result.append(part);
            pos = next + 2;
        }
        return result;
    }

    QList<QByteArray> partNames() const
    {
        QList<QByteArray> names;
        for (const ReceivedPart& p : parts())
            names << p.name();
        return names;
    }
};

// A small HTTP/1.1 server over TLS: requests without the expected basic authentication get a
// 401 challenge; the others are recorded and answered with the configured reply.
class LocalHttpsServer : public QObject {
public:
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray replyBody = R"({"id":"<1@example.org>","message":"Queued. Thank you."})";
    QByteArray expectedAuthorization;
    QList<ReceivedRequest> requests;
    int challenges = 0;

    bool start(const QSslConfiguration& tls)
    {
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QIODevice::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            const int headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            respond(socket, request);
        }
    }

    void respond(QTcpSocket* socket, const ReceivedRequest& request)
    {
        QByteArray head;
        QByteArray body;
        if (request.headers.value("authorization") != expectedAuthorization) {
            ++challenges;
            body = "Forbidden";
            head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"MG API\"\r\n"
                   "Content-Type: text/plain\r\n";
        } else {
            requests.append(request);
            body = replyBody;
            head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType + "\r\n";
        }
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QSslServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct Outcome {
    bool success = false;
    unsigned int code = 0xFFFFFFFF;
    std::string message;
    int emitted = 0;
};

// Runs the event loop until the mail's second signal; a generous guard only stops a hung test.
Outcome run(Mailgun& mailgun, const std::function<void()>& send)
{
    Outcome outcome;
    QEventLoop loop;
    const auto a = QObject::connect(&mailgun, qOverload<bool>(&Mailgun::mailStatus), &loop, [&](bool ok) {
        outcome.success = ok;
        ++outcome.emitted;
    });
    const auto b = QObject::connect(&mailgun, qOverload<unsigned int, std::string>(&Mailgun::mailStatus),
                                    &loop, [&](unsigned int code, std::string message) {
                                        outcome.code = code;
                                        outcome.message = std::move(message);
                                        ++outcome.emitted;
                                        loop.quit();
                                    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(120000);
    send();
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    EXPECT_EQ(outcome.emitted, 2) << "both status signals, once each";
    return outcome;
}

class MailgunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_certificates = new QTemporaryDir;
        const QString key = s_certificates->filePath("key.pem");
        const QString cert = s_certificates->filePath("cert.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(-1);
        QFile certFile(cert);
        QFile keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        s_tls = new QSslConfiguration(QSslConfiguration::defaultConfiguration());
        s_tls->setLocalCertificate(QSslCertificate(certFile.readAll()));
        s_tls->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        s_tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        // Trust the certificate in this process only, as if it were a public one.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(s_tls->localCertificate());
        QSslConfiguration::setDefaultConfiguration(client);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_tls) << "openssl could not make a test certificate";
        ASSERT_TRUE(server.start(*s_tls));
        server.expectedAuthorization = "Basic " + QByteArray("api:key-test-123").toBase64();
    }

    MailgunSettings settings() const
    {
        return MailgunSettings{QUrl(server.baseUrl()), "example.org", "key-test-123"};
    }

    static inline QTemporaryDir* s_certificates = nullptr;
    static inline QSslConfiguration* s_tls = nullptr;
    LocalHttpsServer server;
    TestSupport::TempDir dir;
};

TEST_F(MailgunTest, RequestPartsAuthenticationAndSuccess)
{
    const QString report = dir.write("sub/folder/report \"q\".txt", "report body");
    Mailgun mailgun(settings());
    const Outcome outcome = run(mailgun, [&] {
        mailgun.sendMail("Me <me@example.org>", "you@example.org", QString::fromUtf8("Grüße ✓"),
                         "line one\nline two", {report, dir.filePath("missing.bin")},
                         {"cc1@example.org", "", "cc2@example.org"}, {"feedback", ""},
                         {{"X-Priority", "1"}, {"", "nameless"}});
    });
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.code, 0u);
    EXPECT_EQ(outcome.message, "Queued. Thank you.");

    EXPECT_EQ(server.challenges, 1) << "credentials are given in answer to the challenge";
    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v3/example.org/messages");
    EXPECT_EQ(QByteArray::fromBase64(request.headers.value("authorization").mid(6)), "api:key-test-123");

    const QList<QByteArray> expectedNames{"from", "to", "subject", "text", "cc", "cc",
                                          "attachment", "o:tag", "h:X-Priority"};
    EXPECT_EQ(request.partNames(), expectedNames);
    const QList<ReceivedPart> parts = request.parts();
    ASSERT_EQ(parts.size(), expectedNames.size());
    EXPECT_EQ(parts[0].body, "Me <me@example.org>");
    EXPECT_EQ(parts[2].body, QString::fromUtf8("Grüße ✓").toUtf8()) << "sent as UTF-8";
    EXPECT_EQ(parts[3].body, "line one\nline two");
    EXPECT_EQ(parts[4].body, "cc1@example.org");
    EXPECT_EQ(parts[5].body, "cc2@example.org");
    EXPECT_EQ(parts[6].fileName(), "report _q_.txt") << "the file's own name only, made safe";
    EXPECT_EQ(parts[6].contentType, "application/octet-stream");
    EXPECT_EQ(parts[6].body, "report body");
    EXPECT_EQ(parts[7].body, "feedback");
    EXPECT_EQ(parts[8].body, "1");
    EXPECT_FALSE(request.body.contains(dir.path().toUtf8())) << "no local folder names leave the machine";
}

TEST_F(MailgunTest, AttachmentsStayWithinTheSizeLimit)
{
    const auto makeFile = [&](const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        file.resize(size);
        return path;
    };
    const qint64 MiB = 1024 * 1024;
    const QStringList files{makeFile("twenty.bin", 20 * MiB), makeFile("ten.bin", 10 * MiB),
                            makeFile("three.bin", 3 * MiB)};
    Mailgun mailgun(settings());
    const Outcome outcome = run(mailgun, [&] { mailgun.sendMail("a@b.c", "d@e.f", "files", "see", files); });
    EXPECT_TRUE(outcome.success);
    ASSERT_EQ(server.requests.size(), 1);
    QList<QByteArray> attached;
    for (const ReceivedPart& part : server.requests[0].parts()) {
        if (part.name() == "attachment") {
            attached << part.fileName();
            EXPECT_TRUE(part.body.startsWith(part.fileName()));
        }
    }
    EXPECT_EQ(attached, (QList<QByteArray>{"twenty.bin", "three.bin"}));

    // Exactly at the limit is still accepted; one byte more is not.
    server.requests.clear();
    const QString exact = makeFile("exact.bin", Mailgun::MaxAttachmentBytes);
    const QString over = makeFile("over.bin", Mailgun::MaxAttachmentBytes + 1);
    run(mailgun, [&] { mailgun.sendMail("a@b.c", "d@e.f", "files", "see", {over, exact}); });
    ASSERT_EQ(server.requests.size(), 1);
    attached.clear();
    for (const ReceivedPart& part : server.requests[0].parts()) {
        if (part.name() == "attachment")
            attached << part.fileName();
    }
    EXPECT_EQ(attached, QList<QByteArray>{"exact.bin"});
}

TEST_F(MailgunTest, RepliesGiveTheServerMessageOrTheErrorText)
{
    struct Case {
        int status;
        QByteArray contentType;
        QByteArray body;
        bool success;
        unsigned int code;
        std::string message; // empty: the network error text
    };
    const Case cases[] = {
        {400, "application/json", R"({"message":"'to' parameter is missing"})", false,
         QNetworkReply::ProtocolInvalidOperationError, "'to' parameter is missing"},
        {400, "application/json", R"({"message":5})", false, QNetworkReply::ProtocolInvalidOperationError, ""},
        {500, "text/html", "<html>oops</html>", false, QNetworkReply::InternalServerError, ""},
        {500, "application/json", "{not json", false, QNetworkReply::InternalServerError, ""},
        {200, "application/json; charset=utf-8", R"({"message":"Queued"})", true, 0, "Queued"},
        {200, "application/json", R"(["message"])", true, 0, ""},
    };
    Mailgun mailgun(settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.status = c.status;
        server.contentType = c.contentType;
        server.replyBody = c.body;
        const Outcome outcome = run(mailgun, [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}); });
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.code, c.code);
        if (c.message.empty()) {
            // Qt's own error text, never a piece of the body.
            EXPECT_FALSE(outcome.message.empty());
            EXPECT_NE(outcome.message, "5");
            EXPECT_EQ(outcome.message.find("oops"), std::string::npos) << outcome.message;
            if (!c.success) {
                EXPECT_NE(outcome.message.find("server replied"), std::string::npos) << outcome.message;
            }
        } else {
            EXPECT_EQ(outcome.message, c.message);
        }
    }
}

TEST_F(MailgunTest, RefusedKeyEndsWithAnAuthenticationError)
{
    server.expectedAuthorization = "Basic " + QByteArray("api:another-key").toBase64();
    Mailgun mailgun(settings());
    const Outcome outcome = run(mailgun, [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}); });
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.code, unsigned(QNetworkReply::AuthenticationRequiredError));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_GE(server.challenges, 1);
    EXPECT_LE(server.challenges, 2) << "the refused key is not offered again and again";
}

TEST_F(MailgunTest, UnsafeMailsAreRefusedBeforeAnythingIsSent)
{
    MailgunSettings plain = settings();
    plain.apiBase.setScheme("http");
    Mailgun insecure(plain);
    Outcome outcome = run(insecure, [&] { insecure.sendMail("a@b.c", "d@e.f", "s", "t", {}); });
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.code, unsigned(QNetworkReply::ProtocolUnknownError));

    Mailgun mailgun(settings());
    using Headers = QList<QPair<QString, QString>>;
    const std::function<void()> sends[] = {
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "Hi\r\nBcc: x@y.z", "t", {}); },
        [&] { mailgun.sendMail("a@b.c\n", "d@e.f", "s", "t", {}); },
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}, {"c@d.e\rX: y"}); },
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}, {}, {"tag\n"}); },
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}, {}, {}, Headers{{"X-Ok", "v\r\nX-Evil: 1"}}); },
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}, {}, {}, Headers{{"X-\"q", "v"}}); },
        [&] { mailgun.sendMail("a@b.c", "d@e.f", "s", "t", {}, {}, {}, Headers{{"X Space", "v"}}); },
    };
    for (const auto& send : sends) {
        outcome = run(mailgun, send);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.code, unsigned(QNetworkReply::ProtocolInvalidOperationError));
    }
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(server.challenges, 0);
}

TEST(MailgunSettings, ComeFromConfiguration)
{
    TestSupport::TempDir dir;
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    MailgunSettings defaults = MailgunSettings::load(ini);
    EXPECT_EQ(defaults.apiBase, QUrl("https://api.mailgun.net"));
    EXPECT_TRUE(defaults.apiKey.isEmpty()) << "the program carries no key of its own";

    ini.setValue("Mailgun/ApiBase", "https://api.eu.mailgun.net");
    ini.setValue("Mailgun/Domain", "mg.example.org");
    ini.setValue("Mailgun/ApiKey", "key-abc");
    const MailgunSettings loaded = MailgunSettings::load(ini);
    EXPECT_EQ(loaded.apiKey, "key-abc");
    Mailgun mailgun(loaded);
    EXPECT_EQ(mailgun.messagesUrl(), QUrl("https://api.eu.mailgun.net/v3/mg.example.org/messages"));

    // A domain cannot change the host or the path of the request.
    Mailgun odd("evil.example/x?y#z", "k");
    EXPECT_EQ(odd.messagesUrl().host(), "api.mailgun.net");
    EXPECT_EQ(odd.messagesUrl().path(QUrl::FullyEncoded), "/v3/evil.example%2Fx%3Fy%23z/messages");
    EXPECT_TRUE(odd.messagesUrl().query().isEmpty());
}

} // namespace
