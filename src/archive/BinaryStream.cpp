#include "archive/BinaryStream.h"

#include "archive/ClassRegistry.h"
#include "archive/DataStreamCodec.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QUuid>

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
    close();
}

void BinaryInStream::open(const QString& path, quint16 supportedVersion, QByteArray* headerData)
{
    close();
    m_memory = nullptr;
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
    if (m_version > supportedVersion)
        throw version_exception(supportedVersion, m_version);
}

void BinaryInStream::close()
{
    if (m_file.isOpen()) {
        m_stream.setDevice(nullptr);
        m_file.close();
    }
}

void BinaryInStream::setDevice(QIODevice* device)
{
    close();
    m_memory = device;
    m_stream.setDevice(device);
    m_stream.resetStatus();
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

InStream& BinaryInStream::operator>>(qint64& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint32& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint16& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(qint8& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint64& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint32& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint16& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(quint8& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

// Floats travel as 8-byte doubles (QDataStream's default precision).
InStream& BinaryInStream::operator>>(float& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(double& value)
{
    value = 0;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(bool& value)
{
    value = false;
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QString& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QPoint& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QPointF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QByteArray& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QUuid& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QDateTime& value)
{
    DataStreamCodec::readDateTime(m_stream, value);
    return *this;
}

InStream& BinaryInStream::operator>>(QDate& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QTime& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QRect& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QRectF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QSize& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QSizeF& value)
{
    m_stream >> value;
    return *this;
}

InStream& BinaryInStream::operator>>(QVariant& value)
{
    DataStreamCodec::readVariant(m_stream, value);
    return *this;
}

InStream& BinaryInStream::operator>>(QStringList& value)
{
    DataStreamCodec::readStringList(m_stream, value);
    return *this;
}

void BinaryInStream::openTag(int code)
{
    qint16 stored = 0;
    m_stream >> stored;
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
    qint64 done = 0;
    while (done < length) {
        const int piece = int(std::min<qint64>(length - done, std::numeric_limits<int>::max()));
        const int n = m_stream.readRawData(data + done, piece);
        if (n != piece) {
            std::fill(data + done + std::max(n, 0), data + length, '\0');
            if (m_stream.status() == QDataStream::Ok)
                m_stream.setStatus(QDataStream::ReadPastEnd);
            return;
        }
        done += n;
    }
}

int BinaryInStream::peekTag()
{
    QIODevice* d = device();
    char bytes[2];
    if (d == nullptr || m_stream.status() != QDataStream::Ok || d->peek(bytes, 2) != 2)
        fail("Error reading from file");
    return int(quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])));
}

void BinaryInStream::checkRead()
{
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
