// Group faders on an activated engine: their timing, the elements they master, wildcard keys and
// the change event the application receives.

#include "playback/tests/EngineProjectSupport.h"

#include "model/fixtures/Fixture.h"

#include <QtCore/QCoreApplication>

using namespace EngineTest;

namespace {

constexpr qint32 Full = 0x10000;

// Collects the group fader change events posted to the application.
class EventCatcher : public QObject {
public:
    EventCatcher()
    {
        // Events that earlier tests left in the queue are not this test's.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), GroupFaderChangeEvent::type());
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == GroupFaderChangeEvent::type()) {
            const auto* e = static_cast<GroupFaderChangeEvent*>(event);
            std::vector<std::size_t> groups;
            for (auto b = e->groups.find_first(); b != e->groups.npos; b = e->groups.find_next(b))
                groups.push_back(b);
            events.push_back(groups);
            EXPECT_EQ(e->bitCount, qint64(e->groups.size()));
            EXPECT_EQ(e->flag, 1);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    std::vector<std::vector<std::size_t>> take()
    {
        QCoreApplication::sendPostedEvents();
        auto out = std::move(events);
        events.clear();
        return out;
    }
    std::vector<std::vector<std::size_t>> events;
};

class GroupFaders : public EngineProjectTest {
protected:
    void SetUp() override
    {
        EngineProjectTest::SetUp();
        const quint32 model = addModel(ModelTest::barModel(2));
        fixture = addFixture(model);
        addGroupOf(1000, {}); // group 0 is the project's own list
        addGroupOf(1001, {}); // group 1 also masters the composition elements
        group = addGroupOf(3, {fixture});
        compositionA = quint8(addController(4));
        compositionB = quint8(addController(5));
        engine.activate(QStringLiteral("/p"));
    }
    qint32 level() { return engine.groupFader(key())->currentLevel(); }
    GroupFaderKey key() const { return GroupFaderKey::group(quint16(group)); }

    quint32 fixture = 0;
    quint32 group = 0;
    quint8 compositionA = 0;
    quint8 compositionB = 0;
};

} // namespace

TEST_F(GroupFaders, FadesAfterItsDelayAndMastersTheGroupsElements)
{
    const qint64 t = 1000;
    engine.setGroupFader(key(), t, Full / 2, 200, 100);
    for (PlayFixElement* element : engine.playFixElements())
        ASSERT_EQ(element->masters().size(), 1u);
    EXPECT_EQ(engine.groupFader(key())->userCount, 2);

    struct Step {
        qint64 at;
        qint32 level;
    };
    // Until T + 100 the start level, at T + 200 three quarters, from T + 300 the target.
    for (const Step& step : {Step{t, Full}, Step{t + 99, Full}, Step{t + 100, Full}, Step{t + 200, 0xC000},
                             Step{t + 250, 0xA000}, Step{t + 300, Full / 2}, Step{t + 400, Full / 2}}) {
        engine.tickGroupFaders(step.at);
        EXPECT_EQ(level(), step.level) << "at " << step.at;
    }
    for (PlayFixElement* element : engine.playFixElements())
        EXPECT_EQ(element->applyMasters(0x10000), Full / 2);
    EXPECT_EQ(engine.groupFaderPercent(key()), 50);
}

TEST_F(GroupFaders, BackAtFullTheFaderGoesAndTheApplicationIsTold)
{
    EventCatcher catcher;
    engine.setGroupFader(key(), 0, Full / 4, 0, 0);
    engine.tickGroupFaders(1);
    EXPECT_EQ(catcher.take(), (std::vector<std::vector<std::size_t>>{{group}}));

    engine.setGroupFader(key(), 1, Full, 0, 0);
    engine.tickGroupFaders(2);
    EXPECT_FALSE(engine.groupFader(key()));
    EXPECT_EQ(catcher.take(), (std::vector<std::vector<std::size_t>>{{group}}));
    for (PlayFixElement* element : engine.playFixElements())
        EXPECT_TRUE(element->masters().empty());
    EXPECT_EQ(engine.groupFaderPercent(key()), 100);

    // A content-target fader changes without an event.
    engine.setGroupFader(GroupFaderKey::contentTarget(0, 2), 2, 0, 0, 0);
    engine.tickGroupFaders(3);
    EXPECT_TRUE(catcher.take().empty());
}

TEST_F(GroupFaders, IncreaseAndDecrease)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        std::optional<qint32> target;
    };
    const GroupFaderKey k = key();
    const std::vector<Case> cases = {
        {"increase without fader", [&] { engine.increaseGroupFader(k, 0, Full / 4, 0, 0); }, std::nullopt},
        {"decrease without fader", [&] { engine.decreaseGroupFader(k, 0, Full / 4, 0, 0); }, 0xC000},
        {"decrease below zero",
         [&] {
             engine.setGroupFader(k, 0, Full / 4, 0, 0);
             engine.decreaseGroupFader(k, 0, Full / 2, 0, 0);
         },
         0},
        {"decrease a missing fader beyond full", [&] { engine.decreaseGroupFader(k, 0, 2 * Full, 0, 0); }, 0},
        {"increase stops at full",
         [&] {
             engine.setGroupFader(k, 0, Full / 2, 0, 0);
             engine.increaseGroupFader(k, 0, Full, 0, 0);
         },
         Full},
    };
    for (const Case& c : cases) {
        engine.clearElementState();
        c.steps();
        const auto fader = engine.groupFader(k);
        ASSERT_EQ(fader.has_value(), c.target.has_value()) << c.name;
        if (fader) {
            EXPECT_EQ(fader->targetLevel, *c.target) << c.name;
        }
    }
}

