#pragma once
// Process-wide diagnostic output.
//
// - _gDebugPrint writes straight to the console (standard error), one entry per call.
// - _gInternalError reports a broken expectation and returns; _gFatalError reports and aborts.
// - Logging::_gLog formats one prioritised message and hands it to every installed callback.
//   With no callback installed a log message has no effect.
//
// Priorities follow the syslog layout: the low three bits are the severity, the bits above
// them the category. Category 13 (priorities 104-111) is the trace category.

#include <cstdarg>
#include <string>

class QString;

void _gDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _gDebugPrint(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Prints "Error <message> at line <line> in file <file>" and returns.
void _gInternalError(const std::string& message, unsigned int line, const char* file);
// Prints the same text, then ends the process with abort(). No callback is called.
[[noreturn]] void _gFatalError(const std::string& message, unsigned int line, const char* file);

// Logs at priority 104 + level, exactly as formatted (no newline is added).
void _gDebugTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void _gDebugTrace(int level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

namespace Logging {

// Callback: (priority, seconds since the Unix epoch, NUL-terminated text of at most 511
// bytes, user data). Callbacks run with the logging mutex held: they must not log, nor
// install or remove callbacks (such nested calls are dropped instead of deadlocking).
using LogCallback = void (*)(unsigned int priority, long time, const char* text, void* userData);

constexpr unsigned int severityMask = 7;
constexpr unsigned int tracePriority = 104;  // category 13, severity 0

enum Severity : unsigned int {
    Emergency = 0,
    Alert = 1,
    Critical = 2,
    Error = 3,
    Warning = 4,
    Notice = 5,
    Info = 6,
    Debug = 7,
};

// "emergency" ... "debug", by the low three bits of the priority.
const char* severityName(unsigned int priority);

// Formats the text (cut to 511 bytes), appends a newline when there is room and none is
// there, and dispatches it.
void _gLog(unsigned int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));
void _gLog(unsigned int priority, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// Dispatches the text as UTF-8, verbatim ('%' is not a directive), with the newline rule.
void _gLog(unsigned int priority, const QString& text);

void _gLogNoNewline(unsigned int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));
void _gLogNoNewline(unsigned int priority, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Dispatches an already formatted text verbatim (cut to 511 bytes), with or without the
// newline rule.
void logText(unsigned int priority, const char* text, bool appendNewline);

// Adds the pair; adding a pair that is present changes nothing.
void installLogCallback(LogCallback callback, void* userData);
// Removes the pair; removing a pair that is absent changes nothing.
void removeLogCallback(LogCallback callback, void* userData);

// The console sink: "TRACE %s" / "%s" for trace priorities, "Log[<severity>] %s" otherwise.
void consoleLogCallback(unsigned int priority, long time, const char* text, void* userData);

} // namespace Logging
