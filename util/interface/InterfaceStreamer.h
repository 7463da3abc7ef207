#pragma once
// The interface file: one touch interface with its theme (images included), its fonts (font files
// included), its pages, controls and page switchers, so that it can move from one project to
// another. The file is a QDataStream at stream version 6 (Qt_3_3): an 8-byte magic, the format
// version (100 is written; 0 to 100 are read) and one tagged Configuration record.
//
// Reading creates new objects in the current project inside the caller's open archive edit; every
// id of the file is replaced by the id of the new object and every reference translated. Errors
// are std::runtime_error with a fixed English message. The reader trusts nothing in the file:
// every count and size is checked against what is left of the file before anything is allocated,
// every read is checked, and a failed read removes the files it has written so far (the caller's
// edit drops the objects).

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <map>
#include <memory>

class InterfaceConfiguration;
class QDataStream;
class QFileDevice;

class InterfaceStreamFile {
public:
    enum Mode { Mode_READ = 0, Mode_WRITE = 1, Mode_NONE = 2 };
    // "VlmrWNF" and the byte 8.
    static constexpr qint64 Magic = 0x566C6D72574E4608LL;
    static constexpr qint32 CurrentVersion = 100;

    InterfaceStreamFile();
    // Closes the file (the stream first). A file written and not committed is discarded, so an
    // error never leaves a half-written file behind.
    ~InterfaceStreamFile();
    InterfaceStreamFile(const InterfaceStreamFile&) = delete;
    InterfaceStreamFile& operator=(const InterfaceStreamFile&) = delete;

    // Mode_WRITE opens the file for an atomic write and writes the header; Mode_READ opens it and
    // checks the header. Opening twice is a programming error that ends the process.
    void open(int mode, const QString& path);
    // Replaces the target by what was written (Mode_WRITE).
    void commit();

    int mode() const { return m_mode; }
    int version() const { return m_version; }
    QDataStream& stream() { return *m_stream; }

    // Tags: raw ASCII characters without length.
    void writeTag(const char* tag);
    void expectTag(const char* tag);

    // Checked reads: past the end of the file, or a failed read, raises "Unexpected end of file".
    qint8 readI8();
    quint8 readU8() { return quint8(readI8()); }
    bool readFlag() { return readI8() != 0; }
    qint16 readI16();
    qint32 readI32();
    qint64 readI64();
    double readF64();
    // A QString (null for the count 0xFFFFFFFF); a count beyond the file raises.
    QString readString();
    // A QByteArray (null for the count 0xFFFFFFFF); a count beyond the file raises.
    QByteArray readBytes();
    // A QColor at stream version 6, as colour text "#rrggbb".
    QString readColour();
    QRect readRect();
    // A QVariant in the stream version 6 form, of the value types a theme holds; any other type
    // raises "Found an unsupported value type".
    QVariant readVariant();
    // A QImage at stream version 6: the PNG file's bytes (empty for a null image).
    QByteArray readPng();
    // A count read as i16 or i32; negative counts, or counts of records of at least minRecordBytes
    // each that cannot fit in the rest of the file, raise.
    quint32 readCount16(qint64 minRecordBytes);
    quint32 readCount32(qint64 minRecordBytes);

    void writeI8(qint32 value);
    void writeI16(qint32 value);
    void writeI32(qint32 value);
    void writeF64(double value);
    void writeString(const QString& value);
    void writeBytes(const QByteArray& value);
    // Colour text written as a QColor at stream version 6; text that is no colour is the invalid
    // colour.
    void writeColour(const QString& colourText);
    void writeRect(const QRect& rect);
    void writeVariant(const QVariant& value);
    // The image decoded from the file (a null image when it cannot be read).
    void writeImageFile(const QString& path);

    // Bytes left to read.
    qint64 remaining() const;

private:
    void check();
    // One value of T from the stream, checked.
    template <typename T>
    T readChecked();
    // A 32-bit byte count and that many bytes into data; false, with data untouched, for the null
    // count 0xFFFFFFFF. A count beyond the file, or an odd one where wholeUtf16 asks for UTF-16
    // characters, raises.
    bool readCountedData(QByteArray& data, bool wholeUtf16);
    // count as read, checked against the rest of the file for records of minRecordBytes each.
    quint32 checkedCount(qint64 count, qint64 minRecordBytes) const;
    void readHeader();
    void writeHeader();

    std::unique_ptr<QFileDevice> m_file;
    std::unique_ptr<QDataStream> m_stream;
    int m_mode = Mode_NONE;
    int m_version = -1;
};

class InterfaceStreamer {
public:
    // For writing.
    InterfaceStreamer();
    // For reading into a project whose working folder is given: font files are written into its
    // "interfacefonts" folder and theme images become resources in its "resources" folder.
    explicit InterfaceStreamer(const QString& workingFolderPath);
    ~InterfaceStreamer();

    // Writes the interface with everything it refers to (current database), atomically.
    void write(const QString& path, const InterfaceConfiguration& configuration) const;
    // Fills the configuration (already added to the project in the caller's open edit) from the
    // file, adding its fonts, theme, pages, controls and page switchers to the project.
    void read(const QString& path, InterfaceConfiguration& configuration);

    // Old id (as the file's i16 ids widened without sign) to new id.
    quint32 mapPageId(quint32 oldId) const;
    quint32 mapPageSwitcherId(quint32 oldId) const;
    quint32 mapControlId(quint32 oldId) const;

    // The files the last successful read wrote (fonts and new theme image resources).
    const QStringList& writtenFiles() const { return m_writtenFiles; }

private:
    struct Reader;
    friend struct Reader;
    void removeWrittenFiles();

    QString m_workingFolderPath;
    std::map<quint32, quint32> m_pageIds;
    std::map<quint32, quint32> m_pageSwitcherIds;
    std::map<quint32, quint32> m_controlIds;
    QStringList m_writtenFiles;
    QStringList m_createdFolders;
};

// The base name under which an imported font file is stored in the fonts folder: the file-name
// part only, without control characters or characters that file systems refuse, never "." or
// "..", never empty ("font.ttf" then).
QString sanitisedFontFileName(const QString& name);
