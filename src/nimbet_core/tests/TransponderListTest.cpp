#include "nimbet_core/TransponderList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Numbered : Transponder::Signal {
    explicit Numbered(int v) : value(v) {}
    int value;
};

// Records the order of calls in a shared log.
struct Recorder : Transponder {
    Recorder(std::vector<const Transponder*>* log = nullptr) : log(log) {}
    void notify(const Signal& signal) override
    {
        ++calls;
        if (auto* n = dynamic_cast<const Numbered*>(&signal))
            lastValue = n->value;
        if (log)
            log->push_back(this);
    }
    std::vector<const Transponder*>* log;
    int calls = 0;
    int lastValue = -1;
};

TEST(TransponderList, AddRemoveAndBroadcast)
{
    TransponderList list;
    Recorder a;
    Recorder never;
    list.broadcast(Numbered(1));  // empty: nothing happens
    list.add(&a);
    list.add(&a);
    list.remove(&never);
    list.broadcast(Numbered(2));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.lastValue, 2);
    EXPECT_EQ(list.size(), 1u);
    list.remove(&a);
    list.broadcast(Numbered(3));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(never.calls, 0);
}

TEST(TransponderList, CallsInAddressOrder)
{
    std::vector<const Transponder*> log;
    auto receivers = std::make_unique<Recorder[]>(5);
    for (int i = 0; i < 5; ++i)
        receivers[i].log = &log;
    TransponderList list;
    for (int i : {3, 0, 4, 1, 2})
        list.add(&receivers[i]);
    list.broadcast(Numbered(0));
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(log[i], &receivers[i]);
}

TEST(TransponderList, AttachAndDestroyLeavesTheList)
{
    TransponderList list;
    {
        Recorder r;
        r.attach(list);
        EXPECT_EQ(r.list(), &list);
        EXPECT_TRUE(list.contains(&r));
    }
    EXPECT_EQ(list.size(), 0u);

    Recorder added;
    list.add(&added);  // added directly: detach does nothing
    added.detach();
    EXPECT_TRUE(list.contains(&added));
    list.remove(&added);
}

// Receivers that remove themselves, a later receiver, or add a new one while being delivered to.
TEST(TransponderList, ReceiversMayChangeTheDeliveringList)
{
    struct Changer : Transponder {
        TransponderList* list = nullptr;
        Transponder* toRemove = nullptr;
        Transponder* toAdd = nullptr;
        int calls = 0;
        void notify(const Signal&) override
        {
            ++calls;
            EXPECT_TRUE(list->isOwnedByThread());
            if (toRemove)
                list->remove(toRemove);
            if (toAdd)
                list->add(toAdd);
        }
    };
    struct Case {
        const char* name;
        int remover;    // index of the receiver that removes
        int removed;    // index it removes (-1 none)
        std::vector<int> expectedCalls;
    };
    const Case cases[] = {
        {"removes itself", 1, 1, {1, 1, 1}},
        {"removes a later one", 0, 2, {1, 1, 0}},
        {"removes an earlier one", 2, 0, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto storage = std::make_unique<Changer[]>(3);
        TransponderList list;
        for (int i = 0; i < 3; ++i) {
            storage[i].list = &list;
            list.add(&storage[i]);
        }
        storage[c.remover].toRemove = &storage[c.removed];
        list.broadcast(Numbered(0));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(storage[i].calls, c.expectedCalls[i]) << c.name << " receiver " << i;
        EXPECT_FALSE(list.contains(&storage[c.removed])) << c.name;
        EXPECT_EQ(list.size(), 2u) << c.name;
    }

    // A receiver that destroys itself from inside its handler.
    struct SelfDestroying : Transponder {
        void notify(const Signal&) override { delete this; }
    };
    TransponderList list;
    auto* doomed = new SelfDestroying;
    doomed->attach(list);
    Recorder after;
    list.add(&after);
    list.broadcast(Numbered(0));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(after.calls, 1);
}

TEST(TransponderList, ThrowingReceiverReleasesTheLock)
{
    struct Thrower : Transponder {
        void notify(const Signal&) override { throw 42; }
    };
    TransponderList list;
    Thrower t;
    list.add(&t);
    EXPECT_THROW(list.broadcast(Numbered(0)), int);
    EXPECT_FALSE(list.isOwnedByThread());
    std::thread other([&] { list.remove(&t); });
    other.join();
    EXPECT_EQ(list.size(), 0u);
}

TEST(TransponderList, CopyAndAssign)
{
    Recorder a, b;
    TransponderList first;
    first.add(&a);
    TransponderList second(first);
    EXPECT_TRUE(second.contains(&a));
    second.add(&b);
    EXPECT_FALSE(first.contains(&b));
    first = second;
    EXPECT_TRUE(first.contains(&b));
    first = first;
    EXPECT_EQ(first.size(), 2u);
}

TEST(TransponderList, CrossAssignmentFromTwoThreadsDoesNotDeadlock)
{
    Recorder a, b;
    TransponderList x, y;
    x.add(&a);
    y.add(&b);
    std::thread t1([&] {
        for (int i = 0; i < 2000; ++i)
            x = y;
    });
    std::thread t2([&] {
        for (int i = 0; i < 2000; ++i)
            y = x;
    });
    t1.join();
    t2.join();
    EXPECT_EQ(x.size(), 1u);
    EXPECT_EQ(y.size(), 1u);
}

// A receiver removed on one thread is never called after remove() returns, while another
// thread broadcasts continuously.
TEST(TransponderList, RemovalWaitsForARunningBroadcast)
{
    struct Guarded : Transponder {
        std::atomic<bool> removed{false};
        std::atomic<bool> calledAfterRemoval{false};
        std::atomic<int> calls{0};
        void notify(const Signal&) override
        {
            if (removed.load())
                calledAfterRemoval.store(true);
            ++calls;
        }
    };
    TransponderList list;
    std::atomic<bool> stop{false};
    std::thread broadcaster([&] {
        while (!stop.load())
            list.broadcast(Numbered(0));
    });
    for (int round = 0; round < 200; ++round) {
        Guarded g;
        list.add(&g);
        while (g.calls.load() == 0)
            yieldThread();
        list.remove(&g);
        g.removed.store(true);
        EXPECT_FALSE(g.calledAfterRemoval.load());
    }
    stop.store(true);
    broadcaster.join();
}

} // namespace
