// Loading and saving a database: the folder form (a header file and one file, or a folder of
// chunk files, per array) and the single-file form, saving copies, and the file side of
// autosave. Every file is written beside its target and renamed over it, so a failed save
// leaves the previous file intact.

#include "archive/ArchiveException.h"
#include "archive/BinaryStream.h"
#include "archive/ClassRegistry.h"
#include "archive/Database.h"
#include "archive/Stream.h"
#include "archive/TextStream.h"

#include "nimbet_core/ProgressHandler.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <stdexcept>

namespace Archive {

namespace {

constexpr int CODE_NULL = 18;
constexpr int CODE_OLD_DATABASE = 50;
constexpr int CODE_ARRAY = 51;
constexpr int CODE_SLOT = 52;
constexpr int CODE_DATABASE = 56;
constexpr quint32 END_OF_ARRAYS = 0xFFFFFFFFu;

// A file written under a temporary name in the target's folder and renamed over the target once
// it is complete.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target) : m_target(target)
    {
        const QFileInfo info(target);
        QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open())
            throw std::runtime_error("Unable to open file");
        m_temp = temp.fileName();
        temp.close();
        const QFile::Permissions keep = info.exists()
            ? QFile::permissions(target)
            : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup |
               QFile::ReadOther);
        QFile::setPermissions(m_temp, keep);
    }
    ~ReplacingFile()
    {
        if (!m_done)
            QFile::remove(m_temp);
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const QString& tempPath() const { return m_temp; }
    void commit()
    {
        if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
            throw std::runtime_error("Error writing to file");
        m_done = true;
    }

private:
    QString m_target;
    QString m_temp;
    bool m_done = false;
};

// An output stream of either form on a replacing file.
class OutFile {
public:
    OutFile(const QString& target, bool binary, quint16 version, const QByteArray* header)
        : m_file(target)
    {
        if (binary) {
            auto s = std::make_unique<BinaryOutStream>(version);
            s->open(m_file.tempPath(), header);
            m_binary = s.get();
            m_stream = std::move(s);
        } else {
            auto s = std::make_unique<TextOutStream>(version);
            s->open(m_file.tempPath(), header);
            m_text = s.get();
            m_stream = std::move(s);
        }
    }
    OutStream& stream() { return *m_stream; }
    // Closes the stream (reporting its write errors) and puts the file in place.
    void finish()
    {
        if (m_binary)
            m_binary->close();
        else
            m_text->close();
        m_file.commit();
    }

private:
    ReplacingFile m_file;
    std::unique_ptr<OutStream> m_stream;
    BinaryOutStream* m_binary = nullptr;
    TextOutStream* m_text = nullptr;
};

std::unique_ptr<InStream> openIn(const QString& path, bool binary, quint16 version, QByteArray* header)
{
    if (binary) {
        auto s = std::make_unique<BinaryInStream>();
        s->open(path, version, header);
        return s;
    }
    auto s = std::make_unique<TextInStream>();
    s->open(path, version, header);
    return s;
}

QString chunkName(quint64 first, quint32 chunkSize)
{
    if (chunkSize == 1)
        return QString::number(first);
    return QStringLiteral("%1-%2").arg(first).arg(first + chunkSize - 1);
}

// Parses a decimal number of at most 32 bits.
bool parseNumber(const QString& text, quint32& value)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    value = static_cast<quint32>(v);
    return true;
}

} // namespace

// The file side of a database, with access to its arrays' slotTotal and the load bookkeeping.
class DatabaseFiles {
public:
    static void writeArrayRecord(Database& db, OutStream& out, ObjectArray& a, quint32 first, quint32 last)
    {
        out.openTag(CODE_ARRAY, true);
        out << quint32(last - first);
        if (db.m_callbacks.arraySaving)
            db.m_callbacks.arraySaving(db.m_databaseId, a.arrayId(), last - first);
        for (quint32 id = first; id < last; ++id) {
            const ObjectSlot s = a.slotAt(id);
            out.openTag(CODE_SLOT, true);
            if (db.m_callbacks.objectSaving)
                db.m_callbacks.objectSaving(db.m_databaseId, a.arrayId(), id);
            out << quint32(id) << quint32(s.sequence) << quint32(s.stamp);
            if (s.hasObject()) {
                const int code = static_cast<int>(s.object->typeId());
                out.openTag(code, true);
                s.object->write(out);
                out.closeTag(code);
            } else {
                out.openTag(CODE_NULL, false);
                out.closeTag(CODE_NULL);
            }
            out.closeTag(CODE_SLOT);
        }
        out.closeTag(CODE_ARRAY);
    }

