#include "output/DmxRecording.h"

#include "output/Universe.h"
#include "model/fixtures/PatchRecords.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QFileInfo>

MODEL_REGISTER_CLASS(DmxRecording)

namespace {

// The mapping's stored forms: a pair of numbers (684-689) and a universe key (690-701) were
// read and dropped; from 702 the mapped value itself.
constexpr quint16 FirstMappingVersion = 684;
constexpr quint16 FirstKeyMappingVersion = 690;
constexpr quint16 FirstValueMappingVersion = 702;
constexpr int MapTag = 8;
constexpr int PairTag = 16;
constexpr int UniverseKeyTag = 190;

void skipUniverseKey(InStream& in)
{
    in.openTag(UniverseKeyTag);
    quint32 type = 0;
    in >> type;
    quint32 number = 0;
    quint16 port = 0;
    if (type == Patch::ProtocolKinet || type == Patch::ProtocolFovDmx || type == Patch::ProtocolFovSdi)
        in >> number >> port;
    else if (type == Patch::ProtocolZekDmx || type == Patch::ProtocolDali)
        in >> number;
    else
        in >> port;
    in.closeTag(UniverseKeyTag);
}

} // namespace

void DmxRecording::read(InStream& in)
{
    in >> name >> description >> recordingId >> duration >> protocol >> universes >> frameRate >> resourceId
        >> filePath;
    outputMapping.clear();
    if (in.version() < FirstMappingVersion)
        return;
    in.openTag(MapTag);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    std::map<quint16, qint32> mapping;
    for (quint32 i = 0; i < count; ++i) {
        quint16 universe = 0;
        in >> universe;
        if (in.version() < FirstKeyMappingVersion) {
            in.openTag(PairTag);
            quint16 a = 0, b = 0;
            in >> a >> b;
            in.closeTag(PairTag);
        } else if (in.version() < FirstValueMappingVersion) {
            skipUniverseKey(in);
        } else {
            quint32 value = 0;
            in >> value;
            // Only "no output", "match by key" and a project universe id mean anything; a damaged
            // value is left out (the universe then matches by key).
            const qint32 mapped = qint32(value);
            if (mapped >= NoOutput && mapped < qint32(Patch::UniverseCapacity))
                mapping[universe] = mapped;
        }
        // A damaged count ends in a failed read here, not in a long loop over nothing.
        in.checkRead();
    }
    in.closeTag(MapTag);
    outputMapping = std::move(mapping);
}

void DmxRecording::write(OutStream& out) const
{
    out << name << description << recordingId << duration << protocol << universes << frameRate << resourceId
        << filePath;
    out.openTag(MapTag, true);
    out << quint32(outputMapping.size());
    for (const auto& [universe, value] : outputMapping)
        out << universe << quint32(value);
    out.closeTag(MapTag);
}

bool DmxRecording::hasUniverse(quint16 universe) const
{
    return universe < universes.size() && universes.test(universe);
}

void DmxRecording::setOutputUniverse(quint16 universe, qint32 value)
{
    if (hasUniverse(universe))
        outputMapping[universe] = value;
}

void DmxRecording::clearOutputUniverse(quint16 universe)
{
    outputMapping.erase(universe);
}

qint32 DmxRecording::outputUniverse(quint16 universe) const
{
    const auto it = outputMapping.find(universe);
    return it == outputMapping.end() ? MatchByKey : it->second;
}

quint16 DmxRecording::recordedUniverseFor(qint32 value) const
{
    for (auto n = universes.find_first(); n != boost::dynamic_bitset<unsigned long>::npos && n < NoUniverse;
         n = universes.find_next(n))
        if (outputUniverse(quint16(n)) == value)
            return quint16(n);
    return NoUniverse;
}

bool DmxRecording::isOutputUniverse(qint32 value) const
{
    for (const auto& [u, v] : outputMapping)
        if (v == value)
            return true;
    return false;
}

void DmxRecording::removeOutputUniverse(qint32 value)
{
    for (auto n = universes.find_first(); n != boost::dynamic_bitset<unsigned long>::npos && n < NoUniverse;
         n = universes.find_next(n)) {
        const auto it = outputMapping.find(quint16(n));
        if (it != outputMapping.end() && it->second == value)
            outputMapping.erase(it);
    }
}

QString dmxRecordingDisplayName(qint32 id, bool completeBaseName, bool* fromFile, int databaseId)
{
    if (id < 0)
        return {};
    const Archive::ConstObjectPtr<DmxRecording> recording(
        Archive::getObject(DmxRecording::ArrayId, Archive::ObjectId(id), databaseId));
    if (!recording)
        return {};
    if (!recording->name.isEmpty()) {
        if (fromFile)
            *fromFile = false;
        return recording->name;
    }
    if (fromFile)
        *fromFile = true;
    const QFileInfo info(recording->filePath);
    return completeBaseName ? info.completeBaseName() : info.fileName();
}

qint32 findUniverseByKey(quint16 protocolType, quint32 number, quint16 port, int databaseId)
{
    Archive::ObjectIterator<Universe> it(Archive::getArray(Universe::ArrayId, databaseId));
    while (it.next()) {
        const Patch::UniverseKey& key = it.current()->getKey();
        if (key.type != protocolType)
            continue;
        bool match;
        switch (protocolType) {
        case Patch::ProtocolKinet:
        case Patch::ProtocolFovDmx:
        case Patch::ProtocolFovSdi: match = key.number == number && key.port == port; break;
        case Patch::ProtocolZekDmx:
        case Patch::ProtocolDali: match = key.number == number; break;
        default: match = quint16(key.number) == quint16(number); break;
        }
        if (match)
            return qint32(it.currentId());
    }
    return DmxRecording::NoOutput;
}

qint32 dmxRecordingProjectUniverse(const DmxRecording& recording, quint16 universe, int databaseId)
{
    const qint32 v = recording.outputUniverse(universe);
    if (v != DmxRecording::MatchByKey)
        return v;
    return findUniverseByKey(recording.protocol, universe, 0, databaseId);
}

boost::dynamic_bitset<unsigned long> dmxRecordingUniverseUsage(const DmxRecording& recording, int databaseId)
{
    boost::dynamic_bitset<unsigned long> used(Patch::UniverseCapacity);
    const auto& set = recording.universes;
    for (auto n = set.find_first(); n != boost::dynamic_bitset<unsigned long>::npos && n < DmxRecording::NoUniverse;
         n = set.find_next(n)) {
        const qint32 id = dmxRecordingProjectUniverse(recording, quint16(n), databaseId);
        if (id >= 0 && quint32(id) < Patch::UniverseCapacity)
            used.set(size_t(id));
    }
    return used;
}

quint16 dmxRecordingRecordedUniverse(const DmxRecording& recording, qint32 universeId, int databaseId)
{
    if (universeId < 0)
        return DmxRecording::NoUniverse;
    const Archive::ConstObjectPtr<Universe> universe(
        Archive::getObject(Universe::ArrayId, Archive::ObjectId(universeId), databaseId));
    if (!universe)
        return DmxRecording::NoUniverse;
    quint16 u = recording.recordedUniverseFor(universeId);
    if (u == DmxRecording::NoUniverse)
        u = quint16(universe->getKey().number);
    return recording.hasUniverse(u) ? u : DmxRecording::NoUniverse;
}

boost::dynamic_bitset<unsigned long> DmxRecording::outputUniverses() const
{
    return dmxRecordingUniverseUsage(*this);
}
