#include "model/ObjectLookup.h"

#include "archive/ArchiveException.h"

namespace Model {

Archive::ConstObjectPtr<> findObject(quint32 arrayId, quint32 objectId, int databaseId, bool inContext)
{
    if (objectId == Archive::INVALID_OBJECT || Archive::findArray(arrayId, databaseId) == nullptr)
        return {};
    try {
        return inContext ? Archive::getObjectInContext(arrayId, objectId, databaseId)
                         : Archive::getObject(arrayId, objectId, databaseId);
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

} // namespace Model
