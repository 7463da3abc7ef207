#include "model/ProjectInputs.h"

#include "model/StreamSupport.h"

#include "nimbet_core/Logging.h"

MODEL_REGISTER_CLASS(AudioBuses)
MODEL_REGISTER_CLASS(EthernetSources)
MODEL_REGISTER_CLASS(DirectConnectAddresses)

namespace {

template <std::size_t N>
bool valid(int index)
{
    return index >= 0 && index < int(N);
}

} // namespace

bool AudioBuses::isUsed(int index) const
{
    return valid<BusCount>(index) && m_buses[index].used;
}

void AudioBuses::markUsed(int index)
{
    if (!valid<BusCount>(index))
        return;
    if (m_buses[index].used)
        _gInternalError("Logic error: 'settings[index].isUsed' is TRUE", 42, "audio_buses");
    m_buses[index].used = true;
}

void AudioBuses::markFree(int index)
{
    if (!valid<BusCount>(index))
        return;
    if (!m_buses[index].used)
        _gInternalError("Logic error: 'settings[index].isUsed' is FALSE", 53, "audio_buses");
    m_buses[index] = Bus{};
}

quint8 AudioBuses::getBandCount(int index) const
{
    return valid<BusCount>(index) ? m_buses[index].bandCount : 0;
}

void AudioBuses::setBandCount(int index, quint8 count)
{
    if (valid<BusCount>(index))
        m_buses[index].bandCount = count;
}

void AudioBuses::read(InStream& in)
{
    quint8 storedCount = 0;
    in >> storedCount;
    for (Bus& bus : m_buses)
        in >> bus.used >> bus.bandCount;
}

void AudioBuses::write(OutStream& out) const
{
    out << quint8(BusCount);
    for (const Bus& bus : m_buses)
        out << bus.used << bus.bandCount;
}

qint32 EthernetSources::getSourceType(int index) const
{
    return valid<SourceCount>(index) ? m_sources[index].type : 0;
}

void EthernetSources::setSourceType(int index, qint32 type)
{
    // The type is stored in one byte: a type that would not survive a save is refused.
    if (valid<SourceCount>(index) && type >= 0 && type <= 0xFF)
        m_sources[index].type = type;
}

quint32 EthernetSources::getSourceAddress(int index) const
{
    return valid<SourceCount>(index) ? m_sources[index].address : 0;
}

void EthernetSources::setSourceAddress(int index, quint32 address)
{
    if (valid<SourceCount>(index))
        m_sources[index].address = address;
}

quint16 EthernetSources::getSourcePort(int index) const
{
    return valid<SourceCount>(index) ? m_sources[index].port : 0;
}

void EthernetSources::setSourcePort(int index, quint16 port)
{
    if (valid<SourceCount>(index))
        m_sources[index].port = port;
}

void EthernetSources::reset()
{
    m_sources.fill(Source{});
}

void EthernetSources::read(InStream& in)
{
    quint8 storedCount = 0;
    in >> storedCount;
    for (Source& source : m_sources) {
        quint8 type = 0;
        in >> type >> source.address >> source.port;
        source.type = type;
    }
}

void EthernetSources::write(OutStream& out) const
{
    out << quint8(SourceCount);
    for (const Source& source : m_sources)
        out << quint8(source.type) << source.address << source.port;
}

void DirectConnectAddresses::read(InStream& in)
{
    if (in.version() > 30) {
        Model::readSet(in, m_addresses);
        return;
    }
    m_addresses.clear();
    Model::readCounted(in, ClassCode::Set, [&](InStream& i) {
        quint32 a = 0;
        i >> a;
        m_addresses.insert(QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF));
    });
}

void DirectConnectAddresses::write(OutStream& out) const
{
    Model::writeSet(out, m_addresses);
}
