#include "widgets/PresetScriptDebugging.h"

#include "nimbet_widgets/script/LuaDebugger.h"
#include "programming/presets/CustomPresetBuilder.h"

void debugPresetScript(CustomPresetBuilder& builder, LuaDebugger* debugger)
{
    if (debugger == nullptr) {
        builder.setMessages({});
        builder.setDebugging({});
        return;
    }
    builder.setMessages([debugger](const QString& text) { debugger->debugPrint(text); });
    CustomPresetBuilder::Debugging debugging;
    debugging.attach = [debugger](lua_State* state) {
        LuaDebugger::registerState(state, debugger);
        LuaDebugger::installHook(state);
    };
    debugging.detach = [](lua_State* state) { LuaDebugger::unregisterState(state); };
    builder.setDebugging(std::move(debugging));
}
