#include "io/OutputLive.h"

#include "dali/DaliActionData.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <atomic>
#include <mutex>

namespace {

// The receiver is read on the playback thread every pass: the atomic answers "is there one"
// without a lock; posting and clearing take the mutex, so a receiver being destroyed waits for a
// post in flight and no post starts after it was cleared.
struct State {
    std::atomic<QObject*> receiver{nullptr};
    std::mutex mutex;
    QMetaObject::Connection destroyed;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void OutputLive::setReceiver(QObject* receiver)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.receiver.load() == receiver)
        return;
    if (s.destroyed)
        QObject::disconnect(s.destroyed);
    s.destroyed = {};
    s.receiver.store(receiver);
    if (receiver) {
        // Direct: runs in the destroying thread while the object is still a QObject.
        s.destroyed = QObject::connect(receiver, &QObject::destroyed, [](QObject* gone) {
            State& st = state();
            std::lock_guard<std::mutex> guard(st.mutex);
            if (st.receiver.load() == gone) {
                st.receiver.store(nullptr);
                st.destroyed = {};
            }
        });
    }
}

QObject* OutputLive::receiver() { return state().receiver.load(); }

bool OutputLive::hasReceiver() { return state().receiver.load() != nullptr; }

bool OutputLive::postDmxOutput(int32_t controllerId, std::unique_ptr<Packet>& packet)
{
    State& s = state();
    if (!packet || !s.receiver.load())
        return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    QObject* receiver = s.receiver.load();
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new DmxOutputEvent(controllerId, std::move(packet)), Qt::NormalEventPriority);
    return true;
}

bool OutputLive::postDmxOutput(std::unique_ptr<DmxOutputEvent>& event)
{
    State& s = state();
    if (!event || !s.receiver.load())
        return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    QObject* receiver = s.receiver.load();
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, event.release(), Qt::NormalEventPriority);
    return true;
}

void OutputLive::postDaliOutput(const DaliActionData& command)
{
    State& s = state();
    if (!s.receiver.load())
        return;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (QObject* receiver = s.receiver.load())
        QCoreApplication::postEvent(receiver, new DaliOutputEvent(command), Qt::NormalEventPriority);
}
