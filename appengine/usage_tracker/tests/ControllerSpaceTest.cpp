// Controllers by number, serial, layout, screen and proxy, their cached channel counts, and the
// layouts and space tree, in a real project database with edits committed and rolled back.

#include "UsageTestSupport.h"

#include "model/Layout.h"
#include "model/ProjectSettings.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;

qint32 featureUses(qint32 feature)
{
    return UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(feature);
}

class ControllerIndex : public UsageDatabase {};

TEST_F(ControllerIndex, NumbersAndSerialsPerReplication)
{
    edit([] {
        UsageTracker::recordControllerNumber(12, 3);
        UsageTracker::recordControllerNumber(12, 4); // number taken: nothing
        UsageTracker::recordControllerSerial(3, 0, 3, "S-1");
        UsageTracker::recordControllerSerial(3, 1, 3, "S-2");
        UsageTracker::recordControllerSerial(4, 0, 3, "S-1"); // the first entry wins
        UsageTracker::recordControllerSerial(4, 0, 1, "S-1"); // another type: its own key
        UsageTracker::recordControllerSerial(4, 1, 1, "");    // empty: no entry
    });
    EXPECT_EQ(UsageTracker::controllerWithNumber(12), 3);
    EXPECT_EQ(UsageTracker::controllerNumber(3), 12);
    EXPECT_EQ(UsageTracker::controllerNumber(4), -1);
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "S-1"), 3ull);
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "S-2"), 3ull | (1ull << 32));
    EXPECT_EQ(UsageTracker::controllerWithSerial(1, "S-1"), 4ull);
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "s-1"), ~0ull); // case-sensitive
    EXPECT_EQ(UsageTracker::committedRecord<ControllerUsage>()->serials.size(), 3u);

    EXPECT_TRUE(UsageTracker::isProjectController(NodeKey::controller(3, "S-2")));
    EXPECT_FALSE(UsageTracker::isProjectController(NodeKey::device(3, "S-2")));
    EXPECT_FALSE(UsageTracker::isProjectController(NodeKey::controller(3, "S-9")));
    edit([] { UsageTracker::recordControllerSerial(5, 0, 11, "X-1"); });
    EXPECT_FALSE(UsageTracker::isProjectController(NodeKey::controller(11, "X-1"))); // not a network controller

    // Forgetting one replication keeps the others; -1 forgets them all.
    edit([] { UsageTracker::forgetControllerSerials(3, 1); });
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "S-2"), ~0ull);
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "S-1"), 3ull);
    edit([] {
        UsageTracker::forgetControllerSerials(3, -1);
        UsageTracker::forgetControllerNumber(3);
    });
    EXPECT_EQ(UsageTracker::controllerWithSerial(3, "S-1"), ~0ull);
    EXPECT_EQ(UsageTracker::controllerWithSerial(1, "S-1"), 4ull);
    EXPECT_EQ(UsageTracker::controllerWithNumber(12), -1);
}

TEST_F(ControllerIndex, LayoutsScreensAndProxies)
{
    edit([] {
        UsageTracker::setLayoutController(6, 2);
        UsageTracker::setInterfaceShownByController(9, 1, true);
        UsageTracker::setInterfaceShownByController(9, 4, true);
        UsageTracker::setInterfaceShownByController(10, 1, false);
    });
    EXPECT_EQ(UsageTracker::controllerOfLayout(6), 2);
    EXPECT_TRUE(UsageTracker::isControllerLayout(6));
    EXPECT_EQ(UsageTracker::layoutSelectionKind(6), 98);
    EXPECT_EQ(UsageTracker::layoutSelectionKind(7), 4);
    EXPECT_EQ(UsageTracker::layoutSelectionKind(-1), 4);
    EXPECT_EQ(*UsageTracker::controllersShowingInterface(9), (Usage::IdSet{1, 4}));
    EXPECT_TRUE(UsageTracker::controllersShowingInterface(10).empty());
    EXPECT_TRUE(UsageTracker::committedRecord<ControllerUsage>()->interfaceScreens.contains(10));
    EXPECT_TRUE(UsageTracker::isInterfaceShownByController(9, 4));
    edit([] { UsageTracker::forgetLayoutController(6); });
    EXPECT_EQ(UsageTracker::controllerOfLayout(6), -1);

    // Each recorded pair counts one use; a colliding or out-of-range pair records and counts
    // nothing, so forgetting the pairs takes the count back to 0.
    edit([] {
        UsageTracker::recordDmxProxy(1, 3);
        UsageTracker::recordDmxProxy(2, 3);  // 3 is proxied already
        UsageTracker::recordDmxProxy(1, 5);  // 1 proxies already
        UsageTracker::recordDmxProxy(2, 40); // no controller id
        EXPECT_EQ(UsageTracker::controllerIndexLookup(3, true), 1);
        EXPECT_EQ(UsageTracker::controllerIndexLookup(3, false), -1); // not committed yet
    });
    EXPECT_EQ(featureUses(22), 1);
    EXPECT_EQ(UsageTracker::controllerIndexLookup(3, false), 1);
    EXPECT_TRUE(UsageTracker::proxiedControllers()->test(3));
    EXPECT_EQ(UsageTracker::proxiedControllers()->count(), 1u);
    edit([] {
        UsageTracker::forgetDmxProxy(2);
        UsageTracker::forgetDmxProxy(1);
    });
    EXPECT_EQ(featureUses(22), 0);
    EXPECT_TRUE(UsageTracker::proxiedControllers()->none());
    EXPECT_EQ(UsageTracker::controllerIndexLookup(3, false), -1);
}

