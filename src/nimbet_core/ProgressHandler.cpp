#include "nimbet_core/ProgressHandler.h"

#include <cmath>

namespace {

using Wide = unsigned __int128;
constexpr Wide u64Max = ~uint64_t(0);

// Brings a fraction whose total no longer fits 64 bits back into range, keeping its value.
void narrow(Wide& done, Wide& total)
{
    while (total > u64Max) {
        done >>= 1;
        total >>= 1;
    }
}

} // namespace

ProgressHandler::ProgressHandler(ProgressCallback progress, MessageCallback message, void* userData)
    : m_progress(progress)
    , m_message(message)
    , m_userData(userData)
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    m_start = m_now();
}

ProgressHandler::~ProgressHandler()
{
    if (m_progress && !m_stages.empty())
        m_progress(1, 1, m_userData);
}

void ProgressHandler::beginStage(uint64_t steps, int64_t delayMs)
{
    ProgressStage stage;
    stage.count = steps;
    stage.total = steps;
    beginPreparedStage(std::move(stage), delayMs);
}

void ProgressHandler::beginStage(const std::vector<uint64_t>& weights, int64_t delayMs)
{
    if (!m_progress)
        return;
    ProgressStage stage;
    stage.count = weights.size();
    stage.weights = weights;
    // Weights so large that their sum leaves 64 bits are scaled down together.
    unsigned shift = 0;
    for (;;) {
        Wide sum = 0;
        for (uint64_t w : weights)
            sum += w >> shift;
        if (sum <= u64Max)
            break;
        ++shift;
    }
    uint64_t offset = 0;
    stage.offsets.reserve(weights.size());
    for (uint64_t& w : stage.weights) {
        w >>= shift;
        stage.offsets.push_back(offset);
        offset += w;
    }
    stage.total = offset;
    beginPreparedStage(std::move(stage), delayMs);
}

void ProgressHandler::beginIndeterminateStage(int64_t delayMs)
{
    ProgressStage stage;
    stage.nesting = 1;
    beginPreparedStage(std::move(stage), delayMs);
}

void ProgressHandler::beginPreparedStage(ProgressStage stage, int64_t delayMs)
{
    if (!m_progress)
        return;
    if (!m_stages.empty() && m_stages.back().isIndeterminate()) {
        // Stages inside an indeterminate stage only count its nesting.
        ++m_stages.back().nesting;
    } else {
        m_stages.push_back(std::move(stage));
    }
    if (m_stages.size() != 1)
        return;
    m_delay = delayMs;
    m_start = m_now();
    update();
    flushMessage();
}

void ProgressHandler::endStage()
{
    if (!m_progress || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    if (stage.isIndeterminate()) {
        if (--stage.nesting >= 1)
            return;
        stage.count = stage.position;
        stage.total = stage.position;
    } else {
        stage.position = stage.count;
    }
    update();
    m_stages.pop_back();
}

void ProgressHandler::setDelay(int64_t delayMs)
{
    if (m_stages.size() != 1)
        return;
    m_delay = delayMs;
    m_start = m_now();
    update();
    flushMessage();
}

void ProgressHandler::setProgress(uint64_t n)
{
    if (n == 0 || !m_progress || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    if (n < stage.count || stage.isIndeterminate()) {
        stage.position = n;
        update();
    }
}

void ProgressHandler::advance(uint64_t n)
{
    if (n == 0 || !m_progress || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    uint64_t next = stage.position + n;
    if (!stage.isIndeterminate()) {
        if (stage.count == 0)
            return;
        if (next < stage.position || next > stage.count - 1)
            next = stage.count - 1;
        if (next == stage.position)
            return;
    }
    stage.position = next;
    update();
}

void ProgressHandler::setTitle(const QString& title)
{
    m_title = title;
    flushMessage();
}

void ProgressHandler::setDetail(const QString& detail)
{
    m_detail = detail;
    flushMessage();
}

void ProgressHandler::flushMessage()
{
    if (!m_message || m_messagesSuspended)
        return;
    if (isWithinDelay())
        m_messagePending = true;
    else
        reportMessage();
}

void ProgressHandler::setMessagesSuspended(bool suspended)
{
    m_messagesSuspended = suspended;
}

bool ProgressHandler::isWithinDelay() const
{
    if (m_delay <= 0)
        return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_now() - m_start).count();
    return elapsed < m_delay;
}

void ProgressHandler::setCancelFlag(CancelFlag flag)
{
    if (flag)
        m_cancel = std::move(flag);
}

void ProgressHandler::requestCancel()
{
    m_cancel->store(true);
}

void ProgressHandler::clearCancel()
{
    m_cancel->store(false);
}

void ProgressHandler::reportMessage()
{
    if (m_message)
        m_message(m_title, m_detail, m_userData);
}

void ProgressHandler::update()
{
    const bool withinDelay = isWithinDelay();
    if (!m_stages.empty() && withinDelay)
        return;
    if (m_messagePending && !m_messagesSuspended && !withinDelay)
        reportMessage();

    // Fold the stages, outermost first, into one fraction. The arithmetic is done in 128 bits
    // and narrowed, so deeply nested or heavily weighted stages keep their proportions.
    Wide total = 1;
    Wide done = 0;
    Wide weight = 1;
    for (const ProgressStage& stage : m_stages) {
        if (stage.isIndeterminate()) {
            done = stage.position;
            total = 0;
            break;
        }
        // Keep the next multiplication inside 128 bits.
        while (total > u64Max || weight > u64Max) {
            total >>= 1;
            done >>= 1;
            weight >>= 1;
        }
        total *= stage.total;
        if (stage.position >= stage.count) {
            done = (done + weight) * stage.total;
            break;
        }
        done *= stage.total;
        if (stage.position > 0)
            done += weight * (stage.isWeighted() ? stage.offsets[stage.position] : stage.position);
        if (stage.isWeighted())
            weight *= stage.weights[stage.position];
    }
    narrow(done, total);
    if (done > total && total != 0)
        done = total;
    const uint64_t reportedDone = static_cast<uint64_t>(done);
    const uint64_t reportedTotal = static_cast<uint64_t>(total);
    if ((reportedDone != 0 && reportedDone != reportedTotal) || m_stages.size() <= 1)
        m_progress(reportedDone, reportedTotal, m_userData);
}

void runProgressSteps(ProgressHandler* handler, const std::vector<std::function<void()>>& steps)
{
    if (!handler) {
        for (const auto& step : steps)
            step();
        return;
    }
    handler->beginStage(static_cast<uint64_t>(steps.size()), 0);
    ScopedProgressStage stage(handler);
    for (const auto& step : steps) {
        step();
        handler->advance(1);
    }
}
