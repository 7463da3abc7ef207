#pragma once
// Group faders: master levels that triggers, the user API and scripts put on a group of fixtures,
// on a content target of a composition or on a space. Each fades from its current level to a new
// one over a fade after a delay; the elements it addresses hold its state as an intensity master
// and scale their output with it. A fader that comes back to full is removed. Levels are 16.16
// (0x10000 = full); times are engine ticks.

#include "playback/EngineObjects.h"

#include <QtCore/QEvent>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <map>

// 32 bits, byte 0 the kind: 1 group (bits 16-31 the group id), 2 content target (byte 2 the
// composition element index, 254 every element; byte 3 the content target, 255 every target),
// 3 space (byte 1 the space id). Other kinds are not valid keys.
struct GroupFaderKey {
    enum Kind : quint8 { GroupKind = 1, ContentTargetKind = 2, SpaceKind = 3 };
    static constexpr quint8 EveryElement = 254;
    static constexpr quint8 EveryTarget = 255;

    quint32 value = 0;

    static GroupFaderKey group(quint16 groupId) { return {GroupKind | (quint32(groupId) << 16)}; }
    static GroupFaderKey contentTarget(quint8 element, quint8 target)
    {
        return {ContentTargetKind | (quint32(element) << 16) | (quint32(target) << 24)};
    }
    static GroupFaderKey space(quint8 spaceId) { return {SpaceKind | (quint32(spaceId) << 8)}; }

    quint8 kind() const { return quint8(value); }
    quint16 groupId() const { return quint16(value >> 16); }
    quint8 element() const { return quint8(value >> 16); }
    quint8 target() const { return quint8(value >> 24); }
    quint8 spaceId() const { return quint8(value >> 8); }
    bool isValid() const { return kind() >= GroupKind && kind() <= SpaceKind; }
    GroupFaderKey withElement(quint8 element) const { return {(value & 0xFF00FFFFu) | (quint32(element) << 16)}; }
    GroupFaderKey withTarget(quint8 target) const { return {(value & 0x00FFFFFFu) | (quint32(target) << 24)}; }
    // "Group 12", "Content target 3 of element 2", "Space 4"; "Invalid GroupFaderKey" else.
    QString text() const;

    friend bool operator<(GroupFaderKey a, GroupFaderKey b) { return a.value < b.value; }
    friend bool operator==(GroupFaderKey a, GroupFaderKey b) { return a.value == b.value; }
};

// One fader: the current level and the user count live in the master base, which the elements
// point at.
struct GroupFaderState : IntensityMaster {
    qint32 targetLevel = 0x10000;
    qint32 startLevel = 0x10000;
    qint64 startTime = 0;
    qint32 fade = 0;
    qint32 delay = 0;

    qint32 currentLevel() const { return level; }
};

// The table of every fader by key (unsigned order). Map nodes keep their address while in the table.
using GroupFaderTable = std::map<GroupFaderKey, GroupFaderState>;

// Posted to the application after a tick changed group faders: one bit per group object id.
class GroupFaderChangeEvent : public QEvent {
public:
    GroupFaderChangeEvent() : QEvent(type()) {}
    // Registered once, on first use.
    static QEvent::Type type();

    boost::dynamic_bitset<quint64> groups;
    qint64 bitCount = 0;
    quint8 flag = 1;
};
