#include "editor/OutputLiveMask.h"

#include "archive/ArchiveAccess.h"
#include "output/Universe.h"

#include <algorithm>

OutputLiveMask& OutputLiveMask::instance()
{
    static OutputLiveMask mask;
    return mask;
}

std::vector<quint64> OutputLiveMask::fullMask(quint16 protocolType)
{
    // The live packet always carries at least one 512-channel mask, whatever the universe holds.
    const int channels = std::max(universeChannelCount(protocolType), Universe::ChannelCount);
    return std::vector<quint64>(std::size_t((channels + 63) / 64), ~quint64(0));
}

std::vector<quint64> OutputLiveMask::channelMask(qint32 universeId, int databaseId) const
{
    if (universeId < 0)
        return {};
    const Archive::ConstObjectPtr<Universe> universe(
        Archive::getObject(Universe::ArrayId, Archive::ObjectId(universeId), databaseId));
    if (!universe)
        return {};
    return fullMask(universe->getKey().type);
}
