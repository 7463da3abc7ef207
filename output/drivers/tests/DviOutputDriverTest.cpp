// DVI packets: 150 pixels a packet, numbered by the index of their first pixel in the pass.

#include "output/drivers/DviOutputDriver.h"

#include <gtest/gtest.h>

namespace {

struct Posted {
    quint32 first;
    int count;
    std::array<int, 3> firstPixel;
};

} // namespace

TEST(DviPacker, OneHundredAndFiftyOnePixelsGiveTwoPackets)
{
    std::vector<Posted> posted;
    DviPacker packer(7, [&](std::unique_ptr<OutputLive::DmxOutputEvent>& event) {
        const auto& b = event->packet()->bytes;
        EXPECT_EQ(event->controllerId(), 7);
        EXPECT_EQ(b[0], 0);
        EXPECT_EQ(b[1], 32);
        for (int i = 2; i < 66; ++i)
            EXPECT_EQ(b[std::size_t(i)], 0) << i;
        posted.push_back({quint32(b[66]) << 24 | quint32(b[67]) << 16 | quint32(b[68]) << 8 | b[69], b[70],
                          {b[71], b[72], b[73]}});
    });
    for (int i = 0; i < 151; ++i)
        packer.add(quint8(i), 2, 3);
    EXPECT_EQ(posted.size(), 1u); // the full packet goes at once
    packer.finish();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, 0u);
    EXPECT_EQ(posted[0].count, 150);
    EXPECT_EQ(posted[1].first, 150u);
    EXPECT_EQ(posted[1].count, 1);
    EXPECT_EQ(posted[1].firstPixel, (std::array<int, 3>{150, 2, 3}));
    EXPECT_EQ(packer.sent(), 151u);

    // Exactly 150: no empty second packet.
    posted.clear();
    DviPacker exact(7, [&](std::unique_ptr<OutputLive::DmxOutputEvent>&) { posted.push_back({}); });
    for (int i = 0; i < 150; ++i)
        exact.add(1, 1, 1);
    exact.finish();
    EXPECT_EQ(posted.size(), 1u);
}

TEST(DviOutputDriver, IsTheDriverOfTypeThirtyTwoAndKeepsNoChannels)
{
    std::unique_ptr<OutputDriver> driver = createOutputDriver(32, 3);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->driverType(), OutputDriverType::Dvi);
    auto* dvi = static_cast<DviOutputDriver*>(driver.get());
    EXPECT_EQ(dvi->pixelMatrixId(), -1);
    EXPECT_EQ(dvi->layoutId(), -1);
    EXPECT_EQ(dvi->multiplier(), 1);
    // Without an Output Live receiver nothing is built.
    driver->outputFrames();
}
