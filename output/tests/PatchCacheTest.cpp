#include "output/tests/PatchCacheTestSupport.h"

#include "model/fixtures/ControllerChannelCounter.h"
#include "model/PixelMatrix.h"

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace PatchTest;
using Patch::FixtureRecord;
using Patch::PixtureRecord;
using Patch::UniverseKey;

const UniverseKey Dmx0{Patch::ProtocolDmx, 0, 0};

struct Emitted {
    std::vector<std::pair<PatchCache::IdSet, PatchCache::IdSet>> patch;
    std::vector<std::pair<bool, Archive::ObjectId>> highlight;
};

class PatchCacheTest : public PatchProject {
protected:
    void SetUp() override
    {
        PatchProject::SetUp();
        m_model = addModel(ModelTest::barModel(4, 3));
        for (int i = 0; i < 4; ++i) {
            const quint32 f = addFixture(m_model);
            m_fixtures.push_back(f);
            for (quint32 e : fixture(f)->getElementIds())
                m_elements.push_back(qint32(e));
        }
        m_cache = std::make_unique<PatchCache>();
        m_cache->rebuild();
        m_listeners = std::make_unique<Listeners>(*m_cache);
        QObject::connect(m_cache.get(), &PatchCache::patchChanged,
                         [this](const PatchCache::IdSet& u, const PatchCache::IdSet& c) { m_emitted.patch.push_back({u, c}); });
        QObject::connect(m_cache.get(), &PatchCache::highlightChanged,
                         [this](bool on, Archive::ObjectId c) { m_emitted.highlight.push_back({on, c}); });
    }
    void TearDown() override
    {
        m_listeners.reset();
        m_cache.reset();
        PatchProject::TearDown();
    }
    std::string compareWithRebuild()
    {
        PatchCache fresh;
        fresh.rebuild();
        return differences(*m_cache, fresh);
    }
    FixtureRecord rec(int element, quint16 start, quint32 patchPoint = 0)
    {
        return {m_elements[std::size_t(element)], patchPoint, start, 3};
    }
    Universe universe(qint32 controller, UniverseKey key, Patch::FixtureRecordSet records = {})
    {
        Universe u(1, key, controller);
        u.setPatchRecords(std::move(records));
        return u;
    }

    quint32 m_model = 0;
    std::vector<quint32> m_fixtures;
    std::vector<qint32> m_elements;
    std::unique_ptr<PatchCache> m_cache;
    std::unique_ptr<Listeners> m_listeners;
    Emitted m_emitted;
};

TEST_F(PatchCacheTest, CommitsKeepEntriesAndPendingSets)
{
    const quint32 kvd = addController(Controller(Patch::ControllerKvd));
    const quint32 other = addController(Controller(Patch::ControllerKvd));
    m_cache->flushChanges();
    EXPECT_TRUE(m_emitted.patch.empty());

    // A universe without records and without a controller changes nothing that is reported.
    const quint32 empty = addUniverse(universe(-1, {Patch::ProtocolArtNet, 9, 0}));
    m_cache->flushChanges();
    EXPECT_TRUE(m_emitted.patch.empty());

    const quint32 u = addUniverse(universe(qint32(kvd), Dmx0, {rec(0, 0), rec(1, 3)}));
    m_cache->flushChanges();
    ASSERT_EQ(m_emitted.patch.size(), 1u);
    EXPECT_EQ(m_emitted.patch[0].first, PatchCache::IdSet{u});
    EXPECT_EQ(m_emitted.patch[0].second, PatchCache::IdSet{kvd});
    EXPECT_TRUE(m_cache->isFixturePatched(m_fixtures[0]));
    EXPECT_TRUE(m_cache->isFixturePatchedOnController(m_fixtures[0], qint32(kvd)));
    EXPECT_FALSE(m_cache->isFixturePatchedOnController(m_fixtures[0], qint32(other)));
    EXPECT_EQ(m_cache->universeChannelTotal(qint32(u)), 6u);
    EXPECT_EQ(m_cache->universeEndAddress(qint32(u)), 6u);
    EXPECT_EQ(m_cache->universeEndAddress(qint32(empty)), 0xFFFFFFFFu);
    EXPECT_EQ(m_cache->universeChannelTotal(qint32(empty)), 0u);

    // Moving the universe to another controller reports no universe and both controllers.
    editUniverse(u, [&](Universe& x) { x.setControllerId(qint32(other)); });
    m_cache->flushChanges();
    ASSERT_EQ(m_emitted.patch.size(), 2u);
    EXPECT_TRUE(m_emitted.patch[1].first.empty());
    EXPECT_EQ(m_emitted.patch[1].second, (PatchCache::IdSet{kvd, other}));

    // Deleting a universe always reports it.
    remove(Universe::ArrayId, empty);
    m_cache->flushChanges();
    ASSERT_EQ(m_emitted.patch.size(), 3u);
    EXPECT_EQ(m_emitted.patch[2].first, PatchCache::IdSet{empty});
    EXPECT_EQ(compareWithRebuild(), "");
}

