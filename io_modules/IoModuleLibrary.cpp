#include "io_modules/IoModuleLibrary.h"

#include "archive/ArchiveAccess.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModuleFile.h"
#include "io_modules/IoModulePackage.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/ScrambledFile.h"
#include "nimbet_core/io/FileArchive.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>

#include <algorithm>

namespace {

QStringList toList(const std::list<QString>& messages)
{
    return QStringList(messages.begin(), messages.end());
}

std::array<QStringList, 3> messagesOf(const IoModulePackage& package)
{
    return {toList(package.configurationErrors()), toList(package.packageErrors()), toList(package.fileErrors())};
}

bool hasMessages(const std::array<QStringList, 3>& lists)
{
    return std::any_of(lists.begin(), lists.end(), [](const QStringList& l) { return !l.isEmpty(); });
}

// Runs the steps as one stage of the handler, or plainly without one.
void runStage(ProgressHandler* progress, qsizetype count, const std::function<void(qsizetype)>& step)
{
    if (progress && count > 0)
        progress->beginStage(quint64(count));
    for (qsizetype i = 0; i < count; ++i) {
        step(i);
        if (progress)
            progress->advance();
    }
    if (progress && count > 0)
        progress->endStage();
}

} // namespace

// ---- Reports

bool IoModuleParseReport::isEmpty() const
{
    if (!generalMessages.isEmpty())
        return false;
    return std::none_of(folderMessages.begin(), folderMessages.end(),
                        [](const auto& entry) { return hasMessages(entry.second); });
}

QStringList IoModuleParseReport::allMessages() const
{
    QStringList all = generalMessages;
    for (const auto& [folder, lists] : folderMessages)
        for (const QStringList& list : lists)
            for (const QString& message : list)
                all.append(folder + QStringLiteral(": ") + message);
    return all;
}

// ---- Library

IoModuleLibrary::IoModuleLibrary(const QString& systemFolder, const QString& userFolder,
                                 const QString& downloadedFolder, QObject* parent)
    : QObject(parent)
    , m_system(systemFolder)
    , m_user(userFolder)
    , m_downloaded(downloadedFolder)
    , m_defaultIcon(QStringLiteral(":/icons/io_module.svg"))
{
}

IoModuleLibrary::~IoModuleLibrary() = default;

QString IoModuleLibrary::folder(int location) const
{
    switch (location) {
    case Project: return m_projectFolder;
    case User: return m_user;
    case Downloaded: return m_downloaded;
    case System: return m_system;
    default: return QString();
    }
}

QString IoModuleLibrary::folderName(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithBraces);
}

void IoModuleLibrary::activateProject(const QString& workingFolder, ProgressHandler& progress)
{
    m_entries.clear();
    m_libraryFiles.clear();
    m_projectReport = {};
    m_folderReports = {};
    m_projectFolder = workingFolder + u'/' + QLatin1String(ProjectFolderName);
    if (!workingFolder.isEmpty() && QFileInfo(workingFolder).isDir() && !QFileInfo::exists(m_projectFolder))
        QDir().mkpath(m_projectFolder);
    // The downloaded folder is the library's own: made when missing. The others are read only.
    if (!m_downloaded.isEmpty() && !QFileInfo::exists(m_downloaded))
        QDir().mkpath(m_downloaded);

    auto observe = [this](int location) {
        if (m_observer)
            m_observer(location);
    };
    runProgressSteps(&progress, {
                                    [&] {
                                        observe(Project);
                                        m_projectReport = loadProjectModules(&progress);
                                        if (!m_projectReport.isEmpty()) {
                                            if (m_reporter)
                                                m_reporter(m_projectReport);
                                            else
                                                for (const QString& m : m_projectReport.allMessages())
                                                    qWarning("IO modules: %s", qUtf8Printable(m));
                                        }
                                    },
                                    [&] {
                                        observe(User);
                                        m_folderReports[User] = loadLibraryFolder(User, &progress);
                                    },
                                    [&] {
                                        observe(Downloaded);
                                        m_folderReports[Downloaded] = loadLibraryFolder(Downloaded, &progress);
                                    },
                                    [&] {
                                        observe(System);
                                        m_folderReports[System] = loadLibraryFolder(System, &progress);
                                    },
                                });
}

void IoModuleLibrary::deactivateProject()
{
    m_entries.clear();
    m_libraryFiles.clear();
    m_projectFolder.clear();
    m_projectReport = {};
    m_folderReports = {};
    emit libraryChanged();
}

const IoModuleParseReport& IoModuleLibrary::libraryFolderReport(int location) const
{
    static const IoModuleParseReport none;
    return location >= User && location <= System ? m_folderReports[size_t(location)] : none;
}

