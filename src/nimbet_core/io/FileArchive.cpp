#include "nimbet_core/io/FileArchive.h"

#include "nimbet_core/Assert.h"
#include "nimbet_core/ProgressHandler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local int t_lastError = 0;

constexpr int64_t kBlockSize = 4096;
constexpr qint64 kCopyChunk = 8192;
constexpr qint64 kReadBufferSize = 64 * 1024;

void setLastError(int code) { t_lastError = code; }

int64_t roundToBlocks(int64_t bytes, int64_t blockSize)
{
    return bytes <= 0 ? 0 : ((bytes + blockSize - 1) / blockSize) * blockSize;
}

QString entryPathName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const wchar_t* wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return QString();
}

QString linkTarget(const char* utf8, const wchar_t* wide)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    if (wide)
        return QString::fromWCharArray(wide);
    return QString();
}

// The entry path relative to the target folder, cleaned; empty when the path is absolute or
// climbs out of the folder. "." stands for the folder itself.
QString safeRelativePath(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || QDir::isAbsolutePath(name))
        return QString();
    const QString cleaned = QDir::cleanPath(name);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")) || cleaned.startsWith(u'/'))
        return QString();
    return cleaned;
}

// True when no existing component of folder + "/" + relative (the last one included) is a
// symbolic link, so writing there cannot leave the folder.
bool pathAvoidsLinks(const QString& folder, const QString& relative)
{
    QString current = folder;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += u'/' + part;
        struct stat st;
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0)
            return true; // nothing further exists yet
        if (S_ISLNK(st.st_mode))
            return false;
    }
    return true;
}

} // namespace

struct FileArchive::State {
    QIODevice* device = nullptr;
    qint64 startPosition = 0;
    QByteArray readBuffer;
    int64_t totalBytes = 0;
    int64_t blockSize = kBlockSize;
    int64_t blockBytes = 0;
    ProgressHandler* progress = nullptr;
    ReaderFunction reader;
    WriterFunction writer;
    QString errorText;
    Limits limits;
    int64_t entriesMet = 0;
    int64_t bytesMet = 0;
    int64_t bytesWritten = 0;
};

