#pragma once
// What the build reads of the DALI model: the groups an interface defines, each a 64-bit mask of
// the short addresses in it, and the level a DALI scene gives each address (255: the address is
// not part of the scene). The DALI interface and scene objects hold these values; until the
// interface class installs its lookup, no interface defines a group.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>
#include <functional>
#include <optional>

class DaliGroupTable {
public:
    static constexpr quint8 GroupCount = 16;

    // False for group numbers from 16 on.
    bool hasGroup(quint8 group) const { return group < GroupCount && (m_defined >> group & 1u) != 0; }
    // Bit n set when the device with short address n belongs to the group; 0 when undefined.
    quint64 memberMask(quint8 group) const { return hasGroup(group) ? m_masks[group] : 0; }
    // Defines the group with its members; group numbers from 16 on are ignored.
    void setGroup(quint8 group, quint64 members);
    void removeGroup(quint8 group);

    friend bool operator==(const DaliGroupTable&, const DaliGroupTable&) = default;

private:
    quint16 m_defined = 0;
    std::array<quint64, GroupCount> m_masks{};
};

class DaliSceneLevels {
public:
    static constexpr quint8 AddressCount = 64;
    static constexpr quint8 NotInScene = 255;

    // 255 for an address outside the scene or out of range.
    quint8 level(quint8 address) const { return address < AddressCount ? m_levels[address] : NotInScene; }
    // Addresses from 64 on are ignored; level 255 takes the address out of the scene.
    void setLevel(quint8 address, quint8 level);

    friend bool operator==(const DaliSceneLevels&, const DaliSceneLevels&) = default;

private:
    std::array<quint8, AddressCount> m_levels = filled();
    static std::array<quint8, AddressCount> filled()
    {
        std::array<quint8, AddressCount> a;
        a.fill(NotInScene);
        return a;
    }
};

namespace DaliLookup {
// The groups of the DALI interface with that object number; nothing when the interface does not
// exist. Safe from any thread once installed.
using GroupsFunction = std::function<std::optional<DaliGroupTable>(quint32 interfaceId)>;
void installGroups(GroupsFunction function);
std::optional<DaliGroupTable> groups(quint32 interfaceId);
} // namespace DaliLookup

// A DALI scene as the build and the preset summaries read it: its name (empty when unnamed) and
// its levels. Until the scene class installs its lookup, no scene exists.
struct DaliSceneRecord {
    QString name;
    DaliSceneLevels levels;
};

namespace DaliLookup {
// The DALI scene with that object number (archive array 13); nothing when it does not exist.
using ScenesFunction = std::function<std::optional<DaliSceneRecord>(quint32 sceneId)>;
void installScenes(ScenesFunction function);
std::optional<DaliSceneRecord> scene(quint32 sceneId);
} // namespace DaliLookup
