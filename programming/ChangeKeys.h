#pragma once
// Change keys: what an edit of a timeline touched, for the frame-array build queue. A key is a
// uint32 with its kind in the top 4 bits and a payload in the low 28 bits; a set collapses
// repeats.

#include <QtCore/QtGlobal>

#include <set>

class Timeline;
struct FixOrGroupKey;

using ChangeKeys = std::set<quint32>;

namespace ChangeKeyKind {
inline constexpr quint32 FrameArrayRemoved = 0;
inline constexpr quint32 FrameArrayAdded = 1;
inline constexpr quint32 Time = 2;
inline constexpr quint32 FrameArray = 3;
inline constexpr quint32 TextSlot = 4;
inline constexpr quint32 WideTime = 5;
} // namespace ChangeKeyKind

inline quint32 changeKeyKind(quint32 key)
{
    return key >> 28;
}
inline quint32 changeKeyPayload(quint32 key)
{
    return key & 0x0FFFFFFFu;
}

// The output changes at this time; `wide` for changes made by project operations on objects
// that timelines use.
inline void addTimeKey(ChangeKeys& keys, int time, bool wide = false)
{
    keys.insert((quint32(time) & 0x0FFFFFFFu) | (wide ? 0x50000000u : 0x20000000u));
}
inline void addFrameArrayKey(ChangeKeys& keys, quint32 frameArray, quint32 elementIndex)
{
    keys.insert(elementIndex | frameArray * 65536u | 0x30000000u);
}
inline void addFrameArrayRemovedKey(ChangeKeys& keys, quint32 id)
{
    keys.insert(id);
}
inline void addFrameArrayAddedKey(ChangeKeys& keys, quint32 id)
{
    keys.insert(id | 0x10000000u);
}
inline void addTextSlotKey(ChangeKeys& keys, quint32 slot)
{
    keys.insert((slot & 0x0FFFFFFFu) | 0x40000000u);
}

// The keys that rebuild everything of a timeline.
void collectAllKeys(const Timeline& timeline, ChangeKeys& keys);
// The start time key of every element whose only row is rowKey.
void collectSingleRowKeys(const Timeline& timeline, FixOrGroupKey rowKey, ChangeKeys& keys);
