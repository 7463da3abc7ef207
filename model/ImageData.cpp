#include "model/ImageData.h"

#include "archive/Stream.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

namespace {

// What the class registry makes for a shared image.
struct SharedImageDataRecord {
    static constexpr quint32 ArchiveTypeId = SharedImageDataTypeId;

    SharedImageData image = SharedImageData::create();

    void read(InStream& in) { image = readSharedImageData(in); }
    void write(OutStream& out) const { writeSharedImageData(out, *image); }
};

} // namespace

MODEL_REGISTER_RECORD(ImageData)
MODEL_REGISTER_RECORD(SharedImageDataRecord)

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
    in.openTag(int(ImageData::ArchiveTypeId));
    image->read(in);
    in.closeTag(int(ImageData::ArchiveTypeId));
    in.checkRead();
    return image;
}

void writeSharedImageData(OutStream& out, const ImageData& image)
{
    out.openTag(int(ImageData::ArchiveTypeId), true);
    image.write(out);
    out.closeTag(int(ImageData::ArchiveTypeId));
}
