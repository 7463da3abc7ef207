#include "archive/LegacyStreamedData.h"

#include "archive/Stream.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

void ImageData::setData(const QByteArray& bytes)
{
    data = bytes;
    md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

bool ImageData::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        data.clear();
        md5.clear();
        return false;
    }
    setData(file.readAll());
    return true;
}

void ImageData::read(InStream& in)
{
    in >> data >> md5 >> orientation;
    if (md5.isEmpty())
        md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

void ImageData::write(OutStream& out) const
{
    out << data << md5 << orientation;
}

SharedImageData readSharedImageData(InStream& in)
{
    auto image = SharedImageData::create();
    in.openTag(LegacyTypeId::ImageData);
    image->read(in);
    in.closeTag(LegacyTypeId::ImageData);
    in.checkRead();
    return image;
}

void writeSharedImageData(OutStream& out, const ImageData& image)
{
    out.openTag(LegacyTypeId::ImageData, true);
    image.write(out);
    out.closeTag(LegacyTypeId::ImageData);
}

std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in)
{
    const QVariant value = in.contextValue(2);
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<LegacyStreamedData>>())
        return {};
    return value.value<std::shared_ptr<LegacyStreamedData>>();
}
