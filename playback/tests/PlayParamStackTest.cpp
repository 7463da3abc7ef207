// Stack operations of a parameter that act on one element of a playback: releasing one element
// number, and moving a playback's element after a priority change.

#include "PlayElTestSupport.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct Stack : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, 0};
    PlayFixElement element;

    PlayParam& makeParam()
    {
        element.initialise(5, model({{FunctionKind::Pan}}), 0, {});
        element.setCurves(engine.curves());
        return *element.params().begin()->second;
    }
    void refresh(qint32 time)
    {
        a.time = b.time = time;
        element.refresh();
    }
};

TEST_F(Stack, ReleasingOneElementNumberLeavesTheOthers)
{
    PlayParam& p = makeParam();
    add(p, level(b, p, 30, 0, 0, 1));
    add(p, level(a, p, 10, 0, 0, 1));
    add(p, level(a, p, 20, 0, 0, 2));
    // Nothing contributed yet: the element cannot fade, it is ended and kept.
    p.releasePlayEl(a, 0, 1, 100);
    ASSERT_EQ(p.playEls().size(), 3u);
    for (const auto& el : p.playEls()) {
        const bool released = &el->playback() == &a && el->elementId() == 1;
        EXPECT_EQ(el->state(), released ? PlayEl::Ended : PlayEl::Normal) << el->elementId();
    }
    refresh(0);
    EXPECT_EQ(p.output, 20);
    // A contributing element fades back to the level below it.
    p.releasePlayEl(a, 10, 2, 100);
    refresh(60);
    EXPECT_EQ(p.output, 25);
    refresh(111);
    EXPECT_EQ(p.output, 30);
    EXPECT_EQ(p.topPlayback, &b);
}

TEST_F(Stack, APriorityChangeMovesOnlyThePlaybacksFirstElement)
{
    PlayParam& p = makeParam();
    add(p, level(a, p, 10, 0, 0, 1));
    add(p, level(a, p, 20, 0, 0, 2));
    add(p, level(b, p, 30, 0, 0, 1));
    ASSERT_EQ(&p.playEls()[0]->playback(), &b);
    a.settings.priority = 3;
    p.reorderPlayback(a);
    ASSERT_EQ(p.playEls().size(), 3u);
    EXPECT_EQ(&p.playEls()[0]->playback(), &a);
    EXPECT_EQ(&p.playEls()[1]->playback(), &b);
    EXPECT_EQ(&p.playEls()[2]->playback(), &a);
    // A playback without elements here changes nothing.
    TestPlayback other{engine, 3, 9};
    p.reorderPlayback(other);
    EXPECT_EQ(&p.playEls()[0]->playback(), &a);
}

} // namespace
