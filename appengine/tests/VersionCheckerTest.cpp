// The release feed: which releases count as patch update, upgrade and pre-release, the message
// rules, malformed documents, and fetching over a local HTTP server (with the body bound).

#include "appengine/VersionChecker.h"

#include <QtCore/QEventLoop>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

namespace {

const SoftwareVersion Running(2, 16, 5);

QByteArray feed(const QByteArray& body) { return "<?xml version=\"1.0\"?>\n<releases>\n" + body + "</releases>\n"; }

QByteArray release(const char* version, const char* os = "linux")
{
    return QByteArray("<release version=\"") + version + "\"><notes> Notes of " + version + " </notes><platform os=\"" + os +
           "\"><downloadpage> https://example.com/" + version + " </downloadpage></platform></release>\n";
}

TEST(ReleaseFeed, PatchUpdateAndUpgradeForTheRunningPlatform)
{
    VersionChecker checker(Running);
    checker.setPlatform(VersionChecker::MacOsX);
    ASSERT_TRUE(checker.parse(feed(release("2.16.6", "macosx") + release("2.16.7", "macosx") + release("2.17.0", "macosx"))));
    EXPECT_EQ(checker.version(VersionChecker::PatchUpdate), SoftwareVersion(2, 16, 7));
    EXPECT_EQ(checker.version(VersionChecker::Upgrade), SoftwareVersion(2, 17, 0));
    EXPECT_TRUE(VersionChecker::isNull(checker.version(VersionChecker::PreRelease)));
    EXPECT_TRUE(VersionChecker::isNull(checker.version(7)));
    EXPECT_FALSE(checker.isUpToDate(true));
    EXPECT_EQ(checker.downloadPage(SoftwareVersion(2, 17, 0)), QUrl(QStringLiteral("https://example.com/2.17.0")));
    EXPECT_EQ(checker.releaseNotes(SoftwareVersion(2, 16, 6)), QStringLiteral("Notes of 2.16.6"));

    // Only other platforms' links: nothing counts, the notes stay.
    VersionChecker windows(Running);
    windows.setPlatform(VersionChecker::MacOsX);
    ASSERT_TRUE(windows.parse(feed(release("2.16.6", "win32") + release("2.17.0", "WIN32"))));
    EXPECT_TRUE(windows.isUpToDate(false));
    EXPECT_EQ(windows.releaseNotes(SoftwareVersion(2, 17, 0)), QStringLiteral("Notes of 2.17.0"));
    EXPECT_TRUE(windows.hasPlatform(SoftwareVersion(2, 17, 0), VersionChecker::Win32));
}

TEST(ReleaseFeed, LinuxHasItsOwnPlatformIdAndPreReleasesCountWithBetas)
{
    EXPECT_EQ(VersionChecker::currentPlatform(), qint32(VersionChecker::Linux));
    VersionChecker checker(Running);
    ASSERT_TRUE(checker.parse(feed(release("2.16.5 RC2") + release("2.17.0 BETA3") + release("2.16.8", "macosx"))));
    EXPECT_EQ(checker.version(VersionChecker::PreRelease), SoftwareVersion(2, 17, 0, SoftwareVersion::Beta | 3));
    EXPECT_TRUE(checker.isUpToDate(true));
    EXPECT_FALSE(checker.isUpToDate(false));

    VersionChecker beta(SoftwareVersion(2, 16, 5, SoftwareVersion::Beta | 1));
    ASSERT_TRUE(beta.parse(feed(release("2.16.5 RC1") + release("2.16.5"))));
    EXPECT_EQ(beta.version(VersionChecker::PreRelease), SoftwareVersion(2, 16, 5, SoftwareVersion::ReleaseCandidate | 1));
    EXPECT_EQ(beta.version(VersionChecker::PatchUpdate), SoftwareVersion(2, 16, 5));
}

TEST(ReleaseFeed, MessageRules)
{
    struct Case {
        const char* attributes;
        SoftwareVersion running;
        bool kept;
    };
    const SoftwareVersion older(2, 16, 4);
    const Case cases[] = {
        {"version=\"RELEASE\"", Running, true},
        {"version=\"BETA|RC\"", Running, false},
        {"version=\"BETA|RC\"", SoftwareVersion(2, 16, 5, SoftwareVersion::Beta | 2), true},
        {"version=\"2.16.5\"", Running, true},
        {"version=\"2.16.5\" from=\"2.0.0\"", Running, false},
        {"from=\"2.16.0\" before=\"2.16.5\"", Running, false},
        {"from=\"2.16.0\" before=\"2.16.5\"", older, true},
        {"after=\"2.16.5\" to=\"2.16.5\"", Running, false},
        {"from=\"2.0.0\" after=\"2.0.0\"", Running, false},
        {"TO=\"2.16.5\"", Running, true},
        {"", Running, true},
    };
    for (const Case& c : cases) {
        VersionChecker checker(c.running);
        ASSERT_TRUE(checker.parse(feed(QByteArray("<message ") + c.attributes + ">Hello</message>\n")));
        EXPECT_EQ(checker.messages().size(), c.kept ? 1 : 0) << c.attributes;
    }
    // A message inside a release is kept only for exactly that version.
    VersionChecker checker(Running);
    ASSERT_TRUE(checker.parse(feed("<release version=\"2.16.5\"><message>Mine</message></release>"
                                   "<release version=\"2.16.6\"><message>Not mine</message></release>")));
    EXPECT_EQ(checker.messages(), QStringList{QStringLiteral("Mine")});
}

TEST(ReleaseFeed, MalformedDocuments)
{
    VersionChecker checker(Running);
    QString error;
    EXPECT_FALSE(checker.parse("<?xml version=\"1.0\"?><Releases></Releases>", &error));
    EXPECT_EQ(error, QStringLiteral("Expecting element named \"releases\" got Releases"));

    // RELEASE reads as a release; an unparsable version skips the element with its messages.
    ASSERT_TRUE(checker.parse(feed("<RELEASE version=\"2.17.0\"><platform os=\"linux\"><downloadfile>f</downloadfile>"
                                   "</platform></RELEASE><release version=\"two\"><message>x</message></release>")));
    EXPECT_EQ(checker.version(VersionChecker::Upgrade), SoftwareVersion(2, 17, 0));
    EXPECT_TRUE(checker.messages().isEmpty());

    // An unknown element with children ends the parse; what came before stays.
    EXPECT_FALSE(checker.parse(feed("<message>first</message><extra><child/></extra><message>second</message>")));
    EXPECT_EQ(checker.messages(), QStringList{QStringLiteral("first")});
    ASSERT_TRUE(checker.parse("<?StreamVersion 7?><releases><unknown>text only</unknown></releases>"));
    EXPECT_EQ(checker.streamVersion(), 7u);
    EXPECT_FALSE(checker.parse("<releases><release", &error));
    EXPECT_FALSE(checker.parse("", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error near line")));
}

// Serves one HTTP response to every request on loopback.
class FeedServer {
public:
    explicit FeedServer(QByteArray response)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, response] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, response] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write(response);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/orchelin_app_version.xml").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

QByteArray httpOk(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void waitForData(VersionChecker& checker)
{
    QEventLoop loop;
    QObject::connect(&checker, &VersionChecker::releaseDataAvailable, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ReleaseFeed, FetchedOverHttpWithTheBodyBounded)
{
    FeedServer server(httpOk(feed(release("2.16.7") + "<message version=\"RELEASE\">News</message>")));
    VersionChecker checker(Running, server.url(), std::nullopt);
    waitForData(checker);
    EXPECT_EQ(checker.version(VersionChecker::PatchUpdate), SoftwareVersion(2, 16, 7));
    EXPECT_EQ(checker.messages(), QStringList{QStringLiteral("News")});

    QByteArray large = feed(release("2.16.7") + QByteArray(VersionChecker::MaximumFeedBytes, ' '));
    FeedServer big(httpOk(large));
    VersionChecker bounded(Running, big.url(), std::nullopt);
    waitForData(bounded);
    EXPECT_TRUE(bounded.releases().empty());
    EXPECT_TRUE(bounded.isUpToDate(false));

    FeedServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    VersionChecker failed(Running, missing.url(), std::nullopt);
    waitForData(failed);
    EXPECT_TRUE(failed.releases().empty());
}

TEST(ReleaseFeed, TheFeedServerIsHttpsByDefault)
{
    EXPECT_EQ(VersionChecker::feedUrl(QLatin1String(VersionChecker::ProgramFeed)).scheme(), QStringLiteral("https"));
}

} // namespace
