#pragma once
// Runs a user's Lua preset: the script declares the properties the element editor shows
// (`property`) and defines `pixel(frame, x, y)`, which answers a colour object or red, green and
// blue. The builder runs the script once to collect the declarations, or with an element's
// property values to render frames into a frame array (the "Custom" element, type 206), an
// image or a preview.
//
// Scripts come inside projects: they run in the script sandbox (text sources only, capped
// memory, an instruction budget) without io, os, package, require, debug, loadfile or dofile.
// A chunk stored in a project is never run: the builder always compiles the source text. Numbers
// cross the boundary as single-precision values, as scripts written for the controllers expect.

#include "programming/presets/FrameFill.h"

#include "programming/CustomPreset.h"
#include "script/LuaSandbox.h"

#include <QtGui/QImage>

#include <functional>

class CustomPresetBuilder {
public:
    // Where run errors and `print` output go (the script editor's message list); may be empty.
    using Messages = std::function<void(const QString&)>;

    // A debugger of the script (the script editor's): `attach` registers the state with it and
    // installs its hook; it is called once the state is made and again whenever the instruction
    // budget is re-armed, since arming the budget replaces the state's hook. `detach` is called
    // before the state closes. The GUI binds these to its LuaDebugger.
    struct Debugging {
        std::function<void(lua_State*)> attach;
        std::function<void(lua_State*)> detach;
    };

    explicit CustomPresetBuilder(const QString& source, Messages messages = {});
    CustomPresetBuilder(const QString& source, const CustomPreset::Properties& values, Messages messages = {});
    ~CustomPresetBuilder();
    CustomPresetBuilder(const CustomPresetBuilder&) = delete;
    CustomPresetBuilder& operator=(const CustomPresetBuilder&) = delete;

    // Before initialise: where messages go and which debugger runs the script.
    void setMessages(Messages messages) { m_messages = std::move(messages); }
    void setDebugging(Debugging debugging) { m_debugging = std::move(debugging); }

    // Makes the state and runs the script's top level once with the globals width, height and
    // frames. Declaring collects the properties; otherwise `property` defines the globals from
    // the values given. False (with a message) when the script fails or defines no `pixel`; a
    // builder is initialised at most once.
    bool initialise(qint32 frames, qint32 width, qint32 height, bool declaring);
    // One pixel: each channel truncated and clamped to 0 to 255. False (channels 0) when the call
    // failed.
    bool pixel(qint32 frame, qint32 x, qint32 y, int& red, int& green, int& blue);
    // Clears the properties and collects them again.
    void redeclare();
    // Every pixel of the image at the frame (opaque); the result of initialise.
    bool renderImage(qint32 frame, qint32 frames, QImage& image);

    // A fresh instruction budget for the next calls (a frame, a row of an image); the debugger's
    // hook stays on the state.
    void startRun();

    // True once a run ended because it ran out of instructions: every further call of the
    // frame would fail the same way, so a build gives up.
    bool stopped() const;

    const CustomPreset::Properties& properties() const { return m_properties; }
    LuaSandbox& sandbox() { return m_sandbox; }

    // Compiles the source (text only) into its bytecode and collects its declarations; false
    // when it does not compile. A script that compiles but fails its declaration run gives the
    // bytecode and no properties.
    static bool compile(const QString& source, QByteArray& chunk, CustomPreset::Properties& properties);

    // The frames of one cycle at 30 a second: the period in 10 ms ticks, or the element's ticks
    // divided by the count (at least 1), times 30 / 100.
    static qint32 frameCount(bool usePeriod, quint32 periodOrCount, qint32 durationMs);
    // The frame array of a custom element (FrameArrayRgbWriter results; -1 as well when the
    // preset, its pixel matrix or its script fails).
    static int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
    static void registerBuilders();

    // For the library functions: the builder running in the state.
    static CustomPresetBuilder* of(lua_State* state);
    void report(const QString& message) const;
    bool declaring() const { return m_declaring; }
    CustomPreset::Properties& editableProperties() { return m_properties; }

private:
    QString m_source;
    CustomPreset::Properties m_properties;
    Messages m_messages;
    Debugging m_debugging;
    LuaSandbox m_sandbox;
    bool m_initialised = false;
    bool m_declaring = false;
};
