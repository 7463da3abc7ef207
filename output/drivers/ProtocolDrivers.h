#pragma once
// The protocol drivers. They patch, park and read channels alike; they differ in how a universe
// is keyed, which keys they take, how many channels a universe has, when they build frames and
// the head of the packets they post:
//
//   driver   type  key                              accepted            channels   frames built
//   DMX      1     universe number (port from 0)    all                 340/512    every pass
//   Trellnet 2     universe number                  0-63                512        every pass
//   Art-Net  4     universe number (port address)   0-32767             512        every pass
//   KiNET    8     supply id × 16 + port mod 16     supply ≤ 10499,     512        Output Live, supply exists
//                                                   port ≠ 0xffff
//   sACN     16    universe number                  0-63998             512        Output Live
//   ZEK DMX  64    node number                      all                 340/512    Output Live
//   FOV DMX  128   node number × 256 + port         all but ~0          340/512    Output Live
//   FOV SDI  256   node number × 256 + port         all but ~0          1020/1536  Output Live
//
// 340 channels at the controller's 60 Hz DMX refresh (setting 3). Packets always carry 512
// values, zeros past a universe's channels; FOV universes go out in 512-channel chunks.

#include "output/drivers/OutputDriver.h"

#include <QtCore/QString>

#include <array>

// The channel count of a controller's DMX-like universes at its refresh setting: 340 at the
// 60 Hz setting (3), else 512 (the controller read from the current database).
int dmxChannelsForController(qint32 controllerId);

class DmxOutputDriver : public UniverseBasedOutputDriver {
public:
    explicit DmxOutputDriver(qint32 controllerId);
    OutputDriverType driverType() const override { return OutputDriverType::Dmx; }
    void addUniverse(const Universe& universe, bool dumpToFile) override;
    void removeUniverse(const Universe& universe) override;
    void outputFrames() override;
    void refreshControllerSettings() override;
    void refreshUsage() override;
    int channelsPerUniverse() const override { return m_channels; }

    qint32 redirectController() const { return m_redirect; }
    int dmxUniverseCount() const { return m_universeCount; }
    // "dump/dmx_dump_<controller, 2 digits>_<universe number, 4 digits>.csv"
    static QString dumpFileName(qint32 controllerId, quint32 universeNumber);

protected:
    void openDump(UniverseOutput& output, const Universe& universe) override;

private:
    void writeDumpLine(std::FILE* file, const quint8* frame, int length);

    int m_universeCount = 0;
    int m_channels = 512;
    qint32 m_redirect = -1;
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
    std::array<char, OutputLive::ChannelsPerPacket * 4> m_line{};
};

// Trellnet and Art-Net: every pass, posted under Output Live.
class TrellnetOutputDriver : public UniverseBasedOutputDriver {
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    OutputDriverType driverType() const override { return OutputDriverType::Trellnet; }
    bool acceptsKey(const Patch::UniverseKey& key) const override { return universeKey(key) <= 63; }
    void outputFrames() override;

private:
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
};

class ArtNetOutputDriver : public UniverseBasedOutputDriver {
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    OutputDriverType driverType() const override { return OutputDriverType::ArtNet; }
    bool acceptsKey(const Patch::UniverseKey& key) const override { return universeKey(key) <= 32767; }
    void outputFrames() override;

private:
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
};

class SacnOutputDriver : public UniverseBasedOutputDriver {
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    OutputDriverType driverType() const override { return OutputDriverType::Sacn; }
    bool acceptsKey(const Patch::UniverseKey& key) const override { return universeKey(key) <= 63998; }
    void outputFrames() override;

private:
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
};

class KinetOutputDriver : public UniverseBasedOutputDriver {
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    OutputDriverType driverType() const override { return OutputDriverType::Kinet; }
    quint32 universeKey(const Patch::UniverseKey& key) const override;
    bool acceptsKey(const Patch::UniverseKey& key) const override;
    void outputFrames() override;

private:
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
};

class ZekDmxOutputDriver : public UniverseBasedOutputDriver {
public:
    explicit ZekDmxOutputDriver(qint32 controllerId);
    OutputDriverType driverType() const override { return OutputDriverType::ZekDmx; }
    quint32 universeKey(const Patch::UniverseKey& key) const override { return key.getNodeNumber(); }
    void outputFrames() override;
    void refreshControllerSettings() override;
    int channelsPerUniverse() const override { return m_channels; }

private:
    int m_channels = 512;
    std::array<quint8, OutputLive::ChannelsPerPacket> m_frame{};
};

class FovOutputDriver : public UniverseBasedOutputDriver {
public:
    FovOutputDriver(qint32 controllerId, bool sdi);
    OutputDriverType driverType() const override { return m_sdi ? OutputDriverType::FovSdi : OutputDriverType::FovDmx; }
    quint32 universeKey(const Patch::UniverseKey& key) const override;
    bool acceptsKey(const Patch::UniverseKey& key) const override { return universeKey(key) != 0xFFFFFFFFu; }
    void outputFrames() override;
    void refreshControllerSettings() override;
    int channelsPerUniverse() const override { return m_channels; }
    bool isSdi() const { return m_sdi; }

private:
    static int channelsFor(bool sdi, qint32 controllerId);

    bool m_sdi;
    int m_channels;
    std::array<quint8, 1536> m_frame{};
};
