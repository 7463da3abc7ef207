#pragma once
// The class tables that IO module scripts find their I/O classes in, built once per IO module API
// version. A class table holds what a script reaches through the class name: its constructor, its
// constants and its methods, each only from the API version that introduced it; assigning a
// constant raises a Lua error. The objects themselves always carry every member of the newest
// version: their metatables are registered once per state (LuaBind class version 0), whatever
// version's table is being built.

#include "io_modules/IoModuleApiVersions.h"

#include "nimbet_core/SoftwareVersion.h"

#include <lua.hpp>

// Where one API version's classes go: the table at the absolute stack index `table`, or the
// global table when `table` is 0.
struct IoMApiTarget {
    lua_State* L = nullptr;
    int table = 0;
    SoftwareVersion version = latestIoModuleApiVersion();

    // The global table of the state for the newest version.
    static IoMApiTarget globals(lua_State* L) { return IoMApiTarget{L, 0, latestIoModuleApiVersion()}; }
    bool reaches(const SoftwareVersion& from) const { return !(version < from); }
    // The LuaBind version number of the functions registered for this target.
    int bindVersion() const { return (version.major() << 16) | (version.minor() << 8) | version.patch(); }
};

// Pushes the target table, or the namespace table of that name inside it (made when missing).
void pushIoMApiNamespace(const IoMApiTarget& target, const char* nameSpace);

// Builds one class table and, at end(), stores it under its name in the namespace (null: the
// target table itself). Entries whose first version the target does not reach are left out.
class IoMClassTable {
public:
    IoMClassTable(const IoMApiTarget& target, const char* nameSpace, const char* name);
    IoMClassTable(const IoMClassTable&) = delete;
    IoMClassTable& operator=(const IoMClassTable&) = delete;

    IoMClassTable& constant(const char* name, lua_Integer value, const SoftwareVersion& from = {});
    IoMClassTable& function(const char* name, lua_CFunction function, const SoftwareVersion& from = {});
    void end();

private:
    const IoMApiTarget& m_target;
    const char* m_nameSpace;
    const char* m_name;
    int m_table;
};

// Whether the objects of the class (by its LuaBind tag) have their metatable in the state
// already, so a registration for another version leaves them as they are.
bool ioMObjectClassRegistered(lua_State* L, const void* tag);
