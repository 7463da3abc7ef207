#include "output/drivers/DviOutputDriver.h"

#include "io/OutputLive.h"
#include "playback/PlaybackEngine.h"

#include "fixtures/PixtureContainer.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include "archive/ArchiveAccess.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

constexpr quint16 DviKind = 32;
constexpr int CountOffset = 70;
constexpr int PixelOffset = 71;

// Rounded to four decimal places, halves away from zero.
double fourDecimals(double v) { return std::round(v * 10000.0) / 10000.0; }

} // namespace

// ---- Packing

DviPacker::DviPacker(qint32 controllerId, Sink sink) : m_controllerId(controllerId), m_sink(std::move(sink)) {}

void DviPacker::start()
{
    m_event = std::make_unique<OutputLive::DmxOutputEvent>(m_controllerId);
    OutputLive::Packet& packet = m_event->packetForWriting();
    OutputLive::initPacket(packet, DviKind, 0);
    OutputLive::putBigEndian32(packet, OutputLive::AddressingOffset, m_sent);
    m_inPacket = 0;
}

void DviPacker::add(quint8 red, quint8 green, quint8 blue)
{
    if (!m_event)
        start();
    OutputLive::Packet& packet = m_event->packetForWriting();
    const std::size_t at = std::size_t(PixelOffset) + m_inPacket * 3;
    packet.bytes[at] = red;
    packet.bytes[at + 1] = green;
    packet.bytes[at + 2] = blue;
    ++m_inPacket;
    ++m_sent;
    if (m_inPacket == quint32(OutputLive::DviPixelsPerPacket))
        post();
}

void DviPacker::post()
{
    m_event->packetForWriting().bytes[CountOffset] = quint8(m_inPacket);
    if (m_sink)
        m_sink(m_event);
    m_event.reset();
    m_inPacket = 0;
}

void DviPacker::finish()
{
    if (m_event && m_inPacket > 0)
        post();
    m_event.reset();
}

// ---- The driver

DviOutputDriver::DviOutputDriver(qint32 controllerId, PlaybackEngine* engine)
    : OutputDriver(controllerId), m_engine(engine)
{
}

PlaybackEngine& DviOutputDriver::engine() const { return m_engine ? *m_engine : PlaybackEngine::get(); }

void DviOutputDriver::addUniverse(const Universe& universe, bool)
{
    const Archive::ConstObjectPtr<Controller> controller(
        Archive::getObject(Controller::ArrayId, Archive::ObjectId(controllerId()), m_databaseId));
    if (!controller)
        return;
    if (universe.getKey().number == 0)
        m_pixelMatrix = controller->getDviPixelMatrixId();
    else if (universe.getKey().number == 1)
        m_layout = controller->getDviLayoutId();
    m_x = controller->getDviXPosition();
    m_y = controller->getDviYPosition();
    m_multiplier = controller->getDviMultiplier();
}

void DviOutputDriver::outputFrames()
{
    if (!OutputLive::hasReceiver())
        return;
    const DviPacker::Sink sink = [](std::unique_ptr<OutputLive::DmxOutputEvent>& event) {
        OutputLive::postDmxOutput(event);
    };
    if (m_pixelMatrix != -1)
        outputPixelMatrix(sink);
    else if (m_layout != -1)
        outputLayout(sink);
}

bool DviOutputDriver::onRaster(qint64 x, qint64 y) const
{
    const qint64 m = m_multiplier;
    const qint64 left = m * x + m_x;
    const qint64 top = m * y + m_y;
    return left >= 0 && left + m - 1 <= RasterWidth - 1 && top >= 0 && top + m - 1 <= RasterHeight - 1;
}

void DviOutputDriver::outputPixelMatrix(const DviPacker::Sink& sink)
{
    const Archive::ConstObjectPtr<PixelMatrix> matrix(
        Archive::getObject(PixelMatrix::ArrayId, quint32(m_pixelMatrix), m_databaseId));
    if (!matrix)
        return;
    DviPacker packer(controllerId(), sink);
    for (const auto& [cell, entries] : matrix->cellIndex().insideCells) {
        if (entries.empty() || !onRaster(cell.x, cell.y))
            continue;
        quint8 rgb[3] = {0, 0, 0};
        const PlayFixElement* element = engine().playFixElement(qint64(entries.front().second));
        const PlayParam* red = element ? element->colourParam(0) : nullptr;
        if (element) {
            const bool wide = red && red->is16Bit();
            for (int i = 0; i < 3; ++i)
                if (const PlayParam* p = element->colourParam(i))
                    rgb[i] = quint8(wide ? p->output >> 8 : p->output);
        }
        packer.add(rgb[0], rgb[1], rgb[2]);
    }
    packer.finish();
}

void DviOutputDriver::outputLayout(const DviPacker::Sink& sink)
{
    const Archive::ConstObjectPtr<PixtureContainer> container(
        Archive::getObject(PixtureContainer::ArrayId, quint32(m_layout), m_databaseId));
    if (!container)
        return;
    const CompositionElement* compositor = engine().compositionElements().find(controllerId());
    const quint8* colours = compositor ? compositor->currentOutputColours() : nullptr;
    if (!compositor || !colours)
        return;
    DviPacker packer(controllerId(), sink);
    std::unordered_map<quint16, Archive::ConstObjectPtr<FixtureModel>> models;
    for (qint64 key = container->firstKey(); key >= 0; key = container->nextKey(quint64(key))) {
        qint32 pixel = compositor->pixelIndexOf(qint32(key));
        if (pixel < 0)
            continue;
        const Pixture& pixture = container->getPixture(quint32(key));
        auto found = models.find(pixture.modelIndex);
        if (found == models.end())
            found = models.emplace(pixture.modelIndex, Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(
                                                           FixtureModel::ArrayId, pixture.modelIndex, m_databaseId)))
                        .first;
        if (!found->second)
            continue;
        const double px = pixture.x / 65536.0;
        const double py = pixture.y / 65536.0;
        const double angle = double(pixture.rotation) * std::numbers::pi / 180.0;
        const double s = fourDecimals(std::sin(angle));
        const double c = fourDecimals(std::cos(angle));
        for (const QPoint& point : found->second->spec.geometry) {
            const double u = point.x() / 65536.0;
            const double v = point.y() / 65536.0;
            const auto x = qint64(c * u + px - s * v + 0.5);
            const auto y = qint64(s * u + py + c * v + 0.5);
            if (onRaster(x, y)) {
                // 16-bit colours, low byte first: the high byte is the 8-bit colour.
                const quint8* entry = colours + std::size_t(pixel) * 8;
                packer.add(entry[1], entry[3], entry[5]);
            }
            ++pixel;
        }
    }
    packer.finish();
}
