#include "appengine/VersionChecker.h"

#include "nimbet_core/Branding.h"
#include "nimbet_core/VersionedSettings.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <functional>

namespace {

bool sameName(QStringView a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// An attribute whose name matches without regard to case; nothing when absent.
std::optional<QString> attribute(const QXmlStreamReader& reader, const char* name)
{
    for (const QXmlStreamAttribute& a : reader.attributes())
        if (sameName(a.name(), name))
            return a.value().toString();
    return std::nullopt;
}

QString buildTypeName(SoftwareVersion::BuildType type)
{
    switch (type) {
    case SoftwareVersion::ReleaseCandidate: return QStringLiteral("RC");
    case SoftwareVersion::Beta: return QStringLiteral("BETA");
    case SoftwareVersion::DebugBuild: return QStringLiteral("DEBUG");
    default: return QStringLiteral("RELEASE");
    }
}

} // namespace

// Reads the feed into the checker: the release and message rules, element by element.
class VersionChecker::Streamer {
public:
    explicit Streamer(VersionChecker& target) : m_target(target) {}

    bool load(const QByteArray& document, QString* error)
    {
        m_reader.addData(document);
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::ProcessingInstruction &&
                m_reader.processingInstructionTarget() == QLatin1String("StreamVersion")) {
                bool ok = false;
                const quint32 value = m_reader.processingInstructionData().trimmed().toUInt(&ok);
                m_target.m_streamVersion = ok ? value : 0;
            }
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        if (m_reader.hasError() || m_reader.tokenType() != QXmlStreamReader::StartElement) {
            if (error)
                *error = QStringLiteral("Error near line %1: ").arg(m_reader.lineNumber()) +
                         (m_reader.hasError() ? m_reader.errorString() : QStringLiteral("no root element"));
            return false;
        }
        if (m_reader.name() != QLatin1String("releases")) {
            m_reader.raiseError(QStringLiteral("Expecting element named \"releases\" got ") + m_reader.name().toString());
        } else {
            readChildren({{"release", [this] { readRelease(); }}, {"message", [this] { readMessage(); }}});
        }
        if (m_reader.hasError()) {
            if (error)
                *error = m_reader.errorString();
            return false;
        }
        return true;
    }

private:
    using Handlers = std::vector<std::pair<const char*, std::function<void()>>>;

    // Each child start element goes to its handler by name (any case); a child without one is
    // read as text, and ends the parse when it holds elements.
    void readChildren(const Handlers& handlers)
    {
        while (m_reader.readNextStartElement()) {
            const auto found = std::find_if(handlers.begin(), handlers.end(),
                                            [this](const auto& h) { return sameName(m_reader.name(), h.first); });
            if (found != handlers.end())
                found->second();
            else
                m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_reader.hasError())
                return;
        }
    }

    VersionChecker::Release& record() { return m_target.m_releases[m_release]; }

    void readRelease()
    {
        m_release = SoftwareVersion::fromString(attribute(m_reader, "version").value_or(QString()));
        if (VersionChecker::isNull(m_release)) {
            m_reader.skipCurrentElement();
            m_release = SoftwareVersion();
            return;
        }
        readChildren({{"platform", [this] { readPlatform(); }},
                      {"notes", [this] { record().notes = m_reader.readElementText().trimmed(); }},
                      {"message", [this] { readMessage(); }}});
        const SoftwareVersion& running = m_target.m_running;
        const auto found = m_target.m_releases.find(m_release);
        if (!m_reader.hasError() && m_release > running && found != m_target.m_releases.end() &&
            found->second.links.count(m_target.m_platform) != 0) {
            if (m_release.buildType() != SoftwareVersion::Release) {
                if (m_release > m_target.m_preRelease)
                    m_target.m_preRelease = m_release;
            } else if (m_release.major() == running.major() && m_release.minor() == running.minor()) {
                if (m_release > m_target.m_patchUpdate)
                    m_target.m_patchUpdate = m_release;
            } else if (m_release > m_target.m_upgrade) {
                m_target.m_upgrade = m_release;
            }
        }
        m_release = SoftwareVersion();
    }

    void readPlatform()
    {
        m_platform = VersionChecker::platformOf(attribute(m_reader, "os").value_or(QString()));
        if (m_platform == VersionChecker::NoPlatform) {
            m_reader.skipCurrentElement();
            return;
        }
        readChildren({{"downloadpage",
                       [this] {
                           record().links[m_platform].first = QUrl(m_reader.readElementText().trimmed());
                       }},
                      {"downloadfile", [this] {
                           record().links[m_platform].second = QUrl(m_reader.readElementText().trimmed());
                       }}});
        m_platform = VersionChecker::NoPlatform;
    }

    void readMessage()
    {
        const SoftwareVersion& running = m_target.m_running;
        if (!VersionChecker::isNull(m_release)) {
            const QString text = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_release == running)
                m_target.m_messages << text;
            return;
        }
        const std::optional<QString> version = attribute(m_reader, "version");
        const std::optional<QString> from = attribute(m_reader, "from");
        const std::optional<QString> to = attribute(m_reader, "to");
        const std::optional<QString> after = attribute(m_reader, "after");
        const std::optional<QString> before = attribute(m_reader, "before");
        const QString text = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError())
            return;
        bool keep = false;
        if (version && VersionChecker::isBuildTypeList(*version)) {
            keep = version->split(u'|').contains(buildTypeName(running.buildType()));
        } else if (version && !version->isEmpty()) {
            keep = !from && !to && !after && !before && SoftwareVersion::fromString(*version) == running;
        } else if ((from && after) || (to && before)) {
            keep = false;
        } else {
            const auto v = [](const std::optional<QString>& t) { return SoftwareVersion::fromString(*t); };
            keep = (!from || running >= v(from)) && (!after || running > v(after)) && (!to || running <= v(to)) &&
                   (!before || running < v(before));
        }
        if (keep)
            m_target.m_messages << text;
    }

    VersionChecker& m_target;
    QXmlStreamReader m_reader;
    SoftwareVersion m_release;
    qint32 m_platform = VersionChecker::NoPlatform;
};

