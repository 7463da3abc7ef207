#include "model/Layout.h"

#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_RECORD(LayoutProperties)
MODEL_REGISTER_CLASS(Layout)
MODEL_REGISTER_CLASS(BackgroundElement)

void readUInt32Array(InStream& in, std::vector<quint32>& values)
{
    Model::readVector(in, values);
}

void writeUInt32Array(OutStream& out, const std::vector<quint32>& values)
{
    Model::writeVector(out, values);
}

namespace {

// The key under which a load's collector keeps what an old layout carried: the array being read
// and the number of the object being read.
LegacyStreamedData::SlotKey slotKey(const InStream& in)
{
    return {in.contextValue(1).toUInt(), in.contextValue(0).toUInt()};
}

} // namespace

void LayoutProperties::read(InStream& in)
{
    const quint16 version = in.version();
    in >> size >> backgroundColour;
    if (version <= 12) {
        QString discardedPath;
        quint8 discardedMode = 0;
        in >> discardedPath >> discardedMode;
    } else if (version <= 61) {
        quint32 number = 0;
        quint8 mode = 0;
        in >> number >> mode;
        if (number != 0xFFFFFFFF) {
            if (const auto legacy = legacyStreamedData(in))
                legacy->resources.backgrounds[slotKey(in)] = {int(number), mode};
        }
    } else if (version <= 302) {
        QUuid resource;
        QString path;
        quint8 mode = 0;
        in >> resource >> path >> mode;
        if (!resource.isNull()) {
            if (const auto legacy = legacyStreamedData(in)) {
                auto element = std::make_shared<BackgroundElement>();
                element->resourceId = resource;
                element->path = path;
                element->scale = 10.0;
                element->scaleMode = mode;
                legacy->oldBackgroundElements[slotKey(in)] = std::move(element);
            }
        }
    } else {
        readUInt32Array(in, backgroundElements);
    }
    in >> gridVisible >> gridColour;
    if (version > 762) {
        in >> gridSpacing >> gridSubdivisions >> asymmetricGrid;
    } else {
        qint32 spacing = 0;
        qint32 subdivisions = 0;
        in >> spacing >> subdivisions;
        gridSpacing = QPoint(spacing, spacing);
        gridSubdivisions = QPoint(subdivisions, subdivisions);
        asymmetricGrid = false;
    }
}

void LayoutProperties::write(OutStream& out) const
{
    out << size << backgroundColour;
    writeUInt32Array(out, backgroundElements);
    out << gridVisible << gridColour << gridSpacing << gridSubdivisions << asymmetricGrid;
}

void Layout::read(InStream& in)
{
    m_id.readInOwner(in);
    Model::readRecord(in, m_properties);
    if (in.version() >= 300)
        in >> m_spaceNumber;
}

void Layout::write(OutStream& out) const
{
    m_id.writeInOwner(out);
    Model::writeRecord(out, m_properties);
    out << m_spaceNumber;
}

QList<Archive::ObjectId> Layout::backgroundIds() const
{
    QList<Archive::ObjectId> ids;
    for (quint32 id : m_properties.backgroundElements)
        ids.append(Archive::ObjectId(id));
    return ids;
}

void Layout::appendBackgroundId(Archive::ObjectId id)
{
    m_properties.backgroundElements.push_back(quint32(id));
}

void BackgroundElement::setUpLayoutBackground(const QUuid& uuid, const QString& imagePath, quint8 mode)
{
    resourceId = uuid;
    path = imagePath;
    scaleMode = mode;
    scale = 10.0;
    position = QPointF();
    rectangle = QRectF();
}

bool operator==(const BackgroundElement& a, const BackgroundElement& b)
{
    return a.resourceId == b.resourceId && a.path == b.path && a.position == b.position
           && a.scale == b.scale && a.rectangle == b.rectangle && a.scaleMode == b.scaleMode;
}

void BackgroundElement::read(InStream& in)
{
    in >> resourceId >> path >> scale >> position >> rectangle >> scaleMode;
}

void BackgroundElement::write(OutStream& out) const
{
    out << resourceId << path << scale << position << rectangle << scaleMode;
}
