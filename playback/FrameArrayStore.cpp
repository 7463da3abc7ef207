#include "playback/FrameArrayStore.h"

#include "programming/FrameArray.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cstring>

namespace FrameArrayStore {

namespace {

using IdentifierCache = std::map<QUuid, std::shared_ptr<MappedFile>>;

// Process-wide, from start-up to exit. Function statics so that references dropped during exit
// still find the lock.
QMutex& storeLock()
{
    static QMutex lock;
    return lock;
}
std::map<quint32, Entry>& registry()
{
    static std::map<quint32, Entry> entries;
    return entries;
}
IdentifierCache& identifierCache()
{
    static IdentifierCache cache;
    return cache;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < SlotCount;
}

QString deletedPath(const QString& folder, const QUuid& id, bool filtered)
{
    return folder + id.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".dffa") : QStringLiteral(".dfa"));
}

void renameFiles(const Entry& entry, const QString& folder, bool toDeleted)
{
    auto move = [&](const QUuid& id, bool filtered) {
        if (id.isNull())
            return;
        const QString live = filePath(folder, id, filtered);
        const QString deleted = deletedPath(folder, id, filtered);
        if (toDeleted)
            QFile::rename(live, deleted);
        else
            QFile::rename(deleted, live);
    };
    move(entry.main, false);
    for (const QUuid& id : entry.slotIds)
        move(id, true);
}

Reference makeReference(const std::shared_ptr<MappedFile>& file)
{
    return std::make_shared<MappedFileRef>(file);
}

} // namespace

QString filePath(const QString& folder, const QUuid& id, bool filtered)
{
    return folder + id.toString(QUuid::WithBraces) + (filtered ? QStringLiteral(".ffa") : QStringLiteral(".fa"));
}

void initialise() {}

void clear(bool keepRegistry)
{
    // The maps are emptied outside the lock's scope of their destructors: a MappedFile that only
    // the registry held closes without needing the lock.
    std::map<quint32, Entry> dropped;
    IdentifierCache droppedCache;
    {
        QMutexLocker locker(&storeLock());
        if (!keepRegistry)
            dropped.swap(registry());
        droppedCache.swap(identifierCache());
    }
}

Reference openForPlayback(quint32 number, const QString& folder, qint32 slot, int databaseId)
{
    if (slot != MainArray && !validSlot(slot))
        return {};
    QMutexLocker locker(&storeLock());
    auto& entries = registry();
    auto found = entries.find(number);
    if (slot != MainArray) {
        // A slot's filtered file is opened on its own; the entry's file is the main array.
        QUuid id;
        if (found != entries.end()) {
            id = found->second.slotIds[std::size_t(slot)];
        } else {
            const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, number, databaseId));
            if (array)
                id = array->getUuid(slot);
        }
        auto file = std::make_shared<MappedFile>();
        if (!file->openRead(folder, id, true))
            return {};
        return makeReference(file);
    }
    if (found != entries.end()) {
        Entry& entry = found->second;
        if (!entry.file)
            entry.file = std::make_shared<MappedFile>();
        if (!entry.file->openRead(folder, entry.main))
            return {};
        return makeReference(entry.file);
    }
    const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, number, databaseId));
    if (!array)
        return {};
    const QUuid id = array->getUuid(MainArray);
    auto file = std::make_shared<MappedFile>();
    if (!file->openRead(folder, id))
        return {};
    Entry entry;
    entry.main = id;
    entry.file = file;
    entries.emplace(number, std::move(entry));
    return makeReference(file);
}

Reference openByIdentifier(const QString& folder, const QUuid& id)
{
    QMutexLocker locker(&storeLock());
    auto& cache = identifierCache();
    auto found = cache.find(id);
    if (found != cache.end()) {
        if (!found->second->openRead(folder, id))
            return {};
        return makeReference(found->second);
    }
    auto file = std::make_shared<MappedFile>();
    if (!file->openRead(folder, id))
        return {};
    cache.emplace(id, file);
    return makeReference(file);
}

