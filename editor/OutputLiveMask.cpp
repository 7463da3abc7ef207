#include "editor/OutputLiveMask.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/PatchRecords.h"

#include <algorithm>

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
