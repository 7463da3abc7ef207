#include "util/names/DisplayNameHooks.h"

#include "util/names/ObjectDisplayNames.h"

#include "model/ModelNames.h"
#include "model/ObjectLookup.h"
#include "model/dali/DaliInterface.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "dali/DaliGroups.h"

namespace {

std::optional<DaliGroupTable> daliGroups(quint32 interfaceId)
{
    const auto interface = Model::findObjectOf<DaliInterface>(DaliInterface::ArrayId, interfaceId);
    if (!interface)
        return std::nullopt;
    DaliGroupTable table;
    for (const auto& [number, group] : interface->membersOf(DaliInterface::ControlGear)) {
        if (number < DaliGroupTable::GroupCount)
            table.setGroup(quint8(number), group.members);
    }
    return table;
}

} // namespace

void installDisplayNameHooks()
{
    ResourceDisplayNames names;
    names.layout = [](Archive::ObjectId id) { return layoutDisplayName(id); };
    names.adjustment = [](Archive::ObjectId id) { return adjustmentDisplayName(id, false); };
    names.composition = [](Archive::ObjectId id) { return compositionDisplayName(id, false); };
    names.contentTarget = [](int target) { return contentTargetName(qint8(target)); };
    setResourceDisplayNames(names);
    DaliLookup::installGroups(&daliGroups);
}

void uninstallDisplayNameHooks()
{
    setResourceDisplayNames({});
    DaliLookup::installGroups({});
}