TEST_F(ControllerIndex, ChannelCountsAreCachedOutsideEditsOnly)
{
    const quint32 c = add(Controller::ArrayId, Controller(ControllerTypes::Kvd));
    EXPECT_EQ(UsageTracker::controllerChannelCount(-1), 0);
    EXPECT_EQ(UsageTracker::controllerChannelCount(c + 1), 0);
    auto cached = [&] { return UsageTracker::committedRecord<ControllerUsage>()->channelCounts; };

    // Inside a command's edit the count is answered and not stored, even on commit.
    edit([&] { EXPECT_EQ(UsageTracker::controllerChannelCount(qint32(c)), 0); });
    EXPECT_TRUE(cached().empty());
    // Outside an edit it is stored.
    EXPECT_EQ(UsageTracker::controllerChannelCount(qint32(c)), 0);
    EXPECT_EQ(cached().at(qint32(c)), std::make_pair(0, false));

    // A fresh entry is answered from the cache; a stale one is computed again.
    edit([&] { UsageTracker::editRecord<ControllerUsage>()->channelCounts[qint32(c)] = {700, false}; });
    EXPECT_EQ(UsageTracker::controllerChannelCount(qint32(c)), 700);
    edit([&] {
        UsageTracker::markControllerChannelsStale(qint32(c));
        UsageTracker::markControllerChannelsStale(30); // no entry: none made
    });
    EXPECT_EQ(cached().size(), 1u);
    EXPECT_EQ(UsageTracker::controllerChannelCount(qint32(c)), 0);
    EXPECT_EQ(cached().at(qint32(c)), std::make_pair(0, false));

    // Ids are reused: filing or forgetting a controller makes its cached count stale.
    edit([&] { UsageTracker::editRecord<ControllerUsage>()->channelCounts[qint32(c)] = {700, false}; });
    edit([&] { UsageTracker::recordControllerNumber(5, qint32(c)); });
    EXPECT_TRUE(cached().at(qint32(c)).second);
    EXPECT_EQ(UsageTracker::controllerChannelCount(qint32(c)), 0);
    edit([&] { UsageTracker::editRecord<ControllerUsage>()->channelCounts[qint32(c)] = {700, false}; });
    edit([&] { UsageTracker::forgetControllerNumber(qint32(c)); });
    EXPECT_TRUE(cached().at(qint32(c)).second);
    Usage::Bits set(40);
    set.set(c);
    edit([&] { UsageTracker::markControllersChannelsStale(set); });
    EXPECT_TRUE(cached().at(qint32(c)).second);
}

TEST_F(ControllerIndex, ChannelCountsOfSeveralControllersAnswerInOrderAndFillTheCache)
{
    const quint32 a = add(Controller::ArrayId, Controller(ControllerTypes::Kvd));
    const quint32 b = add(Controller::ArrayId, Controller(ControllerTypes::Kvd));
    auto cached = [&] { return UsageTracker::committedRecord<ControllerUsage>()->channelCounts; };
    edit([&] { UsageTracker::editRecord<ControllerUsage>()->channelCounts[qint32(b)] = {700, false}; });

    // Unknown ids answer 0 and leave no entry; a fresh entry answers from the cache.
    EXPECT_EQ(UsageTracker::controllerChannelCounts({qint32(b), -1, qint32(a), qint32(b + 7)}),
              (std::vector<qint32>{700, 0, 0, 0}));
    EXPECT_EQ(cached().size(), 2u);
    EXPECT_EQ(cached().at(qint32(a)), std::make_pair(0, false));

    // Inside an edit nothing is stored.
    edit([&] { UsageTracker::markControllerChannelsStale(qint32(b)); });
    edit([&] { EXPECT_EQ(UsageTracker::controllerChannelCounts({qint32(b)}), std::vector<qint32>{0}); });
    EXPECT_TRUE(cached().at(qint32(b)).second);
    EXPECT_EQ(UsageTracker::controllerChannelCounts({qint32(b)}), std::vector<qint32>{0});
    EXPECT_EQ(cached().at(qint32(b)), std::make_pair(0, false));
}

