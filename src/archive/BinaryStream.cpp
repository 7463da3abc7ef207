#include "archive/BinaryStream.h"

#include "archive/ClassRegistry.h"
#include "archive/DataStreamCodec.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QPoint>
#include <QtCore/QtEndian>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QUuid>

#include <bit>
#include <limits>

namespace {

constexpr quint64 Magic = 0x5C5CFF335C5C33FFull;
// The QDataStream format of stream files (Qt 5.4).
constexpr int FileSerialisationVersion = 16;

[[noreturn]] void fail(const char* text)
{
    throw std::runtime_error(text);
}

} // namespace

// ---- reading ----------------------------------------------------------------------------------

BinaryInStream::BinaryInStream() = default;

BinaryInStream::~BinaryInStream()
{
    releaseMemory();
    close();
}

void BinaryInStream::releaseMemory()
{
    // A memory device the caller still has open learns where the reading stopped.
    if (m_memory != nullptr && m_device == m_memory && m_deviceGuard != nullptr && m_memory->isOpen())
        handBack();
    m_memory = nullptr;
    attach(nullptr);
}

void BinaryInStream::open(const QString& path, quint16 supportedVersion, QByteArray* headerData)
{
    releaseMemory();
    close();
    if (!QFile::exists(path))
        fail("Unable to open file, file doesn't exist");
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        fail("Unable to open file");
    m_stream.setDevice(&m_file);
    m_stream.setVersion(FileSerialisationVersion);
    m_stream.resetStatus();

    quint64 magic = 0;
    m_stream >> magic;
    if (magic != Magic || m_stream.status() != QDataStream::Ok)
        fail("Error file not in valid format");
    qint16 version = 0;
    QByteArray header;
    m_stream >> version >> header;
    if (m_stream.status() != QDataStream::Ok)
        fail("Error reading file header");
    m_version = quint16(version);
    if (headerData != nullptr)
        *headerData = header;
    // A caller may go on reading after a version_exception.
    attach(&m_file);
    if (m_version > supportedVersion)
        throw version_exception(supportedVersion, m_version);
}

void BinaryInStream::close()
{
    if (m_file.isOpen()) {
        if (m_device == &m_file)
            attach(nullptr);
        m_stream.setDevice(nullptr);
        m_file.close();
    }
}

void BinaryInStream::setDevice(QIODevice* device)
{
    releaseMemory();
    close();
    m_memory = device;
    m_stream.setDevice(device);
    m_stream.resetStatus();
    attach(device);
}

void BinaryInStream::attach(QIODevice* device)
{
    m_device = device;
    m_deviceGuard = device;
    m_randomAccess = device != nullptr && !device->isSequential();
    if (m_randomAccess && m_buffer == nullptr)
        m_buffer = std::make_unique<char[]>(size_t(BufferSize));
    m_next = m_end = m_filled = m_buffer.get();
    m_bufferPosition = m_devicePosition = 0;
    // The first read starts where the device stands then.
    m_handedBack = m_randomAccess;
}

QIODevice* BinaryInStream::device() const
{
    return m_memory != nullptr ? m_memory : (m_file.isOpen() ? const_cast<QFile*>(&m_file) : nullptr);
}

bool BinaryInStream::isValid() const
{
    if (m_memory != nullptr)
        return true;
    return m_file.isOpen() && m_file.isReadable();
}

void BinaryInStream::handBack()
{
    if (!m_randomAccess || m_handedBack || !m_device->isOpen())
        return;
    const qint64 position = nextPosition();
    if (m_devicePosition != position && m_device->seek(position))
        m_devicePosition = position;
    m_end = m_next;
    m_handedBack = true;
}

void BinaryInStream::resume()
{
    if (!m_handedBack)
        return;
    m_handedBack = false;
    const qint64 at = m_device->pos();
    if (at == m_devicePosition && at == nextPosition()) {
        m_end = m_filled;
        return;
    }
    // Another reader moved the device (or the seek back failed): go on from where it stands.
    m_next = m_end = m_filled = m_buffer.get();
    m_bufferPosition = m_devicePosition = at;
}

qint64 BinaryInStream::fill(qint64 n)
{
    resume();
    qint64 have = m_end - m_next;
    if (have >= n)
        return have;
    char* const buffer = m_buffer.get();
    if (m_next != buffer) {
        std::memmove(buffer, m_next, size_t(have));
        m_bufferPosition = nextPosition();
        m_next = buffer;
    }
    const qint64 endPosition = m_bufferPosition + have;
    if (m_devicePosition != endPosition && m_device->seek(endPosition))
        m_devicePosition = endPosition;
    if (m_devicePosition == endPosition) {
        while (have < n) {
            const qint64 got = m_device->read(buffer + have, BufferSize - have);
            if (got <= 0)
                break;
            have += got;
            m_devicePosition += got;
        }
    }
    m_end = m_filled = buffer + have;
    return have;
}

