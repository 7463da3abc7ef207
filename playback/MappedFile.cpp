#include "playback/MappedFile.h"

#include "playback/FrameArrayStore.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QtEndian>

#include <cstdio>
#include <limits>

namespace {

// The name a file has while it is being written.
QString partPath(const QString& finalPath)
{
    return finalPath + QStringLiteral(".part");
}

quint32 readLittle32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

MappedFile::~MappedFile()
{
    if (isOpen())
        close();
}

bool MappedFile::openFile(const QString& path, bool readOnly)
{
    m_file.setFileName(path);
    if (!m_file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        _gDebugPrint("openFile %s failed\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool MappedFile::map()
{
    const qint64 size = m_file.size();
    m_writable = (m_file.openMode() & QIODevice::WriteOnly) != 0;
    m_dataSize = size > HeaderSize ? size - HeaderSize : 0;
    if (size <= 0)
        return false;
    m_mapping = m_file.map(0, size);
    if (m_mapping == nullptr) {
        m_dataSize = 0;
        return false;
    }
    return true;
}

void MappedFile::unmap()
{
    if (m_mapping != nullptr)
        m_file.unmap(m_mapping);
    m_mapping = nullptr;
    m_dataSize = 0;
    m_stride = 0;
    m_width = 0;
    m_frameCount = 0;
    m_writable = false;
}

void MappedFile::readHeader()
{
    if (m_mapping == nullptr || m_file.size() < HeaderSize) {
        m_stride = 0;
        m_width = 0;
        m_frameCount = 0;
        return;
    }
    const quint32 magic = readLittle32(m_mapping);
    m_width = qFromBigEndian<quint32>(m_mapping + 4);
    m_frameCount = qFromBigEndian<quint32>(m_mapping + 8);
    m_stride = magic == PixelMagic ? quint64(m_width) * 3 : quint64(m_width);
}

void MappedFile::close()
{
    if (!isOpen()) {
        m_openCount = 0;
        return;
    }
    unmap();
    m_file.close();
    const bool wasWriting = !m_finalPath.isEmpty();
    if (wasWriting) {
        const QString temporary = m_file.fileName();
        if (m_complete && !m_removeOnClose) {
            // rename() replaces a file of the final name in one step.
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_finalPath).constData()) != 0)
                QFile::remove(temporary);
        } else {
            QFile::remove(temporary);
        }
        m_file.setFileName(m_finalPath);
        m_finalPath.clear();
    } else if (m_removeOnClose) {
        QFile::remove(m_file.fileName());
    }
    m_complete = false;
    m_openCount = 0;
}

bool MappedFile::openRead(const QString& folder, const QUuid& id, bool filtered)
{
    if (m_openCount < 0)
        return false;
    if (m_openCount > 0) {
        ++m_openCount;
        return true;
    }
    if (id.isNull())
        return false;
    if (!openFile(FrameArrayStore::filePath(folder, id, filtered), true))
        return false;
    const qint64 size = m_file.size();
    if (size < HeaderSize || size > MaxFileSize || !map()) {
        close();
        return false;
    }
    const quint32 magic = readLittle32(m_mapping);
    if (magic != Magic && magic != PixelMagic) {
        close();
        return false;
    }
    readHeader();
    // Sizes whose product passes 64 bits would wrap the offsets of the frames: such a header is
    // damaged, whatever the file's length.
    if (m_stride != 0 && quint64(m_frameCount) > std::numeric_limits<quint64>::max() / m_stride) {
        close();
        return false;
    }
    m_openCount = 1;
    return true;
}

bool MappedFile::create(const QString& folder, const QUuid& id, quint32 width, quint32 frames, bool filtered)
{
    if (m_openCount != 0 || id.isNull())
        return false;
    const quint64 wanted = quint64(width) * quint64(frames) + quint64(HeaderSize);
    const qint64 size = wanted >= quint64(MaxFileSize) ? MaxFileSize : qint64(wanted);

    uchar header[HeaderSize];
    qToLittleEndian<quint32>(Magic, header);
    qToBigEndian<quint32>(width, header + 4);
    qToBigEndian<quint32>(frames, header + 8);

    const QString finalPath = FrameArrayStore::filePath(folder, id, filtered);
    {
        // A complete file of this identifier is the array already built.
        QFile existing(finalPath);
        if (existing.size() == size && existing.open(QIODevice::ReadOnly)) {
            const QByteArray head = existing.read(HeaderSize);
            if (head.size() == HeaderSize && memcmp(head.constData(), header, HeaderSize) == 0) {
                m_file.setFileName(finalPath);
                return true;
            }
        }
    }

    if (!openFile(partPath(finalPath), false))
        return false;
    m_finalPath = finalPath;
    m_complete = false;
    if ((m_file.size() != 0 && !m_file.resize(0)) || !m_file.resize(size) || !map()) {
        close();
        return false;
    }
    memcpy(m_mapping, header, HeaderSize);
    readHeader();
    m_openCount = -1;
    return true;
}

void MappedFile::release()
{
    if (m_openCount > 0)
        --m_openCount;
    else if (m_openCount < 0)
        ++m_openCount;
    if (m_openCount != 0)
        return;
    if (isOpen())
        close();
}

MappedFileRef::~MappedFileRef()
{
    if (m_file)
        FrameArrayStore::releaseReference(*m_file);
}
