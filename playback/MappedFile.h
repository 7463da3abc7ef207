#pragma once
// One frame-array file, memory-mapped whole. A file is Closed, Reading (by n references) or
// Writing (by one build). A file being written lives under a temporary name beside its final name
// and takes the final name only when the build completes it, so a build that was interrupted
// (cancelled, crashed) never leaves a file that looks built.
//
// File layout: magic (4 bytes, least significant first), width and frame count (4 bytes each,
// most significant first), then the frames back to back. Magic 0x5581669B: the width counts
// bytes; magic 0x6669555A (read only): the width counts 3-byte pixels.
//
// Only FrameArrayStore changes a file's state, under its lock; the data accessors read the
// mapping without a lock (a reader's mapping stays valid while its reference lives).

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

class MappedFile {
public:
    static constexpr quint32 Magic = 0x5581669Bu;
    static constexpr quint32 PixelMagic = 0x6669555Au;
    static constexpr qint64 HeaderSize = 12;
    // No file is made larger; the frames past the end read as 0 and take no writes.
    static constexpr qint64 MaxFileSize = 0x73333333;

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Sets the name and opens the file read-only, or read-write (creating it).
    bool openFile(const QString& path, bool readOnly);
    // Opens the ".fa" file (".ffa" when filtered) of the identifier for reading; a further open of
    // a file already being read only counts. Refused while the file is being written, for a null
    // identifier, a file shorter than the header or larger than the largest frame array, and an
    // unknown magic (the file stays on disk).
    bool openRead(const QString& folder, const QUuid& id, bool filtered = false);
    // Creates the file for writing under its temporary name. A file of the final name that
    // already has the size and the magic counts as built: true, left closed.
    bool create(const QString& folder, const QUuid& id, quint32 width, quint32 frames, bool filtered);
    // The build wrote every frame: the next release gives the file its final name. A file
    // released without this is deleted.
    void markComplete() { m_complete = true; }
    // Gives back one open; the last one closes the file.
    void release();
    // Unmaps and closes; a completed write takes its final name, an incomplete one is deleted,
    // and the file is deleted when remove-on-close is set.
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    qint32 openCount() const { return m_openCount; }
    bool removeOnClose() const { return m_removeOnClose; }
    void setRemoveOnClose(bool remove) { m_removeOnClose = remove; }
    // The final path of the file (the name it has or will have once complete).
    QString path() const { return m_finalPath.isEmpty() ? m_file.fileName() : m_finalPath; }

    // ---- Data (no lock)
    const uchar* mapping() const { return m_mapping; }
    uchar* writableMapping() const { return m_writable ? m_mapping : nullptr; }
    // The bytes after the header (0 for a file of the header or less).
    qint64 dataSize() const { return m_dataSize; }
    // From the mapped header, 0 without a mapping.
    quint64 frameStride() const { return m_stride; }
    quint32 frameCount() const { return m_frameCount; }
    quint32 width() const { return m_width; }

private:
    bool map();
    void unmap();
    void readHeader();

    QFile m_file;
    QString m_finalPath; // set while writing under the temporary name
    uchar* m_mapping = nullptr;
    qint64 m_dataSize = 0;
    quint64 m_stride = 0;
    quint32 m_width = 0;
    quint32 m_frameCount = 0;
    qint32 m_openCount = 0;
    bool m_removeOnClose = false;
    bool m_writable = false;
    bool m_complete = false;
};

// One open of a file, shared by every copy of the std::shared_ptr that holds it: the open is given
// back (under the store lock) when the last copy goes.
class MappedFileRef {
public:
    explicit MappedFileRef(std::shared_ptr<MappedFile> file)
        : m_file(std::move(file))
    {
    }
    ~MappedFileRef();
    MappedFileRef(const MappedFileRef&) = delete;
    MappedFileRef& operator=(const MappedFileRef&) = delete;

    MappedFile* file() const { return m_file.get(); }

private:
    std::shared_ptr<MappedFile> m_file;
};
