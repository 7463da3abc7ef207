// The Output Live mask over a real project database: the masks by type, ticking and unticking,
// the DALI short addresses, deletions arriving through real commits, and readers on another
// thread while the GUI edits.

#include "editor/OutputLiveMask.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/Group.h"
#include "output/Universe.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"


#include <atomic>
#include <thread>

namespace {

using M = OutputLiveMask;

// Counts the emissions of one of the mask's signals while it lives.
struct Count {
    template <class Signal>
    Count(M* m, Signal signal)
        : c(QObject::connect(m, signal, m, [this] { ++n; }))
    {
    }
    ~Count() { QObject::disconnect(c); }
    int count() const { return n; }
    int n = 0;
    QMetaObject::Connection c;
};

class LiveMask : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        plain = add(Universe::ArrayId, universe(1, Patch::ProtocolDmx, {{0, 0, 3}, {1, 10, 2}}), 0);
        dali = add(Universe::ArrayId, universe(2, Patch::ProtocolDali, {{2, 5, 1}, {3, 9, 1}}), 1);
        sdi = add(Universe::ArrayId, universe(3, Patch::ProtocolFovSdi, {{4, 1500, 100}}), 2);
        group(5, {0, 1});
        group(6, {1});
        group(7, {}, 8); // 7 and 8 hold each other
        group(8, {3}, 7);
        // The DALI interface's own fields are not read: any object marks it as existing.
        add(12, Group(), 0);
        add(12, Group(), 1);
        add(23, Group(), 3);
        M::Lookups lookups;
        lookups.daliInterfaceUniverse = [this](qint32 interface) { return interface == 0 ? qint32(dali) : -1; };
        lookups.layoutElements = [](qint32 layout) { return layout == 3 ? std::vector<quint32>{0} : std::vector<quint32>{}; };
        mask().setLookups(lookups);
        mask().activate();
    }
    void TearDown() override
    {
        mask().deactivate();
        mask().setLookups({});
        ProjectDatabase::TearDown();
    }
    static M& mask() { return M::instance(); }

    struct Rec {
        qint32 element;
        quint16 first, count;
    };
    static Universe universe(quint32 number, quint16 protocol, std::initializer_list<Rec> records)
    {
        Universe u(number, Patch::UniverseKey{protocol, number, 0});
        for (const Rec& r : records)
            u.addPatchRecord(Patch::FixtureRecord{r.element, 0, r.first, r.count});
        return u;
    }
    void group(quint32 id, std::initializer_list<quint16> elements, quint32 subGroup = 0)
    {
        Group g;
        for (quint16 e : elements)
            g.insertKey(FixOrGroupKey::element(e));
        if (subGroup)
            g.insertKey(FixOrGroupKey::group(quint16(subGroup)));
        add(Group::ArrayId, g, id);
    }
    // The live channels of a universe as a list, and its width.
    static std::vector<int> live(quint32 universe, int* width = nullptr)
    {
        std::array<quint64, M::MaxWords> words{};
        const int bits = mask().copyChannelMask(qint32(universe), words.data(), M::MaxWords);
        if (width)
            *width = bits;
        std::vector<int> on;
        for (int b = 0; b < bits; ++b)
            if (words[std::size_t(b / 64)] >> (b % 64) & 1u)
                on.push_back(b);
        return on;
    }
    static std::vector<int> range(int first, int count)
    {
        std::vector<int> r;
        for (int i = 0; i < count; ++i)
            r.push_back(first + i);
        return r;
    }

    quint32 plain = 0, dali = 0, sdi = 0;
};

TEST_F(LiveMask, NoneMakesEveryChannelOfEachKindLive)
{
    const struct {
        int universe, width;
    } cases[] = {{0, 512}, {1, 64}, {2, 1536}};
    for (const auto& c : cases) {
        int width = 0;
        EXPECT_EQ(live(quint32(c.universe), &width), range(0, c.width)) << c.universe;
        EXPECT_EQ(width, c.width);
    }
    EXPECT_EQ(mask().daliChannelMask(0), ~quint64(0));
    // Unknown universes have no channel set at all.
    EXPECT_TRUE(live(77).empty());
    EXPECT_TRUE(mask().channelMask(77).empty());
    EXPECT_TRUE(mask().channelMask(20000).empty());
}

TEST_F(LiveMask, ARestrictionStartsAllClearWithEachSignalOnce)
{
    Count type(&mask(), &M::maskTypeChanged), selection(&mask(), &M::maskChanged),
        channels(&mask(), &M::channelMaskChanged);
    mask().setMaskType(M::GroupMask);
    mask().setMaskType(M::GroupMask); // unchanged: nothing
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(channels.count(), 1);
    for (quint32 u : {plain, dali, sdi})
        EXPECT_TRUE(live(u).empty()) << u;
    EXPECT_EQ(mask().daliChannelMask(0), 0u);
    // The packet form keeps its width, all clear.
    EXPECT_EQ(mask().channelMask(qint32(dali)), std::vector<quint64>(8, 0));

    // Other kinds and ids beyond the sets are ignored.
    mask().setMasked(M::UniverseMask, qint32(plain), true);
    mask().setMasked(M::GroupMask, 5000, true);
    mask().setMasked(M::GroupMask, -1, true);
    EXPECT_TRUE(live(plain).empty());
    EXPECT_EQ(mask().checkState(M::GroupMask), 0);
}

