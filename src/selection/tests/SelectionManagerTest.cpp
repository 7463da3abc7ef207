// The selection manager: batches publish once, edits that cancel out publish nothing, the flag
// combinations, clearing, nested publication from a receiver, ids the sets have no room for,
// unbalanced unlocking, and the change set as a queued signal argument.

#include "selection/SelectionManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr quint32 Fixtures = 2;
constexpr quint32 Elements = 3;
constexpr quint32 Triggers = 16;
constexpr quint32 All = 0xFFFFFFFFu;

using Change = std::pair<IdChangeSet, IdChangeSet>;

IdBitset bitsOf(std::size_t size, std::initializer_list<std::size_t> on)
{
    IdBitset b(size);
    for (std::size_t i : on)
        b.set(i);
    return b;
}

std::vector<std::size_t> setBits(const IdBitset& b)
{
    std::vector<std::size_t> out;
    for (auto i = b.find_first(); i != IdBitset::npos; i = b.find_next(i))
        out.push_back(i);
    return out;
}

std::vector<std::size_t> entryBits(const IdChangeSet& set, quint32 array)
{
    std::vector<std::size_t> out;
    set.forArray(array, [&](const IdBitset& b) { out = setBits(b); });
    return out;
}

// A manager that counts its hooks and records every hook publication, with the building blocks
// open to the tests.
class Probe : public SelectionManager {
public:
    Probe()
        : SelectionManager({{Fixtures, 100}, {Elements, 600}, {Triggers, 64}})
    {
        connect(this, &SelectionManager::selectionChanged,
                [this](const IdChangeSet& d, const IdChangeSet& s) { emitted.emplace_back(d, s); });
    }

    using SelectionManager::flushChanges;
    using SelectionManager::recordDeselected;
    using SelectionManager::setDeselected;
    using SelectionManager::setSelected;

    int begins = 0;
    int ends = 0;
    std::vector<Change> hooks;
    std::vector<Change> emitted;

protected:
    void beginSelectionChange() override { ++begins; }
    void endSelectionChange() override { ++ends; }
    void onSelectionChanged(const IdChangeSet& d, const IdChangeSet& s) override { hooks.emplace_back(d, s); }
};

// Collects the Qt messages while it lives.
class MessageCapture {
public:
    MessageCapture() { s_messages.clear(), m_previous = qInstallMessageHandler(&handler); }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    const std::vector<std::pair<QtMsgType, QString>>& messages() const { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) { s_messages.emplace_back(type, text); }
    static inline std::vector<std::pair<QtMsgType, QString>> s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(SelectionManager, NestedBatchRunsItsHooksOnceAndPublishesOnceAtTheOuterUnlock)
{
    Probe m;
    m.lock();
    m.lock();
    m.selectOne(Fixtures, 7, SelectionManager::Select);
    m.selectOne(Elements, 40, SelectionManager::Select);
    EXPECT_TRUE(m.isSelected(Fixtures, 7)) << "queries see the edit inside the batch";
    m.unlock();
    EXPECT_EQ(m.lockCount(), 1);
    EXPECT_TRUE(m.emitted.empty());
    m.selectOne(Elements, 41, SelectionManager::Select);
    m.unlock();

    EXPECT_EQ(m.begins, 1);
    EXPECT_EQ(m.ends, 1);
    ASSERT_EQ(m.hooks.size(), 1u);
    ASSERT_EQ(m.emitted.size(), 1u);
    const auto& [d, s] = m.emitted[0];
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(s.arrayCount(), 2u);
    EXPECT_EQ(entryBits(s, Fixtures), (std::vector<std::size_t>{7}));
    EXPECT_EQ(entryBits(s, Elements), (std::vector<std::size_t>{40, 41}));
    // Filled object by object: as many bits as the highest id needs.
    EXPECT_EQ(s.find(Elements)->size(), 42u);
    EXPECT_EQ(m.hooks[0], m.emitted[0]);
}

TEST(SelectionManager, EditsThatCancelOutInABatchCallTheHookWithEmptySetsAndEmitNothing)
{
    Probe m;
    m.selectOne(Fixtures, 3, SelectionManager::Select);
    m.emitted.clear();
    m.hooks.clear();

    m.lock();
    m.selectOne(Fixtures, 5, SelectionManager::Select);
    m.selectOne(Fixtures, 5, SelectionManager::Deselect);
    m.selectOne(Fixtures, 3, SelectionManager::Deselect); // the other order too
    m.selectOne(Fixtures, 3, SelectionManager::Select);
    m.unlock();

    ASSERT_EQ(m.hooks.size(), 1u);
    EXPECT_TRUE(m.hooks[0].first.isEmpty());
    EXPECT_TRUE(m.hooks[0].second.isEmpty());
    EXPECT_TRUE(m.emitted.empty());
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{3}));
}