    // Reads one array record whose slotTotal lie in [base, base + limit).
    static void readArrayRecord(Database& db, InStream& in, ObjectArray& a, quint16 expectedVersion, quint64 base,
                                quint64 limit)
    {
        in.setContextValue(1, QVariant::fromValue(a.arrayId()));
        in.openTag(CODE_ARRAY);
        quint32 count = 0;
        in >> count;
        if (count > limit)
            throw std::runtime_error("Array record holds too many slotTotal");
        const quint64 highest = a.idAllocator().highestId();
        qint64 previous = -1;
        for (quint32 k = 0; k < count; ++k) {
            in.openTag(CODE_SLOT);
            quint32 id = 0, sequence = 0, stamp = 0;
            in >> id >> sequence >> stamp;
            // Slots come in rising order, inside the record's own range and the array's capacity.
            if (qint64(id) <= previous || id < base || id >= base + count || id > highest || id == INVALID_OBJECT)
                throw std::runtime_error("Object id out of range");
            previous = id;
            in.setContextValue(0, QVariant::fromValue(id));
            std::shared_ptr<ObjectBase> object;
            const int code = in.peekTag();
            if (code == CODE_NULL) {
                in.openTag(CODE_NULL);
                in.closeTag(CODE_NULL);
            } else {
                object.reset(DirectoryTransponderBase::createObject(code));
                if (!object)
                    throw std::runtime_error("Unable to make object");
                in.openTag(code);
                object->read(in);
                in.closeTag(code);
            }
            in.setContextValue(0, QVariant());
            in.checkRead(); // a record cut short reads as zeros; refuse it here
            if (object) {
                a.loadObject(id, std::move(object), sequence, stamp, in.version() != expectedVersion);
            } else {
                if (a.slotAt(id).hasObject())
                    throw archive_exception(9, id, a.arrayId(), db.m_databaseId);
                a.loadEmptySlot(id, sequence, stamp);
            }
            in.closeTag(CODE_SLOT);
        }
        in.closeTag(CODE_ARRAY);
        in.checkRead();
        in.setContextValue(1, QVariant());
    }

    static quint64 arrayLimit(const ObjectArray& a)
    {
        const quint32 highest = a.idAllocator().highestId();
        return highest == 0xFFFFFFFFu ? quint64(0xFFFFFFFFu) : quint64(highest) + 1;
    }

    static void loadArrayFromFolder(Database& db, ObjectArray& a, const QString& folder, DatabaseLoadRequest& request)
    {
        if (a.isNeverStored())
            return;
        const QString p = folder + QLatin1Char('/') + a.folderName();
        const QFileInfo info(p);
        auto raiseVersion = [&](const InStream& in) {
            if (in.version() > request.versionFound)
                request.versionFound = in.version();
        };
        if (info.isDir()) {
            QDir dir(p);
            const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
            QStringList entries =
                dir.entryList(QStringList{QStringLiteral("*.") + db.m_binaryExtension}, QDir::Files, order);
            bool binary = true;
            if (entries.isEmpty()) {
                entries = dir.entryList(QStringList{QStringLiteral("*.") + db.m_textExtension}, QDir::Files, order);
                binary = false;
            }
            if (entries.isEmpty())
                return; // no files: the array keeps the form its table entry gives it
            a.setBinary(binary);
            // The chunk size comes from the first name, "A-B" or "A"; it must give every id of
            // the array a chunk, or later saves would lose data.
            const QString firstStem = entries.first().section(QLatin1Char('.'), 0, 0);
            quint32 chunk = 1;
            if (firstStem.contains(QLatin1Char('-'))) {
                quint32 from = 0, to = 0;
                if (!parseNumber(firstStem.section(QLatin1Char('-'), 0, 0), from) ||
                    !parseNumber(firstStem.section(QLatin1Char('-'), 1), to) || to < from)
                    throw std::runtime_error("Bad chunk file name");
                const quint64 size = quint64(to) - from + 1;
                if (size > std::min<quint64>(arrayLimit(a), CHUNK_NEVER_STORED - 1))
                    throw std::runtime_error("Bad chunk size");
                chunk = static_cast<quint32>(size);
            }
            a.setChunkSize(chunk);
            for (const QString& entry : std::as_const(entries)) {
                const QString stem = entry.section(QLatin1Char('.'), 0, 0);
                quint32 first = 0;
                const QString firstText = stem.section(QLatin1Char('-'), 0, 0);
                if (!parseNumber(firstText, first) || first % chunk != 0 || quint64(first) >= arrayLimit(a) ||
                    entry != chunkName(first, chunk) + QLatin1Char('.') + (binary ? db.m_binaryExtension
                                                                                   : db.m_textExtension))
                    throw std::runtime_error("Bad chunk file name");
                auto in = openIn(dir.filePath(entry), binary, request.expectedVersion, nullptr);
                in->setContextValue(2, request.context);
                readArrayRecord(db, *in, a, request.expectedVersion, first, chunk);
                raiseVersion(*in);
            }
            return;
        }
        const QString binaryFile = p + QLatin1Char('.') + db.m_binaryExtension;
        const QString textFile = p + QLatin1Char('.') + db.m_textExtension;
        bool binary;
        QString file;
        if (QFileInfo(binaryFile).isFile()) {
            binary = true;
            file = binaryFile;
        } else if (QFileInfo(textFile).isFile()) {
            binary = false;
            file = textFile;
        } else {
            return;
        }
        a.setBinary(binary);
        auto in = openIn(file, binary, request.expectedVersion, nullptr);
        in->setContextValue(2, request.context);
        readArrayRecord(db, *in, a, request.expectedVersion, 0, arrayLimit(a));
        raiseVersion(*in);
    }

