// The shown, in-use and disabled features of a real project, recomputed from the committed
// feature counts and stored states, and the listeners that watch them.

#include "appengine/GuiFeaturesManager.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "model/GuiFeatures.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Records, on each call, which watched features changed state since the last call.
class Watcher : public GuiFeatureListener {
public:
    explicit Watcher(GuiFeaturesManager* manager)
        : GuiFeatureListener(*manager), m_manager(*manager)
    {
    }
    std::vector<int> changes;
    int calls = 0;

    void guiFeaturesChanged() override
    {
        ++calls;
        for (int f = 0; f < GuiFeaturesManager::FeatureCount; ++f) {
            const auto now = m_manager.state(f);
            if (isWatching(f) && !(now == m_last[std::size_t(f)]))
                changes.push_back(f);
            m_last[std::size_t(f)] = now;
        }
    }

private:
    GuiFeaturesManager& m_manager;
    std::array<GuiFeaturesManager::FeatureState, 52> m_last{};
};

class FeatureManager : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        GuiFeatures states;
        for (int f = 0; f < GuiFeatures::FeatureCount; ++f)
            states.setFeatureState(f, GuiFeatures::Auto);
        add(0, states, 2);
    }
    void TearDown() override
    {
        manager.disconnectFromProject();
        UsageDatabase::TearDown();
    }
    static void setState(int feature, GuiFeatures::State state)
    {
        edit([&] { Archive::editObject(0, 2).as<GuiFeatures>()->setFeatureState(feature, state); });
    }

    GuiFeaturesManager manager;
};

TEST_F(FeatureManager, ShownInUseAndDisabled)
{
    manager.connectToProject();
    using S = GuiFeaturesManager::FeatureState;
    const struct {
        const char* name;
        std::function<void()> change;
        int feature;
        S expected;
    } cases[] = {
        {"nothing offers it", [] {}, 5, {false, false, false}},
        {"offered", [] { UsageTracker::addGuiFeatureHint(5); }, 5, {true, false, false}},
        {"offered but disabled", [] { setState(5, GuiFeatures::Disabled); }, 5, {false, false, true}},
        {"in use though disabled", [] { UsageTracker::addGuiFeatureUse(5); }, 5, {true, true, true}},
        {"enabled", [] { setState(7, GuiFeatures::Enabled); }, 7, {true, false, false}},
        {"proxy with its own hint only", [] { UsageTracker::addGuiFeatureHint(22); }, 22, {false, false, false}},
        {"proxy with one capability", [] { UsageTracker::addGuiFeatureHint(53); }, 22, {false, false, false}},
        {"proxy with both capabilities", [] { UsageTracker::addGuiFeatureHint(54); }, 22, {true, false, false}},
        {"proxy capability gone", [] { UsageTracker::removeGuiFeatureHint(53); }, 22, {false, false, false}},
    };
    for (const auto& c : cases) {
        c.change(); // each commits; the manager follows the commit
        EXPECT_EQ(manager.state(c.feature), c.expected) << c.name;
    }
    EXPECT_EQ(manager.state(52), S{});
}

TEST_F(FeatureManager, ListenersHearOnlyTheirFeatures)
{
    Watcher watcher(&manager);
    watcher.watchFeature(29, true);
    watcher.watchFeature(99, true); // no such feature
    manager.connectToProject();
    EXPECT_TRUE(watcher.changes.empty());

    UsageTracker::addGuiFeatureUse(3);
    UsageTracker::addGuiFeatureUse(29);
    EXPECT_EQ(watcher.changes, std::vector<int>{29});
    EXPECT_TRUE(watcher.isFeatureEnabled(29));
    UsageTracker::addGuiFeatureUse(29); // a second use changes no state
    EXPECT_EQ(watcher.changes.size(), 1u);

    // A rolled-back edit commits nothing, so nothing changes.
    {
        Archive::EditTransaction t;
        UsageTracker::removeGuiFeatureUse(29);
        UsageTracker::removeGuiFeatureUse(29);
    }
    EXPECT_EQ(watcher.changes.size(), 1u);
    watcher.watchFeature(29, false);
    UsageTracker::removeGuiFeatureUse(29);
    UsageTracker::removeGuiFeatureUse(29);
    EXPECT_EQ(watcher.changes.size(), 1u);
    EXPECT_FALSE(watcher.isFeatureEnabled(29));

    manager.disconnectFromProject();
    EXPECT_FALSE(manager.isShown(3));
}

} // namespace

namespace {

// A project whose GuiFeatures holds entries only for the features the test names.
class FeatureStates : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        add(0, GuiFeatures(), 2);
        manager.connectToProject();
    }
    void TearDown() override
    {
        manager.disconnectFromProject();
        UsageDatabase::TearDown();
    }
    static void setState(int feature, GuiFeatures::State state)
    {
        edit([&] { Archive::editObject(0, 2).as<GuiFeatures>()->setFeatureState(feature, state); });
    }
    GuiFeaturesManager manager;
};

