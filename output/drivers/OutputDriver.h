#pragma once
// The output drivers: for every universe of a controller one channel-source record per channel,
// and once per engine pass the frame of channel values read from them. A frame leaves the engine
// only while Output Live has a receiver: it is then packed into an output packet and posted to
// the receiver (the node controller), which sends it to the controller; no output protocol is
// spoken here.
//
// A driver belongs to one controller and handles every universe of one protocol type on it.
// Drivers, their groups and the channel-source table belong to the playback thread. Three
// operations are also called from other threads, under the engine mutex: getChannelSources
// (a copy of the records), parkChannel and unparkChannel (handed to the playback thread and
// applied before the next frame build), so that none of them races the frame build.

#include "output/ChannelSource.h"
#include "output/OutputLivePacket.h"

#include "model/fixtures/PatchRecords.h"

#include <QtCore/QtGlobal>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <atomic>

class FixtureModel;
class FixtureModelElement;
class PlayFixElement;
class Universe;

using ChannelSourceArray = std::vector<ChannelSource>;

// The universe output a driver keeps for one universe.
struct UniverseOutput {
    qint32 key = 0;
    qint32 universeId = -1; // -1: no universe object
    ChannelSourceArray sources;
    bool valid = false;
    std::FILE* dumpFile = nullptr;
    // The Output Live mask of the universe (64-bit words, channel n in bit n), read when the
    // universe is added.
    std::vector<quint64> mask;

    UniverseOutput() = default;
    UniverseOutput(const UniverseOutput&) = delete;
    UniverseOutput& operator=(const UniverseOutput&) = delete;
    ~UniverseOutput();
    void closeDump();
};

class OutputDriver {
public:
    explicit OutputDriver(qint32 controllerId) : m_controllerId(controllerId) {}
    virtual ~OutputDriver() = default;
    OutputDriver(const OutputDriver&) = delete;
    OutputDriver& operator=(const OutputDriver&) = delete;

    qint32 controllerId() const { return m_controllerId; }

    virtual OutputDriverType driverType() const = 0;
    virtual void addUniverse(const Universe& universe, bool dumpToFile) = 0;
    virtual void removeUniverse(const Universe& universe) = 0;
    // One pass: builds the frames and, under Output Live, posts them.
    virtual void outputFrames() = 0;
    virtual void refreshControllerSettings() {}
    virtual void refreshUsage() {}

    virtual void patchFixture(const Universe& universe, const FixtureModelElement& modelElement,
                              const Patch::FixtureRecord& entry, const PlayFixElement& element) = 0;
    virtual void unpatchFixture(const Universe& universe, const Patch::FixtureRecord& entry) = 0;
    virtual void patchPixture(const Universe& universe, const FixtureModel& model, const Patch::PixtureRecord& entry,
                              qint32 firstPixel, qint32 tableIndex) = 0;
    virtual void unpatchPixture(const Universe& universe, const Patch::PixtureRecord& entry) = 0;
    virtual bool hasPatchedChannels(const Universe&) const { return false; }
    // A copy of the universe's records, with the park changes still waiting for the next pass
    // already applied; false when the universe has no output.
    virtual bool getChannelSources(const Universe&, ChannelSourceArray&) const { return false; }
    // Exchanges the universe's records with the caller's array.
    virtual void swapChannelSources(const Universe&, ChannelSourceArray&) {}
    // True when the universe has an output and the channel lies inside its records.
    virtual bool parkChannel(const Universe&, qint32 /*channel*/, quint8 /*value*/) { return false; }
    virtual void unparkChannel(const Universe&, qint32 /*channel*/) {}

private:
    qint32 m_controllerId;
};

// The driver of every protocol type but DVI: universe outputs in ascending key order, each with
// its contiguous array of channel sources.
class UniverseBasedOutputDriver : public OutputDriver {
public:
    using OutputDriver::OutputDriver;
    ~UniverseBasedOutputDriver() override;

    void addUniverse(const Universe& universe, bool dumpToFile) override;
    void removeUniverse(const Universe& universe) override;