int create(quint32 number, const QString& folder, const QUuid& id, quint32 width, quint32 frames, Reference& out)
{
    if (out || id.isNull())
        return -1;
    QMutexLocker locker(&storeLock());
    auto& entries = registry();
    auto found = entries.find(number);
    const bool built = QFile::exists(filePath(folder, id, false));
    if (found == entries.end()) {
        auto file = std::make_shared<MappedFile>();
        Entry entry;
        entry.main = id;
        entry.file = file;
        if (built) {
            entries.emplace(number, std::move(entry));
            return 0;
        }
        if (!file->create(folder, id, width, frames, false))
            return -1;
        entries.emplace(number, std::move(entry));
        if (file->openCount() == 0)
            return 0;
        out = makeReference(file);
        return 1;
    }
    Entry& entry = found->second;
    if (!entry.file)
        entry.file = std::make_shared<MappedFile>();
    // An earlier build of this number still writes: its identifier and file stay as they are.
    if (entry.file->openCount() < 0)
        return -1;
    if (entry.main == id && built)
        return 0;
    if (entry.main != id) {
        if (entry.file->openCount() > 0) {
            // Readers keep the old frames; the old file goes when the last of them lets go.
            entry.file->setRemoveOnClose(true);
            entry.file = std::make_shared<MappedFile>();
        } else if (!entry.main.isNull()) {
            QFile::remove(filePath(folder, entry.main, false));
        }
        entry.main = id;
    }
    if (!entry.file->create(folder, id, width, frames, false))
        return -1;
    if (entry.file->openCount() == 0)
        return 0;
    out = makeReference(entry.file);
    return 1;
}

void completeWrite(const Reference& ref)
{
    if (!ref || ref->file() == nullptr)
        return;
    QMutexLocker locker(&storeLock());
    if (ref->file()->openCount() < 0)
        ref->file()->markComplete();
}

void markDeleted(quint32 number, const QString& folder)
{
    QMutexLocker locker(&storeLock());
    auto found = registry().find(number);
    if (found != registry().end())
        renameFiles(found->second, folder, true);
}

void restoreDeleted(quint32 number, const QString& folder)
{
    QMutexLocker locker(&storeLock());
    auto found = registry().find(number);
    if (found != registry().end())
        renameFiles(found->second, folder, false);
}

bool filterByRanges(quint32 number, const QString& folder, const QUuid& id, int slot, quint32 width,
                    const std::map<quint32, quint32>& ranges)
{
    if (!validSlot(slot) || id.isNull())
        return false;
    QMutexLocker locker(&storeLock());
    auto found = registry().find(number);
    if (found == registry().end())
        return false;
    Entry& entry = found->second;
    QUuid& slotId = entry.slotIds[std::size_t(slot)];
    if (QFile::exists(filePath(folder, id, true))) {
        slotId = id;
        return true;
    }
    if (!entry.file)
        entry.file = std::make_shared<MappedFile>();
    MappedFile& source = *entry.file;
    if (!source.openRead(folder, entry.main))
        return false;

    // Every destination frame is exactly the ranges of its source frame laid end to end.
    const quint64 stride = source.frameStride();
    quint64 total = 0;
    for (const auto& [offset, length] : ranges) {
        if (quint64(offset) + length > stride) {
            source.release();
            return false;
        }
        total += length;
    }
    if (total != width) {
        source.release();
        return false;
    }

    if (!slotId.isNull())
        QFile::remove(filePath(folder, slotId, true));
    slotId = id;

    const quint32 frames = source.frameCount();
    MappedFile target;
    if (!target.create(folder, id, width, frames, true)) {
        source.release();
        return false;
    }
    if (target.openCount() < 0) {
        const uchar* from = source.mapping() + MappedFile::HeaderSize;
        const uchar* sourceEnd = from + source.dataSize();
        uchar* to = target.writableMapping() + MappedFile::HeaderSize;
        uchar* targetEnd = to + target.dataSize();
        for (quint32 frame = 0; frame < frames && stride != 0 && quint64(sourceEnd - from) >= stride; ++frame) {
            for (const auto& [offset, length] : ranges) {
                // The target is capped in size like every frame array: frames past it are left out.
                if (quint64(targetEnd - to) < length)
                    break;
                std::memcpy(to, from + offset, length);
                to += length;
            }
            from += stride;
        }
        target.markComplete();
        target.release();
    }
    source.release();
    return true;
}