namespace {

using State = FileArchive::State;

int openCallback(archive* a, void* data)
{
    auto* state = static_cast<State*>(data);
    if (state->device && !state->device->isOpen()) {
        archive_set_error(a, EBADF, "IO device isn't open");
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

int closeCallback(archive*, void*) { return ARCHIVE_OK; }

la_ssize_t writeCallback(archive* a, void* data, const void* buffer, size_t length)
{
    auto* state = static_cast<State*>(data);
    if (state->writer) {
        const int64_t taken = state->writer(buffer, int64_t(length));
        if (taken < 0) {
            archive_set_error(a, errno ? errno : EIO, "IO device write error");
            return -1;
        }
        return la_ssize_t(taken);
    }
    const qint64 written = state->device->write(static_cast<const char*>(buffer), qint64(length));
    if (written < 0) {
        archive_set_error(a, errno ? errno : EIO, "IO device write error");
        return -1;
    }
    return la_ssize_t(written);
}

la_ssize_t readCallback(archive* a, void* data, const void** buffer)
{
    auto* state = static_cast<State*>(data);
    if (state->reader) {
        const int64_t got = state->reader(buffer);
        if (got < 0) {
            archive_set_error(a, errno ? errno : EIO, "IO device read error");
            return -1;
        }
        return la_ssize_t(got);
    }
    const qint64 got = state->device->read(state->readBuffer.data(), state->readBuffer.size());
    if (got < 0) {
        archive_set_error(a, errno ? errno : EIO, "IO device read error");
        return -1;
    }
    *buffer = state->readBuffer.constData();
    return la_ssize_t(got);
}

// Positions are relative to the start of the archive, which may lie after a header in the
// same device.
la_int64_t seekCallback(archive* a, void* data, la_int64_t offset, int whence)
{
    auto* state = static_cast<State*>(data);
    QIODevice* device = state->device;
    qint64 base = 0;
    switch (whence) {
    case SEEK_SET: base = state->startPosition; break;
    case SEEK_CUR: base = device->pos(); break;
    case SEEK_END:
        base = device->size();
        if (base <= 0) {
            archive_set_error(a, ARCHIVE_FATAL, "File device reported zero or negative size");
            return ARCHIVE_FATAL;
        }
        break;
    default: return ARCHIVE_FATAL;
    }
    const qint64 target = base + offset;
    if (target < state->startPosition) {
        archive_set_error(a, ARCHIVE_FATAL, "Tried to seek off start of file");
        return ARCHIVE_FATAL;
    }
    if (target > device->size()) {
        archive_set_error(a, ARCHIVE_FATAL, "Tried to seek off end of file");
        return ARCHIVE_FATAL;
    }
    if (!device->seek(target)) {
        archive_set_error(a, errno ? errno : EIO, "File seek failed");
        return ARCHIVE_FATAL;
    }
    return target - state->startPosition;
}

} // namespace

FileArchive::FileArchive()
    : m_state(std::make_unique<State>())
{
    setLastError(NoError);
}

FileArchive::~FileArchive()
{
    if (m_archive) {
        if (m_mode == Write) {
            archive_write_close(m_archive);
            archive_write_free(m_archive);
        } else {
            archive_read_free(m_archive);
        }
        m_archive = nullptr;
    }
}

bool FileArchive::formatSupportsCompressionMode(int format, int compression)
{
    return compression == DefaultCompression || (compression == StoredGzip && format == TarGzip);
}

bool FileArchive::open(int mode, QIODevice* device, int format, int compression)
{
    if (m_archive) {
        setLastError(WrongState);
        return false;
    }
    if (!device) {
        setLastError(OpenFailed);
        return false;
    }
    m_state->device = device;
    m_state->reader = nullptr;
    m_state->writer = nullptr;
    m_state->startPosition = device->isOpen() ? device->pos() : 0;
    return openArchive(mode, format, compression);
}

bool FileArchive::openReader(ReaderFunction reader, int format)
{
    if (m_archive) {
        setLastError(WrongState);
        return false;
    }
    m_state->device = nullptr;
    m_state->writer = nullptr;
    m_state->reader = std::move(reader);
    m_state->startPosition = 0;
    return openArchive(Read, format, DefaultCompression);
}

bool FileArchive::openWriter(WriterFunction writer, int format, int compression)
{
    if (m_archive) {
        setLastError(WrongState);
        return false;
    }
    m_state->device = nullptr;
    m_state->reader = nullptr;
    m_state->writer = std::move(writer);
    m_state->startPosition = 0;
    return openArchive(Write, format, compression);
}

bool FileArchive::openArchive(int mode, int format, int compression)
{
    m_state->errorText.clear();
    if ((mode != Read && mode != Write) || format < TarGzip || format > SevenZip) {
        setLastError(BadArgument);
        return false;
    }
    if (mode == Write && !formatSupportsCompressionMode(format, compression)) {
        // A caller's mistake, refused rather than ending the program.
        NIMBET_INTERNAL_ERROR("Assert: 'formatSupportsCompressionMode(format, compression)' is FALSE");
        setLastError(BadArgument);
        return false;
    }
    m_state->totalBytes = 0;
    m_state->blockBytes = 0;
    m_state->entriesMet = 0;
    m_state->bytesMet = 0;
    m_state->bytesWritten = 0;
    m_mode = mode;
    int result = ARCHIVE_OK;
    if (mode == Write) {
        archive* a = archive_write_new();
        switch (format) {
        case TarGzip:
            archive_write_add_filter_gzip(a);
            if (compression == StoredGzip)
                archive_write_set_filter_option(a, "gzip", "compression-level", "0");
            archive_write_set_format_gnutar(a);
            break;
        case Tar:
            archive_write_add_filter_none(a);
            archive_write_set_format_gnutar(a);
            break;
        case Zip: archive_write_set_format_zip(a); break;
        case SevenZip: archive_write_set_format_7zip(a); break;
        }
        archive_write_set_bytes_in_last_block(a, 1);
        result = archive_write_open(a, m_state.get(), &openCallback, &writeCallback, &closeCallback);
        if (result != ARCHIVE_OK) {
            const int code = archive_errno(a);
            m_state->errorText = QString::fromUtf8(archive_error_string(a));
            archive_write_free(a);
            setLastError(code ? code : OpenFailed);
            return false;
        }
        m_archive = a;
        return true;
    }
    m_state->readBuffer.resize(kReadBufferSize);
    archive* a = archive_read_new();
    switch (format) {
    case TarGzip:
        archive_read_support_filter_gzip(a);
        archive_read_support_format_tar(a);
        break;
    case Tar: archive_read_support_format_tar(a); break;
    case Zip: archive_read_support_format_zip(a); break;
    case SevenZip: archive_read_support_format_7zip(a); break;
    }
    if (m_state->device)
        archive_read_set_seek_callback(a, &seekCallback);
    result = archive_read_open2(a, m_state.get(), &openCallback, &readCallback, nullptr, &closeCallback);
    if (result != ARCHIVE_OK) {
        const int code = archive_errno(a);
        m_state->errorText = QString::fromUtf8(archive_error_string(a));
        archive_read_free(a);
        setLastError(code ? code : OpenFailed);
        return false;
    }
    m_archive = a;
    return true;
}

bool FileArchive::close()
{
    if (!m_archive)
        return true;
    bool ok = true;
    if (m_mode == Write) {
        ok = archive_write_close(m_archive) == ARCHIVE_OK;
        if (!ok) {
            m_state->errorText = QString::fromUtf8(archive_error_string(m_archive));
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        }
        ok = archive_write_free(m_archive) == ARCHIVE_OK && ok;
    } else {
        ok = archive_read_free(m_archive) == ARCHIVE_OK;
    }
    m_archive = nullptr;
    return ok;
}

bool FileArchive::isOpen() const { return m_archive != nullptr; }
int FileArchive::mode() const { return m_mode; }
void FileArchive::setProgressHandler(ProgressHandler* handler) { m_state->progress = handler; }
void FileArchive::setLimits(const Limits& limits) { m_state->limits = limits; }

// Counts the entry against the limits; false (error LimitExceeded) when it breaks one.
bool FileArchive::checkEntryLimits(void* rawEntry)
{
    auto* entry = static_cast<archive_entry*>(rawEntry);
    const Limits& limits = m_state->limits;
    const int64_t size = archive_entry_size_is_set(entry) ? std::max<int64_t>(archive_entry_size(entry), 0) : 0;
    ++m_state->entriesMet;
    m_state->bytesMet += std::min<int64_t>(size, INT64_MAX - m_state->bytesMet);
    const char* broken = nullptr;
    if (limits.maxEntries >= 0 && m_state->entriesMet > limits.maxEntries)
        broken = "too many entries";
    else if (limits.maxEntryBytes >= 0 && size > limits.maxEntryBytes)
        broken = "an entry is too large";
    else if (limits.maxTotalBytes >= 0 && m_state->bytesMet > limits.maxTotalBytes)
        broken = "the entries are too large together";
    if (!broken)
        return true;
    m_state->errorText = QStringLiteral("Archive refused: %1").arg(QLatin1String(broken));
    setLastError(LimitExceeded);
    return false;
}

// Writes the current entry's data at its offsets (holes of sparse entries stay holes), stopping
// when the data grows past the entry limit whatever its header said.
bool FileArchive::copyEntryData(int fd)
{
    const int64_t cap = m_state->limits.maxEntryBytes;
    const int64_t totalCap = m_state->limits.maxTotalBytes;
    for (;;) {
        const void* block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(m_archive, &block, &length, &offset);
        if (result == ARCHIVE_EOF)
            return true;
        if (result < ARCHIVE_WARN) {
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            return false;
        }
        if (offset < 0 || (cap >= 0 && (offset > cap || int64_t(length) > cap - offset))) {
            m_state->errorText = QStringLiteral("Archive refused: an entry is too large");
            setLastError(LimitExceeded);
            return false;
        }
        // Entries without a size in their header count here, as their data comes.
        m_state->bytesWritten += int64_t(length);
        if (totalCap >= 0 && m_state->bytesWritten > totalCap) {
            m_state->errorText = QStringLiteral("Archive refused: the entries are too large together");
            setLastError(LimitExceeded);
            return false;
        }
        const char* data = static_cast<const char*>(block);
        while (length > 0) {
            const ssize_t written = ::pwrite(fd, data, length, off_t(offset));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                setLastError(errno ? errno : EIO);
                return false;
            }
            data += written;
            offset += written;
            length -= size_t(written);
        }
    }
}
int64_t FileArchive::totalBytes() const { return m_state->totalBytes; }
int64_t FileArchive::blockBytes() const { return m_state->blockBytes; }
int FileArchive::lastError() { return t_lastError; }

QString FileArchive::errorString() const
{
    if (m_archive && archive_error_string(m_archive))
        return QString::fromUtf8(archive_error_string(m_archive));
    return m_state->errorText;
}

bool FileArchive::requireOpen(int mode)
{
    if (!m_archive || m_mode != mode) {
        setLastError(WrongState);
        return false;
    }
    return true;
}

bool FileArchive::addPath(const QString& path) { return addPath(path, QString()); }

bool FileArchive::addPath(const QString& path, const QString& entryName)
{
    if (!requireOpen(Write))
        return false;
    const QFileInfo info(path);
    const QString name = entryName.isEmpty() ? info.fileName() : entryName;
    if (info.isFile())
        return addFile(path, name);
    if (info.isDir())
        return addFolder(path, name);
    setLastError(BadPath);
    return false;
}

bool FileArchive::addFolderUnder(const QString& folderPath, const QString& prefix)
{
    if (!requireOpen(Write))
        return false;
    const QFileInfo info(folderPath);
    if (!info.isDir()) {
        setLastError(BadPath);
        return false;
    }
    const QString name = prefix.isEmpty() ? info.fileName() : prefix + u'/' + info.fileName();
    return addFolder(folderPath, name);
}

bool FileArchive::addFile(const QString& path, const QString& entryName)
{
    // Open the source before anything is written, so that a file that cannot be read leaves
    // no entry behind.
    QFile source(path);
    if (!source.exists()) {
        setLastError(BadPath);
        return false;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        m_state->errorText = QStringLiteral("Cannot open %1: %2").arg(path, source.errorString());
        setLastError(OpenFailed);
        return false;
    }
    const qint64 size = source.size();
    ProgressHandler* progress = m_state->progress;
    if (progress)
        progress->beginIndeterminateStage();
    ScopedProgressStage stage(progress);

    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, entryName.toUtf8().constData());
    archive_entry_set_size(entry, size);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    const int headerResult = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    if (headerResult < ARCHIVE_WARN) {
        setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        return false;
    }
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    qint64 copied = 0;
    bool ok = true;
    while (copied < size) {
        const qint64 got = source.read(buffer.data(), std::min(kCopyChunk, size - copied));
        if (got <= 0) {
            // The file shrank or failed while being read: the entry is padded by libarchive to
            // its announced size, and the caller learns that its content is incomplete.
            m_state->errorText = QStringLiteral("Short read from %1").arg(path);
            setLastError(ShortRead);
            ok = false;
            break;
        }
        if (archive_write_data(m_archive, buffer.constData(), size_t(got)) < 0) {
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            return false;
        }
        copied += got;
        if (progress)
            progress->advance(1);
    }
    m_state->totalBytes += copied;
    m_state->blockBytes += roundToBlocks(copied, m_state->blockSize);
    return ok;
}

