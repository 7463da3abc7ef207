#include "nimbet_widgets/script/LuaDebugger.h"

#include "nimbet_core/Logging.h"

#include <lua.hpp>

#include <QtCore/QtAlgorithms>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

namespace {

struct RegistryEntry {
    LuaDebugger* debugger = nullptr;
    lua_Hook chained = nullptr; // a count hook that was on the state before the debugger's
    int count = 0;              // its instruction count
    bool hooked = false;        // installHook has run on the state
};

// Several debugged scripts may run on their own threads at once: the registry has its own lock.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<lua_State*, RegistryEntry>& registry()
{
    static std::map<lua_State*, RegistryEntry> map;
    return map;
}

// Bumped by every change of the registry, so that the hook's per-thread copy of its last look-up
// is used only while it is still true.
std::atomic<quint64> registryGeneration{1};

struct CachedLookUp {
    lua_State* state = nullptr;
    quint64 generation = 0;
    bool found = false;
    RegistryEntry entry;
};
thread_local CachedLookUp lastLookUp;

bool findEntry(lua_State* state, RegistryEntry& entry)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const auto& map = registry();
    const auto found = map.find(state);
    if (found == map.end())
        return false;
    entry = found->second;
    return true;
}

// The state a coroutine was created from. Coroutines inherit the hook of their creator, so a
// debugged state's coroutines find its debugger through it.
lua_State* mainThreadOf(lua_State* state)
{
    if (!lua_checkstack(state, 1))
        return state;
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(state, -1);
    lua_pop(state, 1);
    return main ? main : state;
}

bool lookUp(lua_State* state, RegistryEntry& entry)
{
    // Read before the look-up: a change made meanwhile leaves the copy out of date.
    const quint64 generation = registryGeneration.load(std::memory_order_acquire);
    CachedLookUp& cached = lastLookUp;
    if (cached.state == state && cached.generation == generation) {
        entry = cached.entry;
        return cached.found;
    }
    bool found = findEntry(state, entry);
    if (!found) {
        lua_State* main = mainThreadOf(state);
        found = main != state && findEntry(main, entry);
    }
    cached.state = state;
    cached.generation = generation;
    cached.found = found;
    cached.entry = found ? entry : RegistryEntry();
    return found;
}

// A table key as text, as the interpreter would convert it, without letting the interpreter
// convert it (a conversion allocates inside the state and could raise a memory error through
// the hook).
QString keyText(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        length = std::min(length, std::size_t(LuaDebugger::MaxDumpStringBytes));
        return QString::fromUtf8(text, qsizetype(strnlen(text, length)));
    }
    case LUA_TNUMBER: {
        if (lua_isinteger(state, index))
            return QString::number(qint64(lua_tointeger(state, index)));
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14g", double(lua_tonumber(state, index)));
        QString text = QString::fromLatin1(buffer);
        if (buffer[std::strspn(buffer, "-0123456789")] == '\0')
            text += QStringLiteral(".0"); // a float that looks like an integer
        return text;
    }
    default:
        return QString();
    }
}

struct DumpContext {
    std::unordered_set<const void*> visited; // tables on the path being read
    int entriesLeft = 0;                     // of the variable being read
    int totalLeft = LuaDebugger::MaxDumpEntries;

    // Starts reading another local or upvalue.
    void startVariable()
    {
        visited.clear();
        entriesLeft = std::min(totalLeft, int(LuaDebugger::MaxDumpEntriesPerVariable));
    }
};

// Reads the value on top of the stack into the variable; leaves the stack as it found it.
void readValue(lua_State* state, LuaDebugger::Variable& variable, DumpContext& context, int depth)
{
    const int type = lua_type(state, -1);
    variable.type = type;
    variable.typeName = QString::fromLatin1(lua_typename(state, type));
    switch (type) {
    case LUA_TBOOLEAN:
        variable.boolean = lua_toboolean(state, -1) != 0;
        break;
    case LUA_TNUMBER:
        variable.number = double(lua_tonumberx(state, -1, nullptr));
        break;
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        std::size_t kept = strnlen(text, length);
        if (kept > std::size_t(LuaDebugger::MaxDumpStringBytes)) {
            kept = LuaDebugger::MaxDumpStringBytes;
            variable.truncated = true;
        }
        variable.string = QByteArray(text, qsizetype(kept));
        break;
    }
    case LUA_TTABLE: {
        const void* identity = lua_topointer(state, -1);
        variable.pointer = identity;
        if (context.visited.count(identity))
            break; // a table inside itself: listed again without children
        if (depth >= LuaDebugger::MaxDumpDepth || context.entriesLeft <= 0 || !lua_checkstack(state, 3)) {
            variable.truncated = true;
            break;
        }
        context.visited.insert(identity);
        lua_pushnil(state);
        while (lua_next(state, -2) != 0) {
            if (context.entriesLeft <= 0) {
                lua_pop(state, 2);
                variable.truncated = true;
                break;
            }
            --context.entriesLeft;
            --context.totalLeft;
            LuaDebugger::Variable child;
            child.scope = LuaDebugger::Variable::Field;
            child.name = keyText(state, -2);
            readValue(state, child, context, depth + 1);
            variable.children.append(std::move(child));
            lua_pop(state, 1);
        }
        // A table reached again along another path is expanded there too.
        context.visited.erase(identity);
        break;
    }
    default:
        break;
    }
}

} // namespace