std::map<quint32, quint32> selectionRanges(const std::vector<std::vector<quint32>>& pixelFixtures,
                                           const boost::dynamic_bitset<>& fixtures, quint32& width)
{
    std::map<quint32, quint32> ranges;
    quint32 selected = 0;
    qint64 previous = -2;
    quint32 rangeStart = 0;
    for (std::size_t k = 0; k < pixelFixtures.size(); ++k) {
        bool chosen = false;
        for (quint32 fixture : pixelFixtures[k]) {
            if (fixture < fixtures.size() && fixtures.test(fixture)) {
                chosen = true;
                break;
            }
        }
        if (!chosen)
            continue;
        ++selected;
        if (qint64(k) == previous + 1) {
            ranges[rangeStart] += 3;
        } else {
            rangeStart = quint32(3 * k);
            ranges[rangeStart] = 3;
        }
        previous = qint64(k);
    }
    width = 3 * selected;
    return ranges;
}

bool filterBySelection(quint32 number, const QString& folder, const QUuid& id, int slot,
                       const std::vector<std::vector<quint32>>& pixelFixtures, const boost::dynamic_bitset<>& fixtures)
{
    quint32 width = 0;
    const auto ranges = selectionRanges(pixelFixtures, fixtures, width);
    return filterByRanges(number, folder, id, slot, width, ranges);
}

void removeFiltered(quint32 number, const QString& folder, int slot)
{
    if (!validSlot(slot))
        return;
    QMutexLocker locker(&storeLock());
    auto found = registry().find(number);
    if (found == registry().end())
        return;
    QUuid& slotId = found->second.slotIds[std::size_t(slot)];
    if (!slotId.isNull())
        QFile::remove(filePath(folder, slotId, true));
    slotId = QUuid();
}

void removeByIdentifier(const QString& folder, const QUuid& id)
{
    if (!id.isNull())
        QFile::remove(filePath(folder, id, false));
}

void writePixel(const Reference& ref, quint32 pixel, quint32 frame, quint8 b0, quint8 b1, quint8 b2)
{
    const MappedFile* file = ref ? ref->file() : nullptr;
    uchar* data = file ? file->writableMapping() : nullptr;
    if (data == nullptr)
        return;
    const quint64 at = 3 * quint64(pixel);
    const quint64 stride = file->frameStride();
    if (at + 3 > stride || frame >= file->frameCount())
        return;
    const quint64 offset = quint64(frame) * stride + at;
    if (offset + 3 > quint64(file->dataSize()))
        return;
    uchar* p = data + MappedFile::HeaderSize + offset;
    p[0] = b0;
    p[1] = b1;
    p[2] = b2;
}

void writeBytes(const Reference& ref, quint32 frame, quint32 offset, quint32 length, const quint8* bytes)
{
    const MappedFile* file = ref ? ref->file() : nullptr;
    uchar* data = file ? file->writableMapping() : nullptr;
    if (data == nullptr || bytes == nullptr)
        return;
    const quint64 stride = file->frameStride();
    if (offset >= stride || frame >= file->frameCount())
        return;
    const quint64 at = quint64(frame) * stride + offset;
    if (at + length > quint64(file->dataSize()))
        return;
    std::memcpy(data + MappedFile::HeaderSize + at, bytes, length);
}

std::unique_ptr<Entry> entry(quint32 number)
{
    QMutexLocker locker(&storeLock());
    auto found = registry().find(number);
    if (found == registry().end())
        return nullptr;
    return std::make_unique<Entry>(found->second);
}

void releaseReference(MappedFile& file)
{
    QMutexLocker locker(&storeLock());
    file.release();
}

} // namespace FrameArrayStore
