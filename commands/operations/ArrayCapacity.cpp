#include "commands/operations/ArrayCapacity.h"

#include "appengine/UserPrompts.h"
#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

namespace BrevixOperations {

bool checkArrayCapacity(quint32 arrayId, quint32 count)
{
    const quint32 capacity = Archive::objectCapacity(arrayId);
    const quint32 used = Archive::objectCount(arrayId);
    if (used <= capacity && capacity - used >= count)
        return true;
    UserPrompts::current().information(
        QCoreApplication::translate("BrevixOperations", "Capacity Reached"),
        QCoreApplication::translate("BrevixOperations",
                                    "The project cannot hold %n more object(s) of this kind: %1 of %2 are in use.",
                                    nullptr, int(count))
            .arg(used)
            .arg(capacity));
    return false;
}

} // namespace BrevixOperations
