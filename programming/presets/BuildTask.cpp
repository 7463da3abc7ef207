#include "programming/presets/BuildTask.h"

#include "programming/presets/BuildQueue.h"

#include "nimbet_core/Thread.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <exception>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace TimelineBuilder;
using namespace TimelineBuilder::Internal;

namespace {

thread_local int t_worker = -1;

// Works the entries of the bucket of `key` until it is empty; the bucket is busy and ours.
void workBucket(Queue& q, quint32 key)
{
    for (;;) {
        QueueEntry entry;
        CancelFlag cancel;
        {
            std::lock_guard lock(q.mutex);
            Bucket& bucket = q.buckets.at(key);
            entry = bucket.entries.front();
            cancel = bucket.cancel;
        }

        std::optional<QueueEntry> followUp;
        if (const EntryHandler handler = entryHandler()) {
            try {
                followUp = handler(key, entry, cancel);
            } catch (const std::exception& e) {
                // A failed entry must not stop the queue: the next entry is worked as usual.
                qWarning("Build of target %u failed: %s", key, e.what());
                followUp.reset();
            } catch (...) {
                qWarning("Build of target %u failed", key);
                followUp.reset();
            }
        }

        std::lock_guard lock(q.mutex);
        Bucket& bucket = q.buckets.at(key);
        if (followUp && followUp->operation != NoOperation && !cancel->load())
            insertEntry(key, *followUp);
        bucket.entries.pop_front();
        bucket.cancel->store(false);
        if (bucket.entries.empty()) {
            q.buckets.erase(key);
            q.syncCount();
            if (q.buckets.empty())
                postQueueEvent(false);
            return;
        }
    }
}

} // namespace

int TimelineBuilder::currentWorker()
{
    return t_worker;
}

void BuildTask::run()
{
    t_worker = m_number;
    // The GUI and the playback thread keep precedence. Under time-sharing scheduling the thread
    // priority does nothing, so the worker also takes the nice value of the lowest priority
    // (raising one's own nice value needs no privilege).
    QThread::currentThread()->setPriority(QThread::LowestPriority);
    const int nice = Thread::niceValueForPriority(0);
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
    static std::once_flag logged;
    std::call_once(logged, [nice] {
        qInfo("Build workers run at nice value %d: thread priorities do nothing under the normal scheduler", nice);
    });
    Queue* q = queue();
    if (!q)
        return;
    q->permits.acquire();
    for (;;) {
        quint32 key = 0;
        bool found = false;
        {
            std::lock_guard lock(q->mutex);
            if (!q->pool)
                return;
            for (auto& [k, bucket] : q->buckets) {
                if (!bucket.busy) {
                    bucket.busy = true;
                    key = k;
                    found = true;
                    break;
                }
            }
        }
        if (found)
            workBucket(*q, key);
        else
            qWarning("BuildTask woken without anything in buildQueue");
        q->permits.acquire();
    }
}