bool FileArchive::addFolder(const QString& path, const QString& entryName)
{
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, entryName.toUtf8().constData());
    archive_entry_set_size(entry, 0);
    archive_entry_set_filetype(entry, AE_IFDIR);
    archive_entry_set_perm(entry, 0755);
    const int headerResult = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    if (headerResult < ARCHIVE_WARN) {
        setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        return false;
    }
    const QFileInfoList children = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& child : children) {
        // Links are not followed: a link in the folder could name any file of the system.
        if (child.isSymLink())
            continue;
        const QString childName = entryName + u'/' + child.fileName();
        if (child.isFile()) {
            if (!addFile(child.filePath(), childName))
                return false;
        } else if (child.isDir()) {
            if (!addFolder(child.filePath(), childName))
                return false;
        }
    }
    return true;
}

bool FileArchive::addData(const QByteArray& data, const QString& entryName)
{
    if (!requireOpen(Write))
        return false;
    const time_t now = time(nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, entryName.toUtf8().constData());
    archive_entry_set_size(entry, data.size());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, now, 0);
    archive_entry_set_birthtime(entry, now, 0);
    const int headerResult = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    if (headerResult < ARCHIVE_WARN) {
        setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        return false;
    }
    const la_ssize_t written = data.isEmpty() ? 0 : archive_write_data(m_archive, data.constData(), size_t(data.size()));
    if (written != la_ssize_t(data.size())) {
        setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        return false;
    }
    m_state->totalBytes += data.size();
    m_state->blockBytes += roundToBlocks(data.size(), m_state->blockSize);
    return true;
}

