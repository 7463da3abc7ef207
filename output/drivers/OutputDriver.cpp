#include "output/drivers/OutputDriver.h"

#include "io/OutputLive.h"
#include "playback/PlayFixElement.h"

#include "archive/ArchiveAccess.h"
#include "editor/OutputLiveMask.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Universe.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<ControllerRedirectLookup> gRedirectLookup{nullptr};

// The byte of a 16-bit level: the level is stored in host order.
const quint8* levelByte(const quint16& level, bool high)
{
    const auto* bytes = reinterpret_cast<const quint8*>(&level);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return bytes + (high ? 1 : 0);
#else
    return bytes + (high ? 0 : 1);
#endif
}

// The channels of a patch point inside an element: its offset (the channels of the points
// before it) and its count (0 when the element has no such point).
std::pair<quint32, quint32> patchPointRange(const FixtureModelElement& element, qint64 patchPoint)
{
    quint32 offset = 0;
    for (const PatchPointData& point : element.patchPoints) {
        if (point.id == patchPoint)
            return {offset, point.count};
        offset += point.count;
    }
    return {offset, 0};
}

// The elements of a model whose pixels the compositor outputs, in model order.
std::vector<const FixtureModelElement*> pixelElements(const FixtureModel& model)
{
    std::vector<const FixtureModelElement*> list;
    for (const FixtureModelElement& element : model.elements)
        if (element.flags & (FixtureModelElement::ColourMixFlag | FixtureModelElement::VirtualFunctionFlag))
            list.push_back(&element);
    return list;
}

} // namespace

void setControllerRedirectLookup(ControllerRedirectLookup lookup) { gRedirectLookup.store(lookup); }

qint32 controllerRedirect(qint32 controllerId)
{
    const ControllerRedirectLookup lookup = gRedirectLookup.load();
    return lookup ? lookup(controllerId) : -1;
}

// ---- UniverseOutput

UniverseOutput::~UniverseOutput() { closeDump(); }

void UniverseOutput::closeDump()
{
    if (dumpFile) {
        std::fclose(dumpFile);
        dumpFile = nullptr;
    }
}

// ---- UniverseBasedOutputDriver

UniverseBasedOutputDriver::~UniverseBasedOutputDriver() = default;

quint32 UniverseBasedOutputDriver::universeKey(const Patch::UniverseKey& key) const
{
    return universeKeyUniverseNumber(key) & 0xFFFF;
}

UniverseOutput* UniverseBasedOutputDriver::findOutput(const Universe& universe)
{
    if (!acceptsKey(universe.getKey()))
        return nullptr;
    auto it = m_universes.find(qint32(universeKey(universe.getKey())));
    return it == m_universes.end() || !it->second->valid ? nullptr : it->second.get();
}

const UniverseOutput* UniverseBasedOutputDriver::findOutput(const Universe& universe) const
{
    return const_cast<UniverseBasedOutputDriver*>(this)->findOutput(universe);
}

void UniverseBasedOutputDriver::addUniverse(const Universe& universe, bool dumpToFile)
{
    if (!acceptsKey(universe.getKey()))
        return;
    const qint32 key = qint32(universeKey(universe.getKey()));
    if (m_universes.count(key))
        return;
    auto output = std::make_unique<UniverseOutput>();
    output->key = key;
    output->universeId = qint32(Archive::objectIdOf(universe));
    output->sources.assign(std::size_t(channelsPerUniverse()), ChannelSource{});
    output->valid = true;
    // The universe's Output Live mask, read once here so that a pass never looks it up.
    if (Archive::findArray(Universe::ArrayId))
        output->mask = OutputLiveMask::instance().channelMask(output->universeId);
    if (output->mask.empty())
        output->mask = OutputLiveMask::fullMask(universe.getKey().type);
    if (dumpToFile)
        openDump(*output, universe);
    m_universes.emplace(key, std::move(output));
}

