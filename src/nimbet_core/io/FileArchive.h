#pragma once
// Archive files over libarchive: gzip-compressed GNU tar (the payload of project files), plain
// tar, zip and 7-Zip, written to and read from any QIODevice, so that an archive can follow a
// header in the same file. Failures are reported by the result and a per-thread error code,
// never by exceptions.
//
// Extraction writes only regular files and folders, and only inside the target folder: an entry
// whose path is absolute or climbs out of the folder, a link entry pointing out of it, or a path
// that would pass through a symbolic link stops the extraction with error UnsafeEntry.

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
    static bool extractAll(const QString& archivePath, const QString& folder, int format);
    static bool extractAll(QIODevice* device, const QString& folder, int format);
    static bool extractAll(ReaderFunction reader, const QString& folder, int format);

    struct State;

private:
    bool openArchive(int mode, int format, int compression);
    bool addFile(const QString& path, const QString& entryName);
    bool addFolder(const QString& path, const QString& entryName);
    bool extractEntry(void* entry, const QString& folder, bool& handled);
    bool requireOpen(int mode);

    std::unique_ptr<State> m_state;
    struct archive* m_archive = nullptr;
    int m_mode = Read;
};