bool FileArchive::addEmptyFile(const QString& entryName)
{
    if (!requireOpen(Write))
        return false;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, entryName.toUtf8().constData());
    archive_entry_set_size(entry, 0);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    const int headerResult = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    if (headerResult < ARCHIVE_WARN) {
        setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
        return false;
    }
    return true;
}

// Extracts one entry; handled is false for entry kinds that are skipped.
bool FileArchive::extractEntry(void* rawEntry, const QString& folder, bool& handled)
{
    auto* entry = static_cast<archive_entry*>(rawEntry);
    handled = false;
    const QString name = entryPathName(entry);
    const QString relative = safeRelativePath(name);
    const auto refuse = [&](const QString& why) {
        m_state->errorText = QStringLiteral("Refused archive entry \"%1\": %2").arg(name, why);
        archive_set_error(m_archive, EPERM, "%s", m_state->errorText.toUtf8().constData());
        setLastError(UnsafeEntry);
        return false;
    };
    if (relative.isEmpty())
        return refuse(QStringLiteral("it lies outside the target folder"));

    // Links are never created; one that points out of the folder marks a hostile archive.
    const QString hardlink = linkTarget(archive_entry_hardlink_utf8(entry), archive_entry_hardlink_w(entry));
    if (!hardlink.isEmpty()) {
        if (safeRelativePath(hardlink).isEmpty())
            return refuse(QStringLiteral("its link points outside the target folder"));
        return true;
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
        const QString target = linkTarget(archive_entry_symlink_utf8(entry), archive_entry_symlink_w(entry));
        const QString parent = QFileInfo(relative).path();
        // An absolute target points out wherever the link lies; joined to a sub-folder's path it
        // would look relative.
        const bool absolute = target.startsWith(u'/') || QDir::isAbsolutePath(target);
        if (target.isEmpty() || absolute || safeRelativePath(parent == QLatin1String(".") ? target : parent + u'/' + target).isEmpty())
            return refuse(QStringLiteral("its link points outside the target folder"));
        return true;
    }
    if (type != AE_IFREG && type != AE_IFDIR)
        return true;
    if (!pathAvoidsLinks(folder, relative == QLatin1String(".") ? QString() : relative))
        return refuse(QStringLiteral("its path passes through a symbolic link"));
    const QString target = QDir::cleanPath(folder + u'/' + relative);
    handled = true;
    if (type == AE_IFDIR) {
        if (!QDir().mkpath(target)) {
            setLastError(OpenFailed);
            return false;
        }
        return true;
    }
    if (relative == QLatin1String("."))
        return refuse(QStringLiteral("it names the target folder"));
    if (!QDir().mkpath(QFileInfo(target).path())) {
        setLastError(OpenFailed);
        return false;
    }
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0) {
        m_state->errorText = QStringLiteral("Cannot create %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno)));
        setLastError(OpenFailed);
        return false;
    }
    bool ok = true;
    if (m_state->limits.maxEntryBytes >= 0 || m_state->limits.maxTotalBytes >= 0) {
        ok = copyEntryData(fd);
        if (ok && archive_entry_size_is_set(entry)) {
            // Sparse data may end in a hole: the file takes the entry's whole size.
            ok = ::ftruncate(fd, off_t(archive_entry_size(entry))) == 0;
        }
    } else if (archive_entry_size(entry) > 0 || !archive_entry_size_is_set(entry)) {
        const int result = archive_read_data_into_fd(m_archive, fd);
        if (result < ARCHIVE_WARN) {
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            ok = false;
        }
    }
    ::fchmod(fd, archive_entry_perm(entry) & 0777);
    // No sync to the disk: what is unpacked is a working copy, and the archive stays the durable
    // one (syncing every file made large projects slow to open).
    if (::close(fd) != 0 && ok) {
        setLastError(errno ? errno : EIO);
        ok = false;
    }
    return ok;
}

