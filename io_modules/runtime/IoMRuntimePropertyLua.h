#pragma once
// Pushes the Lua view of a runtime property (borrowed; the owning runtime keeps it alive while
// its script runs): "value" read only, "is_enabled" and "is_visible" read and write.

#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"

struct lua_State;
template <class T>
class IoMRuntimeProperty;

void pushIoMRuntimeProperty(lua_State* L, IoMRuntimeProperty<IoModule>* property);
void pushIoMRuntimeProperty(lua_State* L, IoMRuntimeProperty<IoMInstance>* property);
