#pragma once
// The class table of an I/O class of IO module scripts: what a script reaches through the class
// name (its constructor, its constants and its methods, callable with the object first). It is a
// property table, so assigning a constant raises a Lua error. Class tables are written into the
// state's globals (or a namespace table of them such as "net"); the versioned API tables take
// from there what each API version offers (IoMLuaApiTables).

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

class IoMClassTable {
public:
    // A new class table `name` of the namespace `nameSpace` (null: the globals themselves),
    // stored there by end().
    IoMClassTable(lua_State* L, const char* nameSpace, const char* name);
    IoMClassTable(const IoMClassTable&) = delete;
    IoMClassTable& operator=(const IoMClassTable&) = delete;

    IoMClassTable& constant(const char* name, long long value);
    IoMClassTable& function(const char* name, lua_CFunction function);
    void end();

private:
    lua_State* m_state;
    const char* m_nameSpace;
    const char* m_name;
    int m_table;
};
