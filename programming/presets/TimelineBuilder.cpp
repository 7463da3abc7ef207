#include "programming/presets/TimelineBuilder.h"

#include "programming/presets/BuildQueue.h"
#include "programming/presets/BuildTask.h"
#include "programming/presets/FrameArrayFilter.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_core/Thread.h"
#include "programming/Cuelist.h"
#include "programming/FrameArray.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace TimelineBuilder {

namespace Internal {
namespace {

std::atomic<Queue*> g_queue{nullptr};

std::mutex g_receiverMutex;
QPointer<QObject> g_receiver;
bool g_receiverSet = false;

std::mutex g_handlerMutex;
EntryHandler g_handler;

constexpr int PollMs = 10;

} // namespace

Queue* queue()
{
    return g_queue.load(std::memory_order_acquire);
}

void postQueueEvent(bool busy)
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(g_receiverMutex);
        receiver = g_receiverSet ? g_receiver.data() : QCoreApplication::instance();
    }
    if (receiver)
        QCoreApplication::postEvent(receiver, new QueueEvent(busy));
}

EntryHandler entryHandler()
{
    std::lock_guard lock(g_handlerMutex);
    return g_handler;
}

} // namespace Internal

using namespace Internal;

QEvent::Type QueueEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

void setEventReceiver(QObject* receiver)
{
    std::lock_guard lock(g_receiverMutex);
    g_receiver = receiver;
    g_receiverSet = receiver != nullptr;
}

