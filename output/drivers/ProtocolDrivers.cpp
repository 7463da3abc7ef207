#include "output/drivers/ProtocolDrivers.h"
#include "output/drivers/DviOutputDriver.h"

#include "io/OutputLive.h"

#include "archive/ArchiveAccess.h"
#include "output/Controller.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <QtCore/QFile>

#include <algorithm>

namespace {

constexpr quint8 RefreshSixtyHertz = 3;

Archive::ConstObjectPtr<Controller> controllerObject(qint32 controllerId)
{
    if (controllerId < 0 || !Archive::findArray(Controller::ArrayId))
        return {};
    return Archive::ConstObjectPtr<Controller>(Archive::getObject(Controller::ArrayId, Archive::ObjectId(controllerId)));
}

bool sixtyHertz(qint32 controllerId)
{
    const auto controller = controllerObject(controllerId);
    return controller && controller->getDmxRefreshRate() == RefreshSixtyHertz;
}

} // namespace

int dmxChannelsForController(qint32 controllerId) { return sixtyHertz(controllerId) ? 340 : 512; }

// ---- DMX

DmxOutputDriver::DmxOutputDriver(qint32 controllerId)
    : UniverseBasedOutputDriver(controllerId)
    , m_channels(dmxChannelsForController(controllerId))
{
    refreshUsage();
}

QString DmxOutputDriver::dumpFileName(qint32 controllerId, quint32 universeNumber)
{
    return QString::asprintf("dump/dmx_dump_%02d_%04u.csv", int(controllerId), unsigned(universeNumber));
}

void DmxOutputDriver::addUniverse(const Universe& universe, bool dumpToFile)
{
    UniverseBasedOutputDriver::addUniverse(universe, dumpToFile);
    m_universeCount = int(universeCount());
}

void DmxOutputDriver::removeUniverse(const Universe& universe)
{
    UniverseBasedOutputDriver::removeUniverse(universe); // the output closes its dump file
    m_universeCount = int(universeCount());
}

void DmxOutputDriver::openDump(UniverseOutput& output, const Universe& universe)
{
    const QString name = dumpFileName(universe.getControllerId(), universeKeyUniverseNumber(universe.getKey()));
    output.dumpFile = std::fopen(QFile::encodeName(name).constData(), "w");
    // Unbuffered: each line reaches the file in one write, so a reader (or a process that ends
    // while the playback thread is still passing) never sees half a line.
    if (output.dumpFile)
        std::setvbuf(output.dumpFile, nullptr, _IONBF, 0);
}

void DmxOutputDriver::refreshControllerSettings()
{
    m_channels = dmxChannelsForController(controllerId());
    resizeUniverses(m_channels);
}

void DmxOutputDriver::refreshUsage() { m_redirect = controllerRedirect(controllerId()); }

void DmxOutputDriver::writeDumpLine(std::FILE* file, const quint8* frame, int length)
{
    char* out = m_line.data();
    for (int i = 0; i < OutputLive::ChannelsPerPacket; ++i) {
        const unsigned v = i < length ? frame[i] : 0;
        *out++ = char('0' + v / 100);
        *out++ = char('0' + v / 10 % 10);
        *out++ = char('0' + v % 10);
        *out++ = ',';
    }
    out[-1] = '\n';
    std::fwrite(m_line.data(), 1, m_line.size(), file);
}

void DmxOutputDriver::outputFrames()
{
    applyPendingParks();
    if (m_universeCount == 0)
        return;
    // Every port below the universe count is output (a port without a universe as zeros with no
    // channel free to drive), and so is every universe on a higher port.
    static const UniverseOutput empty;
    const qint32 highest = std::max(m_universes.rbegin()->first, qint32(m_universeCount - 1));
    const bool live = OutputLive::hasReceiver();
    auto next = m_universes.begin();
    for (qint32 port = 0; port <= highest; ++port) {
        while (next != m_universes.end() && next->first < port)
            ++next;
        const bool present = next != m_universes.end() && next->first == port;
        if (!present && port >= m_universeCount)
            continue; // a gap above the count: nothing to output there
        const UniverseOutput& output = present ? *next->second : empty;
        const int length = std::min<int>(int(output.sources.size()), OutputLive::ChannelsPerPacket);
        if (present)
            buildFrame(output, m_frame.data());
        else
            m_frame.fill(0);
        if (live) {
            const bool redirected = m_redirect != -1;
            auto event = makePacket(redirected ? m_redirect : controllerId(), quint16(OutputDriverType::Dmx), output,
                                    m_frame.data(), present ? length : 0);
            OutputLive::putBigEndian16(event->packetForWriting(), OutputLive::AddressingOffset,
                                       redirected ? 1 : quint16(port));
            post(event);
        }
        if (output.dumpFile)
            writeDumpLine(output.dumpFile, m_frame.data(), present ? length : 0);
    }
}

// ---- Trellnet, Art-Net, sACN

void TrellnetOutputDriver::outputFrames()
{
    postKeyAddressedFrames(OutputDriverType::Trellnet, m_frame.data());
}

void ArtNetOutputDriver::outputFrames()
{
    postKeyAddressedFrames(OutputDriverType::ArtNet, m_frame.data());
}

void SacnOutputDriver::outputFrames()
{
    postKeyAddressedFrames(OutputDriverType::Sacn, m_frame.data());
}

