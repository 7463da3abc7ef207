// A custom preset's script run under the script editor's debugger: it stops at a breakpoint in
// `pixel` with the call's locals, goes on when continued (also after the instruction budget was
// re-armed for the next row of an image), ends with "Terminated by user" when stopped, sends its
// print output and errors to the debugger, and leaves the debugger's registry when it goes.

#include "widgets/PresetScriptDebugging.h"

#include "nimbet_widgets/script/LuaDebugger.h"
#include "programming/presets/CustomPresetBuilder.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto Timeout = 20s;

class EditorDebugger : public LuaDebugger {
public:
    void debugPrint(const QString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_printed.append(text);
    }

    bool waitForPauses(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, Timeout, [&] { return m_pauses >= count; });
    }

    QStringList printed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_printed;
    }

protected:
    void stateChanged(State, State newState) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (newState == Paused)
            ++m_pauses;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pauses = 0;
    QStringList m_printed;
};

// Line 3 (from 1) is the body of `pixel`.
const QString Script = QStringLiteral("property(\"level\", INTEGER, 7, 0, 255)\n"
                                      "function pixel(frame, x, y)\n"
                                      "  local sum = x + y\n"
                                      "  print(string.format(\"at %d,%d\", x, y))\n"
                                      "  return level, sum, 0\n"
                                      "end\n");
constexpr int PixelBodyLine = 2; // from 0

// The script's declared properties, as the element's values.
CustomPreset::Properties declared()
{
    QByteArray chunk;
    CustomPreset::Properties properties;
    EXPECT_TRUE(CustomPresetBuilder::compile(Script, chunk, properties));
    return properties;
}

const LuaDebugger::Variable* find(const QList<LuaDebugger::Variable>& variables, const QString& name)
{
    for (const auto& v : variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

} // namespace

TEST(PresetScriptDebugging, BreakpointInPixelPausesWithTheLocalsAndContinuesOnEveryRow)
{
    EditorDebugger debugger;
    debugger.setLineCount(6);
    debugger.setState(LuaDebugger::Running);
    debugger.toggleBreakpoint(PixelBodyLine);
    const CustomPreset::Properties values = declared();

    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    bool rendered = false;
    lua_State* state = nullptr;
    std::thread run([&] {
        CustomPresetBuilder builder(Script, values);
        debugPresetScript(builder, &debugger);
        rendered = builder.renderImage(0, 1, image);
        state = builder.sandbox().state();
        EXPECT_EQ(LuaDebugger::debuggerFor(state), &debugger);
    });

    // Every pixel stops: the second row runs on a re-armed budget, and the debugger's hook is
    // still there.
    for (int pause = 1; pause <= 4; ++pause) {
        ASSERT_TRUE(debugger.waitForPauses(pause)) << "pause " << pause;
        EXPECT_EQ(debugger.currentLine(), PixelBodyLine);
        const auto variables = debugger.variables();
        const auto* x = find(variables, QStringLiteral("x"));
        const auto* y = find(variables, QStringLiteral("y"));
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(x->number, double((pause - 1) % 2));
        EXPECT_EQ(y->number, double((pause - 1) / 2));
        debugger.setState(LuaDebugger::Running);
    }
    run.join();

    EXPECT_TRUE(rendered);
    EXPECT_EQ(image.pixel(1, 1), qRgb(7, 2, 0));
    EXPECT_EQ(debugger.printed(), (QStringList{QStringLiteral("at 0,0"), QStringLiteral("at 1,0"),
                                               QStringLiteral("at 0,1"), QStringLiteral("at 1,1")}));
    // The builder left the registry when it went.
    EXPECT_EQ(LuaDebugger::debuggerFor(state), nullptr);
}

TEST(PresetScriptDebugging, StoppingAPausedPixelEndsItWithTerminatedByUser)
{
    EditorDebugger debugger;
    debugger.setLineCount(6);
    debugger.setState(LuaDebugger::Running);
    debugger.toggleBreakpoint(PixelBodyLine);
    const CustomPreset::Properties values = declared();

    bool initialised = false;
    bool pixelOk = true;
    int r = -1, g = -1, b = -1;
    std::thread run([&] {
        CustomPresetBuilder builder(Script, values);
        debugPresetScript(builder, &debugger);
        initialised = builder.initialise(1, 4, 4, false);
        pixelOk = builder.pixel(0, 3, 1, r, g, b);
    });
    ASSERT_TRUE(debugger.waitForPauses(1));
    debugger.setState(LuaDebugger::Terminate);
    run.join();

    EXPECT_TRUE(initialised);
    EXPECT_FALSE(pixelOk);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 0}));
    const QStringList printed = debugger.printed();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().contains(QStringLiteral("Terminated by user"))) << printed.first().toStdString();
}

TEST(PresetScriptDebugging, ErrorsGoToTheDebuggerAndNoDebuggerMeansSilence)
{
    EditorDebugger debugger;
    {
        CustomPresetBuilder builder(QStringLiteral("property(\"a b\", INTEGER, 1)\nfunction pixel() end"));
        debugPresetScript(builder, &debugger);
        EXPECT_FALSE(builder.initialise(0, 0, 0, true));
    }
    {
        CustomPresetBuilder builder(QStringLiteral("x = 1"));
        debugPresetScript(builder, &debugger);
        EXPECT_FALSE(builder.initialise(0, 0, 0, true));
    }
    {
        // Detached again: nothing more reaches the debugger.
        CustomPresetBuilder builder(QStringLiteral("x = 1"));
        debugPresetScript(builder, &debugger);
        debugPresetScript(builder, nullptr);
        EXPECT_FALSE(builder.initialise(0, 0, 0, true));
        EXPECT_EQ(LuaDebugger::debuggerFor(builder.sandbox().state()), nullptr);
    }
    const QStringList printed = debugger.printed();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Property names must not contain spaces: 'a b'"))) << printed[0].toStdString();
    EXPECT_EQ(printed[1], QStringLiteral("No pixel function"));
}
