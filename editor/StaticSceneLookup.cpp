#include "editor/StaticSceneLookup.h"

#include "archive/ArchiveAccess.h"

Archive::ConstObjectPtr<StaticScene> lookupStaticScene(quint32 sceneId, int databaseId)
{
    return Archive::ConstObjectPtr<StaticScene>(Archive::getObject(StaticScene::ArrayId, sceneId, databaseId));
}
