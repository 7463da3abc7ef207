#include "nimbet_core/Logging.h"

#include <QtCore/QString>

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>

namespace {

constexpr size_t bufferSize = 512;     // one message, NUL included
constexpr size_t maxTextLength = 511;  // longest text handed to a sink
constexpr size_t newlineLimit = 510;   // longest text that still gets a newline

// Console entries go to standard error in one write each, so entries of different threads
// never interleave. Like a system log writer, the console ends each entry itself.
void writeConsoleEntry(const char* text, size_t length)
{
    iovec parts[2];
    int count = 0;
    parts[count++] = {const_cast<char*>(text), length};
    static const char newline = '\n';
    if (length == 0 || text[length - 1] != '\n')
        parts[count++] = {const_cast<char*>(&newline), 1};
    ssize_t written;
    do {
        written = ::writev(STDERR_FILENO, parts, count);
    } while (written < 0 && errno == EINTR);
}

struct CallbackEntry {
    Logging::LogCallback callback;
    void* userData;

    bool operator<(const CallbackEntry& other) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(callback);
        const auto b = reinterpret_cast<std::uintptr_t>(other.callback);
        if (a != b)
            return a < b;
        return std::less<void*>()(userData, other.userData);
    }
};

struct CallbackRegistry {
    std::mutex mutex;
    std::set<CallbackEntry> callbacks;
    std::atomic<size_t> count{0};
};

// Made on first use and kept to the very end of the process, so that code running in static
// destructors can still log safely.
CallbackRegistry& registry()
{
    static CallbackRegistry* instance = new CallbackRegistry;
    return *instance;
}

// Set while this thread delivers a message. The logging mutex is not recursive; a sink that
// logs (or changes the sinks) from inside its callback would otherwise hang the thread.
thread_local bool t_dispatching = false;

void deliver(unsigned int priority, const char* text)
{
    if (t_dispatching)
        return;
    const long now = static_cast<long>(::time(nullptr));
    CallbackRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    t_dispatching = true;
    for (const CallbackEntry& entry : r.callbacks)
        entry.callback(priority, now, text, entry.userData);
    t_dispatching = false;
}

void finishAndDeliver(unsigned int priority, bool appendNewline, char* buffer, int formatted)
{
    if (formatted <= 0)
        return;
    size_t length = static_cast<size_t>(formatted) > maxTextLength ? maxTextLength
                                                                      : static_cast<size_t>(formatted);
    if (appendNewline && static_cast<size_t>(formatted) <= newlineLimit && buffer[length - 1] != '\n') {
        buffer[length++] = '\n';
        buffer[length] = '\0';
    }
    deliver(priority, buffer);
}

void formatAndDeliver(unsigned int priority, bool appendNewline, const char* format, va_list args)
{
    // Nothing to format for when nobody listens.
    if (registry().count.load(std::memory_order_acquire) == 0 || t_dispatching)
        return;
    char buffer[bufferSize];
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    finishAndDeliver(priority, appendNewline, buffer, formatted);
}

void reportNestedChange(const char* what)
{
    _gInternalError(std::string("Log callback ") + what + " from inside a log callback", __LINE__, __FILE__);
}

} // namespace

void _gDebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    _gDebugPrint(format, args);
    va_end(args);
}

void _gDebugPrint(const char* format, va_list args)
{
    char buffer[bufferSize];
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (formatted < 0)
        return;
    const size_t length = static_cast<size_t>(formatted) > maxTextLength ? maxTextLength
                                                                          : static_cast<size_t>(formatted);
    writeConsoleEntry(buffer, length);
}

void _gInternalError(const std::string& message, unsigned int line, const char* file)
{
    _gDebugPrint("Error %s at line %d in file %s\n", message.c_str(), static_cast<int>(line), file);
}

void _gFatalError(const std::string& message, unsigned int line, const char* file)
{
    _gDebugPrint("Error %s at line %d in file %s\n", message.c_str(), static_cast<int>(line), file);
    std::abort();
}

void _gDebugTrace(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    _gDebugTrace(level, format, args);
    va_end(args);
}

void _gDebugTrace(int level, const char* format, va_list args)
{
    formatAndDeliver(Logging::tracePriority + static_cast<unsigned int>(level), false, format, args);
}

namespace Logging {

const char* severityName(unsigned int priority)
{
    static const char* const names[8] = {"emergency", "alert", "critical", "error",
                                         "warning",   "notice", "info",    "debug"};
    return names[priority & severityMask];
}

void _gLog(unsigned int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatAndDeliver(priority, true, format, args);
    va_end(args);
}

void _gLog(unsigned int priority, const char* format, va_list args)
{
    formatAndDeliver(priority, true, format, args);
}

void _gLog(unsigned int priority, const QString& text)
{
    if (registry().count.load(std::memory_order_acquire) == 0 || t_dispatching)
        return;
    logText(priority, text.toUtf8().constData(), true);
}

void _gLogNoNewline(unsigned int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatAndDeliver(priority, false, format, args);
    va_end(args);
}

void _gLogNoNewline(unsigned int priority, const char* format, va_list args)
{
    formatAndDeliver(priority, false, format, args);
}

void logText(unsigned int priority, const char* text, bool appendNewline)
{
    if (registry().count.load(std::memory_order_acquire) == 0 || t_dispatching)
        return;
    char buffer[bufferSize];
    const int formatted = std::snprintf(buffer, sizeof buffer, "%s", text);
    finishAndDeliver(priority, appendNewline, buffer, formatted);
}

void installLogCallback(LogCallback callback, void* userData)
{
    if (callback == nullptr)
        return;
    if (t_dispatching) {
        reportNestedChange("installed");
        return;
    }
    CallbackRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.callbacks.insert({callback, userData});
    r.count.store(r.callbacks.size(), std::memory_order_release);
}

void removeLogCallback(LogCallback callback, void* userData)
{
    if (t_dispatching) {
        reportNestedChange("removed");
        return;
    }
    CallbackRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.callbacks.erase({callback, userData});
    r.count.store(r.callbacks.size(), std::memory_order_release);
}

void consoleLogCallback(unsigned int priority, long, const char* text, void*)
{
    if (priority >= tracePriority && priority <= tracePriority + severityMask) {
        if ((priority & severityMask) == 0)
            _gDebugPrint("TRACE %s", text);
        else
            _gDebugPrint("%s", text);
        return;
    }
    _gDebugPrint("Log[%s] %s", severityName(priority), text);
}

} // namespace Logging
