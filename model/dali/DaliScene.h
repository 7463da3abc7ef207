#pragma once
// A DALI scene of the project (array 13): a name and the level it gives each DALI fixture that
// takes part. Its DALI scene number (0-15) is not its object id: the scene directory (object 8
// of array 0) maps each scene to its number and orders the scenes by it.

#include "archive/Directory.h"
#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <map>

class DaliScene : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 133;
    static constexpr quint32 ArrayId = 13;
    static constexpr quint32 Capacity = 16;
    static constexpr quint8 NotInScene = 255;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DaliScene* clone() const override { return new DaliScene(*this); }

    const QString& getUserName() const { return m_name; }
    void setUserName(const QString& name);

    // The stored level, or 255 for a fixture that does not take part.
    quint8 level(quint32 fixtureId) const;
    void setLevel(quint32 fixtureId, quint8 level) { m_levels[fixtureId] = level; }
    const std::map<quint32, quint8>& levels() const { return m_levels; }

private:
    QString m_name;
    std::map<quint32, quint8> m_levels;
};

template <>
struct ArchiveDirectoryCode<DaliScene, 13u> {
    static constexpr quint32 value = 201;
};

// The DALI scene directory: object 8 of the misc array 0.
using DaliSceneDirectory = ArchiveDirectory<DaliScene, 13u>;
inline constexpr quint32 DaliSceneDirectoryArray = 0;
inline constexpr quint32 DaliSceneDirectoryObject = 8;
