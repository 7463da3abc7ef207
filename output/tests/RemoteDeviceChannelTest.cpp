// The patch questions about remote devices and controllers that the usage index and the checks
// ask: the highest channel patched on a device's universes and a controller's channel count.

#include "output/tests/PatchCacheTestSupport.h"

#include "model/fixtures/ControllerChannelUsage.h"

namespace {

using namespace PatchTest;

class DeviceChannels : public PatchProject {
protected:
    void SetUp() override
    {
        PatchProject::SetUp();
        const quint32 model = addModel(ModelTest::barModel(4, 3));
        for (int i = 0; i < 2; ++i)
            for (quint32 e : fixture(addFixture(model))->getElementIds())
                m_elements.push_back(qint32(e));
    }
    void TearDown() override
    {
        PatchCache::instance().clear();
        PatchProject::TearDown();
    }
    quint32 universeOf(qint32 controller, Patch::UniverseKey key, Patch::FixtureRecordSet records)
    {
        Universe u(1, key, controller);
        u.setPatchRecords(std::move(records));
        return addUniverse(u);
    }
    Patch::FixtureRecord rec(int element, quint16 start) { return {m_elements[std::size_t(element)], 0, start, 3}; }
    std::vector<qint32> m_elements;
};

TEST_F(DeviceChannels, HighestChannelOfARemoteDevicesUniverses)
{
    const quint32 kvd = addController(Controller(Patch::ControllerKvd));
    universeOf(qint32(kvd), {Patch::ProtocolZekDmx, 5, 0}, {rec(0, 0), rec(1, 3)});
    universeOf(qint32(kvd), {Patch::ProtocolFovDmx, 5, 1}, {rec(2, 10)});
    universeOf(qint32(kvd), {Patch::ProtocolDmx, 5, 0}, {rec(3, 400)}); // not a device universe
    universeOf(qint32(kvd), {Patch::ProtocolZekDmx, 6, 0}, {});
    PatchCache::instance().rebuild();
    EXPECT_EQ(PatchCache::instance().highestRemoteDeviceChannel(5), 12u);
    EXPECT_EQ(PatchCache::instance().highestRemoteDeviceChannel(6), 0xFFFFFFFFu);
    EXPECT_EQ(PatchCache::instance().highestRemoteDeviceChannel(7), 0xFFFFFFFFu);

    // The controller's count is the counter's: every element once.
    EXPECT_EQ(ControllerChannelUsage(qint32(kvd)).channelsUsed(), 12);
    EXPECT_EQ(ControllerChannelUsage(-1).channelsUsed(), 0);
    const ChannelCountFilter onlyFirst{[](qint32) { return true; },
                                       [this](const PatchRecordContainer::Entry& e) { return e.elementId == m_elements[0]; }};
    EXPECT_EQ(ControllerChannelUsage(qint32(kvd), &onlyFirst).channelsUsed(), 3);
}

} // namespace