TEST(SelectionManager, EditsThatChangeNothingPublishNothing)
{
    Probe m;
    m.selectOne(Fixtures, 3, SelectionManager::Select);
    m.emitted.clear();
    m.hooks.clear();

    m.selectOne(Fixtures, 3, SelectionManager::Select);
    m.selectOne(Fixtures, 4, SelectionManager::Deselect);
    m.select(Elements, bitsOf(600, {}), SelectionManager::Select);
    m.clear(Elements);
    m.lock();
    m.unlock();
    EXPECT_TRUE(m.hooks.empty());
    EXPECT_TRUE(m.emitted.empty());
}

TEST(SelectionManager, ReplacingWithTheOnlySelectedObjectIsANoOpAndWithAnotherOneSignal)
{
    Probe m;
    m.selectOne(Fixtures, 9, SelectionManager::Select);
    m.emitted.clear();
    m.hooks.clear();

    m.selectOne(Fixtures, 9, SelectionManager::Select | SelectionManager::ClearFirst);
    EXPECT_TRUE(m.hooks.empty());
    EXPECT_TRUE(m.emitted.empty());

    m.selectOne(Fixtures, 11, SelectionManager::Select | SelectionManager::ClearFirst);
    ASSERT_EQ(m.emitted.size(), 1u);
    EXPECT_EQ(entryBits(m.emitted[0].first, Fixtures), (std::vector<std::size_t>{9}));
    EXPECT_EQ(entryBits(m.emitted[0].second, Fixtures), (std::vector<std::size_t>{11}));
    // Filled from the whole selection: the capacity's length.
    EXPECT_EQ(m.emitted[0].first.find(Fixtures)->size(), 100u);

    // With two selected, flags 5 for one of them deselects the other.
    m.selectOne(Fixtures, 12, SelectionManager::Select);
    m.emitted.clear();
    m.selectOne(Fixtures, 12, SelectionManager::Select | SelectionManager::ClearFirst);
    ASSERT_EQ(m.emitted.size(), 1u);
    EXPECT_EQ(entryBits(m.emitted[0].first, Fixtures), (std::vector<std::size_t>{11}));
    EXPECT_TRUE(m.emitted[0].second.isEmpty()) << "12 was selected before and after";
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{12}));
}

TEST(SelectionManager, SelectAndDeselectTogetherAddInSelectOneAndToggleInSelect)
{
    const SelectionManager::Flags both = SelectionManager::Select | SelectionManager::Deselect;
    Probe m;
    m.selectOne(Fixtures, 1, both);
    m.selectOne(Fixtures, 1, both);
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{1}));
    EXPECT_EQ(m.emitted.size(), 1u);

    m.select(Fixtures, bitsOf(100, {1, 2, 3}), both);
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{2, 3}));
    ASSERT_EQ(m.emitted.size(), 2u);
    EXPECT_EQ(entryBits(m.emitted[1].first, Fixtures), (std::vector<std::size_t>{1}));
    EXPECT_EQ(entryBits(m.emitted[1].second, Fixtures), (std::vector<std::size_t>{2, 3}));

    // Flags 5 with a set without set bits clears the array.
    m.select(Fixtures, bitsOf(100, {}), SelectionManager::Select | SelectionManager::ClearFirst);
    EXPECT_FALSE(m.isSelected(Fixtures, SelectionManager::AnyObject));
    ASSERT_EQ(m.emitted.size(), 3u);
    EXPECT_EQ(entryBits(m.emitted[2].first, Fixtures), (std::vector<std::size_t>{2, 3}));
}