LuaDebugger::LuaDebugger() = default;

LuaDebugger::~LuaDebugger() = default;

LuaDebugger::State LuaDebugger::state() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_state;
}

void LuaDebugger::setState(State state)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    changeStateLocked(state);
}

void LuaDebugger::changeStateLocked(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    m_state = state;
    m_publishedState.store(state);
    applyMaskLocked();
    stateChanged(old, state);
    if (state != Paused) {
        // Woken under the wait lock: a script thread that has just published Paused and is on
        // its way to waiting holds that lock until it waits, so the wake cannot get lost.
        std::lock_guard<std::mutex> wait(m_waitMutex);
        m_waitCondition.notify_all();
    }
}

void LuaDebugger::setLineCount(int lines)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    lines = std::max(lines, 0);
    m_breakpoints.resize((std::size_t(lines) + 63) / 64, 0);
    m_breakpointCount = lines;
    if (lines % 64 != 0)
        m_breakpoints.back() &= (quint64(1) << (lines % 64)) - 1; // bits past the end stay clear
    countBreakpointsLocked();
}

void LuaDebugger::countBreakpointsLocked()
{
    // Publish the copy first: a grown array before a larger bit count.
    if (m_breakpoints.size() > m_liveCapacity) {
        const std::size_t capacity = std::max(m_breakpoints.size(), m_liveCapacity * 2);
        std::unique_ptr<std::atomic<quint64>[]> words(new std::atomic<quint64>[capacity]);
        for (std::size_t i = 0; i < capacity; ++i)
            words[i].store(0, std::memory_order_relaxed);
        m_liveWords.store(words.get(), std::memory_order_release);
        m_liveArrays.push_back(std::move(words));
        m_liveCapacity = capacity;
    }
    std::atomic<quint64>* live = m_liveWords.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < m_liveCapacity; ++i)
        live[i].store(i < m_breakpoints.size() ? m_breakpoints[i] : 0, std::memory_order_relaxed);
    m_liveBits.store(m_breakpointCount, std::memory_order_release);

    int count = 0;
    for (quint64 word : m_breakpoints)
        count += qPopulationCount(word);
    if (m_setBreakpoints.exchange(count) != count)
        applyMaskLocked();
}

bool LuaDebugger::mayBreakAt(int line) const
{
    const int index = line - 1;
    if (index < 0 || index >= m_liveBits.load(std::memory_order_acquire))
        return false;
    const std::atomic<quint64>* words = m_liveWords.load(std::memory_order_acquire);
    return words && ((words[index / 64].load(std::memory_order_relaxed) >> (index % 64)) & 1);
}

int LuaDebugger::wantedMask(bool counting) const
{
    int mask = LUA_MASKCALL | LUA_MASKRET | (counting ? LUA_MASKCOUNT : 0);
    const int state = m_publishedState.load(std::memory_order_acquire);
    const bool lines = !(state == Idle || (state == Running && m_setBreakpoints.load(std::memory_order_acquire) == 0));
    return lines ? mask | LUA_MASKLINE : mask;
}

void LuaDebugger::applyMaskLocked()
{
    // The interpreter lets another thread change a running state's hook (the change is seen
    // at its next instruction). Coroutines keep the mask they were created with: they take the
    // wanted one at their next event (syncMask).
    std::lock_guard<std::mutex> lock(registryMutex());
    for (const auto& [state, entry] : registry()) {
        if (entry.debugger != this || !entry.hooked || lua_gethook(state) != &LuaDebugger::hook)
            continue;
        const int mask = wantedMask(entry.chained != nullptr);
        if (lua_gethookmask(state) != mask)
            lua_sethook(state, &LuaDebugger::hook, mask, entry.count);
    }
}

void LuaDebugger::syncMask(lua_State* state, bool counting, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    const int mask = wantedMask(counting);
    if (lua_gethook(state) == &LuaDebugger::hook && lua_gethookmask(state) != mask)
        lua_sethook(state, &LuaDebugger::hook, mask, count);
}