TEST_F(ControllerIndex, FilingControllersCountsTheirFeatures)
{
    Controller kvd(ControllerTypes::Kvd);
    kvd.setUserNumber(1);
    kvd.setSerialNumber("K1");
    Controller wnf(ControllerTypes::Wnf);
    wnf.setUserNumber(2);
    wnf.setSerialNumber("W1");
    wnf.setDaliInterfaceId(4);
    Controller qmz(ControllerTypes::Qmz);
    qmz.setUserNumber(3);
    qmz.setDviLayoutId(8);
    ProjectReplication replication;
    add(ProjectReplication::ArrayId, replication, 0);
    const quint32 k = add(Controller::ArrayId, kvd);
    const quint32 w = add(Controller::ArrayId, wnf);
    kvd.objectId = k;
    kvd.setProxyWnf(w);
    const quint32 q = add(Controller::ArrayId, qmz);
    edit([&] {
        quint32 position = 0;
        for (quint32 id : {k, w, q}) {
            auto c = get<Controller>(Controller::ArrayId, id);
            Controller copy = id == k ? kvd : *c;
            copy.objectId = id;
            UsageTracker::fileController(copy, ++position);
        }
    });
    EXPECT_EQ(UsageTracker::controllerWithNumber(2), qint32(w));
    EXPECT_EQ(UsageTracker::controllerWithSerial(ControllerTypes::Kvd, "K1"), quint64(k));
    EXPECT_EQ(UsageTracker::controllerIndexLookup(qint32(w), false), qint32(k));
    EXPECT_EQ(UsageTracker::daliInterfaceOwner(4), (DaliInterfaceOwner{19, qint32(w), 0}));
    EXPECT_EQ(UsageTracker::controllerOfLayout(8), qint32(q));
    EXPECT_EQ(featureUses(48), 2); // three controllers
    EXPECT_EQ(featureUses(22), 1);
    EXPECT_EQ(featureUses(8), 1);
    EXPECT_EQ(featureUses(25), 1);
    EXPECT_TRUE(UsageTracker::hasGuiFeatureHint(54));
}

// ---- Layouts and spaces

class SpaceIndex : public UsageDatabase {
protected:
    // A space under a parent (-1 for a root space) with a type.
    quint32 addSpace(qint32 parent, quint8 type = 0, quint32 sampler = 0xFFFFFFFF)
    {
        Space s;
        s.setLocation(SpaceLocation{quint32(parent), {}});
        s.setSpaceMode(type);
        s.setSpaceReference(sampler);
        const quint32 id = add(45, s);
        edit([&] { UsageTracker::addSpace(*get<Space>(45, id)); });
        return id;
    }
    quint32 addInstance(quint32 fixture, quint32 space, quint32 wanted = Archive::INVALID_OBJECT)
    {
        FixtureInstance i;
        i.setFixtureId(fixture);
        i.setLocation(SpaceLocation{space, {}});
        const quint32 id = add(FixtureInstance::ArrayId, i, wanted);
        edit([&] { UsageTracker::addFixtureInstance(*instance(id)); });
        return id;
    }
    Archive::ConstObjectPtr<FixtureInstance> instance(quint32 id) { return get<FixtureInstance>(FixtureInstance::ArrayId, id); }

    static std::vector<quint32> bits(const Usage::Bits& b)
    {
        std::vector<quint32> out;
        for (auto i = b.find_first(); i != Usage::Bits::npos; i = b.find_next(i))
            out.push_back(quint32(i));
        return out;
    }
};