TEST(SelectionManager, ClearingEveryArrayGivesOneSignalWithOneEntryPerAffectedArray)
{
    Probe m;
    m.lock();
    m.select(Fixtures, bitsOf(100, {4, 5}), SelectionManager::Select);
    m.selectOne(Triggers, 63, SelectionManager::Select);
    m.unlock();
    m.emitted.clear();

    m.clear(All);
    ASSERT_EQ(m.emitted.size(), 1u);
    const IdChangeSet& d = m.emitted[0].first;
    EXPECT_TRUE(m.emitted[0].second.isEmpty());
    EXPECT_EQ(d.arrayCount(), 2u);
    EXPECT_FALSE(d.contains(Elements));
    EXPECT_EQ(entryBits(d, Fixtures), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(entryBits(d, Triggers), (std::vector<std::size_t>{63}));
    for (quint32 a : {Fixtures, Elements, Triggers})
        EXPECT_FALSE(m.isSelected(a, SelectionManager::AnyObject)) << a;
}

TEST(SelectionManager, QueriesAnswerForAnyObjectAndForArraysNeverRegistered)
{
    Probe m;
    EXPECT_FALSE(m.isSelected(Elements, SelectionManager::AnyObject));
    m.selectOne(Elements, 599, SelectionManager::Select);
    EXPECT_TRUE(m.isSelected(Elements, SelectionManager::AnyObject));
    EXPECT_TRUE(m.isSelected(Elements, 599));
    EXPECT_FALSE(m.isSelected(Elements, 600));
    EXPECT_FALSE(m.isSelected(77, SelectionManager::AnyObject));
    EXPECT_EQ(m.selection(77).size(), 0u);
    EXPECT_EQ(m.capacity(Elements), 600u);

    // A later pair for the same array replaces the earlier set.
    SelectionManager twice({{Fixtures, 10}, {Fixtures, 30}});
    EXPECT_EQ(twice.capacity(Fixtures), 30u);
}

TEST(SelectionManager, AReceiverThatEditsInItsSlotGetsANestedSignal)
{
    Probe m;
    std::vector<std::string> order;
    QObject::connect(&m, &SelectionManager::selectionChanged, [&](const IdChangeSet&, const IdChangeSet& s) {
        if (s.contains(Fixtures)) {
            order.push_back("fixtures in");
            m.selectOne(Elements, 1, SelectionManager::Select);
            order.push_back("fixtures out");
        } else {
            order.push_back("elements");
        }
    });
    m.selectOne(Fixtures, 2, SelectionManager::Select);
    EXPECT_EQ(order, (std::vector<std::string>{"fixtures in", "elements", "fixtures out"}));
    ASSERT_EQ(m.emitted.size(), 2u);
    // The recorder connected first saw the outer signal first, and its set was not touched by
    // the nested edit.
    EXPECT_TRUE(m.emitted[0].second.contains(Fixtures));
    EXPECT_FALSE(m.emitted[0].second.contains(Elements));
    EXPECT_TRUE(m.emitted[1].second.contains(Elements));
    EXPECT_FALSE(m.emitted[1].second.contains(Fixtures));
}

TEST(SelectionManager, IdsWithoutRoomInTheSetsAreIgnored)
{
    struct Case {
        const char* what;
        std::function<void(Probe&)> edit;
    };
    const std::vector<Case> cases = {
        {"object at the capacity", [](Probe& m) { m.selectOne(Fixtures, 100, SelectionManager::Select); }},
        {"object far beyond", [](Probe& m) { m.selectOne(Fixtures, 4000000, SelectionManager::Select); }},
        {"object all ones", [](Probe& m) { m.selectOne(Fixtures, All, SelectionManager::Select); }},
        {"replace with object beyond", [](Probe& m) {
             m.selectOne(Fixtures, 100, SelectionManager::Select | SelectionManager::ClearFirst);
         }},
        {"unregistered array", [](Probe& m) { m.selectOne(5, 1, SelectionManager::Select); }},
        {"array all ones", [](Probe& m) { m.selectOne(All, 1, SelectionManager::Select); }},
        {"set into array all ones", [](Probe& m) { m.select(All, bitsOf(10, {1}), SelectionManager::Select); }},
        {"set into unregistered", [](Probe& m) { m.select(5, bitsOf(10, {1}), SelectionManager::Select); }},
        {"set of length 0", [](Probe& m) {
             m.select(Fixtures, IdBitset(), SelectionManager::Select | SelectionManager::ClearFirst);
         }},
        {"set beyond only", [](Probe& m) { m.select(Fixtures, bitsOf(5000, {100, 4999}), SelectionManager::Select); }},
        {"clear unregistered", [](Probe& m) { m.clear(5); }},
        {"building blocks", [](Probe& m) {
             m.lock();
             EXPECT_FALSE(m.setSelected(Fixtures, 100));
             EXPECT_FALSE(m.setDeselected(Fixtures, 1000));
             EXPECT_FALSE(m.setSelected(5, 0));
             IdBitset foreign = bitsOf(8, {1});
             m.recordDeselected(5, foreign);
             m.unlock();
         }},
    };
    for (const Case& c : cases) {
        Probe m;
        m.selectOne(Fixtures, 99, SelectionManager::Select);
        m.emitted.clear();
        m.hooks.clear();
        c.edit(m);
        EXPECT_TRUE(m.emitted.empty()) << c.what;
        EXPECT_TRUE(m.hooks.empty()) << c.what;
        EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{99})) << c.what;
        EXPECT_EQ(m.selection(Fixtures).size(), 100u) << c.what;
        EXPECT_EQ(m.selection(5).size(), 0u) << c.what;
    }
}

