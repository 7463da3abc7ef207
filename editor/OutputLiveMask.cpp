#include "editor/OutputLiveMask.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/PatchRecords.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

struct LiveInterfaces {
    std::mutex mutex;
    std::set<qint32> keys;
};

LiveInterfaces& liveInterfaces()
{
    static LiveInterfaces s;
    return s;
}

} // namespace

OutputLiveMask& OutputLiveMask::instance()
{
    static OutputLiveMask mask;
    return mask;
}

std::vector<quint64> OutputLiveMask::fullMask(quint16 protocolType)
{
    // The live packet always carries at least one 512-channel mask, whatever the universe holds;
    // FOV SDI universes have 1536 channels.
    const int channels = protocolType == Patch::ProtocolFovSdi ? 1536 : 512;
    return std::vector<quint64>(std::size_t((channels + 63) / 64), ~quint64(0));
}

std::vector<quint64> OutputLiveMask::channelMask(qint32 universeId, int databaseId) const
{
    if (universeId < 0)
        return {};
    const Archive::ConstObjectPtr<> object =
        Archive::getObject(Patch::UniverseArrayId, Archive::ObjectId(universeId), databaseId);
    const auto* universe = dynamic_cast<const Patch::UniverseView*>(object.get());
    if (!universe)
        return {};
    return fullMask(universe->patchKey().type);
}

void OutputLiveMask::setLive(qint32 interfaceKey, bool live)
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (live)
        s.keys.insert(interfaceKey);
    else
        s.keys.erase(interfaceKey);
}

bool OutputLiveMask::isLive(qint32 interfaceKey) const
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keys.count(interfaceKey) != 0;
}

void OutputLiveMask::clear()
{
    LiveInterfaces& s = liveInterfaces();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.keys.clear();
}
