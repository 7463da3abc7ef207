#pragma once
// Running a custom preset's script under the script editor's debugger: the builder's state is
// registered with the debugger and carries its hook (breakpoints, steps, "Terminated by user"),
// and the script's errors and `print` output go to the debugger's output.

class CustomPresetBuilder;
class LuaDebugger;

// Before the builder's initialise. The debugger must outlive the builder; the builder takes its
// state out of the debugger's registry when it goes.
void debugPresetScript(CustomPresetBuilder& builder, LuaDebugger* debugger);