TEST_F(PatchCacheTest, RemovingOneRecordKeepsOthersAtTheSameAddress)
{
    const quint32 u = addUniverse(universe(-1, Dmx0, {rec(0, 10), rec(4, 10), rec(8, 20)}));
    editUniverse(u, [&](Universe& x) { x.removePatchRecord(rec(0, 10)); });
    EXPECT_FALSE(m_cache->isFixturePatched(m_fixtures[0]));
    EXPECT_TRUE(m_cache->isFixturePatched(m_fixtures[1]));
    EXPECT_TRUE(m_cache->isFixturePatched(m_fixtures[2]));
    EXPECT_EQ(compareWithRebuild(), "");
}

TEST_F(PatchCacheTest, QuestionsOnKeysOfEveryKind)
{
    const quint32 c = addController(Controller(Patch::ControllerKvd));
    const quint32 d = addController(Controller(Patch::ControllerKvd));
    Universe u = universe(qint32(c), Dmx0, {rec(0, 0, 2)});
    u.addQmzPatchRecord({(5 << 8) | 0, 1, 40, 4});
    addUniverse(u);
    Universe v(2, {Patch::ProtocolDmx, 1, 0}, qint32(d));
    v.addQmzPatchRecord({6, 3, 0, 4}); // pixture 6 on a controller without a DVI layout: container none
    addUniverse(v);

    const auto f = quint16(m_fixtures[0]);
    const FixOrGroupKey fixtureKey = FixOrGroupKey::fixture(f);
    const FixOrGroupKey patchPointKey(quint64(9) | quint64(f >> 8) << 8 | quint64(f & 0xFF) << 16 | quint64(2) << 24);
    const FixOrGroupKey otherPointKey(quint64(9) | quint64(f >> 8) << 8 | quint64(f & 0xFF) << 16 | quint64(1) << 24);
    // Pixture 6 with no container: index in bytes 3-5, container 255 in bytes 1-2.
    const FixOrGroupKey pixtureKey(quint64(11) | quint64(0x00FF) << 8 | quint64(6) << 40);
    const FixOrGroupKey pixturePoint3((pixtureKey.value & ~quint64(0xFF)) | 18 | quint64(3) << 48);
    const FixOrGroupKey pixturePoint4((pixtureKey.value & ~quint64(0xFF)) | 18 | quint64(4) << 48);
    struct Case {
        const char* name;
        FixOrGroupKey key;
        qint32 controller;
        bool patched;
    } cases[] = {
        {"fixture anywhere", fixtureKey, -1, true},
        {"fixture on its controller", fixtureKey, qint32(c), true},
        {"fixture elsewhere", fixtureKey, qint32(d), false},
        {"patch point", patchPointKey, qint32(c), true},
        {"other patch point", otherPointKey, -1, false},
        {"pixture on any controller", pixtureKey, qint32(c), true},
        {"pixture patch point", pixturePoint3, -1, true},
        {"pixture other patch point", pixturePoint4, -1, false},
        {"group", FixOrGroupKey::group(3), -1, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(m_cache->isPatchedOnController(k.key, k.controller), k.patched) << k.name;

    EXPECT_EQ(m_cache->countElementPatches(m_elements[0], 2, -1), 1);
    EXPECT_EQ(m_cache->countElementPatches(m_elements[0], 1, -1), 0);
    EXPECT_EQ(m_cache->countElementPatches(m_elements[0], ~quint64(0), qint32(d)), 0);
    EXPECT_EQ(m_cache->countElementPatches(m_elements[0], ~quint64(0), 30), 0);

    EXPECT_FALSE(m_cache->isPatchedOnHighlightedController(fixtureKey));
    m_cache->setHighlightedController(d);
    m_cache->setHighlightedController(d);
    m_cache->setHighlighted(true);
    EXPECT_FALSE(m_cache->isPatchedOnHighlightedController(fixtureKey));
    m_cache->setHighlightedController(c);
    EXPECT_TRUE(m_cache->isPatchedOnHighlightedController(fixtureKey));
    ASSERT_EQ(m_emitted.highlight.size(), 3u);
    EXPECT_EQ(m_emitted.highlight[0], std::make_pair(false, Archive::ObjectId(d)));
    EXPECT_EQ(m_emitted.highlight[1], std::make_pair(true, Archive::ObjectId(d)));
    m_cache->clear();
    EXPECT_EQ(m_emitted.highlight.size(), 3u);
    EXPECT_FALSE(m_cache->isHighlighted());
    EXPECT_EQ(m_cache->highlightedController(), Archive::INVALID_OBJECT);
}

TEST_F(PatchCacheTest, RefreshUniversesReportsEvenWithoutChange)
{
    const quint32 u = addUniverse(universe(-1, Dmx0, {rec(0, 0)}));
    m_cache->flushChanges();
    m_emitted.patch.clear();
    m_cache->refreshUniverses({u});
    ASSERT_EQ(m_emitted.patch.size(), 1u);
    EXPECT_EQ(m_emitted.patch[0].first, PatchCache::IdSet{u});
    EXPECT_TRUE(m_emitted.patch[0].second.empty());
}

TEST_F(PatchCacheTest, ProxyWnfUniversesCountForTheKvdUnlessExt)
{
    const quint32 wnf = addController(Controller(Patch::ControllerWnf));
    Controller kvdObject(Patch::ControllerKvd);
    kvdObject.setProxyWnf(qint32(wnf));
    const quint32 kvd = addController(kvdObject);
    // Without a DMX universe 0 on the WNF there is no link.
    EXPECT_TRUE(m_cache->proxyLinks().empty());
    const quint32 own = addUniverse(universe(qint32(kvd), {Patch::ProtocolDmx, 1, 0}, {rec(0, 0)}));
    const quint32 carried = addUniverse(universe(qint32(wnf), Dmx0, {rec(4, 0)}));
    ASSERT_EQ(m_cache->proxyLinks().size(), 1u);
    EXPECT_EQ(m_cache->proxyLinks().begin()->second.universeId, qint32(carried));
    (void)own;
    {
        auto kvdMask = m_cache->controllerElementMask(kvd);
        auto wnfMask = m_cache->controllerElementMask(wnf);
        EXPECT_TRUE(kvdMask->test(std::size_t(m_elements[0])));
        EXPECT_TRUE(kvdMask->test(std::size_t(m_elements[4])));
        EXPECT_FALSE(wnfMask->test(std::size_t(m_elements[4])));
    }
    editController(wnf, [](Controller& c) { c.setExt(true); });
    {
        auto wnfMask = m_cache->controllerElementMask(wnf);
        EXPECT_TRUE(wnfMask->test(std::size_t(m_elements[4])));
        // Asking again for an unchanged controller recomputes nothing.
        EXPECT_FALSE(m_cache->isStale(wnf));
    }
    editController(kvd, [](Controller& c) { c.setProxyWnf(-1); });
    EXPECT_TRUE(m_cache->proxyLinks().empty());
    {
        auto kvdMask = m_cache->controllerElementMask(kvd);
        EXPECT_FALSE(kvdMask->test(std::size_t(m_elements[4])));
    }
    EXPECT_EQ(compareWithRebuild(), "");
}

TEST_F(PatchCacheTest, TargetMapsFollowTheGeneration)
{
    const quint32 c = addController(Controller(Patch::ControllerKvd));
    const quint32 u1 = addUniverse(universe(qint32(c), Dmx0, {rec(0, 0), rec(1, 3)}));
    const quint32 u2 = addUniverse(universe(qint32(c), {Patch::ProtocolDmx, 1, 0}, {rec(0, 100), rec(5, 0)}));
    BuildTargetOutput out;
    out.setOutput(u1, 7);
    out.setOutput(u2, 8);
    const std::set<FixOrGroupKey> keys{FixOrGroupKey::fixture(quint16(m_fixtures[0])),
                                       FixOrGroupKey::element(quint16(m_elements[5]))};
    m_cache->updateTargetMap(3, out, keys, 1);
    {
        auto map = m_cache->targetMap(3);
        EXPECT_EQ(map->generation, 1);
        EXPECT_EQ(map->sourceRank, 4094);
        ASSERT_EQ(map->channels.size(), 3u);
        // Patched twice: the first universe in ascending order wins.
        EXPECT_EQ(map->channels.at(quint32(m_elements[0])), (PatchCache::TargetChannel{7, 0, 3}));
        EXPECT_EQ(map->channels.at(quint32(m_elements[5])), (PatchCache::TargetChannel{8, 0, 3}));
    }
    // Same generation: the map is kept even though the patch changed.
    editUniverse(u1, [](Universe& x) { x.setPatchRecords({}); });
    m_cache->updateTargetMap(3, out, keys, 1);
    EXPECT_EQ(m_cache->targetMap(3)->channels.size(), 3u);
    m_cache->updateTargetMap(3, out, keys, 2);
    EXPECT_EQ(m_cache->targetMap(3)->channels.at(quint32(m_elements[0])), (PatchCache::TargetChannel{8, 100, 3}));
    auto none = m_cache->targetMap(99);
    EXPECT_EQ(none->generation, 0);
    EXPECT_TRUE(none->channels.empty());
}

TEST_F(PatchCacheTest, DviMatricesEnterTheMaskAndTheCount)
{
    PixelMatrix matrix;
    PixmatFixtureInfo item;
    item.fixtureId = m_fixtures[3];
    matrix.addItem(item);
    const quint32 m = add(PixelMatrix::ArrayId, matrix);
    Controller x(Patch::ControllerKvdX);
    x.setDviPixelMatrixId(qint32(m));
    const quint32 c = addController(x);
    addUniverse(universe(qint32(c), Dmx0, {rec(12, 0), rec(0, 3)}));
    {
        auto mask = m_cache->controllerElementMask(c);
        for (int i = 12; i < 16; ++i)
            EXPECT_TRUE(mask->test(std::size_t(m_elements[std::size_t(i)]))) << i;
        EXPECT_TRUE(mask->test(std::size_t(m_elements[0])));
    }
    PatchCache::instance().rebuild();
    // Elements 12 and 0 on DMX (3 channels each), elements 13-15 only on DVI (3 each).
    ControllerChannelCounter counter{qint32(c)};
    EXPECT_EQ(counter.total, 6u + 9u);
    PatchCache::instance().clear();
    EXPECT_EQ(compareWithRebuild(), "");
}

// Random commits of universes, records and controllers: the cache kept from the change signals
// must equal a cache rebuilt from the committed project after every commit.
TEST_F(PatchCacheTest, IncrementalCacheEqualsRebuildOverRandomCommits)
{
    const int sequences = 2000;
    const int commitsPerSequence = 8;
    std::vector<quint32> controllers;
    controllers.push_back(addController(Controller(Patch::ControllerKvd)));
    controllers.push_back(addController(Controller(Patch::ControllerKvd)));
    controllers.push_back(addController(Controller(Patch::ControllerWnf)));
    controllers.push_back(addController(Controller(Patch::ControllerWnf)));
    Controller qmz(Patch::ControllerQmz);
    qmz.setDviLayoutId(7);
    controllers.push_back(addController(qmz));
    controllers.push_back(addController(Controller(Patch::ControllerQmzPlus)));

    std::mt19937 rng(20261216);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const auto randomController = [&]() { return pick(5) == 0 ? -1 : qint32(controllers[std::size_t(pick(6))]); };
    const auto randomKey = [&]() {
        return UniverseKey{pick(3) == 0 ? quint16(Patch::ProtocolArtNet) : quint16(Patch::ProtocolDmx), quint32(pick(3)), 0};
    };
    const auto randomRecords = [&](Universe& u) {
        for (int i = pick(4); i > 0; --i)
            u.addPatchRecord({m_elements[std::size_t(pick(int(m_elements.size())))], quint32(pick(2)),
                              quint16(pick(4) * 3), quint16(1 + pick(3))});
        for (int i = pick(3) == 0 ? pick(3) : 0; i > 0; --i)
            u.addQmzPatchRecord({pick(4), quint64(pick(2)), quint16(pick(4) * 3), 3});
    };
    std::vector<quint32> universes;

    for (int s = 0; s < sequences; ++s) {
        for (int step = 0; step < commitsPerSequence; ++step) {
            Archive::EditTransaction t;
            for (int op = 1 + pick(2); op > 0; --op) {
                const int what = universes.empty() ? 0 : pick(9);
                if (what == 0 && universes.size() < 30) {
                    Universe u(1, randomKey(), randomController());
                    randomRecords(u);
                    Archive::ObjectPtr p(new Universe(u));
                    Archive::ObjectId id = Archive::INVALID_OBJECT;
                    Archive::addObject(Universe::ArrayId, id, p);
                    universes.push_back(id);
                } else if (what == 1 && !universes.empty()) {
                    const std::size_t i = std::size_t(pick(int(universes.size())));
                    Archive::removeObject(Universe::ArrayId, Archive::getObjectInContext(Universe::ArrayId, universes[i]));
                    universes.erase(universes.begin() + std::ptrdiff_t(i));
                } else if (what <= 3 && !universes.empty()) {
                    Universe* u = Archive::editObject(Universe::ArrayId, universes[std::size_t(pick(int(universes.size())))])
                                      .as<Universe>();
                    if (pick(2) == 0) {
                        u->setPatchRecords({});
                        u->setQmzPatchRecords({});
                    }
                    randomRecords(*u);
                    if (!u->fixtureRecords().empty() && pick(2) == 0)
                        u->removePatchRecord(*u->fixtureRecords().begin());
                } else if (what == 4 && !universes.empty()) {
                    Archive::editObject(Universe::ArrayId, universes[std::size_t(pick(int(universes.size())))])
                        .as<Universe>()
                        ->setControllerId(randomController());
                } else if (what == 5 && !universes.empty()) {
                    Archive::editObject(Universe::ArrayId, universes[std::size_t(pick(int(universes.size())))])
                        .as<Universe>()
                        ->setKey(randomKey());
                } else if (what == 6) {
                    // A KVD takes a WNF as proxy, or gives it up.
                    Controller* kvd = Archive::editObject(Controller::ArrayId, controllers[std::size_t(pick(2))]).as<Controller>();
                    kvd->setProxyWnf(pick(3) == 0 ? -1 : qint32(controllers[std::size_t(2 + pick(2))]));
                } else if (what == 7) {
                    Archive::editObject(Controller::ArrayId, controllers[std::size_t(2 + pick(2))])
                        .as<Controller>()
                        ->setExt(pick(2) == 0);
                } else {
                    Archive::editObject(Controller::ArrayId, controllers[std::size_t(4 + pick(2))])
                        .as<Controller>()
                        ->setDviLayoutId(pick(3) == 0 ? -1 : pick(3));
                }
            }
            t.commit();
            m_cache->flushChanges();
            // Ask for some masks between commits so that stale marks matter.
            for (int k = pick(3); k > 0; --k)
                m_cache->controllerElementMask(controllers[std::size_t(pick(6))]);
            const std::string diff = compareWithRebuild();
            ASSERT_EQ(diff, "") << "sequence " << s << " commit " << step;
        }
        // Start the next sequence from an empty patch now and then, so sequences also begin fresh.
        if (s % 50 == 49) {
            Archive::EditTransaction t;
            for (quint32 u : universes)
                Archive::removeObject(Universe::ArrayId, Archive::getObjectInContext(Universe::ArrayId, u));
            t.commit();
            universes.clear();
            ASSERT_TRUE(m_cache->entries().empty());
        }
    }
}

// Build threads read masks and channel maps while the GUI thread commits: every read sees a
// consistent cache, and nothing deadlocks.
TEST_F(PatchCacheTest, BuildThreadsReadWhileCommitsUpdate)
{
    const quint32 c = addController(Controller(Patch::ControllerKvd));
    const quint32 u = addUniverse(universe(qint32(c), Dmx0, {rec(0, 0)}));
    BuildTargetOutput out;
    out.setOutput(u, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            while (!stop.load()) {
                {
                    auto mask = m_cache->controllerElementMask(c);
                    // Element 0 is patched throughout.
                    if (!mask->test(std::size_t(m_elements[0])))
                        ADD_FAILURE() << "element 0 missing from the mask";
                }
                auto map = m_cache->targetMap(w);
                (void)map->channels.size();
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        editUniverse(u, [&](Universe& x) {
            x.setPatchRecords({rec(0, 0), rec(1 + i % 10, quint16(3 + i % 7))});
        });
        m_cache->updateTargetMap(i % 4, out, {FixOrGroupKey::fixture(quint16(m_fixtures[0]))}, i);
        m_cache->flushChanges();
    }
    while (reads.load() < 100)
        std::this_thread::yield();
    stop.store(true);
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(compareWithRebuild(), "");
}

} // namespace
