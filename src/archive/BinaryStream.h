#pragma once
// The binary stream form: a short header (magic, stream version, header data) followed by the
// values and records exactly as written, in QDataStream's encoding (big-endian). The form of the
// array files, preset files and in-memory payloads (clipboard, drag and drop).

#include "archive/Stream.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <cstring>
#include <memory>

class QIODevice;

// Reading decodes the numbers, texts, points, sizes, rectangles and uuids itself from a read-ahead
// buffer (the values and failures are those of QDataStream: a read past the end gives zero or
// empty values and leaves the stream failed); dates, times, variants and string lists go through
// QDataStream. On a random-access device the stream reads ahead of what it has decoded, so the
// device's position runs ahead too. It stands right after the last byte decoded again after
// checkRead(), setDevice(), close() and the stream's destruction; when another reader moves the
// device in between, the stream drops what it read ahead and goes on from the device's new
// position, as an unbuffered reader would. The bytes under the read position must not change
// while the stream reads them. A sequential device (a socket, a pipe) is read value by value,
// never ahead.
//
// Short texts are shared: a text equal to one decoded a little earlier gets that one's data
// (QString shares it until either is changed), so a project's many "Cell 1"s and "Full"s cost one
// allocation each rather than one per field.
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

    // The read-ahead buffer's size: reads of this size or more bypass it.
    static constexpr qint64 BufferSize = 32 * 1024;

private:
    QIODevice* device() const;
    // Starts reading from the device's current position with an empty buffer.
    void attach(QIODevice* device);
    // Hands a memory device back and lets go of it.
    void releaseMemory();

    // Copies the next n bytes; false (the rest zero) when the data ends first or there is no
    // device. The data ending first sets the stream's status to ReadPastEnd.
    bool take(char* data, qint64 n)
    {
        if (m_end - m_next >= n) {
            std::memcpy(data, m_next, size_t(n));
            m_next += n;
            return true;
        }
        return takeSlow(data, n);
    }
    bool takeSlow(char* data, qint64 n);
    // Makes at least n bytes (n <= BufferSize) readable in the buffer when the device has them;
    // returns how many are.
    qint64 fill(qint64 n);
    // Puts the device's position back right after the last byte decoded.
    void handBack();
    // Takes up the buffer again after handBack(), unless another reader moved the device.
    void resume();
    // The device's position that the buffer's first byte came from, and of the next byte.
    qint64 nextPosition() const { return m_bufferPosition + (m_next - m_buffer.get()); }
    template <class T>
    T takeNumber();
    double takeDouble();
    // Runs a QDataStream read at the stream's position and takes up the buffer after it.
    template <class Read>
    void throughDataStream(Read read);

    // A text of `length` UTF-16 units (at most SharedTextLength) from its big-endian bytes.
    QString sharedText(const char* bytes, qsizetype length);

    static constexpr qsizetype SharedTextLength = 32;
    static constexpr std::size_t SharedTextSlots = 256;

    QFile m_file;
    QIODevice* m_memory = nullptr;
    QDataStream m_stream;

    QIODevice* m_device = nullptr;
    // Guards the hand-back at destruction: a memory device may be gone by then.
    QPointer<QIODevice> m_deviceGuard;
    bool m_randomAccess = false;
    std::unique_ptr<char[]> m_buffer;
    // m_next..m_end is what the fast path may decode; m_end stops at m_next while the device is
    // handed back, and m_filled is the end of the bytes read ahead.
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    const char* m_filled = nullptr;
    qint64 m_bufferPosition = 0;
    // Where the stream left the device.
    qint64 m_devicePosition = 0;
    bool m_handedBack = false;
    // Recently decoded short texts by a hash of their content; made on first use.
    std::unique_ptr<QString[]> m_sharedTexts;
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