    void patchFixture(const Universe& universe, const FixtureModelElement& modelElement, const Patch::FixtureRecord& entry,
                      const PlayFixElement& element) override;
    void unpatchFixture(const Universe& universe, const Patch::FixtureRecord& entry) override;
    void patchPixture(const Universe& universe, const FixtureModel& model, const Patch::PixtureRecord& entry,
                      qint32 firstPixel, qint32 tableIndex) override;
    void unpatchPixture(const Universe& universe, const Patch::PixtureRecord& entry) override;
    bool hasPatchedChannels(const Universe& universe) const override;
    bool getChannelSources(const Universe& universe, ChannelSourceArray& copy) const override;
    void swapChannelSources(const Universe& universe, ChannelSourceArray& sources) override;
    bool parkChannel(const Universe& universe, qint32 channel, quint8 value) override;
    void unparkChannel(const Universe& universe, qint32 channel) override;

    // The 32-bit key of a universe: its universe number (low 16 bits); drivers override it.
    virtual quint32 universeKey(const Patch::UniverseKey& key) const;
    // Whether a key is one the driver outputs.
    virtual bool acceptsKey(const Patch::UniverseKey&) const { return true; }
    // Channel sources of a new universe output.
    virtual int channelsPerUniverse() const { return 512; }

    std::size_t universeCount() const { return m_universes.size(); }
    const std::map<qint32, std::unique_ptr<UniverseOutput>>& universes() const { return m_universes; }
    UniverseOutput* findOutput(const Universe& universe);
    const UniverseOutput* findOutput(const Universe& universe) const;

protected:
    // Applies the park changes other threads handed over (playback thread, start of each pass).
    void applyPendingParks();
    // Writes the values of the universe's records into frame (frame must hold its record count).
    static void buildFrame(const UniverseOutput& output, quint8* frame);
    // A new packet event for the destination controller: the kind, the universe's mask from bit
    // firstChannel on (zero-filled past the mask's end) and 512 values from record firstChannel
    // on (zeros past the frame).
    std::unique_ptr<OutputLive::DmxOutputEvent> makePacket(qint32 destination, quint16 kind, const UniverseOutput& output,
                                                           const quint8* frame, int frameLength, int firstChannel = 0) const;
    // Posts to the receiver; a packet nobody takes is dropped.
    static void post(std::unique_ptr<OutputLive::DmxOutputEvent>& event);
    // The pass of the drivers whose packets name their universe by its key alone (Trellnet,
    // Art-Net, sACN): with a receiver, one packet per universe with the key at the addressing
    // offset; without one, no frame is built at all. frame holds one packet's values.
    void postKeyAddressedFrames(OutputDriverType type, quint8* frame);
    // Resizes every universe output to count records (new ones zeroed).
    void resizeUniverses(int count);
    // Opens the universe's dump file; nothing when it cannot be opened.
    virtual void openDump(UniverseOutput&, const Universe&) {}

    std::map<qint32, std::unique_ptr<UniverseOutput>> m_universes;

private:
    struct ParkRequest {
        qint32 key;
        qint32 channel;
        qint16 value; // -1: unpark
    };
    bool queuePark(const Universe& universe, qint32 channel, qint16 value);
    static void applyPark(ChannelSourceArray& sources, const ParkRequest& request);

    mutable std::mutex m_parkMutex;
    std::vector<ParkRequest> m_pendingParks; // guarded by m_parkMutex
    std::atomic<bool> m_hasPendingParks{false};

    friend class OutputDriverGroup;
};

// Drivers of a protocol type for a controller: DMX, Trellnet, Art-Net, KiNET, sACN, ZEK DMX, FOV
// DMX, FOV SDI and DVI; null for every other type (DALI and nLight Wallpod have none here).
std::unique_ptr<OutputDriver> createOutputDriver(quint16 protocolType, qint32 controllerId);

// The controller that carries a controller's DMX output (the controller usage index of the
// application); -1 when none. The application installs it; without it nothing is redirected.
using ControllerRedirectLookup = qint32 (*)(qint32 controllerId);
void setControllerRedirectLookup(ControllerRedirectLookup lookup);
qint32 controllerRedirect(qint32 controllerId);