bool FileArchive::extractAll(const QString& folder)
{
    if (!requireOpen(Read))
        return false;
    ProgressHandler* progress = m_state->progress;
    if (progress)
        progress->beginIndeterminateStage();
    ScopedProgressStage stage(progress);
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(m_archive, &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result < ARCHIVE_WARN) {
            m_state->errorText = QString::fromUtf8(archive_error_string(m_archive));
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            return false;
        }
        if (!checkEntryLimits(entry))
            return false;
        if (progress)
            progress->advance(1);
        bool handled = false;
        if (!extractEntry(entry, root, handled))
            return false;
    }
}

bool FileArchive::extractFile(const QString& entryName, const QString& folder)
{
    if (!requireOpen(Read))
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(m_archive, &entry);
        if (result == ARCHIVE_EOF)
            return false;
        if (result < ARCHIVE_WARN) {
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            return false;
        }
        if (!checkEntryLimits(entry))
            return false;
        if (entryPathName(entry) != entryName) {
            archive_read_data_skip(m_archive);
            continue;
        }
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry))
            return false;
        bool handled = false;
        return extractEntry(entry, root, handled) && handled;
    }
}

bool FileArchive::listEntries(QStringList& names)
{
    if (!requireOpen(Read))
        return false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(m_archive, &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result < ARCHIVE_WARN) {
            setLastError(archive_errno(m_archive) ? archive_errno(m_archive) : EIO);
            return false;
        }
        if (!checkEntryLimits(entry))
            return false;
        names.append(entryPathName(entry));
        archive_read_data_skip(m_archive);
    }
}