bool BinaryInStream::takeSlow(char* data, qint64 n)
{
    if (m_device == nullptr) {
        std::memset(data, 0, size_t(n));
        return false;
    }
    qint64 done = 0;
    if (!m_randomAccess) {
        while (done < n) {
            const qint64 got = m_device->read(data + done, n - done);
            if (got <= 0)
                break;
            done += got;
        }
    } else {
        resume();
        while (done < n) {
            const qint64 here = std::min<qint64>(m_end - m_next, n - done);
            std::memcpy(data + done, m_next, size_t(here));
            m_next += here;
            done += here;
            if (done == n)
                break;
            if (n - done >= BufferSize) {
                // Long raw data goes straight to its destination; the buffer is empty here.
                const qint64 from = nextPosition();
                if (m_devicePosition != from && m_device->seek(from))
                    m_devicePosition = from;
                qint64 got = 0;
                if (m_devicePosition == from) {
                    while (done < n && (got = m_device->read(data + done, n - done)) > 0) {
                        done += got;
                        m_devicePosition += got;
                    }
                }
                m_next = m_end = m_filled = m_buffer.get();
                m_bufferPosition = m_devicePosition;
                break;
            }
            if (fill(n - done) == 0)
                break;
        }
    }
    if (done == n)
        return true;
    std::memset(data + done, 0, size_t(n - done));
    m_stream.setStatus(QDataStream::ReadPastEnd);
    return false;
}

template <class T>
T BinaryInStream::takeNumber()
{
    uchar bytes[sizeof(T)];
    if (!take(reinterpret_cast<char*>(bytes), qint64(sizeof(T))))
        return T(0);
    return qFromBigEndian<T>(bytes);
}

double BinaryInStream::takeDouble()
{
    return std::bit_cast<double>(takeNumber<quint64>());
}

template <class Read>
void BinaryInStream::throughDataStream(Read read)
{
    if (!m_randomAccess) {
        read();
        return;
    }
    handBack();
    const qint64 before = m_devicePosition;
    read();
    // Take up the buffer again after what QDataStream read, when it still holds that position.
    // Otherwise resume() starts afresh where QDataStream stopped.
    const qint64 at = m_device->pos();
    const qint64 filledEnd = m_bufferPosition + (m_filled - m_buffer.get());
    if (m_devicePosition == before && before == nextPosition() && at >= before && at <= filledEnd) {
        m_next = m_buffer.get() + (at - m_bufferPosition);
        m_end = m_next;
        m_devicePosition = at;
    }
}

InStream& BinaryInStream::operator>>(qint64& value)
{
    value = takeNumber<qint64>();
    return *this;
}

InStream& BinaryInStream::operator>>(qint32& value)
{
    value = takeNumber<qint32>();
    return *this;
}

InStream& BinaryInStream::operator>>(qint16& value)
{
    value = takeNumber<qint16>();
    return *this;
}

InStream& BinaryInStream::operator>>(qint8& value)
{
    value = takeNumber<qint8>();
    return *this;
}

InStream& BinaryInStream::operator>>(quint64& value)
{
    value = takeNumber<quint64>();
    return *this;
}

InStream& BinaryInStream::operator>>(quint32& value)
{
    value = takeNumber<quint32>();
    return *this;
}

InStream& BinaryInStream::operator>>(quint16& value)
{
    value = takeNumber<quint16>();
    return *this;
}

InStream& BinaryInStream::operator>>(quint8& value)
{
    value = takeNumber<quint8>();
    return *this;
}

// Floats travel as 8-byte doubles (QDataStream's default precision).
InStream& BinaryInStream::operator>>(float& value)
{
    value = float(takeDouble());
    return *this;
}

InStream& BinaryInStream::operator>>(double& value)
{
    value = takeDouble();
    return *this;
}

InStream& BinaryInStream::operator>>(bool& value)
{
    value = takeNumber<qint8>() != 0;
    return *this;
}

