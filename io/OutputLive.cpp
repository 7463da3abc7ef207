#include "io/OutputLive.h"

#include "dali/DaliActionData.h"

#include <mutex>

namespace {

struct State {
    std::mutex mutex;
    OutputLive::Receiver receiver;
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