TEST_F(FeatureStates, DisabledIsOnOnlyWhileUsed)
{
    // A missing stored entry reads as Disabled, exactly like this one.
    const int bare = 9;
    setState(bare, GuiFeatures::Disabled);
    UsageTracker::addGuiFeatureHint(bare);
    EXPECT_FALSE(manager.isEnabled(bare)); // available, but Disabled
    EXPECT_FALSE(manager.isInUse(bare));
    EXPECT_TRUE(manager.isDisabled(bare));
    UsageTracker::addGuiFeatureUse(bare);
    EXPECT_TRUE(manager.isEnabled(bare) && manager.isInUse(bare) && manager.isDisabled(bare));
    EXPECT_EQ(GuiFeatures().getFeatureState(99), GuiFeatures::Disabled);
}

TEST_F(FeatureStates, AutoFollowsItsKeyWithOneCall)
{
    setState(11, GuiFeatures::Auto);
    Watcher watcher(&manager);
    watcher.watchFeature(11, true);
    watcher.watchFeature(12, true);
    EXPECT_FALSE(manager.isEnabled(11));
    UsageTracker::addGuiFeatureHint(11);
    EXPECT_TRUE(manager.isEnabled(11));
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.changes, std::vector<int>{11});

    // Enabled to Auto while still available changes no bit: nobody watching it is called.
    setState(11, GuiFeatures::Enabled);
    const int before = watcher.calls;
    setState(11, GuiFeatures::Auto);
    EXPECT_EQ(watcher.calls, before);
    EXPECT_TRUE(manager.isEnabled(11));
}

TEST_F(FeatureStates, ProxyNeedsBothKeys)
{
    setState(22, GuiFeatures::Auto);
    const struct {
        bool a, b, enabled;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}, {false, false, false}};
    bool haveA = false, haveB = false;
    for (const auto& c : cases) {
        if (c.a != haveA)
            c.a ? UsageTracker::addGuiFeatureHint(53) : UsageTracker::removeGuiFeatureHint(53);
        if (c.b != haveB)
            c.b ? UsageTracker::addGuiFeatureHint(54) : UsageTracker::removeGuiFeatureHint(54);
        haveA = c.a;
        haveB = c.b;
        EXPECT_EQ(manager.isEnabled(22), c.enabled) << c.a << c.b;
    }
}

TEST_F(FeatureStates, DeactivateClearsEverySetQuietly)
{
    setState(7, GuiFeatures::Enabled);
    Watcher watcher(&manager);
    watcher.watchAllFeatures(true);
    UsageTracker::addGuiFeatureUse(3);
    ASSERT_TRUE(manager.isEnabled(7) && manager.isInUse(3));
    const int calls = watcher.calls;
    manager.deactivate();
    EXPECT_EQ(watcher.calls, calls);
    for (int f = 0; f < GuiFeaturesManager::FeatureCount; ++f)
        EXPECT_FALSE(manager.isEnabled(f) || manager.isInUse(f) || manager.isDisabled(f)) << f;
    manager.activate();
    EXPECT_TRUE(manager.isEnabled(7));
}

TEST(GuiFeatureListeners, IdsAreReusedLowestFirstAndTheRegistryEnds)
{
    GuiFeaturesManager manager;
    std::vector<quint16> ids;
    int calls = 0;
    for (int i = 0; i < 40; ++i)
        ids.push_back(manager.addListener([&](void*, const quint64&) { ++calls; }, nullptr));
    EXPECT_EQ(ids.front(), 0);
    EXPECT_EQ(ids.back(), 39); // grew past the first 32
    manager.removeListener(5);
    manager.removeListener(3);
    manager.removeListener(3); // twice: nothing
    EXPECT_EQ(manager.addListener([](void*, const quint64&) {}, nullptr), 3);
    EXPECT_EQ(manager.addListener([](void*, const quint64&) {}, nullptr), 5);

    // Every id taken: the next one fails and its removal does nothing.
    while (manager.listenerCount() < 0xFFFF)
        ASSERT_NE(manager.addListener([](void*, const quint64&) {}, nullptr), GuiFeaturesManager::NoListener);
    EXPECT_EQ(manager.addListener([](void*, const quint64&) {}, nullptr), GuiFeaturesManager::NoListener);
    manager.removeListener(GuiFeaturesManager::NoListener);
    EXPECT_EQ(manager.listenerCount(), 0xFFFF);
}

TEST(GuiFeatureListeners, WatchNothingNeverCalled)
{
    GuiFeaturesManager manager;
    GuiFeatures states;
    for (int f = 0; f < GuiFeatures::FeatureCount; ++f)
        states.setFeatureState(f, GuiFeatures::Enabled);
    Watcher none(&manager), all(&manager);
    all.watchAllFeatures(true);
    manager.recompute(states);
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(all.calls, 1);
    EXPECT_EQ(all.changes.size(), std::size_t(GuiFeaturesManager::FeatureCount));
}

} // namespace
