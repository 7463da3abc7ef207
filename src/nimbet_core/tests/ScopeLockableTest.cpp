#include "nimbet_core/ScopeLockable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Hooked : ScopeLockable {
    std::string events;
    void scopeLocked() override { events += 'L'; }
    void scopeUnlocked() override { events += 'U'; }
};

TEST(ScopeLockable, HooksRunAtTheOuterEdges)
{
    Hooked h;
    h.unlock();  // not locked: nothing
    EXPECT_EQ(h.events, "");
    {
        ScopeLock outer(h);
        {
            ScopeLock inner(h);
            EXPECT_EQ(h.lockCount(), 2);
        }
        EXPECT_TRUE(h.isScopeLocked());
        EXPECT_EQ(h.events, "L");
    }
    EXPECT_EQ(h.events, "LU");
    EXPECT_FALSE(h.isScopeLocked());
    h.unlock();
    EXPECT_EQ(h.events, "LU");
    EXPECT_EQ(h.lockCount(), 0);
}

} // namespace
