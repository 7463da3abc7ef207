#include "appengine/upload/PresentResources.h"

#include "common/comms/NodeController.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Completes the promise when the request was never handed to a session (not sent, or the posted
// call dropped because the node controller went away), so the waiting save always goes on.
class FulfilUnlessHandedOver {
public:
    explicit FulfilUnlessHandedOver(NodeController::UuidPromise promise) : m_promise(std::move(promise)) {}
    ~FulfilUnlessHandedOver()
    {
        if (!m_handedOver)
            m_promise->set_value();
    }
    const NodeController::UuidPromise& promise() const { return m_promise; }
    void handedOver() { m_handedOver = true; }

private:
    NodeController::UuidPromise m_promise;
    bool m_handedOver = false;
};

} // namespace

std::set<QUuid> presentResourcesOf(NodeController* nodeController, const NodeKey& key)
{
    if (!nodeController || key.isNull() || QThread::currentThread() == nodeController->thread())
        return {};
    auto set = std::make_shared<QSet<QUuid>>();
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    auto guard = std::make_shared<FulfilUnlessHandedOver>(promise);
    const bool posted = QMetaObject::invokeMethod(
        nodeController,
        [nodeController, key, set, guard]() mutable {
            if (nodeController->requestUuidList(key, set, guard->promise()))
                guard->handedOver();
            guard.reset();
        },
        Qt::QueuedConnection);
    guard.reset();
    if (!posted)
        return {};
    done.wait();
    return std::set<QUuid>(set->begin(), set->end());
}
