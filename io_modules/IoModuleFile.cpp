#include "io_modules/IoModuleFile.h"

#include "io_modules/IoModulePackage.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

bool openIfNeeded(QIODevice* device, QIODevice::OpenMode mode)
{
    if (!device)
        return false;
    if (device->isOpen())
        return (device->openMode() & mode) == mode;
    return device->open(mode);
}

} // namespace

bool IoModuleFile::readHeader(QIODevice* device)
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != Magic)
        return false;
    qint16 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok || quint16(version) > quint16(CurrentVersion))
        return false;
    char bytes[16];
    if (in.readRawData(bytes, 16) != 16)
        return false;
    const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(bytes, 16));
    qint8 scrambled = 0;
    if (version != 0) {
        in >> scrambled;
        if (in.status() != QDataStream::Ok)
            return false;
    }
    m_magic = magic;
    m_version = version;
    m_uuid = uuid;
    m_scrambled = scrambled;
    return true;
}

bool IoModuleFile::writeHeader(QIODevice* device) const
{
    QDataStream out(device);
    out.setByteOrder(QDataStream::BigEndian);
    out << m_magic << m_version;
    const QByteArray uuid = m_uuid.toRfc4122();
    out.writeRawData(uuid.constData(), int(uuid.size()));
    if (m_version != 0)
        out << m_scrambled;
    return out.status() == QDataStream::Ok;
}

bool IoModuleFile::read(QIODevice* device)
{
    if (!openIfNeeded(device, QIODevice::ReadOnly))
        return false;
    IoModuleFile header = *this;
    if (!header.readHeader(device))
        return false;
    if (!device->isSequential() && device->size() - device->pos() > MaxPayloadBytes)
        return false;
    // Read in pieces, so a sequential device longer than the bound is refused without holding it.
    QByteArray payload;
    constexpr qint64 Piece = qint64(1) << 20;
    for (;;) {
        const QByteArray piece = device->read(Piece);
        if (piece.isEmpty())
            break;
        if (payload.size() + piece.size() > MaxPayloadBytes)
            return false;
        payload += piece;
    }
    m_magic = header.m_magic;
    m_version = header.m_version;
    m_uuid = header.m_uuid;
    m_scrambled = header.m_scrambled;
    m_payload = std::move(payload);
    return true;
}

bool IoModuleFile::write(QIODevice* device) const
{
    if (!openIfNeeded(device, QIODevice::WriteOnly))
        return false;
    if (!writeHeader(device))
        return false;
    return device->write(m_payload) == m_payload.size();
}

bool IoModuleFile::extractTo(const QString& folder) const
{
    QByteArray copy = m_payload;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    FileArchive archive;
    FileArchive::Limits limits;
    limits.maxEntries = MaxEntries;
    limits.maxEntryBytes = MaxEntryBytes;
    limits.maxTotalBytes = MaxTotalBytes;
    archive.setLimits(limits);
    if (!archive.open(FileArchive::Read, &buffer, FileArchive::TarGzip))
        return false;
    const bool extracted = archive.extractAll(folder);
    const bool closed = archive.close();
    return extracted && closed;
}

bool IoModuleFile::createFromDirectory(const QString& path, bool scramble, const QUuid& uuid)
{
    if (!QFileInfo::exists(path))
        return false;
    IoModulePackage package(path);
    package.load();
    if (!package.isValid())
        return false;
    return createFromPackage(package, scramble, uuid);
}

bool IoModuleFile::createFromPackage(const IoModulePackage& package, bool scramble, const QUuid& uuid)
{
    *this = IoModuleFile();
    const int state = package.scrambleState();
    if (state != 1 && state != 3)
        return false;
    m_scrambled = (state == 3 || scramble) ? 1 : 0;
    m_uuid = uuid.isNull() ? package.module().package().uuid : uuid;

    QTemporaryDir temporary;
    if (!temporary.isValid() || !package.copyTo(temporary.path(), scramble))
        return false;
    QBuffer buffer(&m_payload);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip, FileArchive::DefaultCompression))
        return false;
    const QFileInfoList entries =
        QDir(temporary.path()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!archive.addPath(entry.absoluteFilePath())) {
            archive.close();
            m_payload.clear();
            return false;
        }
    }
    if (!archive.close()) {
        m_payload.clear();
        return false;
    }
    return true;
}