    static void loadSingleFile(Database& db, DatabaseLoadRequest& request)
    {
        const QString suffix = QFileInfo(request.path).suffix();
        bool binary;
        if (suffix == db.m_binaryExtension)
            binary = true;
        else if (suffix == db.m_textExtension)
            binary = false;
        else
            throw archive_exception(5, INVALID_OBJECT, 0xFFFFFFFFu, db.m_databaseId);
        db.m_binaryStreams = binary;
        auto in = openIn(request.path, binary, request.expectedVersion, &request.applicationHeader);
        request.versionFound = in->version();
        int outer = CODE_DATABASE;
        QUuid uuid, second;
        if (in->peekTag() == CODE_OLD_DATABASE) {
            outer = CODE_OLD_DATABASE;
            in->openTag(outer);
            *in >> uuid;
        } else {
            in->openTag(outer);
            *in >> uuid >> second;
        }
        db.setIdentity(uuid, second);
        in->setContextValue(2, request.context);
        db.m_singleFile = true;
        quint32 done = 0;
        while (true) {
            quint32 arrayId = 0;
            *in >> arrayId;
            if (arrayId == END_OF_ARRAYS)
                break;
            ObjectArray* a = db.array(arrayId);
            if (!a)
                throw archive_exception(6, INVALID_OBJECT, arrayId, db.m_databaseId);
            if (request.progress)
                request.progress->setProgress(done);
            ++done;
            if (a->isNeverStored())
                continue;
            readArrayRecord(db, *in, *a, request.expectedVersion, 0, arrayLimit(*a));
        }
        in->closeTag(outer);
    }

    static void loadFolder(Database& db, DatabaseLoadRequest& request)
    {
        const QString headerPath = request.path + QLatin1Char('/') + db.m_headerFileName;
        if (!QFileInfo(headerPath).isFile())
            throw archive_exception(5, INVALID_OBJECT, 0xFFFFFFFFu, db.m_databaseId);
        QFile header(headerPath);
        if (!header.open(QIODevice::ReadOnly))
            throw archive_exception(5, INVALID_OBJECT, 0xFFFFFFFFu, db.m_databaseId);
        QDataStream ds(&header);
        QByteArray applicationHeader;
        QUuid uuid;
        ds >> applicationHeader >> uuid;
        if (ds.status() != QDataStream::Ok || uuid.isNull())
            throw archive_exception(5, INVALID_OBJECT, 0xFFFFFFFFu, db.m_databaseId);
        request.applicationHeader = applicationHeader;
        QUuid second;
        if (!ds.atEnd()) {
            ds >> second;
            if (ds.status() != QDataStream::Ok)
                second = QUuid();
        }
        db.setIdentity(uuid, second);
        header.close();
        db.m_singleFile = false;
        quint32 done = 0;
        for (ArrayId id : db.m_arrayOrder) {
            if (request.progress)
                request.progress->setProgress(done);
            ++done;
            if (ObjectArray* a = db.array(id))
                loadArrayFromFolder(db, *a, request.path, request);
        }
    }