IoModuleParseReport IoModuleLibrary::loadProjectModules(ProgressHandler* progress)
{
    IoModuleParseReport report;
    if (m_projectFolder.isEmpty() || !QFileInfo(m_projectFolder).isDir()) {
        report.generalMessages.append(tr("Unable to find folder for project modules in working directory"));
        emit libraryChanged();
        return report;
    }
    // The project's modules by UUID, as committed.
    std::map<QUuid, std::pair<int, QString>> projectModules;
    if (Archive::findArray(IoModule::ArrayId)) {
        Archive::ObjectIterator<IoModule> it(Archive::getArray(IoModule::ArrayId));
        while (it.next())
            projectModules.try_emplace(it.current()->package().uuid, int(it.currentId()), it.current()->sourcePath());
    }
    const QStringList subfolders = QDir(m_projectFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    runStage(progress, subfolders.size(), [&](qsizetype i) {
        const QString path = m_projectFolder + u'/' + subfolders[i];
        IoModulePackage package(path);
        package.load();
        const QUuid uuid = package.module().package().uuid;
        if (!package.isValid()) {
            report.folderMessages[path] = messagesOf(package);
            const QString name = package.module().package().name;
            report.folderNames[path] = name.isEmpty() ? tr("Unknown module name") : name;
        }
        if (uuid.isNull() || m_entries.count(uuid))
            return;
        IoModuleLibraryEntry entry;
        entry.module = package.module();
        entry.name = package.module().package().name;
        entry.uuid = uuid;
        entry.location = Project;
        entry.messages = messagesOf(package);
        if (const auto found = projectModules.find(uuid); found != projectModules.end()) {
            entry.moduleId = found->second.first;
            entry.sourcePath = found->second.second;
        }
        insert(std::move(entry));
    });
    emit libraryChanged();
    return report;
}

IoModuleParseReport IoModuleLibrary::loadLibraryFolder(int location, ProgressHandler* progress)
{
    IoModuleParseReport report;
    if (location < User || location > System)
        return report;
    const QString path = folder(location);
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        static const char* const words[] = {"", QT_TRANSLATE_NOOP("IoModuleLibrary", "user"),
                                            QT_TRANSLATE_NOOP("IoModuleLibrary", "downloaded"),
                                            QT_TRANSLATE_NOOP("IoModuleLibrary", "system")};
        report.generalMessages.append(tr("Unable to find folder for %1 IO modules").arg(tr(words[location])));
        emit libraryChanged();
        return report;
    }
    const QStringList files = QDir(path).entryList(QDir::Files | QDir::Hidden);
    runStage(progress, files.size(), [&](qsizetype i) {
        const QString file = path + u'/' + files[i];
        const IoModuleImportResult result = importModuleFile(location, file);
        for (const QString& m : result.report.generalMessages)
            report.generalMessages.append(file + QStringLiteral(": ") + m);
        for (const auto& entry : result.report.folderMessages)
            report.folderMessages[file] = entry.second;
        if (result.uuid.isNull())
            return;
        auto found = m_libraryFiles.find(result.uuid);
        if (found == m_libraryFiles.end() || found->second.version < result.version)
            m_libraryFiles[result.uuid] = LibraryFile{location, file, result.version};
    });
    emit libraryChanged();
    return report;
}

IoModuleImportResult IoModuleLibrary::importModuleFile(int location, const QString& filePath)
{
    IoModuleImportResult result;
    const QFileInfo info(filePath);
    // Only regular ".iom" files of a readable size are opened; links are not followed out of
    // the library folder.
    const bool isIom = info.suffix().compare(QLatin1String(IoModulePackageFiles::IoModuleFileExtension),
                                             Qt::CaseInsensitive) == 0;
    QTemporaryDir temporary;
    bool ok = isIom && info.isFile() && !info.isSymLink() && info.size() <= MaxLibraryFileBytes
              && temporary.isValid();
    if (ok) {
        QFile file(filePath);
        IoModuleFile iom;
        ok = file.open(QIODevice::ReadOnly) && iom.read(&file) && iom.extractTo(temporary.path());
    }
    if (!ok) {
        result.report.generalMessages.append(tr("The file could not be read. The format may be invalid."));
        return result;
    }
    return importModuleFolder(temporary.path(), location, filePath, 0);
}