TEST_F(SpaceIndex, SubSpacesByDepthAndLayoutsOfSpaces)
{
    // root -> a -> b ; root -> t (type 1) -> u
    const quint32 root = addSpace(-1);
    const quint32 a = addSpace(qint32(root));
    const quint32 b = addSpace(qint32(a));
    const quint32 t = addSpace(qint32(root), 1, 17);
    const quint32 u = addSpace(qint32(t));
    EXPECT_EQ(bits(UsageTracker::subSpaces(qint32(root), 0)), (std::vector<quint32>{a, t}));
    EXPECT_EQ(bits(UsageTracker::subSpaces(qint32(root), 1)), (std::vector<quint32>{a, b, t, u}));
    EXPECT_EQ(bits(UsageTracker::subSpaces(qint32(root), 2)), (std::vector<quint32>{a, b}));
    EXPECT_EQ(bits(UsageTracker::subSpaces(-1, 1)), std::vector<quint32>{});
    Usage::Bits two(64);
    two.set(a);
    two.set(t);
    EXPECT_EQ(bits(UsageTracker::subSpacesOfSpaces(two)), (std::vector<quint32>{b, u}));
    EXPECT_EQ(UsageTracker::samplerUser(17), 45u | (quint64(t) << 32));

    Layout layout;
    layout.setSpaceNumber(root);
    const quint32 l = add(23, layout);
    edit([&] { UsageTracker::recordLayoutSpace(*get<Layout>(23, l)); });
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(b)), qint32(l));
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(root)), qint32(l));
    EXPECT_EQ(featureUses(33), 1);

    // Deleting the layout leaves its spaces without one; undoing the delete brings it back. A
    // delete that is rolled back changes nothing.
    {
        Archive::EditTransaction t;
        UsageTracker::forgetLayoutSpace(*get<Layout>(23, l));
        EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(b)), -1);
    }
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(b)), qint32(l));
    edit([&] { UsageTracker::forgetLayoutSpace(*get<Layout>(23, l)); });
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(b)), -1);
    EXPECT_EQ(UsageTracker::committedRecord<SpaceUsage>()->rootLayouts.at(qint32(root)), -1);
    EXPECT_EQ(featureUses(33), 0);
    edit([&] { UsageTracker::recordLayoutSpace(*get<Layout>(23, l)); });
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(u)), qint32(l));

    // A controller layout counts nothing and answers no layout for its spaces.
    Layout pixels;
    pixels.setSpaceNumber(addSpace(-1));
    const quint32 p = add(23, pixels);
    edit([&] {
        UsageTracker::setLayoutController(qint32(p), 2);
        UsageTracker::recordLayoutSpace(*get<Layout>(23, p));
    });
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(pixels.getSpaceNumber())), -1);
    EXPECT_EQ(featureUses(33), 1);

    // Removing a space takes it out of its parent and frees its sampler.
    edit([&] { UsageTracker::removeSpace(*get<Space>(45, t)); });
    EXPECT_EQ(bits(UsageTracker::subSpaces(qint32(root), 0)), (std::vector<quint32>{a}));
    EXPECT_EQ(UsageTracker::samplerUser(17), ~0ull);
}

TEST_F(SpaceIndex, DamagedParentCyclesEndTheWalks)
{
    // Two spaces that name each other as parent, and one that names itself.
    const quint32 x = addSpace(-1);
    const quint32 y = addSpace(qint32(x));
    const quint32 self = addSpace(-1);
    edit([&] {
        Space* sx = Archive::editObject(45, x).as<Space>();
        sx->setLocation(SpaceLocation{y, {}});
        UsageTracker::addSpace(*sx);
        Space* ss = Archive::editObject(45, self).as<Space>();
        ss->setLocation(SpaceLocation{self, {}});
        UsageTracker::addSpace(*ss);
        UsageTracker::editRecord<SpaceUsage>()->rootLayouts[qint32(x)] = 0;
    });
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(x)), -1);
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(y)), -1);
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(self)), -1);
    for (qint32 depth : {0, 1, 2}) {
        EXPECT_TRUE(UsageTracker::subSpaces(qint32(x), depth).none() || depth == 0) << depth;
        EXPECT_TRUE(UsageTracker::subSpaces(qint32(self), depth).none()) << depth;
    }
    EXPECT_TRUE(UsageTracker::fixturesInSpace(qint32(x), 1).none());
    // A parent that does not exist breaks the chain.
    const quint32 orphan = addSpace(50);
    EXPECT_EQ(UsageTracker::layoutOfSpace(qint32(orphan)), -1);
}