int LuaDebugger::lineCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_breakpointCount;
}

void LuaDebugger::toggleBreakpoint(int line)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    if (line == -1)
        line = m_currentLine;
    if (line < 0 || line >= m_breakpointCount)
        return;
    m_breakpoints[std::size_t(line) / 64] ^= quint64(1) << (line % 64);
    countBreakpointsLocked();
    breakpointsChanged();
}

bool LuaDebugger::isBreakpoint(int line) const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return hasBreakpointLocked(line);
}

bool LuaDebugger::hasBreakpointLocked(int line) const
{
    if (line < 0 || line >= m_breakpointCount)
        return false;
    return (m_breakpoints[std::size_t(line) / 64] >> (line % 64)) & 1;
}

int LuaDebugger::currentLine() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_currentLine;
}

QList<LuaDebugger::Variable> LuaDebugger::variables() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_variables;
}

void LuaDebugger::debugPrint(const QString&) {}

void LuaDebugger::stateChanged(State, State) {}

void LuaDebugger::breakpointsChanged() {}

void LuaDebugger::registerState(lua_State* state, LuaDebugger* debugger)
{
    if (!state)
        return;
    std::lock_guard<std::mutex> lock(registryMutex());
    RegistryEntry& entry = registry()[state];
    entry.debugger = debugger;
    registryGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void LuaDebugger::unregisterState(lua_State* state)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(state);
    registryGeneration.fetch_add(1, std::memory_order_acq_rel);
}

LuaDebugger* LuaDebugger::debuggerFor(lua_State* state)
{
    if (!state)
        return nullptr;
    RegistryEntry entry;
    return lookUp(state, entry) ? entry.debugger : nullptr;
}

void LuaDebugger::installHook(lua_State* state)
{
    if (!state)
        return;
    const lua_Hook previous = lua_gethook(state);
    if (previous == &LuaDebugger::hook)
        return;
    // A state has one hook: the debugger's takes over the count events of the one before it
    // (the sandbox's instruction budget), at the same count.
    const bool counting = previous && (lua_gethookmask(state) & LUA_MASKCOUNT);
    const int count = counting ? lua_gethookcount(state) : 0;
    RegistryEntry registered;
    if (!findEntry(state, registered) || !registered.debugger)
        return; // a state without a debugger keeps the hook it has
    LuaDebugger* debugger = registered.debugger;
    // The state lock first, as everywhere: commands given meanwhile find the state hooked.
    std::lock_guard<std::recursive_mutex> stateLock(debugger->m_stateMutex);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto& map = registry();
        const auto found = map.find(state);
        if (found == map.end() || found->second.debugger != debugger)
            return;
        found->second.chained = counting ? previous : nullptr;
        found->second.count = count;
        found->second.hooked = true;
        registryGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    lua_sethook(state, &LuaDebugger::hook, debugger->wantedMask(counting), count);
}

// Everything with a destructor lives in here: luaL_error (raised by hook()) longjmps through the
// interpreter, which is plain C, and must find no C++ object and no held lock on its way.
LuaDebugger::HookResult LuaDebugger::dispatch(lua_State* state, lua_Debug* record, ChainedHook& chained) noexcept
{
    try {
        RegistryEntry entry;
        if (!lookUp(state, entry) || !entry.debugger)
            return HookResult::Return;
        LuaDebugger* debugger = entry.debugger;
        if (entry.hooked) {
            const bool counting = entry.chained != nullptr;
            if (lua_gethookmask(state) != debugger->wantedMask(counting))
                debugger->syncMask(state, counting, entry.count);
        }
        // Most events change nothing: they are passed over without the state lock. A command or
        // breakpoint given meanwhile is seen at the next event.
        const int published = debugger->m_publishedState.load(std::memory_order_acquire);
        switch (record->event) {
        case LUA_HOOKCALL:
        case LUA_HOOKTAILCALL:
        case LUA_HOOKRET:
            if (published != StepOver && published != StepOut)
                return HookResult::Return;
            break;
        case LUA_HOOKLINE:
            if (published == Idle || (published == Running && !debugger->mayBreakAt(record->currentline)))
                return HookResult::Return;
            break;
        default:
            break;
        }
        switch (record->event) {
        case LUA_HOOKCALL:
            debugger->callStep(false);
            return HookResult::Return;
        case LUA_HOOKTAILCALL:
            debugger->callStep(true);
            return HookResult::Return;
        case LUA_HOOKRET:
            debugger->returnStep();
            return HookResult::Return;
        case LUA_HOOKLINE:
            return debugger->lineStep(state, record, record->currentline) ? HookResult::Raise : HookResult::Return;
        case LUA_HOOKCOUNT:
            chained = entry.chained;
            return chained ? HookResult::Chain : HookResult::Return;
        default:
            return HookResult::Return;
        }
    } catch (...) {
        // Out of memory while collecting the dump: the script goes on and nothing is thrown
        // through the interpreter.
        return HookResult::Return;
    }
}