void UniverseBasedOutputDriver::removeUniverse(const Universe& universe)
{
    if (!acceptsKey(universe.getKey()))
        return;
    m_universes.erase(qint32(universeKey(universe.getKey())));
}

void UniverseBasedOutputDriver::resizeUniverses(int count)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    for (auto& [key, output] : m_universes)
        output->sources.resize(std::size_t(count), ChannelSource{});
}

// ---- Patch

void UniverseBasedOutputDriver::patchFixture(const Universe& universe, const FixtureModelElement& modelElement,
                                             const Patch::FixtureRecord& entry, const PlayFixElement& element)
{
    UniverseOutput* output = findOutput(universe);
    if (!output)
        return;
    ChannelSourceArray& records = output->sources;
    const std::size_t start = entry.startAddress;
    const std::size_t count = entry.channelCount;
    if (start + count > records.size())
        return;
    for (std::size_t i = start; i < start + count; ++i)
        if (records[i].isPatched())
            return;
    const auto [offset, n] = patchPointRange(modelElement, qint64(entry.patchPoint));
    auto inRange = [&, offset = offset, n = n](quint32 channel) {
        return channel >= offset && channel < offset + n && channel - offset < count;
    };
    auto record = [&, offset = offset](quint32 channel) -> ChannelSource& { return records[start + (channel - offset)]; };

    for (const auto& [kind, parameter] : modelElement.parameters) {
        if (parameter.isVirtual || parameter.type < 0 || !inRange(parameter.offset))
            continue;
        const PlayParam* param = element.param(kind);
        if (!param)
            continue;
        const quint16& level = param->outputParam->output;
        if (!parameter.is16Bit()) {
            record(parameter.offset).setPointer(levelByte(level, false));
            continue;
        }
        record(parameter.offset).setPointer(levelByte(level, true));
        if (inRange(quint32(parameter.offset) + 1))
            record(quint32(parameter.offset) + 1).setPointer(levelByte(level, false));
    }
    for (const ConstChanInfo& constant : modelElement.constants)
        if (inRange(constant.offset))
            record(constant.offset).setValue(constant.value);
    for (const DuplicateChanInfo& duplicate : modelElement.duplicates)
        if (inRange(duplicate.offset) && inRange(duplicate.source))
            record(duplicate.offset).copySourceFrom(record(duplicate.source));
}

void UniverseBasedOutputDriver::unpatchFixture(const Universe& universe, const Patch::FixtureRecord& entry)
{
    UniverseOutput* output = findOutput(universe);
    if (!output)
        return;
    const std::size_t end = std::min<std::size_t>(std::size_t(entry.startAddress) + entry.channelCount, output->sources.size());
    for (std::size_t i = entry.startAddress; i < end; ++i)
        output->sources[i].clearSource();
}

