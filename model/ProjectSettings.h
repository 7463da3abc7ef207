#pragma once
// Small records of the project: spaces, the twelve timecode buses, the simple Ethernet API
// settings and the first-use guidance state.

#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <QtCore/QPointF>
#include <QtCore/QUuid>

#include <vector>

// Where a space, a fixture instance, a scene or a station sits: a reference (0xFFFFFFFF = none)
// and a position.
struct SpaceLocation {
    static constexpr quint32 ArchiveTypeId = 445;

    quint32 reference = 0xFFFFFFFF;
    QPointF position;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const SpaceLocation&, const SpaceLocation&) = default;
};

// An area of the installation that groups fixtures (array 45).
class Space : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 442;

    const UserObjectId& userObjectId() const { return m_userObjectId; }
    qint32 getUserNumber() const { return m_userObjectId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userObjectId.setUserNumber(number); }
    const QString& getUserName() const { return m_userObjectId.getUserName(); }
    void setUserName(const QString& name) { m_userObjectId.setUserName(name); }

    quint32 spaceValue() const { return m_spaceValue; }
    void setSpaceValue(quint32 value) { m_spaceValue = value; }
    const SpaceLocation& location() const { return m_location; }
    void setLocation(const SpaceLocation& location) { m_location = location; }
    const std::vector<QPointF>& outline() const { return m_outline; }
    void setOutline(std::vector<QPointF> outline) { m_outline = std::move(outline); }
    quint8 spaceMode() const { return m_spaceMode; }
    void setSpaceMode(quint8 mode) { m_spaceMode = mode; }
    quint32 spaceReference() const { return m_spaceReference; }
    void setSpaceReference(quint32 reference) { m_spaceReference = reference; }

    friend bool operator==(const Space& a, const Space& b)
    {
        return a.m_userObjectId == b.m_userObjectId && a.m_spaceValue == b.m_spaceValue
               && a.m_location == b.m_location && a.m_outline == b.m_outline
               && a.m_spaceMode == b.m_spaceMode && a.m_spaceReference == b.m_spaceReference;
    }

    // Streams of version 551 and older: the space read as object 0 has mode 0.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Space* clone() const override { return new Space(*this); }

private:
    UserObjectId m_userObjectId;
    quint32 m_spaceValue = 0;
    SpaceLocation m_location;
    std::vector<QPointF> m_outline;
    quint8 m_spaceMode = 0;
    quint32 m_spaceReference = 0xFFFFFFFF;
};

// The settings of the project's twelve timecode buses.
class TimecodeBuses : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 104;
    static constexpr int BusCount = 12;

    // One bus, stored as its own record.
    struct Bus {
        static constexpr quint32 ArchiveTypeId = 117;

        bool isUsed = false;           // a remote unit or another source feeds the bus
        quint16 regenerateFrames = 0;  // frames regenerated after the signal stops
        quint16 ignoreJumpFrames = 0;  // jumps of up to this many frames are ignored

        void read(InStream& in);
        void write(OutStream& out) const;
        friend bool operator==(const Bus&, const Bus&) = default;
    };

    TimecodeBuses();

    // True for an index above 11.
    bool isUsed(int index) const;
    // Reports a logic error when the bus is already used; it becomes used in any case.
    void markUsed(int index);
    // Reports a logic error when the bus is free; it becomes free (its frame settings stay).
    void markFree(int index);
    quint16 getRegenerateFrames(int index) const;
    void setRegenerateFrames(int index, quint16 frames);
    quint16 getIgnoreJumpFrames(int index) const;
    void setIgnoreJumpFrames(int index, quint16 frames);
    // Every bus free, with 5 regenerated and 5 ignored frames.
    void reset();
    const std::vector<Bus>& buses() const { return m_buses; }

    friend bool operator==(const TimecodeBuses& a, const TimecodeBuses& b) { return a.m_buses == b.m_buses; }

    // A vector of bus records; fewer than 12 stored are filled up with defaults.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TimecodeBuses* clone() const override { return new TimecodeBuses(*this); }

private:
    bool valid(int index) const { return index >= 0 && index < BusCount && std::size_t(index) < m_buses.size(); }

    std::vector<Bus> m_buses;
};

// The controllers' simple Ethernet API: two groups of settings.
class SimpleEthernetApiSettings : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 553;
    static constexpr quint16 DefaultPort = 1025;

    bool firstEnabled = false;
    quint16 firstPort = DefaultPort;
    bool secondEnabled = false;
    quint32 secondValue = 0;
    quint16 secondPort = DefaultPort;

    friend bool operator==(const SimpleEthernetApiSettings& a, const SimpleEthernetApiSettings& b)
    {
        return a.firstEnabled == b.firstEnabled && a.firstPort == b.firstPort && a.secondEnabled == b.secondEnabled
               && a.secondValue == b.secondValue && a.secondPort == b.secondPort;
    }

    // Streams of version 552 and older, and of 580 to 609, stored port 0 for the default.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    SimpleEthernetApiSettings* clone() const override { return new SimpleEthernetApiSettings(*this); }
};

// The user's progress through first-use guidance: two sets of UUIDs in insertion order.
class OnboardingState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 517;

    bool containsFirst(const QUuid& uuid) const;
    bool containsSecond(const QUuid& uuid) const;
    // On appends an absent uuid; off removes a present one; otherwise nothing changes.
    void setFirst(const QUuid& uuid, bool on);
    void setSecond(const QUuid& uuid, bool on);
    const std::vector<QUuid>& firstUuids() const { return m_first; }
    const std::vector<QUuid>& secondUuids() const { return m_second; }

    friend bool operator==(const OnboardingState& a, const OnboardingState& b)
    {
        return a.m_first == b.m_first && a.m_second == b.m_second;
    }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    OnboardingState* clone() const override { return new OnboardingState(*this); }

private:
    std::vector<QUuid> m_first;
    std::vector<QUuid> m_second;
};
