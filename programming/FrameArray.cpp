#include "programming/FrameArray.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(FrameArray)

FrameArray::FrameArray()
{
    m_uuids[0] = QUuid::createUuid();
}

FrameArray::FrameArray(quint32 sourceArray, quint32 sourceId)
    : FrameArray()
{
    m_sourceArray = sourceArray;
    m_sourceId = sourceId;
}

QUuid FrameArray::getUuid(int entry) const
{
    if (entry < -1 || entry >= ControllerEntries)
        return QUuid();
    return m_uuids[std::size_t(entry + 1)];
}

void FrameArray::renewUuid(int entry)
{
    if (entry >= -1 && entry < ControllerEntries)
        m_uuids[std::size_t(entry + 1)] = QUuid::createUuid();
}

void FrameArray::clearUuid(int entry)
{
    if (entry >= -1 && entry < ControllerEntries)
        m_uuids[std::size_t(entry + 1)] = QUuid();
}

namespace {

void readDiscardedMap(InStream& in)
{
    Model::readCounted(in, ClassCode::Map, [](InStream& i) {
        quint32 key = 0;
        quint32 value = 0;
        i >> key >> value;
    });
}

} // namespace

void FrameArray::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 150) {
        // Uuids beyond the table's 41 entries are read and dropped so the stream stays in step.
        in.openTag(ClassCode::Array);
        quint32 count = 0;
        in >> count;
        in.checkRead();
        for (quint32 i = 0; i < count; ++i) {
            QUuid uuid;
            in >> uuid;
            in.checkRead();
            if (i < m_uuids.size())
                m_uuids[i] = uuid;
        }
        in.closeTag(ClassCode::Array);
        if (v >= 524) {
            in >> m_sourceArray >> m_sourceId;
        } else {
            m_sourceArray = PixelMatrixArray;
            in >> m_sourceId;
        }
        return;
    }
    const bool singleUuid = (v >= 112 && v <= 119) || (v >= 125 && v <= 149);
    if (singleUuid) {
        quint32 dropped = 0;
        in >> dropped >> m_uuids[0] >> m_sourceId;
        m_sourceArray = PixelMatrixArray;
        return;
    }
    if (v >= 33) {
        quint32 dropped = 0;
        in >> dropped;
    }
    readDiscardedMap(in);
    m_sourceArray = 0xFFFFFFFFu;
    m_sourceId = 0xFFFFFFFFu;
    m_uuids[0] = QUuid::createUuid();
}

void FrameArray::write(OutStream& out) const
{
    out.openTag(ClassCode::Array, true);
    out << quint32(m_uuids.size());
    for (const QUuid& uuid : m_uuids)
        out << uuid;
    out.closeTag(ClassCode::Array);
    out << m_sourceArray << m_sourceId;
}
