#pragma once
// The project model of the second product line (a media presentation product) that shares the
// archive library with the main program. The program carries it so that archives holding its
// objects can be read and written; nothing else in the main program creates or edits them.
// Every class is stored under the one name "Vask"; the type ids tell them apart.
//
// This file: the arrays of such a project, its project record, its user accounts and the store
// of controller logins.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"
#include "nimbet_core/NodeKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <map>
#include <set>
#include <utility>

class QDebug;

namespace Vask {

// Arrays of a project of this kind.
namespace Array {
inline constexpr quint32 Project = 1;
inline constexpr quint32 Panorama = 2;
inline constexpr quint32 MediaClip = 3;
inline constexpr quint32 Playlist = 5;
inline constexpr quint32 Schedule = 6;
inline constexpr quint32 PanoramaContent = 8;
inline constexpr quint32 MediaResources = 9;
inline constexpr quint32 ResourceManager = 10; // object 0
inline constexpr quint32 Users = 11;
} // namespace Array

class Project : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 350;
    using Pair = std::pair<quint32, quint32>;

    QString text;
    QUuid uuid;
    QUuid secondUuid;
    quint32 value = 0;
    QString name;
    std::map<quint32, std::set<Pair>> pairSets;
    std::map<Pair, QString> pairTexts;

    // The text of the pair, empty when it has none.
    QString pairText(quint32 first, quint32 second) const;
    void setPairText(quint32 first, quint32 second, const QString& text) { pairTexts[{first, second}] = text; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Project* clone() const override { return new Project(*this); }
    friend bool operator==(const Project& a, const Project& b)
    {
        return a.text == b.text && a.uuid == b.uuid && a.secondUuid == b.secondUuid && a.value == b.value
               && a.name == b.name && a.pairSets == b.pairSets && a.pairTexts == b.pairTexts;
    }
};

// The name of project `number` in array 1 of the current database; empty for -1 or no project.
QString projectName(quint32 number);

class User : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 405;
    static constexpr quint8 NoNumber = 255;

    QString name;
    quint8 number = NoNumber;
    quint8 role = 0;
    QByteArray credential; // stored from version 189

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    User* clone() const override { return new User(*this); }
    friend bool operator==(const User& a, const User& b)
    {
        return a.name == b.name && a.number == b.number && a.role == b.role && a.credential == b.credential;
    }
};

// The name of user `number` (array 11); "User <n>" with the user's number field when the name is
// empty; empty for -1 or no such user.
QString userDisplayName(quint32 number, int databaseId = 0);
// How many users of the database have the role 0.
quint32 countRoleZeroUsers(int databaseId = 0);

// The user name and password with which to log in to one controller or device. Both are kept
// and stored as they are (the controllers expect them so); they are never logged or shown in
// clear: the debug form masks the password.
struct Credentials {
    static constexpr quint32 ArchiveTypeId = 511;

    QString userName;
    QString password;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const Credentials&, const Credentials&) = default;
};
QDebug operator<<(QDebug debug, const Credentials& credentials);

class PasswordStore : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 381;
    // Streams up to version 366 kept only a password per node, for this user.
    static inline const QString DefaultUserName = QStringLiteral("admin");

    std::map<NodeKey, Credentials, NodeKeyLess> entries;

    void setCredentials(const NodeKey& node, const Credentials& credentials) { entries[node] = credentials; }
    // A copy of the node's record; two empty texts (and no entry added) for an unknown node.
    Credentials credentials(const NodeKey& node) const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PasswordStore* clone() const override { return new PasswordStore(*this); }
    friend bool operator==(const PasswordStore& a, const PasswordStore& b) { return a.entries == b.entries; }
};
QDebug operator<<(QDebug debug, const PasswordStore& store);

// A node key inside its frame (380): uint8 variant index, the type (uint8 or uint16), the text.
// Streams up to version 760 hold only the 8-bit controller type and the text.
void readNodeKey(InStream& in, NodeKey& key);
void writeNodeKey(OutStream& out, const NodeKey& key);

} // namespace Vask
