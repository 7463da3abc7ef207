#include "nimbet_core/ResourceManager.h"

#include "nimbet_core/Logging.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/io/FileArchive.h"
#include "os/FileUtils.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include <bit>

namespace {

namespace bmi = boost::multi_index;

struct ByKey {};
struct ByHash {};
struct ByInsertion {};

using RecordSet = bmi::multi_index_container<
    ResourceRecord,
    bmi::indexed_by<bmi::ordered_unique<bmi::tag<ByKey>, bmi::member<ResourceRecord, QUuid, &ResourceRecord::key>>,
                    bmi::ordered_non_unique<bmi::tag<ByHash>,
                                            bmi::member<ResourceRecord, QByteArray, &ResourceRecord::hash>>,
                    bmi::sequenced<bmi::tag<ByInsertion>>>>;

constexpr qint64 kFingerprintBytes = 1024 * 1024;
constexpr qint64 kCompareChunk = 256 * 1024;

bool sameContent(QIODevice& a, QIODevice& b)
{
    if (a.size() != b.size())
        return false;
    for (;;) {
        const QByteArray x = a.read(kCompareChunk);
        const QByteArray y = b.read(kCompareChunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            return !a.atEnd() || !b.atEnd() ? false : true;
    }
}

bool fileHasContent(const QString& path, const QString* otherPath, const QByteArray* data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (otherPath) {
        QFile other(*otherPath);
        return other.open(QIODevice::ReadOnly) && sameContent(file, other);
    }
    return data && file.size() == data->size() && file.readAll() == *data;
}

bool anyCount(const ResourceRecord& record, uint32_t mask)
{
    for (int bit = 0; bit < 32; ++bit)
        if ((mask & (1u << bit)) && record.useCounts[size_t(bit)] != 0)
            return true;
    return false;
}

} // namespace

struct ResourceManager::Store {
    RecordSet records;
};

ResourceManager::ResourceManager() : m_store(std::make_unique<Store>()) {}
ResourceManager::ResourceManager(const ResourceManager& other) : m_store(std::make_unique<Store>(*other.m_store)) {}
ResourceManager& ResourceManager::operator=(const ResourceManager& other)
{
    if (this != &other)
        m_store = std::make_unique<Store>(*other.m_store);
    return *this;
}
ResourceManager::~ResourceManager() = default;

QByteArray ResourceManager::contentHash(QIODevice* device)
{
    if (!device || !device->isOpen())
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 taken = 0;
    QByteArray block;
    while (taken < kFingerprintBytes) {
        block = device->read(std::min<qint64>(64 * 1024, kFingerprintBytes - taken));
        if (block.isEmpty())
            break;
        hash.addData(block);
        taken += block.size();
    }
    hash.addData(QByteArray::number(device->size()));
    return hash.result();
}

QByteArray ResourceManager::contentHash(const QString& filePath)
{
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return contentHash(&file);
}

QByteArray ResourceManager::contentHash(const QByteArray& data)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArrayView(data).first(std::min<qsizetype>(data.size(), kFingerprintBytes)));
    hash.addData(QByteArray::number(data.size()));
    return hash.result();
}

QString ResourceManager::storedFileName(const ResourceRecord& record) const
{
    const QString from = record.storedPath.isEmpty() ? record.sourcePath : record.storedPath;
    QString suffix = QString::fromUtf8(QFileInfo(from).completeSuffix().toLatin1());
    suffix.remove(u'?');
    const QString key = record.key.toString(QUuid::WithBraces);
    return suffix.isEmpty() ? key : key + u'.' + suffix;
}

const ResourceRecord* ResourceManager::record(const QUuid& key) const
{
    const auto& byKey = m_store->records.get<ByKey>();
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &*it;
}

std::vector<QUuid> ResourceManager::keys() const
{
    std::vector<QUuid> result;
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>())
        result.push_back(r.key);
    return result;
}

size_t ResourceManager::size() const { return m_store->records.size(); }

QString ResourceManager::resourcePath(const QUuid& key) const
{
    if (key.isNull())
        return QString();
    const ResourceRecord* r = record(key);
    if (!r)
        return QString();
    return r->storedPath.isEmpty() ? r->sourcePath : r->storedPath;
}

// A record whose content equals the file's or the bytes', found by fingerprint and confirmed
// by a full comparison: two files that share their first MiB and their size are not the same.
const ResourceRecord* ResourceManager::findSameContent(const QByteArray& hash, const QString* filePath,
                                                       const QByteArray* data) const
{
    const auto range = m_store->records.get<ByHash>().equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        const QString path = it->storedPath.isEmpty() ? it->sourcePath : it->storedPath;
        if (fileHasContent(path, filePath, data))
            return &*it;
    }
    return nullptr;
}

