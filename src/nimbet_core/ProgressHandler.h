#pragma once
// Progress of long operations: nested stages folded into one fraction (done, total), a title
// and a detail text, a start delay that keeps short operations silent, and a cancellation flag
// shared with whoever may cancel.
//
// An operation opens a stage, advances it and closes it; nested operations open their own
// stages inside without knowing how deep they are. A plain stage has a number of equal steps,
// a weighted stage one weight per step, and an indeterminate stage counts steps of unknown
// number (the callback then sees total 0). Without a progress callback every stage operation
// does nothing.

#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct ProgressStage {
    uint64_t position = 0;
    uint64_t count = 0;
    std::vector<uint64_t> weights;  // empty for a plain stage
    std::vector<uint64_t> offsets;  // offsets[i] = sum of weights[0..i-1]
    uint64_t total = 0;             // count, or the sum of the weights; 0 while indeterminate
    int32_t nesting = 0;            // >= 1 while indeterminate

    bool isIndeterminate() const { return nesting >= 1; }
    bool isWeighted() const { return !weights.empty(); }
};

class ProgressHandler {
public:
    using ProgressCallback = void (*)(uint64_t done, uint64_t total, void* userData);
    using MessageCallback = void (*)(const QString& title, const QString& detail, void* userData);
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    using TimeSource = std::chrono::steady_clock::time_point (*)();

    ProgressHandler(ProgressCallback progress, MessageCallback message, void* userData);
    // Reports completion (1, 1) when stages are still open.
    ~ProgressHandler();
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

    void beginStage(uint64_t steps, int64_t delayMs = 0);
    void beginStage(const std::vector<uint64_t>& weights, int64_t delayMs = 0);
    void beginIndeterminateStage(int64_t delayMs = 0);
    void endStage();

    // Only while exactly one stage is open: restarts the delay and reports the texts.
    void setDelay(int64_t delayMs);
    // Moves the innermost stage to step n (n below its count; any n while indeterminate).
    void setProgress(uint64_t n);
    // Moves the innermost stage n steps on, at most to its last step.
    void advance(uint64_t n = 1);

    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    // Reports the texts now, or marks them pending while within the delay.
    void flushMessage();
    void setMessagesSuspended(bool suspended);
    bool isWithinDelay() const;

    void setCancelFlag(CancelFlag flag);
    CancelFlag cancelFlag() const { return m_cancel; }
    bool isCancelRequested() const { return m_cancel && m_cancel->load(); }
    void requestCancel();
    void clearCancel();

    int depth() const { return static_cast<int>(m_stages.size()); }
    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }

    // The clock of the start delay; the steady clock unless replaced.
    void setTimeSource(TimeSource source) { m_now = source; }

private:
    void beginPreparedStage(ProgressStage stage, int64_t delayMs);
    void update();
    void reportMessage();

    ProgressCallback m_progress;
    MessageCallback m_message;
    void* m_userData;
    std::vector<ProgressStage> m_stages;
    QString m_title;
    QString m_detail;
    bool m_messagesSuspended = false;
    std::chrono::steady_clock::time_point m_start;
    int64_t m_delay = 0;
    bool m_messagePending = false;
    CancelFlag m_cancel;
    TimeSource m_now = &std::chrono::steady_clock::now;
};

// Closes one stage of the handler (when not null) on leaving the scope, also by an exception.
class ScopedProgressStage {
public:
    explicit ScopedProgressStage(ProgressHandler* handler) : m_handler(handler) {}
    ~ScopedProgressStage()
    {
        if (m_handler)
            m_handler->endStage();
    }
    ScopedProgressStage(const ScopedProgressStage&) = delete;
    ScopedProgressStage& operator=(const ScopedProgressStage&) = delete;

private:
    ProgressHandler* m_handler;
};

// Runs the steps in order as one plain stage of the handler (when given), advancing after
// each. An empty step throws std::bad_function_call; a throwing step closes the stage and the
// exception passes on.
void runProgressSteps(ProgressHandler* handler, const std::vector<std::function<void()>>& steps);
