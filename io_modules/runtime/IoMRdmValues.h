#pragma once
// The RDM values of IO module scripts, classes of the "rdm" table: "UniverseKey" (the RDM
// universe key: the DMX line a request goes out on), "DeviceId" (an RDM UID with its extra
// field) and "DeviceInfo" (the read-only information record of a discovered device), with the
// status, error and parameter constants of the table. Each Lua value holds its own copy.

#include "output/RdmDevice.h"
#include "output/RdmUniverseKey.h"

#include <QtCore/QtGlobal>

struct lua_State;

namespace Rdm {
// What discovery reports of one device to IO modules: the output it answered on, its
// information and the project fixture it was matched to (0 none).
struct FixtureDeviceInfo {
    UniverseKey universe;
    DeviceInfo info;
    quint32 fixtureNumber = 0;
};
} // namespace Rdm

namespace IoMRdmValues {
void pushUniverseKey(lua_State* L, const Rdm::UniverseKey& key);
void pushDeviceId(lua_State* L, const Rdm::DeviceId& id);
void pushDeviceInfo(lua_State* L, const Rdm::FixtureDeviceInfo& info);
// The value of a userdata of that class at the index, or null.
const Rdm::UniverseKey* toUniverseKey(lua_State* L, int index);
const Rdm::DeviceId* toDeviceId(lua_State* L, int index);
} // namespace IoMRdmValues

// Registers the three classes and the constants into the "rdm" table.
void registerIoMRdmValueClasses(lua_State* L);
