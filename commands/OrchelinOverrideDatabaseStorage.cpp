#include "commands/OrchelinOverrideDatabaseStorage.h"

#include "commands/ApplyRdmUidOverridesCommand.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "output/FixtureOverrides.h"

namespace {

constexpr quint32 MiscArrayId = 0;

} // namespace

bool OrchelinOverrideDatabaseStorage::applyDatabase()
{
    Archive::ConstObjectPtr<FixtureOverrides> overrides;
    try {
        overrides = Archive::ConstObjectPtr<FixtureOverrides>(Archive::getObject(MiscArrayId, 0, databaseId()));
    } catch (const Archive::archive_exception&) {
        return true; // a database without the array records no overrides
    }
    if (!overrides)
        return true;
    return UndoController::instance().push(new ApplyRdmUidOverridesCommand(overrides.get()));
}