// uint32 byte count (0xFFFFFFFF: a null text), then UTF-16 code units. An odd count is corrupt
// data; the text is read in steps of 1 M units, so a damaged count cannot allocate more than the
// data holds by much.
InStream& BinaryInStream::operator>>(QString& value)
{
    const quint32 bytes = takeNumber<quint32>();
    if (bytes == 0xFFFFFFFFu) {
        value = QString();
        return *this;
    }
    if (bytes == 0) {
        value = QString(QLatin1String(""));
        return *this;
    }
    if ((bytes & 1u) != 0) {
        value.clear();
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return *this;
    }
    constexpr qsizetype Step = 1024 * 1024;
    const qsizetype length = qsizetype(bytes / 2);
    // The common short text decodes straight from the buffer.
    if (m_end - m_next >= qint64(bytes)) {
        if (length <= SharedTextLength) {
            value = sharedText(m_next, length);
        } else {
            QString text(length, Qt::Uninitialized);
            qFromBigEndian<char16_t>(m_next, length, text.data());
            value = std::move(text);
        }
        m_next += bytes;
        return *this;
    }
    QString text;
    for (qsizetype done = 0; done < length;) {
        const qsizetype piece = std::min(Step, length - done);
        text.resize(done + piece);
        if (!take(reinterpret_cast<char*>(text.data() + done), qint64(piece) * 2)) {
            value.clear();
            m_stream.setStatus(QDataStream::ReadPastEnd);
            return *this;
        }
        done += piece;
    }
    qFromBigEndian<char16_t>(text.constData(), length, text.data());
    value = std::move(text);
    return *this;
}

QString BinaryInStream::sharedText(const char* bytes, qsizetype length)
{
    char16_t units[SharedTextLength];
    qFromBigEndian<char16_t>(bytes, length, units);
    // FNV-1a over the units.
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < length; ++i)
        hash = (hash ^ units[i]) * 16777619u;
    if (m_sharedTexts == nullptr)
        m_sharedTexts = std::make_unique<QString[]>(SharedTextSlots);
    QString& slot = m_sharedTexts[(hash ^ (hash >> 16)) % SharedTextSlots];
    if (slot.size() != length || std::memcmp(slot.constData(), units, size_t(length) * 2) != 0)
        slot = QString(reinterpret_cast<const QChar*>(units), length);
    return slot;
}

InStream& BinaryInStream::operator>>(QPoint& value)
{
    value.rx() = takeNumber<qint32>();
    value.ry() = takeNumber<qint32>();
    return *this;
}

InStream& BinaryInStream::operator>>(QPointF& value)
{
    const double x = takeDouble();
    const double y = takeDouble();
    value = QPointF(x, y);
    return *this;
}

// Byte arrays are rare in records and may be long: QDataStream reads them (in steps of 1 MiB, so
// a damaged length allocates little more than the data holds).
InStream& BinaryInStream::operator>>(QByteArray& value)
{
    throughDataStream([&] { m_stream >> value; });
    return *this;
}

// The 16 bytes in RFC 4122 order; data cut short leaves the value as it was.
InStream& BinaryInStream::operator>>(QUuid& value)
{
    char bytes[16];
    if (!take(bytes, 16)) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return *this;
    }
    value = QUuid::fromRfc4122(QByteArrayView(bytes, 16));
    return *this;
}

InStream& BinaryInStream::operator>>(QDateTime& value)
{
    throughDataStream([&] { DataStreamCodec::readDateTime(m_stream, value); });
    return *this;
}

InStream& BinaryInStream::operator>>(QDate& value)
{
    throughDataStream([&] { m_stream >> value; });
    return *this;
}

InStream& BinaryInStream::operator>>(QTime& value)
{
    throughDataStream([&] { m_stream >> value; });
    return *this;
}

InStream& BinaryInStream::operator>>(QRect& value)
{
    const qint32 x1 = takeNumber<qint32>();
    const qint32 y1 = takeNumber<qint32>();
    const qint32 x2 = takeNumber<qint32>();
    const qint32 y2 = takeNumber<qint32>();
    value.setCoords(x1, y1, x2, y2);
    return *this;
}

InStream& BinaryInStream::operator>>(QRectF& value)
{
    const double x = takeDouble();
    const double y = takeDouble();
    const double w = takeDouble();
    const double h = takeDouble();
    value.setRect(x, y, w, h);
    return *this;
}

InStream& BinaryInStream::operator>>(QSize& value)
{
    value.rwidth() = takeNumber<qint32>();
    value.rheight() = takeNumber<qint32>();
    return *this;
}

InStream& BinaryInStream::operator>>(QSizeF& value)
{
    const double w = takeDouble();
    const double h = takeDouble();
    value.setWidth(w);
    value.setHeight(h);
    return *this;
}