TEST_F(GroupFaders, WildcardKeysExpandOverElementsAndTargets)
{
    engine.setGroupFader(GroupFaderKey::contentTarget(GroupFaderKey::EveryElement, GroupFaderKey::EveryTarget), 0,
                         Full / 2, 0, 0);
    // Two composition elements with targets 0, 2 and 5 each.
    EXPECT_EQ(engine.groupFaderCount(), 6u);
    for (quint8 element : {compositionA, compositionB})
        for (quint8 target : {0, 2, 5})
            EXPECT_TRUE(engine.groupFader(GroupFaderKey::contentTarget(element, target))) << int(element) << int(target);
    auto* composition = static_cast<RecordingComposition*>(engine.compositionElements().find(compositionA));
    EXPECT_EQ(composition->links.size(), 3u);
    EXPECT_EQ(PlaybackAPI::faderComposition(GroupFaderKey::contentTarget(254, 1)), -2);
    EXPECT_EQ(PlaybackAPI::faderComposition(GroupFaderKey::contentTarget(3, 1)), 3);
    EXPECT_EQ(PlaybackAPI::faderComposition(key()), -1);
    EXPECT_EQ(GroupFaderKey{0x77}.text(), QStringLiteral("Invalid GroupFaderKey"));

    // Group 1 masters every composition element as a whole.
    engine.setGroupFader(GroupFaderKey::group(1), 0, Full / 2, 0, 0);
    EXPECT_EQ(composition->links.size(), 4u);
    EXPECT_EQ(composition->links.back().second, GroupFaderKey::EveryTarget);
}

TEST_F(GroupFaders, UnknownTargetsAndFutureStarts)
{
    // A space, an unknown group and an unknown composition element: the faders exist and fade.
    for (GroupFaderKey k : {GroupFaderKey::space(4), GroupFaderKey::group(999), GroupFaderKey::contentTarget(30, 1)}) {
        engine.setGroupFader(k, 500, 0, 100, 0);
        engine.tickGroupFaders(400); // the start lies ahead: the start level holds
        EXPECT_EQ(engine.groupFader(k)->currentLevel(), Full);
        engine.tickGroupFaders(550);
        EXPECT_EQ(engine.groupFaderPercent(k), 50);
    }
}

TEST_F(GroupFaders, ResetDropsEveryFader)
{
    engine.setGroupFader(key(), 0, 0, 0, 0);
    engine.setGroupFader(GroupFaderKey::contentTarget(compositionA, 0), 0, 0, 0, 0);
    engine.resetPlaybacks();
    EXPECT_EQ(engine.groupFaderCount(), 0u);
    for (PlayFixElement* element : engine.playFixElements())
        EXPECT_TRUE(element->masters().empty());
}
