#pragma once
// The keys of the project browser's rows. A row key is a FixOrGroupKey: byte 0 (the least
// significant) is the row kind, 16-bit ids follow high byte first from byte 1, and further ids in
// the bytes after them. The key with every byte 0 names the invisible root; a key whose kind byte
// is 0 names no row.

#include "model/FixOrGroupKey.h"

namespace BrowserRow {

enum Kind : quint8 {
    Root = 0,
    Fixture = 1,               // 1-2 fixture id
    FixtureElement = 2,        // 1-2 fixture id; 3-4 element id
    Group = 3,                 // 1-2 group id (0xfffc to 0xffff: the virtual groups)
    PixelMatrix = 4,           // 1-2 pixel matrix id
    SceneTrack = 5,            // 1-2 scene track id
    DaliInterface = 6,         // 1-2 interface id
    DaliFixture = 7,           // 1-2 fixture id; 3 sub-unit byte
    DaliGroup = 8,             // 1-2 interface id; 3 group number
    FixturePatchPoint = 9,     // 1-2 fixture id; 3 patch point id
    Controller = 10,           // 1-2 controller id
    Pixture = 11,              // 1-2 container id (0xffff none); 3-5 pixture index
    Composition = 12,          // 1-2 composition id
    ContentTarget = 13,        // 1-2 controller id; 3 target number 1 to 7
    ContentTargetInstance = 14, // 1-2 controller id; 3 low byte of the composition id; 4 packed instance
    Adjustments = 15,          // 1-2 controller id
    Adjustment = 16,           // 1-2 adjustment id
    Pixtures = 17,             // 1-2 pixture container id
    PixturePatchPoint = 18,    // 1 0xff without container, else 0; 2 container; 3-5 index; 6 patch point
    Audio = 19,                // 1-2 controller id, or SimulationAudio
    DaliFixturePatchPoint = 20, // 1-2 fixture id; 3 patch point id
    PixtureGroup = 21,         // 1-2 pixture group id
    KindCount = 22,
};

// Group ids of the top-level rows.
inline constexpr quint16 AllGroups = 0x0000;
inline constexpr quint16 AllPixelMatrices = 0x0002;
inline constexpr quint16 AudioGroup = 0xfffc;
inline constexpr quint16 ControllersGroup = 0xfffd;
inline constexpr quint16 ScenesGroup = 0xfffe;
inline constexpr quint16 DaliGroupId = 0xffff;
// The id of the simulation audio row of the Audio group.
inline constexpr quint16 SimulationAudio = 0x0028;
inline constexpr quint32 NoPixture = 0xffffff;

inline FixOrGroupKey withByte(FixOrGroupKey key, int index, quint8 value)
{
    return FixOrGroupKey(key.value | quint64(value) << (8 * index));
}
inline FixOrGroupKey make(quint8 kind, quint16 id)
{
    return FixOrGroupKey(quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xff) << 16);
}
inline FixOrGroupKey make(quint8 kind, quint16 id, quint8 third) { return withByte(make(kind, id), 3, third); }
inline FixOrGroupKey group(quint16 id) { return make(Group, id); }
inline FixOrGroupKey element(quint16 fixtureId, quint16 elementId)
{
    return withByte(withByte(make(FixtureElement, fixtureId), 3, quint8(elementId >> 8)), 4, quint8(elementId));
}
inline FixOrGroupKey contentTargetInstance(quint16 controllerId, quint32 compositionId, quint8 packed)
{
    return withByte(make(ContentTargetInstance, controllerId, quint8(compositionId)), 4, packed);
}
// A pixture row: the container id when below 255, else 0xffff; the index in 24 bits.
inline FixOrGroupKey pixture(quint32 containerId, quint32 index)
{
    FixOrGroupKey key = make(Pixture, containerId < 255 ? quint16(containerId) : quint16(0xffff));
    key = withByte(key, 3, quint8(index >> 16));
    key = withByte(key, 4, quint8(index >> 8));
    return withByte(key, 5, quint8(index));
}
inline FixOrGroupKey pixturePatchPoint(quint32 containerId, quint32 index, quint8 patchPoint)
{
    FixOrGroupKey key{quint64(PixturePatchPoint)};
    key = withByte(key, 1, containerId < 255 ? 0 : 0xff);
    key = withByte(key, 2, containerId < 255 ? quint8(containerId) : 0xff);
    key = withByte(key, 3, quint8(index >> 16));
    key = withByte(key, 4, quint8(index >> 8));
    key = withByte(key, 5, quint8(index));
    return withByte(key, 6, patchPoint);
}

inline quint8 kind(FixOrGroupKey key) { return key.kind(); }
inline bool isEmpty(FixOrGroupKey key) { return key.kind() == 0; }
// The 16-bit id in bytes 1-2.
inline quint16 id(FixOrGroupKey key) { return key.number(); }
// The container of a pixture row: 255 for none.
inline quint32 pixtureContainer(FixOrGroupKey key) { return key.byte(1) == 0 ? key.byte(2) : 255; }
inline quint32 pixtureIndex(FixOrGroupKey key)
{
    return quint32(key.byte(3)) << 16 | quint32(key.byte(4)) << 8 | key.byte(5);
}
inline bool isVirtualGroup(quint16 groupId) { return groupId >= AudioGroup; }

} // namespace BrowserRow