void UniverseBasedOutputDriver::patchPixture(const Universe& universe, const FixtureModel& model,
                                             const Patch::PixtureRecord& entry, qint32 firstPixel, qint32 tableIndex)
{
    UniverseOutput* output = findOutput(universe);
    if (!output || firstPixel < 0)
        return;
    ChannelSourceArray& records = output->sources;
    const std::size_t start = entry.startAddress;
    const std::size_t count = entry.channelCount;
    if (start + count > records.size())
        return;
    for (std::size_t i = start; i < start + count; ++i)
        if (records[i].isPatched())
            return;
    // A table index outside the table gives no table sources (its pixels read nothing).
    const bool tableValid = ChannelSourceTable::isValidIndex(tableIndex);
    const qint64 point = qint64(entry.patchPoint);
    const std::vector<const FixtureModelElement*> pixels = pixelElements(model);
    const bool ordered = model.patchMap.size() == pixels.size() && !pixels.empty();

    quint32 running = 0;
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const FixtureModelElement& pixel = *pixels[k];
        const auto [offset, n] = patchPointRange(pixel, point);
        quint32 place = running;
        if (ordered) {
            place = 0;
            const PatchMapEntry& mine = model.patchMap[k];
            for (std::size_t j = 0; j < pixels.size(); ++j) {
                const PatchMapEntry& other = model.patchMap[j];
                if (other.patchPoint == mine.patchPoint && other.patchIndex < mine.patchIndex)
                    place += patchPointRange(*pixels[j], point).second;
            }
        }
        running += n;
        auto at = [&, place = place, offset = offset](quint32 channel) -> ChannelSource* {
            const std::size_t index = std::size_t(place) + (channel - offset);
            return index < count ? &records[start + index] : nullptr;
        };
        auto inRange = [offset = offset, n = n](quint32 channel) { return channel >= offset && channel < offset + n; };
        const quint32 pixelIndex = quint32(firstPixel) + quint32(k);
        for (const auto& [kind, parameter] : pixel.parameters) {
            if (parameter.isVirtual || parameter.type < 0 || !inRange(parameter.offset))
                continue;
            ChannelSource* first = at(parameter.offset);
            ChannelSource* second = parameter.is16Bit() && inRange(quint32(parameter.offset) + 1)
                                        ? at(quint32(parameter.offset) + 1)
                                        : nullptr;
            if (!first)
                continue;
            int component = -1;
            switch (kind) {
            case 0:
            case 1: component = ChannelSource::Red; break;
            case 2: component = ChannelSource::Green; break;
            case 3: component = ChannelSource::Blue; break;
            case 5: component = ChannelSource::Amber; break;
            case 6: component = ChannelSource::White; break;
            default: break;
            }
            if (component < 0) {
                if (!parameter.is16Bit()) {
                    first->setValue(quint8(parameter.defaultValue));
                } else {
                    first->setValue(quint8(parameter.defaultValue >> 8));
                    if (second)
                        second->setValue(quint8(parameter.defaultValue));
                }
                continue;
            }
            if (!tableValid)
                continue;
            first->setTableSource(quint32(tableIndex), pixelIndex, component, true);
            if (second)
                second->setTableSource(quint32(tableIndex), pixelIndex, component, false);
        }
        for (const ConstChanInfo& constant : pixel.constants)
            if (inRange(constant.offset))
                if (ChannelSource* r = at(constant.offset))
                    r->setValue(constant.value);
    }
}

void UniverseBasedOutputDriver::unpatchPixture(const Universe& universe, const Patch::PixtureRecord& entry)
{
    UniverseOutput* output = findOutput(universe);
    if (!output)
        return;
    const std::size_t end = std::size_t(entry.startAddress) + entry.channelCount;
    if (end > output->sources.size())
        return;
    for (std::size_t i = entry.startAddress; i < end; ++i)
        output->sources[i].clearSource();
}

bool UniverseBasedOutputDriver::hasPatchedChannels(const Universe& universe) const
{
    const UniverseOutput* output = findOutput(universe);
    return output && std::any_of(output->sources.begin(), output->sources.end(),
                                 [](const ChannelSource& s) { return s.isPatched(); });
}

bool UniverseBasedOutputDriver::getChannelSources(const Universe& universe, ChannelSourceArray& copy) const
{
    const UniverseOutput* output = findOutput(universe);
    if (!output)
        return false;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    copy = output->sources;
    // The reader sees its own park changes at once, though the frames take them at the next pass.
    for (const ParkRequest& request : m_pendingParks)
        if (request.key == output->key)
            applyPark(copy, request);
    return true;
}

void UniverseBasedOutputDriver::swapChannelSources(const Universe& universe, ChannelSourceArray& sources)
{
    UniverseOutput* output = findOutput(universe);
    if (!output)
        return;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    output->sources.swap(sources);
    // The records keep the driver's length: a moved universe may come from a driver of another
    // channel count.
    output->sources.resize(std::size_t(channelsPerUniverse()), ChannelSource{});
}

// ---- Park