TEST_F(SpaceIndex, FixturesFollowTheirRemainingInstances)
{
    const quint32 root = addSpace(-1);
    const quint32 a = addSpace(qint32(root));
    const quint32 b = addSpace(qint32(root), 1);
    Layout layout;
    layout.setSpaceNumber(root);
    const quint32 l = add(23, layout);
    edit([&] { UsageTracker::recordLayoutSpace(*get<Layout>(23, l)); });

    const quint32 first = addInstance(7, a);
    const quint32 second = addInstance(7, b);
    const quint32 other = addInstance(8, b);
    EXPECT_EQ(UsageTracker::spaceOfFixture(7), qint32(a));
    EXPECT_EQ(UsageTracker::instanceCount(7), 2);
    EXPECT_EQ(bits(*UsageTracker::instancesInSpace(qint32(b))), (std::vector<quint32>{second, other}));
    EXPECT_EQ(bits(*UsageTracker::instancesOnLayout(qint32(l))), (std::vector<quint32>{first, second, other}));
    EXPECT_EQ(UsageTracker::layoutOfInstance(qint32(second)), qint32(l));
    EXPECT_EQ(UsageTracker::spaceOfObject(*instance(other)), qint32(l));
    EXPECT_EQ(bits(UsageTracker::fixturesInSpace(qint32(a), 0)), (std::vector<quint32>{7}));
    EXPECT_EQ(bits(UsageTracker::fixturesInSpace(qint32(root), 1)), (std::vector<quint32>{7, 8}));
    EXPECT_EQ(bits(UsageTracker::fixturesInSpace(qint32(root), 2)), (std::vector<quint32>{7})); // b has type 1
    Usage::Bits fixtures(60000), marked(60000);
    fixtures.set(7);
    fixtures.set(99);
    UsageTracker::markInstancesOfFixtures(fixtures, marked);
    EXPECT_EQ(bits(marked), (std::vector<quint32>{first, second}));

    // The fixture's space moves with the instance that places it, and then to the remaining one.
    edit([&] { UsageTracker::moveBetweenSpaces(4, first, qint32(a), qint32(root)); });
    EXPECT_EQ(UsageTracker::spaceOfFixture(7), qint32(root));
    EXPECT_TRUE(UsageTracker::instancesInSpace(qint32(a))->none());
    edit([&] {
        FixtureInstance moved = *instance(first); // a copy has no object id of its own
        moved.objectId = first;
        moved.setLocation(SpaceLocation{root, {}});
        UsageTracker::removeFixtureInstance(moved);
    });
    EXPECT_EQ(UsageTracker::spaceOfFixture(7), qint32(b));
    EXPECT_EQ(UsageTracker::instanceCount(7), 1);
    EXPECT_EQ(bits(UsageTracker::fixturesInSpace(qint32(root), 0)), std::vector<quint32>{});
    edit([&] {
        UsageTracker::removeFixtureInstance(*instance(second));
        UsageTracker::removeFixtureInstance(*instance(other));
    });
    EXPECT_EQ(UsageTracker::spaceOfFixture(7), -1);
    EXPECT_FALSE(UsageTracker::hasInstances(7));
    EXPECT_TRUE(UsageTracker::instancesOnLayout(qint32(l)).empty());
    EXPECT_TRUE(UsageTracker::committedRecord<SpaceUsage>()->fixturesBySpace.empty());

    // Instance ids past the array's capacity are not filed.
    edit([&] {
        FixtureInstance far;
        far.objectId = 60000;
        far.setFixtureId(9);
        UsageTracker::addFixtureInstance(far);
    });
    EXPECT_FALSE(UsageTracker::hasInstances(9));
    EXPECT_EQ(UsageTracker::spaceOfFixture(9), -1);
}

TEST_F(SpaceIndex, BackgroundElementsAndLayoutNumbers)
{
    edit([] {
        UsageTracker::recordBackgroundElement(3, 0, 0);
        UsageTracker::recordBackgroundElement(3, 23, 5); // the first owner stays
        UsageTracker::recordBackgroundElement(4, 23, 5);
        UsageTracker::editRecord<LayoutUsage>()->nextNumber.set(8);
        EXPECT_EQ(UsageTracker::takeNextLayoutNumber(), 8u);
        EXPECT_EQ(UsageTracker::takeNextLayoutNumber(), 9u);
    });
    EXPECT_EQ(UsageTracker::backgroundElementOwner(3), (Usage::ObjectRef{0, 0, 0}));
    EXPECT_EQ(UsageTracker::backgroundElementOwner(4), (Usage::ObjectRef{0, 23, 5}));
    edit([] { UsageTracker::forgetBackgroundElement(4); });
    EXPECT_EQ(UsageTracker::backgroundElementOwner(4), Usage::ObjectRef());
}

} // namespace
