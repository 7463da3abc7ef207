#include "script/ScriptApi.h"

void ScriptApi::registerFunctions(lua_State*, int, const char*)
{
}
