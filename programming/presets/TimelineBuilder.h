#pragma once
// The build queue: committed edits of timelines, timeline elements, frame arrays and controllers
// leave compiled programming out of date. The queue collects the rebuild work per target (a
// timeline's cuelist, a frame array, a timeline's dynamic text), merges repeated requests,
// cancels runs that a newer request made stale and hands the work to BuildTask workers on a
// private thread pool. The application object learns through posted QueueEvents when the queue
// turns busy or idle.
//
// Build keys (one 32-bit value per piece of work of one timeline): kind in bits 28-31, payload in
// bits 0-27. 0 frame array retired, 1 frame array restored, 2 recompile the cue at a time (ms),
// 3 render element (frame array << 16 | element index), 4 refresh a dynamic text slot, 5 copy the
// cue at a time into the controllers' cuelists, 6 filter an element's frame array per
// controller. Kinds 7 to 15 are ignored. The producers build them with the helpers of
// programming/ChangeKeys.h.
//
// Everything here is called on the GUI thread unless said otherwise; the workers use
// insertEntry, frameArrayFolder and the bucket bookkeeping of BuildTask.

#include <QtCore/QEvent>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ProgressHandler;
class QObject;

namespace TimelineBuilder {

// The build keys of one timeline, unique and ascending.
using Operations = std::set<quint32>;
// Timeline number -> its build keys.
using OperationsMap = std::map<quint32, Operations>;

// Timelines from this number on are never queued.
inline constexpr quint32 TimelineLimit = 1000;

// Target kinds in the low four bits of a target key (object number << 4 | kind).
enum TargetKind : quint32 { TimelineTarget = 0, FrameArrayTarget = 1, DynamicTextTarget = 2 };

enum Operation : qint32 {
    NoOperation = 0,
    Build = 1,
    Distribute = 2,
    Retire = 3,
    Restore = 4,
    AddController = 5,
    RemoveController = 6,
};

// One piece of work for a target: operation, the generation it was queued in and two arguments
// whose meaning depends on the target kind and the operation.
struct QueueEntry {
    qint32 operation = NoOperation;
    qint32 generation = 0;
    qint32 first = 0;
    qint32 second = 0;

    // Equal work; the generation is not compared.
    bool sameWork(const QueueEntry& other) const
    {
        return operation == other.operation && first == other.first && second == other.second;
    }
    friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

inline quint32 targetKey(quint32 objectNumber, TargetKind kind)
{
    return objectNumber << 4 | kind;
}
inline quint32 targetObject(quint32 key)
{
    return key >> 4;
}
inline TargetKind targetKind(quint32 key)
{
    return TargetKind(key & 0xF);
}

// Shared between the queue and the worker of a bucket; set when the running entry became stale.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Posted to the event receiver when the queue turns busy (true) or idle (false).
class QueueEvent : public QEvent {
public:
    explicit QueueEvent(bool busy) : QEvent(type()), m_busy(busy) {}
    static QEvent::Type type();
    bool isBusy() const { return m_busy; }

private:
    bool m_busy;
};

// Where QueueEvents go: the application object. Until one is set the events go to
// QCoreApplication::instance(); null restores that. Safe from any thread.
void setEventReceiver(QObject* receiver);

// Does the work of one entry on a worker thread, without the queue's mutex. Returns the
// follow-up entry to queue for the same target once this one is done, or nothing. The cancel
// flag turns true when a newer request made this work stale; long work polls it.
using EntryHandler =
    std::function<std::optional<QueueEntry>(quint32 targetKey, const QueueEntry& entry, const CancelFlag& cancel)>;
// Installs the worker's handler (empty: entries are dropped unworked). Takes effect for the next
// entry a worker starts.
void setEntryHandler(EntryHandler handler);

// Queues every timeline's keys in ascending timeline order and leaves the sets empty.
void queueOperations(OperationsMap& operations);
// The same for a map the caller keeps.
void queueOperationsCopy(const OperationsMap& operations);
// Queues one timeline's keys (from the "context committed" step of a command) and clears the set.
void queueControllerOperations(quint32 timeline, Operations& operations);
// A controller was added (or removed): every cuelist, and for controller types 1, 2 and 3 every
// frame array, gets the controller's copy made (or dropped).
void queueControllerChange(quint32 controller, quint8 controllerType, bool added);

// Targets with work queued or in progress. A poll: may be stale by the time it is read.
qint32 pendingCount();
// Waits until the queue is empty, processing events. With an abort flag it returns within one
// poll of the flag turning true, even though work remains.
void waitUntilIdle(const bool* abort = nullptr);

// Creates the queue on the first call (with workerCount workers, or max(ideal thread count, 2)
// - 1 when negative) and, on every call, points the frame-array folder at
// "<projectFolder>/framearrays/" and creates that folder.
void initialise(const QString& projectFolder, int workerCount = -1);
// "<project folder>/framearrays/", empty while no queue exists. Safe from any thread.
QString frameArrayFolder();
// Releases the workers on whatever is queued.
void resume();
// Stops the workers from taking more work and waits for the work in progress. Without keep
// queued the queued work is dropped and running work is cancelled.
void suspend(bool keepQueued, ProgressHandler* progress = nullptr);
// Stops the workers, waits for them and deletes the queue.
void shutdown();

// Adds one entry to a target's bucket (merging and cancelling as the queue does); true when the
// call created the bucket. The caller holds the queue's mutex (Internal::Queue, BuildQueue.h).
bool insertEntry(quint32 targetKey, const QueueEntry& entry);

// For diagnostics and tests: the number of workers, the permits no worker has taken, the queue's
// generation, and a copy of every bucket.
struct BucketView {
    quint32 targetKey = 0;
    bool busy = false;
    bool cancelled = false;
    std::vector<QueueEntry> entries;
};
int workerCount();
// The number of the BuildTask running on the calling thread (0 to workerCount() - 1); -1 on any
// other thread. Used in messages.
int currentWorker();
int availablePermits();
qint32 generation();
std::vector<BucketView> queuedWork();

} // namespace TimelineBuilder
