// The shown, in-use and disabled features of a real project, recomputed from the committed
// feature counts and stored states, and the listeners that watch them.

#include "appengine/GuiFeaturesManager.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "model/GuiFeatures.h"

#include <gtest/gtest.h>

namespace {

class Watcher : public GuiFeatureListener {
public:
    using GuiFeatureListener::GuiFeatureListener;
    std::vector<int> changes;

protected:
    void guiFeatureChanged(int feature) override { changes.push_back(feature); }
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