IoModuleImportResult IoModuleLibrary::importModuleFolder(const QString& folderPath, int location,
                                                         const QString& sourcePath, int flags)
{
    IoModuleImportResult result;
    IoModulePackage package(folderPath);
    package.load();
    const bool valid = package.isValid();
    if (!valid)
        result.report.folderMessages[folderPath] = messagesOf(package);

    auto finish = [&] {
        emit libraryChanged();
        return result;
    };
    if (!valid && !((flags & AcceptMessagesAtProjectLocation) && location == Project))
        return finish();
    if (m_projectFolder.isEmpty() || !QFileInfo(m_projectFolder).isDir()) {
        result.report.generalMessages.append(tr("Unable to find folder for IO modules in working directory"));
        return finish();
    }
    const QUuid uuid = package.module().package().uuid;
    if (uuid.isNull()) {
        // A package without a UUID cannot be given a folder of its own.
        result.report.generalMessages.append(tr("The file could not be read. The format may be invalid."));
        return finish();
    }
    result.uuid = uuid;
    result.version = package.module().package().version;

    const IoModuleLibraryEntry* existing = findEntry(uuid);
    const int moduleId = existing ? existing->moduleId : -1;
    if (existing && !(existing->location == Project && existing->moduleId != -1)) {
        const bool replace = (location == Project && (flags & ReplaceAtProjectLocation))
                             || existing->module.package().version < result.version;
        if (replace)
            removeModule(uuid);
    }
    const QString target = m_projectFolder + u'/' + folderName(uuid);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        result.report.generalMessages.append(
            tr("An IO module with uuid %1 already exists in the project").arg(uuid.toString(QUuid::WithoutBraces)));
        return finish();
    }
    if (!QDir().mkpath(target) || !package.copyTo(target, false)) {
        // No half-copied module folder is left behind.
        if (QFileInfo::exists(target))
            removePathRecursively(target, false);
        result.report.generalMessages.append(
            tr("The IO module was successfully parsed but could not be copied to the project working folder"));
        return finish();
    }
    if (!m_entries.count(uuid)) {
        IoModuleLibraryEntry entry;
        entry.module = package.module();
        entry.name = package.module().package().name;
        entry.uuid = uuid;
        entry.location = location;
        entry.moduleId = moduleId;
        entry.messages = messagesOf(package);
        if (!sourcePath.isEmpty() && QFileInfo::exists(sourcePath))
            entry.sourcePath = sourcePath;
        entry.module.setSourcePath(entry.sourcePath);
        insert(std::move(entry));
    }
    return finish();
}

IoModuleParseReport IoModuleLibrary::exportModule(const QUuid& uuid, const QString& targetPath)
{
    IoModuleParseReport report;
    const IoModuleLibraryEntry* entry = findEntry(uuid);
    if (!entry) {
        report.generalMessages.append(tr("Could not find the library file"));
        return report;
    }
    IoModuleFile iom;
    QSaveFile file(targetPath);
    const bool ok = iom.createFromDirectory(m_projectFolder + u'/' + folderName(uuid), true, entry->uuid)
                    && file.open(QIODevice::WriteOnly) && iom.write(&file) && file.commit();
    if (!ok)
        report.generalMessages.append(tr("Failed to save file. If it already exists, it might not be writable"));
    return report;
}

bool IoModuleLibrary::saveProjectModules(FileArchive& archive) const
{
    for (const IoModuleLibraryEntry* entry : entriesAt(Project)) {
        const QString path = moduleFolder(entry->uuid);
        // The archive adds the folder without following links, so nothing outside it is saved.
        if (path.isEmpty() || !archive.addFolderUnder(path, QLatin1String(ProjectFolderName)))
            return false;
    }
    return true;
}

QString IoModuleLibrary::moduleFolder(const QUuid& uuid) const
{
    if (m_projectFolder.isEmpty())
        return QString();
    const QString path = m_projectFolder + u'/' + folderName(uuid);
    return QFile::exists(path) ? path : QString();
}

const IoModuleLibraryEntry* IoModuleLibrary::findEntry(const QUuid& uuid) const
{
    const auto it = m_entries.find(uuid);
    return it == m_entries.end() ? nullptr : &it->second;
}

int IoModuleLibrary::location(const QUuid& uuid) const
{
    const IoModuleLibraryEntry* entry = findEntry(uuid);
    return entry ? entry->location : Unknown;
}

int IoModuleLibrary::libraryFileLocation(const QUuid& uuid) const
{
    const auto it = m_libraryFiles.find(uuid);
    return it == m_libraryFiles.end() ? int(Unknown) : it->second.location;
}

void IoModuleLibrary::setLocation(const QUuid& uuid, int location)
{
    const auto it = m_entries.find(uuid);
    if (it == m_entries.end() || it->second.location == location)
        return;
    it->second.location = location;
    it->second.order = m_nextOrder++;
    emit libraryChanged();
}

