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

#include "DriverTestSupport.h"

#include "fixtures/PixtureContainer.h"
#include "model/fixtures/FixtureModel.h"
#include "playback/PlaybackEngine.h"

namespace {

// The compositor side the layout output reads: pixture 4 starts at pixel 1, pixture 9 is unknown.
class PublishedOutput : public CompositionElement {
public:
    qint32 pixelIndexOf(qint32 pixture) const override { return pixture == 4 ? 1 : -1; }
    const quint8* currentOutputColours() const override { return colours.data(); }
    std::array<quint8, 8 * 4> colours{};
};

class DviLayout : public DriverTest::DriverProject {};

} // namespace

TEST_F(DviLayout, PixturePointsTakeTheHighBytesOfTheirPixelsAndLeaveTheRasterOut)
{
    FixtureModel model;
    model.spec.geometry = {QPoint(0, 0), QPoint(65536, 0), QPoint(65536 * 600, 0)};
    model.elements.resize(3);
    const quint32 modelId = addModel(model);
    Controller controller(4);
    controller.setDviLayoutId(3);
    controller.setDviMultiplier(2);
    const quint32 controllerId = add(Controller::ArrayId, controller);
    PixtureContainer container(100);
    Pixture p;
    p.modelIndex = quint16(modelId);
    p.x = 10 * 65536;
    p.y = 20 * 65536;
    p.rotation = 90;
    const Archive::ConstObjectPtr<FixtureModel> m(Archive::getObject(FixtureModel::ArrayId, modelId));
    ASSERT_EQ(container.addPixture(4, p, m.get()), 4u);
    ASSERT_EQ(container.addPixture(9, p, m.get()), 9u);
    ASSERT_EQ(add(PixtureContainer::ArrayId, container, 3), 3u);

    PlaybackEngine engine;
    auto published = std::make_unique<PublishedOutput>();
    // Pixel 1: red 0x1234, green 0x5678, blue 0x9abc (low byte first); pixel 2: red 0xff00.
    const quint8 first[8] = {0x34, 0x12, 0x78, 0x56, 0xbc, 0x9a, 0, 0};
    std::copy(std::begin(first), std::end(first), published->colours.begin() + 8);
    published->colours[17] = 0xff;
    engine.compositionElements().insert(controllerId, std::move(published));

    DviOutputDriver driver(qint32(controllerId), &engine);
    const Universe layoutUniverse(1, Patch::UniverseKey{32, 1, 0}, qint32(controllerId));
    driver.addUniverse(layoutUniverse, false);
    EXPECT_EQ(driver.layoutId(), 3);
    EXPECT_EQ(driver.pixelMatrixId(), -1);
    EXPECT_EQ(driver.multiplier(), 2);

    std::vector<OutputLive::Packet> packets;
    driver.outputLayout([&](std::unique_ptr<OutputLive::DmxOutputEvent>& event) { packets.push_back(*event->packet()); });
    ASSERT_EQ(packets.size(), 1u);
    const auto& b = packets[0].bytes;
    // At 90 degrees (1, 0) lands at (10, 21); the third point (600 units on) falls off the raster.
    EXPECT_EQ(b[70], 2);
    EXPECT_EQ((std::array<int, 6>{b[71], b[72], b[73], b[74], b[75], b[76]}),
              (std::array<int, 6>{0x12, 0x56, 0x9a, 0xff, 0, 0}));
}