    // Saves one array into a folder (file per array or chunk files).
    static void saveArrayToFolder(Database& db, ObjectArray& a, const QString& folder, quint16 version, bool force)
    {
        if (a.isNeverStored())
            return;
        if (!force && !a.anyDirty())
            return;
        const bool binary = a.isBinary();
        const QString ext = binary ? db.m_binaryExtension : db.m_textExtension;
        const quint32 chunk = a.chunkSize();
        const quint32 slotTotal = a.slotCount();
        if (chunk > 0) {
            const QString sub = folder + QLatin1Char('/') + a.folderName();
            if (!QDir().mkpath(sub) || !QFileInfo(sub).isDir())
                throw std::runtime_error("Unable to make folder");
            for (quint64 h = 0; h < slotTotal; h += chunk) {
                const quint32 last = static_cast<quint32>(std::min<quint64>(h + chunk, slotTotal));
                if (!force && !a.anyDirtyIn(static_cast<quint32>(h), last))
                    continue;
                OutFile out(sub + QLatin1Char('/') + chunkName(h, chunk) + QLatin1Char('.') + ext, binary, version,
                            nullptr);
                writeArrayRecord(db, out.stream(), a, static_cast<quint32>(h), last);
                out.finish();
            }
        } else {
            OutFile out(folder + QLatin1Char('/') + a.folderName() + QLatin1Char('.') + ext, binary, version, nullptr);
            writeArrayRecord(db, out.stream(), a, 0, slotTotal);
            out.finish();
        }
        if (!force)
            a.clearDirty();
    }

    static void writeHeaderFile(Database& db, const QString& folder, const QUuid& uuid, const QUuid& second)
    {
        ReplacingFile target(folder + QLatin1Char('/') + db.m_headerFileName);
        QFile f(target.tempPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("Unable to open file");
        QDataStream ds(&f);
        ds << db.m_applicationHeader << uuid << second;
        if (ds.status() != QDataStream::Ok || !f.flush())
            throw std::runtime_error("Error writing to file");
        f.close();
        if (f.error() != QFileDevice::NoError)
            throw std::runtime_error("Error writing to file");
        target.commit();
    }

    static void writeSingleFile(Database& db, const QString& path, bool binary, quint16 version, const QUuid& uuid,
                                const QUuid& second, bool force)
    {
        OutFile out(path, binary, version, &db.m_applicationHeader);
        OutStream& s = out.stream();
        s.openTag(CODE_DATABASE, true);
        s << uuid << second;
        for (ArrayId id : db.m_arrayOrder) {
            ObjectArray* a = db.array(id);
            if (!a)
                continue;
            s << quint32(id);
            if (a->isNeverStored())
                continue;
            const quint32 word = a->storageWord();
            a->setBinary(binary);
            writeArrayRecord(db, s, *a, 0, a->slotCount());
            a->setStorageWord(word);
        }
        s << END_OF_ARRAYS;
        s.closeTag(CODE_DATABASE);
        out.finish();
        if (!force)
            for (ArrayId id : db.m_arrayOrder)
                if (ObjectArray* a = db.array(id))
                    a->clearDirty();
    }
};

void Database::load(DatabaseLoadRequest& request)
{
    if (!m_initialised)
        fail(4, INVALID_OBJECT, 0xFFFFFFFFu);
    std::lock_guard e(m_editLock);
    std::lock_guard s(m_saveLock);
    std::lock_guard n(m_notificationLock);
    std::lock_guard r(m_readLock);
    setPathAndHeader(request.path, request.applicationHeader);
    if (request.openExisting) {
        if (!QFileInfo::exists(request.path))
            fail(5, INVALID_OBJECT, 0xFFFFFFFFu);
        if (request.progress)
            request.progress->beginStage(static_cast<quint64>(m_arrayOrder.size()), 0);
        try {
            if (QFileInfo(request.path).isFile())
                DatabaseFiles::loadSingleFile(*this, request);
            else
                DatabaseFiles::loadFolder(*this, request);
        } catch (const version_exception&) {
            if (request.progress)
                request.progress->endStage();
            throw;
        } catch (const std::runtime_error&) {
            if (request.progress)
                request.progress->endStage();
            fail(5, INVALID_OBJECT, 0xFFFFFFFFu);
        }
        if (request.progress)
            request.progress->endStage();
    } else {
        if (QFileInfo::exists(request.path))
            fail(5, INVALID_OBJECT, 0xFFFFFFFFu);
        setFirstUuid(QUuid::createUuid());
        markModified();
    }
    if (request.callbacks)
        m_callbacks = *request.callbacks;
}

void Database::save(int flags)
{
    if (!m_initialised)
        fail(4, INVALID_OBJECT, 0xFFFFFFFFu);
    const bool force = (flags & SAVE_FORCE) != 0;
    std::lock_guard g(m_saveLock);
    if (!m_modified.load() && !force)
        return;
    if (m_callbacks.saving)
        m_callbacks.saving(m_databaseId, true);
    if (flags & SAVE_NEW_SECOND_UUID)
        setSecondUuid(QUuid::createUuid());
    try {
        if (m_singleFile) {
            DatabaseFiles::writeSingleFile(*this, m_path, m_binaryStreams, m_streamVersion, m_uuid, m_secondUuid, force);
        } else {
            if (m_path.isEmpty() || !QDir().mkpath(m_path) || !QFileInfo(m_path).isDir())
                fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
            for (ArrayId id : m_arrayOrder)
                if (ObjectArray* a = array(id))
                    DatabaseFiles::saveArrayToFolder(*this, *a, m_path, m_streamVersion, force);
            DatabaseFiles::writeHeaderFile(*this, m_path, m_uuid, m_secondUuid);
        }
    } catch (const std::runtime_error&) {
        fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
    }
    if (m_callbacks.saving)
        m_callbacks.saving(m_databaseId, false);
    // Cleared under the save lock: a commit that comes after the files were written sets it again.
    m_modified.store(false);
}

QUuid Database::saveCopy(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid)
{
    std::lock_guard g(m_saveLock);
    const QUuid written = uuid ? *uuid : m_uuid;
    const bool binary = format == 0 ? m_binaryStreams : format == 1;
    const bool single = layout == 0 ? m_singleFile : layout == 1;
    const QFileInfo info(path);
    try {
        if (single) {
            const QString ext = binary ? m_binaryExtension : m_textExtension;
            if (info.suffix().isEmpty() || info.suffix() != ext)
                fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
            DatabaseFiles::writeSingleFile(*this, path, binary, streamVersion, written, QUuid(), true);
        } else {
            if (info.exists() &&
                (!info.isDir() || !QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                        QDir::NoDotAndDotDot)
                                       .isEmpty()))
                fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
            if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
                fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
            for (ArrayId id : m_arrayOrder) {
                ObjectArray* a = array(id);
                if (!a)
                    continue;
                const quint32 word = a->storageWord();
                a->setBinary(binary);
                try {
                    DatabaseFiles::saveArrayToFolder(*this, *a, path, streamVersion, true);
                } catch (...) {
                    a->setStorageWord(word);
                    throw;
                }
                a->setStorageWord(word);
            }
            DatabaseFiles::writeHeaderFile(*this, path, written, QUuid());
        }
    } catch (const archive_exception&) {
        throw;
    } catch (const std::runtime_error&) {
        fail(7, INVALID_OBJECT, 0xFFFFFFFFu);
    }
    return written;
}

