#pragma once
// Archive files over libarchive: gzip-compressed GNU tar (the payload of project files), plain
// tar, zip and 7-Zip, written to and read from any QIODevice, so that an archive can follow a
// header in the same file. Failures are reported by the result and a per-thread error code,
// never by exceptions.
//
// Extraction writes only regular files and folders, and only inside the target folder: an entry
// whose path is absolute or climbs out of the folder, a link entry pointing out of it, or a path
// that would pass through a symbolic link stops the extraction with error UnsafeEntry.
//
// Archives from untrusted sources are read with limits (setLimits): the number of entries, the
// data bytes of one entry and of all entries read or passed over. A header that breaks one, or
// data that grows past it, stops the read with error LimitExceeded, so a small compressed file
// cannot make the reader write or decompress without end.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class ProgressHandler;
class QByteArray;
class QIODevice;

class FileArchive {
public:
    enum Mode { Read = 0, Write = 1 };
    enum Format { TarGzip = 0, Tar = 1, Zip = 2, SevenZip = 3 };
    enum Compression { DefaultCompression = 0, StoredGzip = 1 };
    // Error codes besides libarchive's own error numbers.
    enum Error {
        NoError = 0,
        WrongState = 1,      // already open, or not open in the needed mode
        BadPath = 2,         // the path to add is missing or neither a file nor a folder
        BadArgument = 3,     // unknown mode or format, or a compression the format lacks
        OpenFailed = 13,     // a file, device or target folder could not be opened or made
        UnsafeEntry = 0x100, // an entry would be written outside the target folder
        ShortRead = 0x101,   // a file added shrank while it was read
        LimitExceeded = 0x102, // an entry count or size went past the reader's limits
    };

    // Bounds of a read; a negative value means no bound.
    struct Limits {
        int64_t maxEntries = -1;    // entries met, read or passed over
        int64_t maxEntryBytes = -1; // data bytes of one entry
        int64_t maxTotalBytes = -1; // data bytes of all entries met
    };

    // Reader: sets *buffer to the bytes made available and returns their number (0 at the end,
    // -1 on error). Writer: takes (data, length), returns the bytes taken (-1 on error).
    using ReaderFunction = std::function<int64_t(const void** buffer)>;
    using WriterFunction = std::function<int64_t(const void* data, int64_t length)>;

    FileArchive();
    ~FileArchive();
    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    static bool formatSupportsCompressionMode(int format, int compression);

    // The device must already be open; the archive starts at its current position.
    bool open(int mode, QIODevice* device, int format, int compression = DefaultCompression);
    bool openReader(ReaderFunction reader, int format);
    bool openWriter(WriterFunction writer, int format, int compression = DefaultCompression);
    bool close();
    bool isOpen() const;
    int mode() const;

    void setProgressHandler(ProgressHandler* handler);
    // Applies to the reads after the call; the counts start again at every open.
    void setLimits(const Limits& limits);
    // Data bytes of the entries added since the last open, and the same rounded up per entry
    // to whole blocks of 4096 bytes.
    int64_t totalBytes() const;
    int64_t blockBytes() const;

    bool addPath(const QString& path);
    bool addPath(const QString& path, const QString& entryName);
    bool addFolderUnder(const QString& folderPath, const QString& prefix);
    bool addData(const QByteArray& data, const QString& entryName);
    bool addEmptyFile(const QString& entryName);

    bool extractAll(const QString& folder);
    bool extractFile(const QString& entryName, const QString& folder);
    // Appends every entry's path name.
    bool listEntries(QStringList& names);

    // The text libarchive or this class left for the last failure of this archive.
    QString errorString() const;

    static int lastError();

    static bool listEntries(const QString& archivePath, QStringList& names);
    static bool extractFile(const QString& archivePath, const QString& entryName, const QString& folder);
    // The same reads of a gzip-compressed tar file within limits.
    static bool listEntries(const QString& archivePath, QStringList& names, const Limits& limits);
    static bool extractFile(const QString& archivePath, const QString& entryName, const QString& folder,
                            const Limits& limits);
    static bool extractAll(const QString& archivePath, const QString& folder, int format);
    static bool extractAll(QIODevice* device, const QString& folder, int format);
    static bool extractAll(ReaderFunction reader, const QString& folder, int format);

    struct State;

private:
    bool openArchive(int mode, int format, int compression);
    bool addFile(const QString& path, const QString& entryName);
    bool addFolder(const QString& path, const QString& entryName);
    bool extractEntry(void* entry, const QString& folder, bool& handled);
    bool checkEntryLimits(void* entry);
    bool copyEntryData(int fd);
    bool requireOpen(int mode);

    std::unique_ptr<State> m_state;
    struct archive* m_archive = nullptr;
    int m_mode = Read;
};
