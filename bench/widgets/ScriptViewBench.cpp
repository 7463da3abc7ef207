// Script editing and debugging: a script of 10 million line events under the debugger's hook
// without breakpoints (goal: at most 3 times as long as without the hook; for comparison the
// same with a breakpoint elsewhere, which needs every line event, and under an empty hook, the
// interpreter's own cost of line events), rehighlighting a
// 10,000-line script (goal under 150 ms) and the find list after a keystroke in it (goal under
// 20 ms).
#include "nimbet_widgets/script/LuaDebugger.h"
#include "nimbet_widgets/script/LuaSyntaxHighlighter.h"
#include "nimbet_widgets/script/TextDocumentStringHighlighter.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextDocumentLayout>

#include <lua.hpp>

namespace {

// Two line events per pass (the body's line and the loop's), 5 million passes.
constexpr const char* LineScript = "local x = 0\n"
                                   "for i = 1, 5000000 do\n"
                                   "  x = x + i\n"
                                   "end\n";

void runLines(benchmark::State& state, bool hooked, bool breakpoint = false)
{
    LuaDebugger debugger;
    debugger.setLineCount(5);
    if (breakpoint)
        debugger.toggleBreakpoint(4); // a line the script never reaches: every line is looked at
    debugger.setState(LuaDebugger::Running);
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        if (hooked) {
            LuaDebugger::registerState(lua, &debugger);
            LuaDebugger::installHook(lua);
        }
        if (luaL_dostring(lua, LineScript) != LUA_OK)
            state.SkipWithError("script failed");
        LuaDebugger::unregisterState(lua);
        lua_close(lua);
    }
    state.counters["line events"] = 10'000'000;
}

void linesWithoutHook(benchmark::State& state)
{
    runLines(state, false);
}

void linesUnderDebuggerHook(benchmark::State& state)
{
    runLines(state, true);
}

void linesUnderDebuggerHookWithABreakpoint(benchmark::State& state)
{
    runLines(state, true, true);
}

void emptyHook(lua_State*, lua_Debug*) {}

// The interpreter's own cost of calling a hook at every line: the floor for any debugger.
void linesUnderEmptyHook(benchmark::State& state)
{
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        lua_sethook(lua, &emptyHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
        if (luaL_dostring(lua, LineScript) != LUA_OK)
            state.SkipWithError("script failed");
        lua_close(lua);
    }
}

QString largeScript()
{
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        switch (i % 5) {
        case 0:
            lines.append(QStringLiteral("local value%1 = compute(\"name %1\", 'x', {1, 2, 3}) -- note").arg(i));
            break;
        case 1:
            lines.append(QStringLiteral("if value%1 > 3.5 and not done then").arg(i - 1));
            break;
        case 2:
            lines.append(QStringLiteral("  print(string.format(\"%d items\", #list)) --[[ inline ]] x = x + 1"));
            break;
        case 3:
            lines.append(QStringLiteral("end"));
            break;
        default:
            lines.append(QStringLiteral("for k, v in pairs(table_%1) do total = total + v end").arg(i));
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void rehighlightLargeScript(benchmark::State& state)
{
    benchApplication();
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document)); // as in the source view
    document.setPlainText(largeScript());
    LuaSyntaxHighlighter highlighter(&document);
    for (auto _ : state)
        highlighter.rehighlight();
}

// Qt's own share of a rehighlight: a highlighter that gives every line one colour.
class PlainHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override { setFormat(0, int(text.size()), QColor(Qt::black)); }
};

void rehighlightFloor(benchmark::State& state)
{
    benchApplication();
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(largeScript());
    PlainHighlighter highlighter(&document);
    for (auto _ : state)
        highlighter.rehighlight();
}

void findListAfterKeystroke(benchmark::State& state)
{
    benchApplication();
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(largeScript());
    TextDocumentStringHighlighter highlighter;
    highlighter.setDocument(&document);
    highlighter.setSearch(QStringLiteral("value1"), {});
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    bool insert = true;
    for (auto _ : state) {
        // One keystroke: the document changes and the list is recomputed.
        if (insert) {
            cursor.insertText(QStringLiteral("v"));
        } else {
            cursor.deletePreviousChar();
        }
        insert = !insert;
        benchmark::DoNotOptimize(highlighter.results().size());
    }
    state.counters["matches"] = double(highlighter.results().size());
}

} // namespace

BENCHMARK(linesWithoutHook)->Unit(benchmark::kMillisecond);
BENCHMARK(linesUnderEmptyHook)->Unit(benchmark::kMillisecond);
BENCHMARK(linesUnderDebuggerHook)->Unit(benchmark::kMillisecond);
BENCHMARK(linesUnderDebuggerHookWithABreakpoint)->Unit(benchmark::kMillisecond);
BENCHMARK(rehighlightLargeScript)->Unit(benchmark::kMillisecond);
BENCHMARK(rehighlightFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(findListAfterKeystroke)->Unit(benchmark::kMillisecond);
