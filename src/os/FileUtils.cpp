#include "os/FileUtils.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtCore/QProcess>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

#include <sys/stat.h>

namespace {

const char* const sourceName = "src/os/file_system";

const QRegularExpression& forbiddenCharacters()
{
    static const QRegularExpression pattern(QStringLiteral("[\\\\/\\?\\|\\*\\^<>:\"]"));
    return pattern;
}

const QString unsafeCharacterPattern = QStringLiteral("[^0-9a-zA-Z\\._-]+");

// What lstat says about a path: links are reported as links, never as their targets.
enum class Kind { Missing, Link, File, Folder, Other };

Kind kindOf(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    return Kind::Other;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

bool removeEntry(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool removeTree(const QString& path, bool keepTopFolder)
{
    switch (kindOf(path)) {
    case Kind::Missing:
        return false;
    case Kind::Link:
        // Emptying the folder behind a link would reach outside the tree.
        return keepTopFolder ? false : removeEntry(path);
    case Kind::File:
    case Kind::Other:
        return removeEntry(path);
    case Kind::Folder:
        break;
    }
    // Entries of a folder without owner write permission cannot be removed; this is the
    // read-only attribute of the folder, so it is lifted first.
    QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFileDevice::WriteOwner))
        QFile::setPermissions(path, permissions | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& name : entriesOf(path)) {
        if (!removeTree(path + QLatin1Char('/') + name, false))
            return false;
    }
    if (keepTopFolder)
        return true;
    return QDir().rmdir(path);
}

// True when the link's target, resolved against the link's folder, lies inside the root.
bool linkStaysInside(const QString& link, const QString& root)
{
    const QString target = QFileInfo(link).symLinkTarget();
    if (target.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(target);
    const QString cleanRoot = QDir::cleanPath(root);
    return clean == cleanRoot || clean.startsWith(cleanRoot + QLatin1Char('/'));
}

bool copyTree(const QString& source, const QString& destination, bool stopAtFirstFailure, const QString& root)
{
    switch (kindOf(source)) {
    case Kind::Missing:
    case Kind::Other:
        return false;
    case Kind::Link: {
        if (!linkStaysInside(source, root))
            return false;
        // The copy keeps the link's own text, so a relative link points into the copy.
        const QByteArray linkPath = QFile::encodeName(source);
        char target[4096];
        const ssize_t length = ::readlink(linkPath.constData(), target, sizeof target - 1);
        if (length <= 0)
            return false;
        target[length] = '\0';
        return ::symlink(target, QFile::encodeName(destination).constData()) == 0;
    }
    case Kind::File:
        return QFile::copy(source, destination);
    case Kind::Folder:
        break;
    }
    if (!QDir().mkpath(destination))
        return false;
    bool allCopied = true;
    for (const QString& name : entriesOf(source)) {
        const bool copied = copyTree(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name, true, root);
        if (!copied) {
            if (stopAtFirstFailure)
                return false;
            allCopied = false;
        }
    }
    return allCopied;
}

QHash<int, QString> buildFileErrorTexts()
{
    auto tr = [](const char* text) { return QCoreApplication::translate("FileUtils", text); };
    return {
        {QFileDevice::NoError, tr("No error occurred")},
        {QFileDevice::ReadError, tr("An error occurred when reading from the file")},
        {QFileDevice::WriteError, tr("An error occurred when writing to the file")},
        {QFileDevice::FatalError, tr("A fatal error occurred")},
        {QFileDevice::ResourceError, tr("Out of resources")},
        {QFileDevice::OpenError, tr("The file could not be opened")},
        {QFileDevice::AbortError, tr("The operation was aborted")},
        {QFileDevice::TimeOutError, tr("A timeout occurred")},
        {QFileDevice::UnspecifiedError, tr("An unspecified error occurred")},
        {QFileDevice::RemoveError, tr("The file could not be removed")},
        {QFileDevice::RenameError, tr("The file could not be renamed")},
        {QFileDevice::PositionError, tr("The position in the file could not be changed")},
        {QFileDevice::ResizeError, tr("The file could not be resized")},
        {QFileDevice::PermissionsError, tr("The file could not be accessed")},
        {QFileDevice::CopyError, tr("The file could not be copied")},
    };
}

} // namespace

bool removePathRecursively(const QString& path, bool keepTopFolder)
{
    // A relative path would be taken from whatever the current folder happens to be.
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        _gInternalError(QStringLiteral("Tried to delete non-absolute path %1").arg(path).toStdString(), __LINE__,
                        sourceName);
        return false;
    }
    return removeTree(QDir::cleanPath(path), keepTopFolder);
}

bool copyPathRecursively(const QString& source, const QString& destination, bool stopAtFirstFailure)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Copying a folder into itself would never end.
    if (to == from || to.startsWith(from + QLatin1Char('/')))
        return false;
    return copyTree(from, to, stopAtFirstFailure, from);
}

QString createTemporaryFolder(const QString& baseName, const QString& parentFolder)
{
    const QString parent = parentFolder.isNull() ? QDir::tempPath() : parentFolder;
    QTemporaryDir folder(QDir(parent).filePath(baseName + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false);
    return QFileInfo(folder.path()).absoluteFilePath();
}

bool isValidFileName(const QString& name)
{
    return !forbiddenCharacters().match(name).hasMatch();
}

QString& sanitiseFileName(QString& name, QChar replacement)
{
    name.replace(forbiddenCharacters(), QString(replacement));
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

bool containsUnsafeFileNameCharacters(const QString& text)
{
    return QRegularExpression(unsafeCharacterPattern).match(text).hasMatch();
}

QString replaceUnsafeFileNameCharacters(const QString& text, const QString& replacement)
{
    QString result = text;
    return result.replace(QRegularExpression(unsafeCharacterPattern), replacement);
}

QString uniqueFilePath(const QString& baseName, const QString& extension, const QString& folder)
{
    QString suffix = extension;
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        suffix.prepend(QLatin1Char('.'));
    QString candidate = baseName + suffix;
    const QDir dir(folder);
    if (!dir.exists())
        return candidate;
    for (int n = 1; kindOf(dir.filePath(candidate)) != Kind::Missing; ++n)
        candidate = baseName + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
    return candidate;
}

QString fileErrorText(int fileError)
{
    static const QHash<int, QString> texts = buildFileErrorTexts();
    const auto it = texts.constFind(fileError);
    if (it != texts.constEnd())
        return it.value();
    return QCoreApplication::translate("FileUtils", "Unknown error");
}

QDBusMessage fileManagerShowItemsCall(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    return call;
}

void revealInFinder(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The desktop's file manager selects the file when it offers the freedesktop interface;
    // the path travels as a URL argument, never as script or shell text.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value()) {
        if (bus.send(fileManagerShowItemsCall(absolute)))
            return;
    }
    const QString folder = QFileInfo(absolute).absolutePath();
    // Opening a URL through the desktop services needs a GUI application object.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}
