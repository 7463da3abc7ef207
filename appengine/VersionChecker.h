#pragma once
// Newer releases and release messages from a release feed: an XML document listing releases
// with their download links per operating system and release notes, and messages addressed to
// users of particular versions. One checker fetches one feed once, parses it against the running
// version and keeps the newest patch release of the running series, the newest later series, the
// newest pre-release, every release's notes and links, and the messages meant for the running
// version; then it emits releaseDataAvailable (also after a failed fetch or parse).
//
// Feeds come over HTTPS unless a setting says otherwise; redirects never drop to plain HTTP; a
// body larger than MaximumFeedBytes is refused. Nothing named by a feed is downloaded or run.

#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkProxy>

#include <map>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class VersionChecker : public QObject {
    Q_OBJECT
public:
    // The feed's "os" values: "win32", "macosx", and this system's own "linux".
    enum Platform : qint32 { NoPlatform = 0, Win32 = 1, MacOsX = 2, Linux = 3 };
    enum Kind { PatchUpdate = 0, Upgrade = 1, PreRelease = 2 };
    static constexpr qint64 MaximumFeedBytes = 4 * 1024 * 1024;

    struct Release {
        std::map<qint32, std::pair<QUrl, QUrl>> links; // platform -> download page, download file
        QString notes;
    };

    // Sends the request at once.
    VersionChecker(const SoftwareVersion& running, const QUrl& feed, const std::optional<QNetworkProxy>& proxy,
                   QObject* parent = nullptr);
    // A checker that has not fetched anything (parse a document with parse).
    explicit VersionChecker(const SoftwareVersion& running, QObject* parent = nullptr);
    ~VersionChecker() override;

    // The feed server's address of a document: the setting "Updates/FeedServer" (HTTPS by
    // default) followed by the document name.
    static QUrl feedUrl(const QString& documentName);
    static constexpr const char* ProgramFeed = "orchelin_app_version.xml";
    static constexpr const char* IoModuleFeed = "io_module_releases.xml";

    // Reads a feed document; false with the error text when it is malformed (what was read
    // before the error stays).
    bool parse(const QByteArray& document, QString* error = nullptr);

    bool isUpToDate(bool ignoreBetas) const;
    SoftwareVersion version(int kind) const;
    QString releaseNotes(const SoftwareVersion& version) const;
    QUrl downloadPage(const SoftwareVersion& version) const;
    bool hasPlatform(const SoftwareVersion& version, qint32 platform) const;
    static qint32 currentPlatform();
    static qint32 platformOf(const QString& os);
    const QStringList& messages() const { return m_messages; }
    quint32 streamVersion() const { return m_streamVersion; }
    const std::map<SoftwareVersion, Release>& releases() const { return m_releases; }
    // Whether the build-type list of a message's "version" attribute ("RELEASE", "BETA|RC", ...).
    static bool isBuildTypeList(const QString& text);
    static bool isNull(const SoftwareVersion& version) { return version.major() == 0 && version.minor() == 0 && version.patch() == 0; }

    // The running platform used for classifying releases (tests set another).
    void setPlatform(qint32 platform) { m_platform = platform; }

signals:
    void releaseDataAvailable();

private:
    class Streamer;
    void fetch(const QUrl& feed, const std::optional<QNetworkProxy>& proxy);
    void replyFinished(QNetworkReply* reply);

    SoftwareVersion m_running;
    qint32 m_platform;
    SoftwareVersion m_patchUpdate;
    SoftwareVersion m_upgrade;
    SoftwareVersion m_preRelease;
    std::map<SoftwareVersion, Release> m_releases;
    QStringList m_messages;
    quint32 m_streamVersion = 0;
    QNetworkAccessManager* m_network = nullptr;
    QByteArray m_body;
    bool m_tooLarge = false;
};