TEST_F(LiveMask, UntickingOneOfTwoOverlappingGroupsKeepsTheShared)
{
    mask().setMaskType(M::GroupMask);
    mask().setMasked(M::GroupMask, 5, true);
    EXPECT_EQ(live(plain), (std::vector<int>{0, 1, 2, 10, 11}));
    Count channels(&mask(), &M::channelMaskChanged), selection(&mask(), &M::maskChanged);
    mask().setMasked(M::GroupMask, 6, true); // element 1 is live already
    EXPECT_EQ(channels.count(), 0);
    EXPECT_EQ(selection.count(), 1);
    mask().setMasked(M::GroupMask, 5, false);
    EXPECT_EQ(live(plain), (std::vector<int>{10, 11}));
    EXPECT_TRUE(mask().isMasked(M::GroupMask, 6));
    EXPECT_FALSE(mask().isMasked(M::GroupMask, 5));

    // A cycle of groups ends; element 3 sits on the DALI universe at short address 9.
    mask().setMasked(M::GroupMask, 7, true);
    EXPECT_EQ(live(dali), std::vector<int>{9});
    mask().clearAll();
    EXPECT_TRUE(live(plain).empty());
    EXPECT_EQ(mask().checkState(M::GroupMask), 0);
}

TEST_F(LiveMask, ByDaliInterfaceOnlyPatchedShortAddresses)
{
    mask().setMaskType(M::DaliInterfaceMask);
    mask().setMasked(M::DaliInterfaceMask, 0, true);
    EXPECT_EQ(mask().daliChannelMask(0), (quint64(1) << 5) | (quint64(1) << 9));
    EXPECT_EQ(live(dali), (std::vector<int>{5, 9}));
    EXPECT_TRUE(live(plain).empty());
    // An interface with no universe, or beyond the set, makes nothing live.
    mask().setMasked(M::DaliInterfaceMask, 1, true);
    EXPECT_EQ(mask().daliChannelMask(1), 0u);
    EXPECT_EQ(mask().daliChannelMask(700), 0u);
    EXPECT_EQ(mask().daliChannelMask(-3), 0u);
    mask().setMasked(M::DaliInterfaceMask, 0, false);
    EXPECT_EQ(mask().daliChannelMask(0), 0u);
}

TEST_F(LiveMask, UniversesSelectAllAndChannelsPastTheSet)
{
    mask().setMaskType(M::UniverseMask);
    mask().setMasked(M::UniverseMask, qint32(sdi), true);
    EXPECT_EQ(live(sdi), range(0, 1536));
    EXPECT_EQ(mask().checkState(M::UniverseMask), 1);
    // Select-all brings the channels up to date like ticking each universe.
    mask().selectAll(M::UniverseMask);
    EXPECT_EQ(mask().checkState(M::UniverseMask), 2);
    EXPECT_EQ(live(plain), range(0, 512));
    EXPECT_EQ(live(dali), range(0, 64));
    mask().setMasked(M::UniverseMask, qint32(plain), false);
    EXPECT_TRUE(live(plain).empty());
    mask().clearAll();
    EXPECT_EQ(mask().checkState(M::UniverseMask), 0);
    EXPECT_TRUE(live(dali).empty());

    // Element 4's record runs past the end of the FOV SDI universe: only channels 1500-1535.
    mask().setMaskType(M::FixtureElementMask);
    mask().setMasked(M::FixtureElementMask, 4, true);
    EXPECT_EQ(live(sdi), range(1500, 36));
}

TEST_F(LiveMask, ADeletedTickedLayoutUnticks)
{
    Archive::ArrayTransponder layouts(23);
    layouts.callback = [](const Archive::ArrayChangeSignal& s) { mask().onLayoutsChanged(s); };
    mask().setMaskType(M::LayoutMask);
    mask().setMasked(M::LayoutMask, 3, true);
    EXPECT_EQ(live(plain), (std::vector<int>{0, 1, 2}));
    Count selection(&mask(), &M::maskChanged);
    {
        Archive::EditTransaction t;
        Archive::removeObject(23, Archive::getObject(23, 3));
        t.commit();
    }
    EXPECT_FALSE(mask().isMasked(M::LayoutMask, 3));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(live(plain).empty());
    EXPECT_EQ(mask().checkState(M::LayoutMask), 0);
}

TEST_F(LiveMask, ClosingReturnsToNone)
{
    mask().setMaskType(M::UniverseMask);
    mask().deactivate();
    EXPECT_EQ(mask().maskType(), M::None);
    mask().activate();
    EXPECT_EQ(live(plain), range(0, 512));
}

// The playback thread reads while the GUI thread edits: every read sees one whole published
// state, never a half-written set.
TEST_F(LiveMask, ReadersOnAnotherThreadSeeWholeSets)
{
    mask().setMaskType(M::UniverseMask);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread reader([&] {
        std::array<quint64, M::MaxWords> words{};
        while (!done.load()) {
            mask().copyChannelMask(qint32(sdi), words.data(), M::MaxWords);
            const quint64 first = words[0];
            for (quint64 w : words)
                if (w != first)
                    torn.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    for (int i = 0; i < 400; ++i)
        mask().setMasked(M::UniverseMask, qint32(sdi), i % 2 == 0);
    while (reads.load() < 10)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
