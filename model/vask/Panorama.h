#pragma once
// Panoramas of the second product line (display canvases, 1920 x 1080 by default), the content
// instances placed on them, and the media resources that record which media clip supplies each
// piece of content, with an index that finds them by key and by clip.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

class ResourceManager;

namespace Vask {

class Panorama : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 351;

    UserObjectId id;
    QSize resolution{1920, 1080};
    quint32 reference = 0xFFFFFFFFu;
    QUuid uuid;
    QString text;
    quint8 mode = 0;
    bool flag = true;
    quint32 colour = 0xFFA0A0A4;
    quint32 count = 24; // at least 1
    quint32 value = 4;

    // Before version 300 the id is stored flat, name first.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Panorama* clone() const override { return new Panorama(*this); }
    friend bool operator==(const Panorama& a, const Panorama& b)
    {
        return a.id == b.id && a.resolution == b.resolution && a.reference == b.reference && a.uuid == b.uuid
               && a.text == b.text && a.mode == b.mode && a.flag == b.flag && a.colour == b.colour
               && a.count == b.count && a.value == b.value;
    }
};

// The name of panorama `number` (array 2); "Panorama <user number>" when it has no name; empty
// for -1 or no such panorama.
QString panoramaDisplayName(quint32 number);

class PanoramaContentInstance : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 363;
    // Content whose media resource takes numbers[3] and has no file extension.
    static constexpr quint8 DirectContentKind = 252;

    std::array<quint32, 4> numbers{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    QUuid uuid;                // stored from version 152
    quint8 contentKind = 254;
    QPoint position;
    std::array<quint16, 4> extents{};
    qint32 value = 0;
    bool flag = false;         // stored from version 300

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PanoramaContentInstance* clone() const override { return new PanoramaContentInstance(*this); }
    friend bool operator==(const PanoramaContentInstance& a, const PanoramaContentInstance& b)
    {
        return a.numbers == b.numbers && a.uuid == b.uuid && a.contentKind == b.contentKind
               && a.position == b.position && a.extents == b.extents && a.value == b.value && a.flag == b.flag;
    }
};

struct MediaResourceKey {
    static constexpr quint32 ArchiveTypeId = 376;

    quint32 first = 0xFFFFFFFFu;
    quint32 second = 0xFFFFFFFFu;
    quint32 third = 0xFFFFFFFFu;

    // The three numbers, without a frame.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const MediaResourceKey&, const MediaResourceKey&) = default;
    friend bool operator<(const MediaResourceKey& a, const MediaResourceKey& b)
    {
        return std::tie(a.first, a.second, a.third) < std::tie(b.first, b.second, b.third);
    }
};

class MediaResource : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 377;

    MediaResourceKey key;
    quint32 clipNumber = 0xFFFFFFFFu;
    quint32 contentKind = 254;
    quint32 sourceNumber = 0xFFFFFFFFu;
    QUuid uuid;
    quint32 duration = 0; // a tenth of the duration given to the operations
    QString extension;

    MediaResource() = default;
    // Takes the content kind and source number from content instance `contentNumber` (array 8,
    // as the open edit sees it) and the extension from the clip's resource file name; gives the
    // resource a new uuid.
    MediaResource(const MediaResourceKey& key, quint32 clipNumber, quint32 contentNumber, qint64 duration);
    // Switches to another clip (the extension follows it, except for direct content) and gives
    // the resource a new uuid.
    void setClip(quint32 clipNumber, qint64 duration);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MediaResource* clone() const override { return new MediaResource(*this); }
    friend bool operator==(const MediaResource& a, const MediaResource& b)
    {
        return a.key == b.key && a.clipNumber == b.clipNumber && a.contentKind == b.contentKind
               && a.sourceNumber == b.sourceNumber && a.uuid == b.uuid && a.duration == b.duration
               && a.extension == b.extension;
    }

private:
    // The extension of the clip's resource file; empty when the clip, its resource or the
    // project's resource manager is missing.
    static QString clipExtension(quint32 clipNumber);
};

// The project's resource store (array 10, object 0), as far as this model reads it.
class ResourceManager : public Archive::ObjectBase {
public:
    ResourceManager();
    ~ResourceManager() override;
    ResourceManager(const ResourceManager& other);
    ResourceManager* clone() const override { return new ResourceManager(*this); }

    ::ResourceManager& resources() { return *m_resources; }
    const ::ResourceManager& resources() const { return *m_resources; }

private:
    std::unique_ptr<::ResourceManager> m_resources;
};

// The file name recorded for the resource (its stored copy's name when it has one, else its
// source file's name); empty when the manager knows no such resource.
QString fileNameOf(const ::ResourceManager& resources, const QUuid& key);

// Finds media resources by key (unique) and by clip (in insertion order within a clip).
class MediaResourceIndex {
public:
    MediaResourceIndex();
    ~MediaResourceIndex();
    MediaResourceIndex(const MediaResourceIndex& other);
    MediaResourceIndex& operator=(const MediaResourceIndex& other);

    // The object number of the entry with the key, or -1.
    quint32 findResource(const MediaResourceKey& key) const;
    bool hasClip(quint32 clipNumber) const;
    void addResource(const MediaResource& resource);
    // Nothing changes when the key is already present.
    void addEntry(const MediaResourceKey& key, quint32 clipNumber, quint32 objectNumber);
    // False (and nothing changed) for an absent key.
    bool setClipOf(const MediaResourceKey& key, quint32 clipNumber);
    void removeKey(const MediaResourceKey& key);
    std::vector<quint32> resourcesOfClip(quint32 clipNumber) const;
    void removeClip(quint32 clipNumber);
    std::size_t size() const;

private:
    struct Entries;
    std::unique_ptr<Entries> m_entries;
};

} // namespace Vask
