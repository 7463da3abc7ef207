#pragma once
// The collector of data that object readers meet in old stream versions during a project load.
// The load puts a shared pointer to one collector into context value 2 of the streams it reads;
// readers that meet an old form file what they cannot convert on the spot, and the load fix-ups
// turn it into current objects afterwards. Each member belongs to the reader that fills it.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <map>
#include <memory>

class InStream;
class OutStream;

namespace LegacyTypeId {
inline constexpr int ImageData = 158;
inline constexpr int SharedImageData = 159;
} // namespace LegacyTypeId

// An image kept with its bytes, as themes stored their images before they moved to the project's
// resources.
struct ImageData {
    static constexpr quint32 ArchiveTypeId = LegacyTypeId::ImageData;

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

// A shared image as a record with tag 158 holding the ImageData; reading makes a new ImageData.
SharedImageData readSharedImageData(InStream& in);
void writeSharedImageData(OutStream& out, const ImageData& image);

// The images of one theme read from the old form.
struct LegacyThemeImages {
    SharedImageData landscapeSplash;
    SharedImageData portraitSplash;
    std::map<quint32, SharedImageData> pageBackgroundImages;
    std::map<quint32, SharedImageData> icons;
    std::map<quint32, SharedImageData> controlImages;
    std::map<quint32, SharedImageData> skinImages;
};

class LegacyStreamedData {
public:
    // The record of theme images under a number (the object id of the theme being read), made on
    // first use.
    LegacyThemeImages& themeImages(quint32 number) { return m_themeImages[number]; }
    const std::map<quint32, LegacyThemeImages>& allThemeImages() const { return m_themeImages; }

private:
    std::map<quint32, LegacyThemeImages> m_themeImages;
};

// The collector in context value 2 of the stream; null when the value holds anything else.
std::shared_ptr<LegacyStreamedData> legacyStreamedData(const InStream& in);

Q_DECLARE_METATYPE(std::shared_ptr<LegacyStreamedData>)
