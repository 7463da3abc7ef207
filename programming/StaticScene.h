#pragma once
// Static scenes (a named, numbered look recorded and recalled by the user), the scene objects
// that place a scene in a space, and the playback groups timelines and scenes play in.

#include "programming/Look.h"

#include "model/ArchiveTypes.h"
#include "model/ProjectSettings.h"
#include "model/Tags.h"
#include "model/UserObjectId.h"

#include <QtCore/QUuid>

class StaticScene : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 191;
    static constexpr quint32 ArrayId = 6;

    StaticScene();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    StaticScene* clone() const override { return new StaticScene(*this); }

    // Used when fixtures are deleted.
    void removeElements(const boost::dynamic_bitset<>& elements) { look.removeElements(elements); }

    UserObjectId userObjectId;
    quint32 playbackGroup = 0xFFFFFFFFu;
    qint16 priority = 0;
    Look look;
    bool sceneFlag = true;
};

class Scene : public TaggableObject {
public:
    static constexpr quint32 ArchiveTypeId = 446;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Scene* clone() const override { return new Scene(*this); }

    UserObjectId userObjectId;
    quint8 sceneType = 0;
    SpaceLocation location;
    quint32 contentRef = 0xFFFFFFFFu;
    bool sceneEnabled = false;
};

// "Static", "Dynamic", "Timeline"; empty for any other type.
QString sceneTypeName(quint8 type);
// The stable uuid of a scene number, and back (0xFFFFFFFF for a uuid of another kind).
QUuid sceneUuid(quint32 number);
quint32 sceneNumberFromUuid(const QUuid& uuid);

class PlaybackGroup : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 620;
    static constexpr quint32 ArrayId = 54;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PlaybackGroup* clone() const override { return new PlaybackGroup(*this); }

    qint32 getUserNumber() const { return userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return userObjectId.getUserName(); }
    // Line feeds become spaces.
    void setUserName(const QString& name) { userObjectId.setUserName(name); }

    UserObjectId userObjectId;
};

// The group's name, or "Group <number>" when it has none; with the number in front when
// withNumber. Empty for -1 or a missing group (isDefaultName then untouched).
QString playbackGroupDisplayName(qint32 id, bool withNumber, bool* isDefaultName = nullptr, int databaseId = 0);