InStream& BinaryInStream::operator>>(QVariant& value)
{
    throughDataStream([&] { DataStreamCodec::readVariant(m_stream, value); });
    return *this;
}

InStream& BinaryInStream::operator>>(QStringList& value)
{
    throughDataStream([&] { DataStreamCodec::readStringList(m_stream, value); });
    return *this;
}

void BinaryInStream::openTag(int code)
{
    const qint16 stored = takeNumber<qint16>();
    if (m_stream.status() != QDataStream::Ok)
        fail("Error reading from file");
    if (int(quint16(stored)) != code)
        throw std::runtime_error(QStringLiteral("Tag mismatch when trying to read opening tag %1")
                                     .arg(DirectoryTransponderBase::className(code))
                                     .toLatin1()
                                     .toStdString());
    enterRecord();
}

void BinaryInStream::closeTag(int)
{
    leaveRecord();
}

void BinaryInStream::readRawData(char* data, qint64 length)
{
    if (length <= 0)
        return;
    if (!take(data, length) && m_device == nullptr)
        m_stream.setStatus(QDataStream::ReadPastEnd);
}

int BinaryInStream::peekTag()
{
    char bytes[2];
    if (m_device == nullptr || m_stream.status() != QDataStream::Ok)
        fail("Error reading from file");
    if (m_randomAccess) {
        if (fill(2) < 2)
            fail("Error reading from file");
        std::memcpy(bytes, m_next, 2);
    } else if (m_device->peek(bytes, 2) != 2) {
        fail("Error reading from file");
    }
    return int(quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])));
}

void BinaryInStream::checkRead()
{
    if (m_device != nullptr)
        handBack();
    if (m_stream.status() != QDataStream::Ok || device() == nullptr)
        fail("Error reading from file");
}

// ---- writing ----------------------------------------------------------------------------------

BinaryOutStream::BinaryOutStream(quint16 version)
    : OutStream(version)
{
}

BinaryOutStream::~BinaryOutStream()
{
    try {
        close();
    } catch (const std::exception&) {
        _gDebugPrint("BinaryOutStream: the file was not written completely");
    }
}

void BinaryOutStream::open(const QString& path, const QByteArray* headerData)
{
    m_memory = nullptr;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("Unable to open file");
    m_stream.setDevice(&m_file);
    m_stream.setVersion(FileSerialisationVersion);
    m_stream.resetStatus();
    m_stream << Magic << qint16(m_version);
    if (headerData != nullptr)
        m_stream << *headerData;
    else
        m_stream << QByteArray();
    if (m_stream.status() != QDataStream::Ok)
        fail("Error writing to file");
}

void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    if (m_stream.status() != QDataStream::Ok)
        fail("Error writing to file");
    m_stream.setDevice(nullptr);
    if (!m_file.flush()) {
        // A failed flush loses the end of the file: report it rather than pass it as written.
        _gDebugPrint("BinaryOutStream file flush failed");
        m_file.close();
        fail("Error writing to file");
    }
    m_file.close();
}

void BinaryOutStream::setDevice(QIODevice* device)
{
    m_memory = device;
    m_stream.setDevice(device);
    m_stream.resetStatus();
}

bool BinaryOutStream::isValid() const
{
    return m_file.isOpen() && m_file.isWritable();
}

OutStream& BinaryOutStream::operator<<(const qint64& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const qint32& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const qint16& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const qint8& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const quint64& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const quint32& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const quint16& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const quint8& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const float& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const double& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const bool& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QString& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPoint& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QPointF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QByteArray& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QUuid& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDateTime& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QDate& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QTime& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRect& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QRectF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSize& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QSizeF& value)
{
    m_stream << value;
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QVariant& value)
{
    DataStreamCodec::writeVariant(m_stream, value);
    return *this;
}

OutStream& BinaryOutStream::operator<<(const QStringList& value)
{
    m_stream << value;
    return *this;
}

// Codes above 0x7FFF keep their low 16 bits.
void BinaryOutStream::openTag(int code, bool)
{
    m_stream << qint16(quint16(code));
}

void BinaryOutStream::closeTag(int) {}

void BinaryOutStream::writeRawData(const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const int piece = int(std::min<qint64>(length - done, std::numeric_limits<int>::max()));
        if (m_stream.writeRawData(data + done, piece) != piece) {
            m_stream.setStatus(QDataStream::WriteFailed);
            return;
        }
        done += piece;
    }
}
