#pragma once
// How the project organises and refers to things: folders of the project browser (array 28),
// media clips (array 7) and the resource-key table of older projects.

#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include "archive/project/ModelInterfaces.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <map>
#include <set>

// A folder: a name, references to archive objects of any array, a parent folder and
// sub-folders. A folder has no user number.
class ObjectFolder : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 179;
    static constexpr quint32 ArrayId = 28;
    static constexpr quint32 TopLevel = 0xFFFFFFFF;

    void setUserName(const QString& name) { m_userName = singleLineName(name); }
    const QString& getUserName() const { return m_userName; }

    // The present index when the tag is already there (nothing changes); otherwise inserts at
    // the position clamped to the list and answers the position used.
    int insertObject(const Archive::ObjectTag& tag, int position);
    // The former index, or -1 when absent.
    int removeObject(const Archive::ObjectTag& tag);
    int indexOfObject(const Archive::ObjectTag& tag) const;
    int insertSubfolder(quint32 folderId, int position);
    int removeSubfolder(quint32 folderId);
    int indexOfSubfolder(quint32 folderId) const;
    // Empties both lists; name and parent stay.
    void clear();

    const QList<Archive::ObjectTag>& objects() const { return m_objects; }
    const QList<quint32>& subfolderIds() const { return m_subfolderIds; }
    quint32 parentFolderId() const { return m_parentFolderId; }
    void setParentFolderId(quint32 id) { m_parentFolderId = id; }

    // Whether ancestorId is met on the chain of parents of folder folderId of the array in the
    // committed state of the current database (the folder itself is not compared). The walk
    // stops at a folder met twice, so a cycle stored in a project answers false.
    static bool isInsideFolder(quint32 arrayId, quint32 ancestorId, quint32 folderId);

    friend bool operator==(const ObjectFolder& a, const ObjectFolder& b)
    {
        return a.m_userName == b.m_userName && a.m_objects == b.m_objects
               && a.m_parentFolderId == b.m_parentFolderId && a.m_subfolderIds == b.m_subfolderIds;
    }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ObjectFolder* clone() const override { return new ObjectFolder(*this); }

private:
    QString m_userName;
    QList<Archive::ObjectTag> m_objects;
    quint32 m_parentFolderId = TopLevel;
    QList<quint32> m_subfolderIds;
};

// An image, video or audio file held as a project resource.
class MediaClip : public Archive::ObjectBase, public ProjectModel::ResourceReference {
public:
    static constexpr quint32 ArchiveTypeId = 180;

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    qint32 getUserNumber() const { return m_userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }
    QUuid resourceUuid() const override { return m_resourceUuid; }
    void setResourceUuid(const QUuid& uuid) override { m_resourceUuid = uuid; }
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString resourcePath() const override { return m_path; }
    void setResourcePath(const QString& path) override { m_path = path; }
    QString resourceOwnerName() const override { return getUserName(); }

    friend bool operator==(const MediaClip& a, const MediaClip& b)
    {
        return a.m_userObjectId == b.m_userObjectId && a.m_resourceUuid == b.m_resourceUuid && a.m_path == b.m_path;
    }

    // Streams of versions 15 to 61 hold an old resource number, handed to the load's collector
    // (its media clip references, which the conversion of old resources turns into UUIDs).
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MediaClip* clone() const override { return new MediaClip(*this); }

private:
    UserObjectId m_userObjectId;
    QUuid m_resourceUuid;
    QString m_path;
};

// Old resource number -> resource key, kept in older projects and read when they are
// converted.
class ResourceKeys : public Archive::ObjectBase, public ProjectModel::ResourceKeyTable {
public:
    static constexpr quint32 ArchiveTypeId = 211;

    QString pathOfKey(int key) const override { return getKey(key); }
    QList<int> keysOfPath(const QString& path) const override;

    // Empty for 0xFFFFFFFF (-1) or a number without an entry.
    QString getKey(qint32 number) const;
    std::set<qint32> getNumbersForKey(const QString& key) const;
    void setKey(qint32 number, const QString& key) { m_keys[number] = key; }
    const std::map<qint32, QString>& keys() const { return m_keys; }

    friend bool operator==(const ResourceKeys& a, const ResourceKeys& b) { return a.m_keys == b.m_keys; }

    // A uint32 the reader ignores (the entry count), then the map frame.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ResourceKeys* clone() const override { return new ResourceKeys(*this); }

private:
    std::map<qint32, QString> m_keys;
};
