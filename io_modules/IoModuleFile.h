#pragma once
// An ".iom" file in memory: a big-endian header (magic "IOMo", version, the module's UUID in
// RFC 4122 byte order and, from version 1, whether the scripts and JSON files are scrambled),
// then a gzip-compressed tar archive of the package folder as the payload.
//
// Payloads come from outside: they are unpacked only through the archive reader's bounded,
// confined extraction (no entry outside the target, no links out, limited entry count and
// sizes), and a payload larger than MaxPayloadBytes is not read at all.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

class IoModulePackage;
class QIODevice;

class IoModuleFile {
public:
    static constexpr qint32 Magic = 0x494F4D6F;
    static constexpr qint16 CurrentVersion = 1;
    static constexpr qint64 MaxPayloadBytes = qint64(256) << 20;
    // Bounds of an unpacked payload.
    static constexpr qint64 MaxEntries = 10000;
    static constexpr qint64 MaxEntryBytes = qint64(64) << 20;
    static constexpr qint64 MaxTotalBytes = qint64(512) << 20;

    // Opens the device for reading unless it already is; false when it cannot be read or the
    // header is refused (the object is then unchanged).
    bool read(QIODevice* device);
    bool readHeader(QIODevice* device);
    // Opens the device for writing unless it already is; false when a write fails.
    bool write(QIODevice* device) const;
    bool writeHeader(QIODevice* device) const;

    // Unpacks the payload into the folder (which must exist).
    bool extractTo(const QString& folder) const;

    // Loads the package folder and packs it; false when it does not exist or is not valid.
    bool createFromDirectory(const QString& path, bool scramble, const QUuid& uuid = QUuid());
    // Packs a loaded package; false when it has errors or mixes plain and scrambled files.
    bool createFromPackage(const IoModulePackage& package, bool scramble, const QUuid& uuid = QUuid());

    qint32 magic() const { return m_magic; }
    qint16 version() const { return m_version; }
    const QUuid& uuid() const { return m_uuid; }
    // 1 scrambled, 0 plain, 255 not known yet.
    qint8 scrambled() const { return m_scrambled; }
    const QByteArray& payload() const { return m_payload; }

private:
    qint32 m_magic = Magic;
    qint16 m_version = CurrentVersion;
    QUuid m_uuid;
    qint8 m_scrambled = qint8(255);
    QByteArray m_payload;
};