QUuid ResourceManager::addFileImpl(const QString& filePath, bool trusted)
{
    const QByteArray hash = contentHash(filePath);
    if (const ResourceRecord* same = hash.isEmpty() ? nullptr : findSameContent(hash, &filePath, nullptr)) {
        if (trusted && same->storedPath.isEmpty() && same->sourcePath == filePath)
            same->sourceTrusted = true;
        return same->key;
    }
    ResourceRecord r;
    r.key = QUuid::createUuid();
    r.sourcePath = filePath;
    r.hash = hash;
    r.sourceTrusted = trusted;
    m_store->records.get<ByInsertion>().push_back(r);
    return r.key;
}

QUuid ResourceManager::addFile(const QString& filePath) { return addFileImpl(filePath, true); }
QUuid ResourceManager::addProjectFile(const QString& filePath) { return addFileImpl(filePath, false); }

QUuid ResourceManager::addData(const QString& folder, const QByteArray& data)
{
    const QByteArray hash = contentHash(data);
    if (const ResourceRecord* same = findSameContent(hash, nullptr, &data))
        return same->key;
    ResourceRecord r;
    r.key = QUuid::createUuid();
    r.hash = hash;
    const QString path = QDir::cleanPath(folder + u'/' + storedFileName(r));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return QUuid();
    }
    r.storedPath = path;
    r.stored = true;
    m_store->records.get<ByInsertion>().push_back(r);
    return r.key;
}

std::pair<QUuid, int> ResourceManager::checkResource(uint32_t typeMask, const QUuid& key, const QString& sourcePath)
{
    if (key.isNull())
        return {key, Unchanged};
    const QByteArray hash = contentHash(sourcePath);
    if (hash.isEmpty())
        return {key, SourceUnreadable};
    const ResourceRecord* r = record(key);
    if (!r) {
        ResourceRecord fresh;
        fresh.key = key;
        fresh.sourcePath = sourcePath;
        fresh.hash = hash;
        fresh.typeMask = typeMask;
        fresh.sourceTrusted = false;
        m_store->records.get<ByInsertion>().push_back(fresh);
        return {key, NewlyRecorded};
    }
    if (r->hash != hash)
        return {key, SourceChanged};
    r->typeMask |= typeMask;
    return {key, Unchanged};
}

void ResourceManager::updateUse(const QUuid& key, uint32_t typeBit, bool used)
{
    if (key.isNull() || typeBit == 0)
        return;
    const ResourceRecord* r = record(key);
    if (!r)
        return;
    const size_t index = size_t(std::countr_zero(typeBit));
    if (used) {
        ++r->useCounts[index];
        r->typeMask |= typeBit;
    } else if (r->useCounts[index] > 0) {
        if (--r->useCounts[index] == 0)
            r->typeMask &= ~typeBit;
    }
}

bool ResourceManager::isUsed(const QUuid& key, uint32_t typeMask) const
{
    const ResourceRecord* r = record(key);
    return r && anyCount(*r, typeMask);
}

bool ResourceManager::hasStoredResources(uint32_t typeMask) const
{
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>())
        if (r.stored && anyCount(r, typeMask & r.typeMask))
            return true;
    return false;
}

bool ResourceManager::matchesFile(const QString& filePath, const QUuid& key) const
{
    const ResourceRecord* r = record(key);
    return r && r->hash == contentHash(filePath);
}

QUuid ResourceManager::findUuidByFile(const QString& filePath) const
{
    const QByteArray hash = contentHash(filePath);
    if (hash.isEmpty())
        return QUuid();
    const ResourceRecord* same = findSameContent(hash, &filePath, nullptr);
    return same ? same->key : QUuid();
}

void ResourceManager::setSourceTrusted(const QUuid& key, bool trusted)
{
    if (const ResourceRecord* r = record(key))
        r->sourceTrusted = trusted;
}

bool ResourceManager::isSourceTrusted(const QUuid& key) const
{
    const ResourceRecord* r = record(key);
    return r && r->sourceTrusted;
}

void ResourceManager::loadFolder(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& info : files) {
        if (info.isSymLink())
            continue; // a stored copy is never a link to somewhere else
        const QUuid key = QUuid::fromString(info.fileName().section(u'.', 0, 0));
        if (key.isNull() || record(key))
            continue;
        ResourceRecord r;
        r.key = key;
        r.storedPath = QDir::cleanPath(folder + u'/' + info.fileName());
        r.hash = contentHash(r.storedPath);
        r.stored = true;
        m_store->records.get<ByInsertion>().push_back(r);
    }
}

