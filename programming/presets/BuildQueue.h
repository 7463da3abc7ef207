#pragma once
// The inside of the build queue, shared by the queueing functions and the BuildTask workers.
// Everything in a Queue except the semaphore, the atomics and the worker count is guarded by
// its mutex.

#include "programming/presets/TimelineBuilder.h"

#include <QtCore/QSemaphore>

#include <list>
#include <mutex>

class QThreadPool;

namespace TimelineBuilder::Internal {

struct Bucket {
    bool busy = false; // a worker has taken the bucket; never cleared
    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    std::list<QueueEntry> entries; // the front entry is the one in work while busy
};

struct Queue {
    std::mutex mutex;
    QString folder;
    QThreadPool* pool = nullptr;
    int workers = 0;
    qint32 generation = 0;
    QSemaphore permits{0}; // one per bucket no worker has taken
    std::map<quint32, Bucket> buckets;
    // The bucket count, kept beside the map so that polls read it without the mutex.
    std::atomic<qint32> bucketCount{0};

    void syncCount() { bucketCount.store(qint32(buckets.size()), std::memory_order_release); }
};

// The queue while one exists (between the first initialise and shutdown).
Queue* queue();

// Posts a QueueEvent to the receiver (the application object).
void postQueueEvent(bool busy);

// The handler installed for the workers (a copy, taken under its own lock).
EntryHandler entryHandler();

} // namespace TimelineBuilder::Internal
