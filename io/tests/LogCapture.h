#pragma once
// Every log line written while it lives (text without the line end), for tests that check what
// a user reads in the log.

#include "nimbet_core/Logging.h"

#include <mutex>
#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture() { Logging::installLogCallback(&LogCapture::collect, this); }
    ~LogCapture() { Logging::removeLogCallback(&LogCapture::collect, this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Lines that contain the text.
    int count(const std::string& part)
    {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(part) != std::string::npos;
        return n;
    }
    bool has(const std::string& part) { return count(part) > 0; }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    std::string all()
    {
        std::string text;
        for (const std::string& line : lines())
            text += line + "\n";
        return text;
    }

private:
    static void collect(unsigned int, long, const char* text, void* self)
    {
        auto* log = static_cast<LogCapture*>(self);
        std::string line(text);
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        std::lock_guard<std::mutex> lock(log->m_mutex);
        log->m_lines.push_back(line);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
