#pragma once
// The binary stream form: a short header (magic, stream version, header data) followed by the
// values and records exactly as written, through QDataStream (big-endian). The form of the array
// files, preset files and in-memory payloads (clipboard, drag and drop).

#include "archive/Stream.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>

class QIODevice;

class BinaryInStream : public InStream {
public:
    BinaryInStream();
    ~BinaryInStream() override;

    // Opens the file, checks its header and takes the stored version as version(); hands the header
    // data to headerData when given. Throws std::runtime_error, or version_exception when the
    // stored version is above supportedVersion.
    void open(const QString& path, quint16 supportedVersion, QByteArray* headerData = nullptr);
    void close();
    // Reads from a memory device (not owned) with no header; the owner sets the version.
    void setDevice(QIODevice* device);

    using InStream::operator>>;
    bool isValid() const override;
    InStream& operator>>(qint64& value) override;
    InStream& operator>>(qint32& value) override;
    InStream& operator>>(qint16& value) override;
    InStream& operator>>(qint8& value) override;
    InStream& operator>>(quint64& value) override;
    InStream& operator>>(quint32& value) override;
    InStream& operator>>(quint16& value) override;
    InStream& operator>>(quint8& value) override;
    InStream& operator>>(float& value) override;
    InStream& operator>>(double& value) override;
    InStream& operator>>(bool& value) override;
    InStream& operator>>(QString& value) override;
    InStream& operator>>(QPoint& value) override;
    InStream& operator>>(QPointF& value) override;
    InStream& operator>>(QByteArray& value) override;
    InStream& operator>>(QUuid& value) override;
    InStream& operator>>(QDateTime& value) override;
    InStream& operator>>(QDate& value) override;
    InStream& operator>>(QTime& value) override;
    InStream& operator>>(QRect& value) override;
    InStream& operator>>(QRectF& value) override;
    InStream& operator>>(QSize& value) override;
    InStream& operator>>(QSizeF& value) override;
    InStream& operator>>(QVariant& value) override;
    InStream& operator>>(QStringList& value) override;

    void openTag(int code) override;
    void closeTag(int code) override;
    void readRawData(char* data, qint64 length) override;
    int peekTag() override;
    void checkRead() override;

private:
    QIODevice* device() const;

    QFile m_file;
    QIODevice* m_memory = nullptr;
    QDataStream m_stream;
};

class BinaryOutStream : public OutStream {
public:
    explicit BinaryOutStream(quint16 version = CurrentStreamVersion);
    // Closes the file; a failure met there is logged, not thrown: owners that need to know call
    // close() first.
    ~BinaryOutStream() override;

    // Creates (truncates) the file and writes the header; headerData null writes none.
    void open(const QString& path, const QByteArray* headerData = nullptr);
    // Finishes the file; throws "Error writing to file" when any write or the final flush failed.
    void close();
    // Writes to a memory device (not owned) with no header.
    void setDevice(QIODevice* device);

    using OutStream::operator<<;
    bool isValid() const override;
    OutStream& operator<<(const qint64& value) override;
    OutStream& operator<<(const qint32& value) override;
    OutStream& operator<<(const qint16& value) override;
    OutStream& operator<<(const qint8& value) override;
    OutStream& operator<<(const quint64& value) override;
    OutStream& operator<<(const quint32& value) override;
    OutStream& operator<<(const quint16& value) override;
    OutStream& operator<<(const quint8& value) override;
    OutStream& operator<<(const float& value) override;
    OutStream& operator<<(const double& value) override;
    OutStream& operator<<(const bool& value) override;
    OutStream& operator<<(const QString& value) override;
    OutStream& operator<<(const QPoint& value) override;
    OutStream& operator<<(const QPointF& value) override;
    OutStream& operator<<(const QByteArray& value) override;
    OutStream& operator<<(const QUuid& value) override;
    OutStream& operator<<(const QDateTime& value) override;
    OutStream& operator<<(const QDate& value) override;
    OutStream& operator<<(const QTime& value) override;
    OutStream& operator<<(const QRect& value) override;
    OutStream& operator<<(const QRectF& value) override;
    OutStream& operator<<(const QSize& value) override;
    OutStream& operator<<(const QSizeF& value) override;
    OutStream& operator<<(const QVariant& value) override;
    OutStream& operator<<(const QStringList& value) override;

    void openTag(int code, bool structured) override;
    void closeTag(int code) override;
    void writeRawData(const char* data, qint64 length) override;

private:
    QFile m_file;
    QIODevice* m_memory = nullptr;
    QDataStream m_stream;
};