bool FileArchive::listEntries(const QString& archivePath, QStringList& names)
{
    return listEntries(archivePath, names, Limits());
}

bool FileArchive::listEntries(const QString& archivePath, QStringList& names, const Limits& limits)
{
    setLastError(NoError);
    names.clear();
    QFile file(archivePath);
    FileArchive archive;
    archive.setLimits(limits);
    if (!file.open(QIODevice::ReadOnly) || !archive.open(Read, &file, TarGzip)) {
        setLastError(OpenFailed);
        return false;
    }
    QStringList found;
    if (!archive.listEntries(found))
        return false;
    names = found;
    return true;
}

bool FileArchive::extractFile(const QString& archivePath, const QString& entryName, const QString& folder)
{
    return extractFile(archivePath, entryName, folder, Limits());
}

bool FileArchive::extractFile(const QString& archivePath, const QString& entryName, const QString& folder,
                              const Limits& limits)
{
    setLastError(NoError);
    QFile file(archivePath);
    FileArchive archive;
    archive.setLimits(limits);
    if (!file.open(QIODevice::ReadOnly) || !archive.open(Read, &file, TarGzip)) {
        setLastError(OpenFailed);
        return false;
    }
    return archive.extractFile(entryName, folder);
}

bool FileArchive::extractAll(const QString& archivePath, const QString& folder, int format)
{
    setLastError(NoError);
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setLastError(OpenFailed);
        return false;
    }
    return extractAll(&file, folder, format);
}

bool FileArchive::extractAll(QIODevice* device, const QString& folder, int format)
{
    setLastError(NoError);
    FileArchive archive;
    if (!archive.open(Read, device, format)) {
        setLastError(OpenFailed);
        return false;
    }
    return archive.extractAll(folder);
}

bool FileArchive::extractAll(ReaderFunction reader, const QString& folder, int format)
{
    setLastError(NoError);
    FileArchive archive;
    if (!archive.openReader(std::move(reader), format)) {
        setLastError(OpenFailed);
        return false;
    }
    return archive.extractAll(folder);
}