void LuaDebugger::hook(lua_State* state, lua_Debug* record)
{
    ChainedHook chained = nullptr;
    switch (dispatch(state, record, chained)) {
    case HookResult::Return:
        return;
    case HookResult::Chain:
        chained(state, record); // may raise the budget's error
        return;
    case HookResult::Raise:
        luaL_error(state, "Terminated by user");
        return;
    }
}

void LuaDebugger::callStep(bool tailCall)
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    if (m_state == StepOut) {
        // A tail call replaces the running function instead of nesting in it: the depth stays,
        // and the one return that follows ends both.
        if (!tailCall)
            ++m_stepDepth;
    } else if (m_state == StepOver) {
        changeStateLocked(StepOut);
    }
}

void LuaDebugger::returnStep()
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    if (m_state != StepOut)
        return;
    if (m_stepDepth > 0)
        --m_stepDepth;
    else
        changeStateLocked(StepInto);
}

bool LuaDebugger::lineStep(lua_State* state, lua_Debug* record, int line)
{
    std::unique_lock<std::recursive_mutex> lock(m_stateMutex);
    const State current = m_state;
    if (current == Idle)
        return false;
    const bool stop = current == StepInto || current == StepOver || hasBreakpointLocked(line - 1);
    if (!stop) {
        if (current == Terminate) {
            m_currentLine = -1;
            return true;
        }
        return false;
    }

    m_stepDepth = 0;
    collectVariables(state, record);
    m_currentLine = line - 1;
    changeStateLocked(Paused);

    lock.unlock();
    {
        // The predicate reads the state published before the wake-up, under the wait lock, so
        // a command given between the unlock above and the wait is seen.
        std::unique_lock<std::mutex> wait(m_waitMutex);
        m_waitCondition.wait(wait, [this] { return m_publishedState.load() != Paused; });
    }
    lock.lock();

    switch (m_state) {
    case Terminate:
        m_currentLine = -1;
        return true;
    case Running:
    case Idle:
        m_currentLine = -1;
        return false;
    default:
        return false; // stepping keeps the line of this pause until the next one
    }
}

void LuaDebugger::collectVariables(lua_State* state, lua_Debug* record)
{
    m_variables.clear();
    DumpContext context;
    // The value on top of the stack, under a name.
    const auto append = [&](Variable::Scope scope, const char* name) {
        Variable variable;
        variable.scope = scope;
        variable.name = QString::fromUtf8(name);
        context.startVariable();
        readValue(state, variable, context, 0);
        m_variables.append(std::move(variable));
    };
    for (int n = 1;; ++n) {
        if (!lua_checkstack(state, 2))
            break;
        const char* name = lua_getlocal(state, record, n);
        if (!name)
            break;
        if (name[0] != '(') // the interpreter's temporaries and loop-control values
            append(Variable::Local, name);
        lua_pop(state, 1);
    }
    if (!lua_checkstack(state, 2) || !lua_getinfo(state, "f", record))
        return;
    for (int n = 1;; ++n) {
        const char* name = lua_getupvalue(state, -1, n);
        if (!name)
            break;
        if (std::strcmp(name, "_ENV") != 0)
            append(Variable::Upvalue, name);
        lua_pop(state, 1);
    }
    lua_pop(state, 1); // the function
}

void LuaDebugger::dumpStack(lua_State* state)
{
    std::string text;
    const int top = lua_gettop(state);
    char buffer[64];
    for (int i = 1; i <= top; ++i) {
        switch (lua_type(state, i)) {
        case LUA_TBOOLEAN:
            text += lua_toboolean(state, i) ? "true" : "false";
            break;
        case LUA_TNUMBER:
            std::snprintf(buffer, sizeof buffer, "'%g'", double(lua_tonumber(state, i)));
            text += buffer;
            break;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* string = lua_tolstring(state, i, &length);
            text += '\'';
            text.append(string, strnlen(string, length));
            text += '\'';
            break;
        }
        default:
            text += '\'';
            text += lua_typename(state, lua_type(state, i));
            text += '\'';
            break;
        }
        text += ' ';
    }
    text += '\n';
    _gDebugPrint("%s", text.c_str());
}
