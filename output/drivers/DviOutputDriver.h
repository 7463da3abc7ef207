#pragma once
// The video output of a controller: fixtures shown as pixels of a 1920 × 1200 raster. Under
// Output Live, once per pass, the colour of every fixture or pixel that falls on the raster is
// posted to the controller, 150 pixels a packet. The source is a pixel matrix (each cell coloured
// from its fixture's play element) or a layout (each pixture point coloured from the controller's
// compositor output). No channel sources, nothing patched.

#include "output/drivers/OutputDriver.h"

#include <functional>

class PlaybackEngine;

// Packs drawn pixels into DVI packets: bytes 66-69 the index of the packet's first pixel among
// those sent this pass (big-endian), byte 70 the pixel count (1 to 150), three bytes a pixel
// from 71. A full packet is posted at once, a partial one by finish(); an empty one is dropped.
class DviPacker {
public:
    using Sink = std::function<void(std::unique_ptr<OutputLive::DmxOutputEvent>&)>;
    DviPacker(qint32 controllerId, Sink sink);
    void add(quint8 red, quint8 green, quint8 blue);
    void finish();
    quint32 sent() const { return m_sent; }

private:
    void start();
    void post();

    qint32 m_controllerId;
    Sink m_sink;
    std::unique_ptr<OutputLive::DmxOutputEvent> m_event;
    quint32 m_inPacket = 0;
    quint32 m_sent = 0;
};

class DviOutputDriver : public OutputDriver {
public:
    static constexpr int RasterWidth = 1920;
    static constexpr int RasterHeight = 1200;

    explicit DviOutputDriver(qint32 controllerId, PlaybackEngine* engine = nullptr);

    OutputDriverType driverType() const override { return OutputDriverType::Dvi; }
    // Universe 0 takes the controller's DVI pixel matrix, universe 1 its DVI layout; any universe
    // re-reads the raster offsets and the multiplier.
    void addUniverse(const Universe& universe, bool dumpToFile) override;
    void removeUniverse(const Universe&) override {}
    void outputFrames() override;
    void patchFixture(const Universe&, const FixtureModelElement&, const Patch::FixtureRecord&,
                      const PlayFixElement&) override {}
    void unpatchFixture(const Universe&, const Patch::FixtureRecord&) override {}
    void patchPixture(const Universe&, const FixtureModel&, const Patch::PixtureRecord&, qint32, qint32) override {}
    void unpatchPixture(const Universe&, const Patch::PixtureRecord&) override {}

    // The two sources, posting through the sink (tests call them directly).
    void outputPixelMatrix(const DviPacker::Sink& sink);
    void outputLayout(const DviPacker::Sink& sink);

    qint32 pixelMatrixId() const { return m_pixelMatrix; }
    qint32 layoutId() const { return m_layout; }
    qint32 xOffset() const { return m_x; }
    qint32 yOffset() const { return m_y; }
    qint32 multiplier() const { return m_multiplier; }
    void setDatabaseId(int databaseId) { m_databaseId = databaseId; }

private:
    bool onRaster(qint64 x, qint64 y) const;
    PlaybackEngine& engine() const;

    qint32 m_pixelMatrix = -1;
    qint32 m_layout = -1;
    qint32 m_x = 0;
    qint32 m_y = 0;
    qint32 m_multiplier = 1;
    PlaybackEngine* m_engine;
    int m_databaseId = 0;
};