TEST(SelectionManager, ASetLongerThanTheCapacityIsReadUpToIt)
{
    Probe m;
    m.select(Fixtures, bitsOf(100000, {0, 99, 100, 99999}), SelectionManager::Select);
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{0, 99}));
    ASSERT_EQ(m.emitted.size(), 1u);
    EXPECT_EQ(entryBits(m.emitted[0].second, Fixtures), (std::vector<std::size_t>{0, 99}));

    m.select(Fixtures, bitsOf(100000, {99, 100, 99999}), SelectionManager::Select | SelectionManager::Deselect);
    EXPECT_EQ(setBits(m.selection(Fixtures)), (std::vector<std::size_t>{0}));
}

TEST(SelectionManager, UnlockWithoutLockWarnsAndPublishesNothing)
{
    Probe m;
    m.lock();
    m.selectOne(Fixtures, 1, SelectionManager::Select);
    m.unlock();
    m.emitted.clear();
    {
        MessageCapture capture;
        m.unlock();
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].first, QtWarningMsg);
        EXPECT_EQ(capture.messages()[0].second, QStringLiteral("Unbalanced locking of selection manager"));
    }
    EXPECT_EQ(m.lockCount(), 0);
    EXPECT_EQ(m.ends, 1);
    EXPECT_TRUE(m.emitted.empty());

    // The count did not go negative: the next edit publishes at once again.
    m.selectOne(Fixtures, 2, SelectionManager::Select);
    EXPECT_EQ(m.emitted.size(), 1u);
}

TEST(SelectionManager, ChangeSetsCrossAQueuedConnectionUnchanged)
{
    Probe m;
    m.lock();
    m.selectOne(Fixtures, 9, SelectionManager::Select);
    m.unlock();
    m.emitted.clear();

    std::vector<Change> received;
    QObject receiver;
    QObject::connect(
        &m, &SelectionManager::selectionChanged, &receiver,
        [&](const IdChangeSet& d, const IdChangeSet& s) { received.emplace_back(d, s); }, Qt::QueuedConnection);
    m.lock();
    m.select(Elements, bitsOf(600, {0, 77, 599}), SelectionManager::Select);
    m.selectOne(Fixtures, 10, SelectionManager::Select | SelectionManager::ClearFirst);
    m.unlock();
    ASSERT_EQ(m.emitted.size(), 1u);
    EXPECT_TRUE(received.empty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], m.emitted[0]);
    EXPECT_EQ(entryBits(received[0].first, Fixtures), (std::vector<std::size_t>{9}));
    EXPECT_EQ(received[0].second.find(Elements)->size(), 600u);

    const QMetaType type = QMetaType::fromName("IdChangeSet");
    ASSERT_TRUE(type.isValid());
    EXPECT_TRUE(type.isEqualityComparable());
    EXPECT_TRUE(type.isOrdered());
}

TEST(IdChangeSet, VisitsWantedArraysInAscendingOrderAndOrdersElementWise)
{
    struct Recorder : IdChangeSet::Visitor {
        std::vector<std::pair<quint32, quint32>> seen;
        std::vector<quint32> asked;
        bool wantsArray(quint32 a) override { return asked.push_back(a), a != 5; }
        void visit(quint32 a, quint32 o) override { seen.emplace_back(a, o); }
    };
    IdChangeSet set;
    set.insert(9, 4);
    set.insert(5, 1);
    set.insert(2, bitsOf(70, {69, 3}));
    set.insert(9, 2);
    set.insert(12, IdBitset(40)); // no set bits: no entry
    Recorder r;
    set.visit(r);
    EXPECT_EQ(r.asked, (std::vector<quint32>{2, 5, 9}));
    EXPECT_EQ(r.seen, (std::vector<std::pair<quint32, quint32>>{{2, 3}, {2, 69}, {9, 2}, {9, 4}}));
    EXPECT_FALSE(set.contains(12));

    int calls = 0;
    set.forArray(7, [&](const IdBitset&) { ++calls; });
    EXPECT_EQ(calls, 0);

    // A shorter set ORed into a longer entry keeps the entry's length.
    set.insert(2, bitsOf(5, {0}));
    EXPECT_EQ(set.find(2)->size(), 70u);
    EXPECT_EQ(setBits(*set.find(2)), (std::vector<std::size_t>{0, 3, 69}));

    IdChangeSet smaller;
    smaller.insert(2, 0);
    EXPECT_TRUE(smaller < set || set < smaller);
    EXPECT_NE(smaller, set);
    IdChangeSet copy = set;
    EXPECT_EQ(copy, set);
    EXPECT_FALSE(copy < set);
}