VersionChecker::VersionChecker(const SoftwareVersion& running, QObject* parent)
    : QObject(parent), m_running(running), m_platform(currentPlatform())
{
}

VersionChecker::VersionChecker(const SoftwareVersion& running, const QUrl& feed,
                               const std::optional<QNetworkProxy>& proxy, QObject* parent)
    : VersionChecker(running, parent)
{
    fetch(feed, proxy);
}

VersionChecker::~VersionChecker() = default;

QUrl VersionChecker::feedUrl(const QString& documentName)
{
    QString server = VersionedSettings::instance()
                         ->value(QString(Branding::releaseFeedUrl.key), QString(Branding::releaseFeedUrl.defaultValue))
                         .toString();
    if (!server.endsWith(u'/'))
        server += u'/';
    return QUrl(server + documentName);
}

qint32 VersionChecker::currentPlatform()
{
#if defined(Q_OS_WIN)
    return Win32;
#elif defined(Q_OS_MACOS)
    return MacOsX;
#else
    return Linux;
#endif
}

qint32 VersionChecker::platformOf(const QString& os)
{
    if (os.compare(QLatin1String("win32"), Qt::CaseInsensitive) == 0)
        return Win32;
    if (os.compare(QLatin1String("macosx"), Qt::CaseInsensitive) == 0)
        return MacOsX;
    if (os.compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0)
        return Linux;
    return NoPlatform;
}

bool VersionChecker::isBuildTypeList(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(%1\\|)*%1$").arg(QStringLiteral("(%1|%2|%3|RELEASE)").arg(QStringLiteral("DEBUG"), QStringLiteral("BETA"), QStringLiteral("RC"))));
    return pattern.match(text).hasMatch();
}

bool VersionChecker::parse(const QByteArray& document, QString* error)
{
    m_releases.clear();
    m_messages.clear();
    Streamer streamer(*this);
    return streamer.load(document, error);
}

bool VersionChecker::isUpToDate(bool ignoreBetas) const
{
    if (m_releases.empty())
        return true;
    if (!isNull(m_patchUpdate) || !isNull(m_upgrade))
        return false;
    if (ignoreBetas)
        return true;
    return isNull(m_preRelease);
}

SoftwareVersion VersionChecker::version(int kind) const
{
    switch (kind) {
    case PatchUpdate: return m_patchUpdate;
    case Upgrade: return m_upgrade;
    case PreRelease: return m_preRelease;
    default: return SoftwareVersion();
    }
}

QString VersionChecker::releaseNotes(const SoftwareVersion& version) const
{
    const auto found = m_releases.find(version);
    return found == m_releases.end() ? QString() : found->second.notes;
}

QUrl VersionChecker::downloadPage(const SoftwareVersion& version) const
{
    const auto found = m_releases.find(version);
    if (found == m_releases.end())
        return QUrl();
    const auto link = found->second.links.find(m_platform);
    return link == found->second.links.end() ? QUrl() : link->second.first;
}

bool VersionChecker::hasPlatform(const SoftwareVersion& version, qint32 platform) const
{
    const auto found = m_releases.find(version);
    return found != m_releases.end() && found->second.links.count(platform) != 0;
}

void VersionChecker::fetch(const QUrl& feed, const std::optional<QNetworkProxy>& proxy)
{
    m_network = new QNetworkAccessManager(this);
    if (proxy)
        m_network->setProxy(*proxy);
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // The body is gathered as it arrives and refused once it passes the bound.
    connect(reply, &QIODevice::readyRead, this, [this, reply] {
        if (m_tooLarge)
            return;
        m_body += reply->readAll();
        if (m_body.size() > MaximumFeedBytes) {
            m_tooLarge = true;
            m_body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void VersionChecker::replyFinished(QNetworkReply* reply)
{
    if (!m_tooLarge && reply->error() == QNetworkReply::NoError) {
        m_body += reply->readAll();
        if (m_body.size() <= MaximumFeedBytes)
            parse(m_body);
    }
    m_body.clear();
    reply->deleteLater();
    emit releaseDataAvailable();
}