void Database::saveAs(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid)
{
    std::lock_guard g(m_saveLock);
    if (m_callbacks.saving)
        m_callbacks.saving(m_databaseId, true);
    const QUuid written = saveCopy(path, streamVersion, format, layout, uuid);
    setIdentity(written, QUuid::createUuid());
    setPathAndHeader(path, m_applicationHeader);
    if (format != 0)
        m_binaryStreams = format == 1;
    if (layout != 0)
        m_singleFile = layout == 1;
    m_streamVersion = streamVersion;
    m_modified.store(false);
    if (m_callbacks.saving)
        m_callbacks.saving(m_databaseId, false);
}

bool Database::saveArrayCopy(ArrayId arrayId, const QString& folder)
{
    std::lock_guard g(m_saveLock);
    ObjectArray& a = existingArray(arrayId);
    const quint32 oldChunk = a.setChunkSize(0);
    try {
        DatabaseFiles::saveArrayToFolder(*this, a, folder, m_streamVersion, true);
    } catch (...) {
        a.setChunkSize(oldChunk);
        throw;
    }
    a.setChunkSize(oldChunk);
    return true;
}

qint32 Database::modificationTime() const
{
    const QString p = path();
    const QString file = m_singleFile ? p : p + QLatin1Char('/') + m_headerFileName;
    return static_cast<qint32>(QFileInfo(file).lastModified().toSecsSinceEpoch());
}

// ---------------------------------------------------------------------------------------------
// Free functions

void loadDatabase(DatabaseLoadRequest& request, int databaseId)
{
    database(databaseId).load(request);
}

void saveDatabase(int databaseId, int flags)
{
    database(databaseId).save(flags);
}

void saveDatabaseAs(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid,
                    int databaseId)
{
    database(databaseId).saveAs(path, streamVersion, format, layout, uuid);
}

QUuid saveDatabaseCopy(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid,
                       int databaseId)
{
    return database(databaseId).saveCopy(path, streamVersion, format, layout, uuid);
}

bool saveArrayCopy(ArrayId arrayId, const QString& folderPath, int databaseId)
{
    return database(databaseId).saveArrayCopy(arrayId, folderPath);
}

qint32 databaseModificationTime(int databaseId)
{
    return database(databaseId).modificationTime();
}

} // namespace Archive