void IoModuleLibrary::erase(const QUuid& uuid)
{
    const auto it = m_entries.find(uuid);
    if (it == m_entries.end())
        return;
    const QString path = moduleFolder(uuid);
    if (!path.isEmpty())
        removePathRecursively(path, false);
    m_entries.erase(it);
}

void IoModuleLibrary::removeModule(const QUuid& uuid)
{
    erase(uuid);
    emit libraryChanged();
}

void IoModuleLibrary::removeProjectModule(const QUuid& uuid)
{
    erase(uuid);
    if (const auto it = m_libraryFiles.find(uuid); it != m_libraryFiles.end()) {
        const LibraryFile file = it->second;
        importModuleFile(file.location, file.path);
    }
    emit libraryChanged();
}

void IoModuleLibrary::insert(IoModuleLibraryEntry entry)
{
    entry.order = m_nextOrder++;
    const QUuid uuid = entry.uuid;
    m_entries.emplace(uuid, std::move(entry));
}

std::vector<const IoModuleLibraryEntry*> IoModuleLibrary::entriesAt(int location) const
{
    std::vector<const IoModuleLibraryEntry*> entries;
    for (const auto& [uuid, entry] : m_entries)
        if (entry.location == location)
            entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return entries;
}

std::vector<QUuid> IoModuleLibrary::uuids() const
{
    std::vector<QUuid> all;
    for (const auto& [uuid, entry] : m_entries)
        all.push_back(uuid);
    return all;
}

QIcon IoModuleLibrary::icon(const QUuid& uuid, const QString& iconFileName)
{
    const auto it = m_entries.find(uuid);
    if (it == m_entries.end())
        return m_defaultIcon;
    IoModuleLibraryEntry& entry = it->second;
    if (const auto cached = entry.iconCache.find(iconFileName); cached != entry.iconCache.end())
        return cached->second;
    const QString folderPath = moduleFolder(uuid);
    // Icon names come from the package: only names inside the module folder are opened.
    if (!iconFileName.isEmpty() && !folderPath.isEmpty() && IoModulePackageFiles::isPackageRelativeName(iconFileName)) {
        const QString plain = folderPath + u'/' + iconFileName;
        const QString scrambled = IoModulePackageFiles::scrambledFileName(plain);
        if (QFileInfo(plain).isFile()) {
            const QIcon loaded(plain);
            if (!loaded.isNull())
                return entry.iconCache[iconFileName] = loaded;
        } else if (QFileInfo(scrambled).isFile()) {
            QFile file(scrambled);
            BasicScrambledFile reader(&file);
            if (reader.openForReading()) {
                const QByteArray bytes = reader.readAll();
                reader.close();
                QPixmap pixmap;
                if (pixmap.loadFromData(bytes, QFileInfo(iconFileName).completeSuffix().toUtf8().constData()))
                    return entry.iconCache[iconFileName] = QIcon(pixmap);
            }
        }
    }
    return m_defaultIcon;
}

QIcon IoModuleLibrary::templateIcon(const IoMTypeKey& key)
{
    const auto tracker = Archive::ConstObjectPtr<IoMTypeTracker>(
        Archive::getObject(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId));
    if (!tracker)
        return QIcon();
    const quint32 moduleId = tracker->findType(key);
    if (moduleId == IoMTypeTracker::NoModule)
        return QIcon();
    const auto module = Archive::ConstObjectPtr<IoModule>(Archive::getObject(IoModule::ArrayId, moduleId));
    if (!module)
        return QIcon();
    const quint16 index = module->templateIndexOfType(key);
    const IoMTemplateList& templates = module->findTemplates(key.kind);
    // A stale record names no template: the module's icon stands in.
    if (index == IoModule::NoIndex || index >= templates.size())
        return icon(module->package().uuid, QString());
    return icon(module->package().uuid, templates[index].icon);
}

std::optional<bool> IoModuleLibrary::templateRateLimit(const IoMTypeKey& key) const
{
    const auto tracker = Archive::ConstObjectPtr<IoMTypeTracker>(
        Archive::getObjectInContext(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId));
    if (!tracker)
        return std::nullopt;
    const quint32 moduleId = tracker->findType(key);
    if (moduleId == IoMTypeTracker::NoModule)
        return std::nullopt;
    const auto module = Archive::ConstObjectPtr<IoModule>(Archive::getObjectInContext(IoModule::ArrayId, moduleId));
    if (!module)
        return std::nullopt;
    const quint16 index = module->templateIndexOfType(key);
    const IoModuleLibraryEntry* entry = findEntry(module->package().uuid);
    if (!entry || index == IoModule::NoIndex)
        return std::nullopt;
    const IoMTemplateList& templates = entry->module.findTemplates(key.kind);
    if (index >= templates.size())
        return std::nullopt;
    return templates[index].rateLimit;
}