bool UniverseBasedOutputDriver::queuePark(const Universe& universe, qint32 channel, qint16 value)
{
    const UniverseOutput* output = findOutput(universe);
    if (!output || channel < 0 || std::size_t(channel) >= output->sources.size())
        return false;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_pendingParks.push_back({output->key, channel, value});
    m_hasPendingParks.store(true);
    return true;
}

bool UniverseBasedOutputDriver::parkChannel(const Universe& universe, qint32 channel, quint8 value)
{
    return queuePark(universe, channel, qint16(value));
}

void UniverseBasedOutputDriver::unparkChannel(const Universe& universe, qint32 channel)
{
    queuePark(universe, channel, -1);
}

void UniverseBasedOutputDriver::applyPark(ChannelSourceArray& sources, const ParkRequest& request)
{
    if (request.channel < 0 || std::size_t(request.channel) >= sources.size())
        return;
    ChannelSource& record = sources[std::size_t(request.channel)];
    if (request.value < 0)
        record.unpark();
    else
        record.park(quint8(request.value));
}

void UniverseBasedOutputDriver::applyPendingParks()
{
    if (!m_hasPendingParks.load())
        return;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    for (const ParkRequest& request : m_pendingParks) {
        auto it = m_universes.find(request.key);
        if (it != m_universes.end())
            applyPark(it->second->sources, request);
    }
    m_pendingParks.clear();
    m_hasPendingParks.store(false);
}

// ---- Frames

void UniverseBasedOutputDriver::buildFrame(const UniverseOutput& output, quint8* frame)
{
    const ChannelSource* record = output.sources.data();
    const std::size_t count = output.sources.size();
    for (std::size_t i = 0; i < count; ++i)
        frame[i] = record[i].value();
}

std::unique_ptr<OutputLive::DmxOutputEvent> UniverseBasedOutputDriver::makePacket(qint32 destination, quint16 kind,
                                                                                  const UniverseOutput& output,
                                                                                  const quint8* frame, int frameLength,
                                                                                  int firstChannel) const
{
    auto event = std::make_unique<OutputLive::DmxOutputEvent>(destination);
    OutputLive::Packet& packet = event->packetForWriting();
    OutputLive::initPacket(packet, kind, 0);
    // The mask bits from firstChannel on, in the words' bit order (channel n in bit n mod 8 of
    // byte n / 8).
    quint8* mask = packet.bytes.data() + OutputLive::MaskOffset;
    const std::size_t firstWord = std::size_t(firstChannel) / 64;
    for (std::size_t w = 0; w < std::size_t(OutputLive::MaskSize / 8); ++w) {
        const std::size_t word = firstWord + w;
        const quint64 bits = word < output.mask.size() ? output.mask[word] : 0;
        for (int b = 0; b < 8; ++b)
            mask[w * 8 + std::size_t(b)] = quint8(bits >> (8 * b));
    }
    const int offset = OutputLive::valueOffset(kind);
    const int available = std::clamp(frameLength - firstChannel, 0, OutputLive::ChannelsPerPacket);
    if (offset >= 0 && available > 0)
        std::memcpy(packet.bytes.data() + offset, frame + firstChannel, std::size_t(available));
    return event;
}

void UniverseBasedOutputDriver::post(std::unique_ptr<OutputLive::DmxOutputEvent>& event)
{
    OutputLive::postDmxOutput(event);
}

void UniverseBasedOutputDriver::postKeyAddressedFrames(OutputDriverType type, quint8* frame)
{
    applyPendingParks();
    if (!OutputLive::hasReceiver())
        return;
    for (const auto& [key, output] : m_universes) {
        buildFrame(*output, frame);
        auto event = makePacket(controllerId(), quint16(type), *output, frame, int(output->sources.size()));
        OutputLive::Packet& packet = event->packetForWriting();
        OutputLive::putBigEndian16(packet, OutputLive::AddressingOffset, quint16(key));
        post(event);
    }
}
