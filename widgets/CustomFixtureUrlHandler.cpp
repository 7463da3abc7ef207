#include "widgets/CustomFixtureUrlHandler.h"

#include "nimbet_core/Branding.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QDesktopServices>

namespace {

CustomFixtureUrlHandler* gInstance = nullptr;

constexpr unsigned int WarningPriority = 132;

bool isInside(const QString& canonicalFile, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    const QString prefix = canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return canonicalFile.startsWith(prefix);
}

} // namespace

CustomFixtureUrlHandler::CustomFixtureUrlHandler()
    : m_folders(defaultCustomFixtureFolders())
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
}

CustomFixtureUrlHandler::~CustomFixtureUrlHandler() = default;

void CustomFixtureUrlHandler::createInstance()
{
    if (!gInstance)
        gInstance = new CustomFixtureUrlHandler();
}

CustomFixtureUrlHandler* CustomFixtureUrlHandler::instance() { return gInstance; }

void CustomFixtureUrlHandler::destroyInstance()
{
    delete gInstance;
    gInstance = nullptr;
}

void CustomFixtureUrlHandler::install()
{
    createInstance();
    QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), gInstance, "openCustomFixtureFile");
}

void CustomFixtureUrlHandler::uninstall()
{
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    destroyInstance();
}

QStringList CustomFixtureUrlHandler::defaultCustomFixtureFolders()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return {};
    return {documents + u'/' + QString(Branding::applicationName) + QStringLiteral("/Fixtures")};
}

QUrl CustomFixtureUrlHandler::checkedFileUrl(const QUrl& url) const
{
    // Only plain local paths: no host (a share elsewhere), no query or fragment.
    if (!url.isValid() || url.scheme().compare(QLatin1String(Scheme), Qt::CaseInsensitive) != 0 || !url.host().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return {};
    QUrl file(url);
    file.setScheme(QStringLiteral("file"));
    const QString path = file.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    for (const QString& folder : m_folders)
        if (isInside(canonical, folder))
            return file;
    return {};
}

void CustomFixtureUrlHandler::openCustomFixtureFile(const QUrl& url)
{
    const QUrl file = checkedFileUrl(url);
    if (file.isEmpty()) {
        Logging::_gLog(WarningPriority, QStringLiteral("Refused to open the custom fixture link \"%1\": it names no custom "
                                                       "fixture file")
                                            .arg(url.toDisplayString()));
        return;
    }
    if (m_opener)
        m_opener(file);
}
