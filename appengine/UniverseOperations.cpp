#include "appengine/UniverseOperations.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "output/Universe.h"

namespace BrevixOperations {

std::vector<Patch::UniverseKey> defaultControllerUniverses(quint8 type, quint32 capacity)
{
    constexpr quint8 Kvd = 1;
    if (type != Kvd)
        return {};
    std::vector<Patch::UniverseKey> keys{{Patch::ProtocolDmx, 0, 0}};
    if (capacity > 512)
        keys.push_back({Patch::ProtocolDmx, 1, 0});
    return keys;
}

quint32 addUniverse(qint32 controllerId, const Patch::UniverseKey& key, int databaseId)
{
    auto* universe = new Universe(0, key, controllerId);
    Archive::ObjectPtr object(universe);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Universe::ArrayId, id, object, databaseId);
    UsageTracker::recordUniverse(*universe);
    return id;
}

} // namespace BrevixOperations
