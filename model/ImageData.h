#pragma once
// An image kept with its bytes, as interface themes stored their images before the images moved
// to the project's resources; and the shared form in which older streams held it.

#include <QtCore/QByteArray>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class InStream;
class OutStream;

struct ImageData {
    static constexpr quint32 ArchiveTypeId = 158;

    QByteArray data;
    QByteArray md5;
    qint32 orientation = 0;

    // Stores the bytes and their MD5 digest.
    void setData(const QByteArray& bytes);
    // Stores the whole file's bytes and their digest; both empty (and false) when the file cannot
    // be opened.
    bool loadFromFile(const QString& path);

    // data, md5, orientation (int32). An empty stored digest is replaced by the digest of the data.
    void read(InStream& in);
    void write(OutStream& out) const;
};

using SharedImageData = QSharedPointer<ImageData>;

// The archive type id of a shared image, which is stored as a record of ImageData (id 158).
inline constexpr quint32 SharedImageDataTypeId = 159;

// A record with tag 158 holding an ImageData; reading makes a new ImageData.
SharedImageData readSharedImageData(InStream& in);
void writeSharedImageData(OutStream& out, const ImageData& image);