QStringList ResourceManager::storeResources(const QString& folder, uint32_t typeMask)
{
    QStringList notStored;
    bool folderReady = QFileInfo(folder).isDir();
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>()) {
        if (!(r.typeMask & typeMask)) {
            if (!r.storedPath.isEmpty())
                r.stored = false;
            continue;
        }
        if (!r.storedPath.isEmpty() || !anyCount(r, typeMask))
            continue;
        if (!r.sourceTrusted) {
            notStored.append(r.sourcePath);
            continue;
        }
        if (!folderReady) {
            if (!QDir().mkpath(folder)) {
                // Nothing further can be stored; say which resources stay outside the project.
                for (const ResourceRecord& rest : m_store->records.get<ByInsertion>())
                    if ((rest.typeMask & typeMask) && rest.storedPath.isEmpty() && anyCount(rest, typeMask))
                        notStored.append(rest.sourcePath);
                notStored.removeDuplicates();
                return notStored;
            }
            folderReady = true;
        }
        const QString target = QDir::cleanPath(folder + u'/' + storedFileName(r));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            QFile::remove(target);
        if (QFile::copy(r.sourcePath, target)) {
            r.sourcePath.clear();
            r.storedPath = target;
            r.stored = true;
        } else {
            notStored.append(r.sourcePath);
        }
    }
    return notStored;
}

bool ResourceManager::writeToArchive(FileArchive& archive, QString prefix, uint32_t typeMask,
                                     const std::set<QUuid>& include, const std::set<QUuid>& leaveEmpty,
                                     ProgressHandler* progress, QStringList* skipped)
{
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    std::vector<std::pair<QString, QString>> queue; // (file, entry name)
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>()) {
        const bool wanted = include.count(r.key) || ((r.typeMask & typeMask) && anyCount(r, typeMask));
        if (!wanted)
            continue;
        const QString entry = prefix + storedFileName(r);
        if (leaveEmpty.count(r.key)) {
            if (!archive.addEmptyFile(entry))
                return false;
            continue;
        }
        if (r.storedPath.isEmpty() && !r.sourceTrusted) {
            if (skipped)
                skipped->append(r.sourcePath);
            continue;
        }
        queue.emplace_back(r.storedPath.isEmpty() ? r.sourcePath : r.storedPath, entry);
    }
    if (queue.empty())
        return true;
    if (progress)
        progress->beginStage(queue.size());
    ScopedProgressStage stage(progress);
    uint64_t done = 0;
    for (const auto& [file, entry] : queue) {
        if (!archive.addPath(file, entry)) {
            const int error = FileArchive::lastError();
            // A source that cannot be read leaves no entry; anything else broke the archive.
            if (error != FileArchive::BadPath && error != FileArchive::OpenFailed)
                return false;
            if (skipped)
                skipped->append(file);
        }
        ++done;
        if (progress) {
            if (progress->isCancelRequested())
                return false;
            progress->setProgress(std::min<uint64_t>(done, queue.size() - 1));
        }
    }
    return true;
}

QString ResourceManager::exportResource(const QString& folder, const QUuid& key, const QString& wantedSourcePath) const
{
    if (key.isNull())
        return QString();
    const ResourceRecord* r = record(key);
    if (!r || !r->stored)
        return QString();
    QString target;
    if (!wantedSourcePath.isEmpty()) {
        const QFileInfo wanted(wantedSourcePath);
        target = QDir(folder).absoluteFilePath(uniqueFilePath(wanted.baseName(), wanted.completeSuffix(), folder));
    } else {
        target = QDir(folder).absoluteFilePath(storedFileName(*r));
        if (QFileInfo::exists(target))
            return target;
    }
    const QString from = r->storedPath.isEmpty() ? r->sourcePath : r->storedPath;
    return QFile::copy(from, target) ? target : QString();
}

void ResourceManager::relocate(const QString& oldFolder, const QString& newFolder)
{
    const QString from = QDir::cleanPath(oldFolder);
    const QString to = QDir::cleanPath(newFolder);
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>())
        if (!r.storedPath.isEmpty() && r.storedPath.startsWith(from + u'/'))
            r.storedPath = to + r.storedPath.mid(from.size());
}

std::set<QUuid> ResourceManager::storedUuids() const
{
    std::set<QUuid> result;
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>())
        if (r.stored)
            result.insert(r.key);
    return result;
}

void ResourceManager::clear()
{
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>())
        if (!r.storedPath.isEmpty() && !r.stored)
            QFile::remove(r.storedPath);
    m_store->records.clear();
}

void ResourceManager::dump() const
{
    _gDebugPrint("RESOURCE +++++ ResourceManager contents");
    for (const ResourceRecord& r : m_store->records.get<ByInsertion>()) {
        _gDebugPrint("RESOURCE    Key: %s", qPrintable(r.key.toString(QUuid::WithBraces)));
        _gDebugPrint("           Hash: %s", r.hash.toBase64().constData());
        _gDebugPrint("  Absolute path: %s", qPrintable(r.sourcePath));
        _gDebugPrint("  Relative path: %s", qPrintable(r.storedPath));
        _gDebugPrint("      Type mask: %x", r.typeMask);
    }
}