// ---- KiNET

quint32 KinetOutputDriver::universeKey(const Patch::UniverseKey& key) const
{
    return key.getNumber() * 16u + quint32(key.getPort() % 16);
}

bool KinetOutputDriver::acceptsKey(const Patch::UniverseKey& key) const
{
    return key.getNumber() <= 10499 && key.getPort() != 0xFFFF;
}

void KinetOutputDriver::outputFrames()
{
    applyPendingParks();
    if (!OutputLive::hasReceiver() || !Archive::findArray(KinetPowerSupply::ArrayId))
        return;
    for (const auto& [key, output] : m_universes) {
        const quint32 supplyId = quint32(key) / 16;
        const Archive::ConstObjectPtr<KinetPowerSupply> supply(Archive::getObject(KinetPowerSupply::ArrayId, supplyId));
        if (!supply)
            continue; // a universe of a supply that no longer exists
        buildFrame(*output, m_frame.data());
        auto event = makePacket(controllerId(), quint16(OutputDriverType::Kinet), *output,
                                m_frame.data(), int(output->sources.size()));
        OutputLive::Packet& packet = event->packetForWriting();
        packet.bytes[66] = supply->getSupplyType().typeByte;
        packet.bytes[67] = supply->getSupplyType().flag ? 1 : 0;
        packet.bytes[68] = quint8(quint32(key) % 16);
        OutputLive::putBigEndian16(packet, 69, quint16(supplyId));
        OutputLive::putBigEndian32(packet, 71, supply->getAddress());
        post(event);
    }
}

// ---- ZEK DMX

ZekDmxOutputDriver::ZekDmxOutputDriver(qint32 controllerId)
    : UniverseBasedOutputDriver(controllerId)
    , m_channels(dmxChannelsForController(controllerId))
{
}

void ZekDmxOutputDriver::refreshControllerSettings()
{
    m_channels = dmxChannelsForController(controllerId());
    resizeUniverses(m_channels);
}

void ZekDmxOutputDriver::outputFrames()
{
    applyPendingParks();
    if (!OutputLive::hasReceiver())
        return;
    for (const auto& [key, output] : m_universes) {
        const int length = std::min<int>(int(output->sources.size()), OutputLive::ChannelsPerPacket);
        buildFrame(*output, m_frame.data());
        auto event = makePacket(controllerId(), quint16(OutputDriverType::ZekDmx), *output,
                                m_frame.data(), length);
        OutputLive::Packet& packet = event->packetForWriting();
        OutputLive::putBigEndian16(packet, OutputLive::AddressingOffset, quint16(quint32(key)));
        post(event);
    }
}

// ---- FOV

FovOutputDriver::FovOutputDriver(qint32 controllerId, bool sdi)
    : UniverseBasedOutputDriver(controllerId)
    , m_sdi(sdi)
    , m_channels(channelsFor(sdi, controllerId))
{
}

int FovOutputDriver::channelsFor(bool sdi, qint32 controllerId)
{
    const bool slow = sixtyHertz(controllerId);
    return sdi ? (slow ? 1020 : 1536) : (slow ? 340 : 512);
}

quint32 FovOutputDriver::universeKey(const Patch::UniverseKey& key) const
{
    return key.getNodeNumber() * 256u + quint32(key.getPort() % 256);
}

void FovOutputDriver::refreshControllerSettings()
{
    m_channels = channelsFor(m_sdi, controllerId());
    resizeUniverses(m_channels);
}

void FovOutputDriver::outputFrames()
{
    applyPendingParks();
    if (!OutputLive::hasReceiver())
        return;
    const quint16 kind = quint16(driverType());
    for (const auto& [key, output] : m_universes) {
        const int length = std::min<int>(int(output->sources.size()), int(m_frame.size()));
        buildFrame(*output, m_frame.data());
        for (int chunk = 0; chunk * OutputLive::ChannelsPerPacket < length; ++chunk) {
            auto event = makePacket(controllerId(), kind, *output,
                                    m_frame.data(), length, chunk * OutputLive::ChannelsPerPacket);
            OutputLive::Packet& packet = event->packetForWriting();
            OutputLive::putBigEndian16(packet, 66, quint16(quint32(key) / 256));
            OutputLive::putBigEndian16(packet, 68, quint16(quint32(key) % 256));
            packet.bytes[70] = quint8(chunk);
            packet.bytes[71] = 0;
            post(event);
        }
    }
}

// ---- Factory

std::unique_ptr<OutputDriver> createOutputDriver(quint16 protocolType, qint32 controllerId)
{
    switch (protocolType) {
    case 1: return std::make_unique<DmxOutputDriver>(controllerId);
    case 2: return std::make_unique<TrellnetOutputDriver>(controllerId);
    case 4: return std::make_unique<ArtNetOutputDriver>(controllerId);
    case 8: return std::make_unique<KinetOutputDriver>(controllerId);
    case 16: return std::make_unique<SacnOutputDriver>(controllerId);
    case 64: return std::make_unique<ZekDmxOutputDriver>(controllerId);
    case 128: return std::make_unique<FovOutputDriver>(controllerId, false);
    case 256: return std::make_unique<FovOutputDriver>(controllerId, true);
    case 32: return std::make_unique<DviOutputDriver>(controllerId);
    default: return nullptr;
    }
}