void setEntryHandler(EntryHandler handler)
{
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

bool insertEntry(quint32 key, const QueueEntry& entry)
{
    Queue* q = queue();
    auto [it, created] = q->buckets.try_emplace(key);
    Bucket& bucket = it->second;
    if (created)
        q->syncCount();

    const auto equal = std::find_if(bucket.entries.begin(), bucket.entries.end(),
                                    [&](const QueueEntry& e) { return e.sameWork(entry); });
    if (equal != bucket.entries.end()) {
        if (bucket.busy && equal == bucket.entries.begin())
            bucket.cancel->store(true); // its worker drops it; the new entry redoes the work
        else
            bucket.entries.erase(equal);
        if (entry.operation == Build) {
            // A rebuild distributes afresh through its follow-up.
            const auto stale = std::find_if(bucket.entries.begin(), bucket.entries.end(), [&](const QueueEntry& e) {
                return e.operation == Distribute && e.first == entry.first && e.second == entry.second
                       && !(bucket.busy && &e == &bucket.entries.front());
            });
            if (stale != bucket.entries.end())
                bucket.entries.erase(stale);
        }
    }
    bucket.entries.push_back(entry);
    return created;
}

namespace {

// The target and entry of one build key, or nothing for the ignored kinds.
std::optional<std::pair<quint32, QueueEntry>> entryForKey(quint32 timeline, quint32 key, qint32 generation)
{
    const quint32 kind = key >> 28;
    const quint32 payload = key & 0x0FFFFFFFu;
    const quint32 frameArray = payload >> 16 & 0xFFF;
    const qint32 element = qint32(payload & 0xFFFF);
    switch (kind) {
    case 0:
        return std::pair{targetKey(payload, FrameArrayTarget), QueueEntry{Retire, generation, 0, 0}};
    case 1:
        return std::pair{targetKey(payload, FrameArrayTarget), QueueEntry{Restore, generation, 0, 0}};
    case 2:
        return std::pair{targetKey(timeline, TimelineTarget), QueueEntry{Build, generation, qint32(payload), 0}};
    case 3:
        return std::pair{targetKey(frameArray, FrameArrayTarget),
                         QueueEntry{Build, generation, qint32(timeline), element}};
    case 4:
        return std::pair{targetKey(timeline, DynamicTextTarget), QueueEntry{Build, generation, qint32(payload), 0}};
    case 5:
        return std::pair{targetKey(timeline, TimelineTarget), QueueEntry{Distribute, generation, qint32(payload), 0}};
    case 6:
        return std::pair{targetKey(frameArray, FrameArrayTarget),
                         QueueEntry{Distribute, generation, qint32(timeline), element}};
    default:
        return std::nullopt;
    }
}

} // namespace

void queueControllerOperations(quint32 timeline, Operations& operations)
{
    Queue* q = queue();
    if (timeline >= TimelineLimit || !q) {
        operations.clear();
        return;
    }
    {
        std::lock_guard lock(q->mutex);
        for (quint32 key : operations) {
            const auto work = entryForKey(timeline, key, q->generation);
            if (!work)
                continue;
            if (insertEntry(work->first, work->second)) {
                if (q->buckets.size() == 1)
                    postQueueEvent(true);
                q->permits.release(1);
            }
        }
        ++q->generation;
    }
    operations.clear();
}

void queueOperations(OperationsMap& operations)
{
    for (auto& [timeline, keys] : operations)
        queueControllerOperations(timeline, keys);
}

void queueOperationsCopy(const OperationsMap& operations)
{
    OperationsMap copy = operations;
    queueOperations(copy);
}

void queueControllerChange(quint32 controller, quint8 controllerType, bool added)
{
    Queue* q = queue();
    if (!q)
        return;
    const qint32 operation = added ? AddController : RemoveController;
    std::lock_guard lock(q->mutex);
    const bool wasEmpty = q->buckets.empty();
    const auto insert = [&](quint32 key, const QueueEntry& entry) {
        if (insertEntry(key, entry))
            q->permits.release(1);
    };
    for (Archive::ObjectIterator<Cuelist> it(Archive::getArray(Cuelist::ArrayId)); it.next();)
        insert(targetKey(it.currentId(), TimelineTarget),
               QueueEntry{operation, q->generation, qint32(controller), qint32(controllerType)});
    if (controllerType >= 1 && controllerType <= 3) {
        for (Archive::ObjectIterator<FrameArray> it(Archive::getArray(FrameArray::ArrayId)); it.next();)
            insert(targetKey(it.currentId(), FrameArrayTarget),
                   QueueEntry{operation, q->generation, qint32(controller), 0});
    }
    ++q->generation;
    if (wasEmpty && !q->buckets.empty())
        postQueueEvent(true);
}

qint32 pendingCount()
{
    Queue* q = queue();
    return q ? q->bucketCount.load(std::memory_order_acquire) : 0;
}

void waitUntilIdle(const bool* abort)
{
    Queue* q = queue();
    if (!q)
        return;
    const bool cursor = abort == nullptr && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    while (q->bucketCount.load(std::memory_order_acquire) > 0) {
        QCoreApplication::processEvents(abort ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (abort && *abort)
            break;
        sleepMilliseconds(PollMs);
    }
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

void initialise(const QString& projectFolder, int workers)
{
    Queue* q = queue();
    if (!q) {
        q = new Queue;
        q->workers = workers >= 0 ? workers : std::max(QThread::idealThreadCount(), 2) - 1;
        q->pool = new QThreadPool;
        q->pool->setMaxThreadCount(std::max(q->workers, 1));
        q->pool->setExpiryTimeout(-1);
        g_queue.store(q, std::memory_order_release);
        for (int i = 0; i < q->workers; ++i)
            q->pool->start(new BuildTask(i));
    }
    const QString folder = projectFolder + QStringLiteral("/framearrays/");
    QDir().mkpath(folder);
    std::lock_guard lock(q->mutex);
    q->folder = folder;
}

QString frameArrayFolder()
{
    Queue* q = queue();
    if (!q)
        return QString();
    std::lock_guard lock(q->mutex);
    return q->folder;
}

void resume()
{
    Queue* q = queue();
    if (!q)
        return;
    std::lock_guard lock(q->mutex);
    // Files that no frame array names any more can go, but only while no worker holds work: a
    // render in progress writes a file under a name the project does not know yet. Workers take
    // and finish work under this mutex, so none starts meanwhile.
    const bool working = std::any_of(q->buckets.begin(), q->buckets.end(), [](const auto& b) { return b.second.busy; });
    if (!working)
        FrameArrayFilter::cleanFolder(q->folder);
    if (q->buckets.empty())
        return;
    // Keep one permit per idle bucket: permits that are still out (a resume without a suspend
    // before it) are not released twice, or workers would wake to find nothing.
    const int idle = int(std::count_if(q->buckets.begin(), q->buckets.end(), [](const auto& b) { return !b.second.busy; }));
    const int missing = idle - q->permits.available();
    if (missing > 0)
        q->permits.release(missing);
    postQueueEvent(true);
}

void suspend(bool keepQueued, ProgressHandler* progress)
{
    Queue* q = queue();
    if (!q)
        return;
    int held = 0;
    while (q->permits.tryAcquire(1))
        ++held;
    if (!keepQueued) {
        std::lock_guard lock(q->mutex);
        for (auto it = q->buckets.begin(); it != q->buckets.end();) {
            if (!it->second.busy) {
                it = q->buckets.erase(it);
                continue;
            }
            auto& entries = it->second.entries;
            entries.erase(std::next(entries.begin()), entries.end());
            it->second.cancel->store(true);
            ++it;
        }
        q->syncCount();
        held = 0;
    }

    const qint32 target = held;
    qint32 size = q->bucketCount.load(std::memory_order_acquire);
    const bool reporting = progress && size != target;
    if (reporting) {
        progress->beginStage(quint64(size - target) * 1024);
        progress->advance(1);
    }
    qint32 polls = 0;
    while (size > target) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sleepMilliseconds(PollMs);
        const qint32 now = q->bucketCount.load(std::memory_order_acquire);
        if (reporting) {
            if (now < size) {
                progress->advance(quint64(size - now) * 1024 - quint64(polls));
                polls = 0;
            } else if (polls < 1023) {
                progress->advance(1);
                ++polls;
            }
        }
        size = now;
    }
    if (reporting)
        progress->endStage();
    if (held > 0)
        postQueueEvent(false);
}

void shutdown()
{
    Queue* q = queue();
    if (!q)
        return;
    QThreadPool* pool = nullptr;
    {
        std::lock_guard lock(q->mutex);
        pool = q->pool;
        q->pool = nullptr;
    }
    q->permits.release(std::max(q->workers, 1));
    pool->waitForDone(-1);
    delete pool;
    g_queue.store(nullptr, std::memory_order_release);
    delete q;
}

int workerCount()
{
    Queue* q = queue();
    return q ? q->workers : 0;
}

int availablePermits()
{
    Queue* q = queue();
    return q ? q->permits.available() : 0;
}

qint32 generation()
{
    Queue* q = queue();
    if (!q)
        return 0;
    std::lock_guard lock(q->mutex);
    return q->generation;
}

std::vector<BucketView> queuedWork()
{
    std::vector<BucketView> views;
    Queue* q = queue();
    if (!q)
        return views;
    std::lock_guard lock(q->mutex);
    for (const auto& [key, bucket] : q->buckets)
        views.push_back({key, bucket.busy, bucket.cancel->load(), {bucket.entries.begin(), bucket.entries.end()}});
    return views;
}

} // namespace TimelineBuilder
