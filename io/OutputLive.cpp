#include "io/OutputLive.h"

#include "dali/DaliActionData.h"

#include <mutex>
#include <set>

namespace {

struct State {
    std::mutex mutex;
    OutputLive::Receiver receiver;
    std::set<qint32> live;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void OutputLive::setReceiver(Receiver receiver)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().receiver = std::move(receiver);
}

bool OutputLive::hasReceiver()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return bool(state().receiver);
}

void OutputLive::postDaliOutput(const DaliActionData& command)
{
    Receiver receiver;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        receiver = state().receiver;
    }
    if (receiver)
        receiver(command);
}

OutputLiveMask& OutputLiveMask::instance()
{
    static OutputLiveMask mask;
    return mask;
}

void OutputLiveMask::setLive(qint32 interfaceKey, bool live)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (live)
        state().live.insert(interfaceKey);
    else
        state().live.erase(interfaceKey);
}

bool OutputLiveMask::isLive(qint32 interfaceKey) const
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().live.count(interfaceKey) != 0;
}

void OutputLiveMask::clear()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().live.clear();
}
