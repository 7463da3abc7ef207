#pragma once
// The output drivers of one controller, as the playback engine reaches them: one driver per
// protocol type of the controller's universes, made by the driver factory on the first universe
// of its type and deleted with the last. installOutputDrivers makes the engine build one group
// per controller.

#include "output/drivers/OutputDriver.h"
#include "playback/EngineObjects.h"

#include <map>
#include <memory>

class PlaybackEngine;

class OutputDriverGroup : public DriverGroup {
public:
    explicit OutputDriverGroup(qint32 controllerId) : m_controllerId(controllerId) {}
    ~OutputDriverGroup() override;

    qint32 controllerId() const { return m_controllerId; }

    // The engine's calls.
    void outputUniverses() override { outputFrames(); }
    void addUniverse(const Universe& universe, bool dumpToFile) override;
    void removeUniverse(const Universe& universe) override;
    void addChannelSource(const Universe& universe, quint32 elementId, const Patch::FixtureRecord& entry,
                          PlayFixElement* element) override;
    void removeChannelSource(const Universe& universe, const Patch::FixtureRecord& entry) override;
    void addPixelSource(const Universe& universe, quint16 fixtureModelId, const Patch::PixtureRecord& entry,
                        qint32 pixelIndex, qint32 tableIndex) override;
    void removePixelSource(const Universe& universe, const Patch::PixtureRecord& entry) override;
    void swapChannelSources(const Universe& universe, ChannelSourceList& sources) override;
    void refreshRateChanged() override { refreshControllerSettings(); }
    void refresh() override { refreshUsage(); }
    qint32 parkChannel(const Universe& universe, qint32 channel, quint8 value) override;
    void unparkChannel(const Universe& universe, qint32 channel) override;
    bool copyChannelSources(const Universe& universe, std::vector<ChannelSource>& copy) const override;

    // Every driver, in ascending protocol type.
    void outputFrames();
    void refreshControllerSettings();
    void refreshUsage();

    // The driver of a protocol type and the number of the controller's universes of that type.
    OutputDriver* driver(quint16 protocolType) const;
    int useCount(quint16 protocolType) const;

private:
    struct Slot {
        std::unique_ptr<OutputDriver> driver;
        int useCount = 0;
    };
    OutputDriver* driverOf(const Universe& universe) const;

    qint32 m_controllerId;
    std::map<quint16, Slot> m_drivers;
};

// Makes the engine (stopped) build an OutputDriverGroup for every controller; the other hooks
// stay as they are.
void installOutputDrivers(PlaybackEngine& engine);
