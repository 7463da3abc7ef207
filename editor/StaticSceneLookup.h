#pragma once
// The static scene of an id (archive array 6), committed state; an empty pointer when there is
// none or the object there is of another type.

#include "archive/ObjectPtr.h"
#include "programming/StaticScene.h"

Archive::ConstObjectPtr<StaticScene> lookupStaticScene(quint32 sceneId, int databaseId = 0);
