#pragma once
// Project-wide input settings, one object of each per project: the four audio buses, the five
// Ethernet sources and the direct-connect addresses.

#include "model/ArchiveTypes.h"

#include <array>
#include <set>

// The four audio buses that audio-input devices feed. A bus is taken when a remote device of
// the audio type is assigned to it and carries the number of frequency bands of its analysis.
class AudioBuses : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 105;
    static constexpr int BusCount = 4;

    struct Bus {
        bool used = false;
        quint8 bandCount = 0;
        friend bool operator==(const Bus&, const Bus&) = default;
    };

    // Indexes above 3 are ignored: setters do nothing, getters answer false or 0.
    bool isUsed(int index) const;
    // Reports a logic error when the bus is already used; the bus becomes used in any case.
    void markUsed(int index);
    // Reports a logic error when the bus is not used; the whole entry is reset in any case.
    void markFree(int index);
    quint8 getBandCount(int index) const;
    void setBandCount(int index, quint8 count);

    friend bool operator==(const AudioBuses& a, const AudioBuses& b) { return a.m_buses == b.m_buses; }

    // uint8 4, then per bus bool used and uint8 band count. The reader ignores the count.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    AudioBuses* clone() const override { return new AudioBuses(*this); }

private:
    std::array<Bus, BusCount> m_buses{};
};

// The five Ethernet buses: network sources (type, IPv4 address, port) the installation
// receives messages from. Type 0 is unused; the other types belong to the source editor.
class EthernetSources : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 106;
    static constexpr int SourceCount = 5;
    static constexpr quint32 DefaultAddress = 0xE0000001; // 224.0.0.1

    struct Source {
        qint32 type = 0;
        quint32 address = DefaultAddress; // first octet in the most significant byte
        quint16 port = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    // Indexes above 4 are ignored: setters do nothing, getters answer 0.
    qint32 getSourceType(int index) const;
    // Types outside 0-255 (the stored range) are ignored.
    void setSourceType(int index, qint32 type);
    quint32 getSourceAddress(int index) const;
    void setSourceAddress(int index, quint32 address);
    quint16 getSourcePort(int index) const;
    void setSourcePort(int index, quint16 port);
    // Every source back to its defaults.
    void reset();

    friend bool operator==(const EthernetSources& a, const EthernetSources& b) { return a.m_sources == b.m_sources; }

    // uint8 5, then per source uint8 type, uint32 address, uint16 port. The reader ignores the
    // count.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    EthernetSources* clone() const override { return new EthernetSources(*this); }

private:
    std::array<Source, SourceCount> m_sources{};
};

// The IPv4 addresses (dotted text) the user added for direct connection, sorted and unique.
class DirectConnectAddresses : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 212;

    void addAddress(const QString& address) { m_addresses.insert(address); }
    void removeAddress(const QString& address) { m_addresses.erase(address); }
    bool containsAddress(const QString& address) const { return m_addresses.count(address) != 0; }
    const std::set<QString>& addresses() const { return m_addresses; }

    friend bool operator==(const DirectConnectAddresses& a, const DirectConnectAddresses& b)
    {
        return a.m_addresses == b.m_addresses;
    }

    // A set frame of the texts; streams of version 30 and older hold a set of uint32 addresses.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DirectConnectAddresses* clone() const override { return new DirectConnectAddresses(*this); }

private:
    std::set<QString> m_addresses;
};
