#include "programming/FadeTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

struct CodeCase {
    qint32 time;
    quint16 code;
    quint32 decoded;
};

TEST(FadeTime, EncodesAndDecodesAtEveryRangeBoundary)
{
    const CodeCase cases[] = {
        {0, 0, 0},
        {200, 200, 200},
        {8190, 8190, 8190},
        {8191, 8191, 8191},
        {8192, 0x2000, 8190},
        {8199, 0x2000, 8190},
        {8200, 0x2001, 8200},
        {90109, 0x3FFF, 90100},
        {90110, 0x4000, 90090},
        {90189, 0x4000, 90090},
        {90190, 0x4001, 90190},
        {1728489, 0x7FFF, 1728390},
        {1728490, 0x8000, 1728090},
        {1729090, 0x8001, 1729090},
        {34496089, 0xFFFF, 0x7FFFu * 1000 + 1728090},
        {34496090, 0xFFFF, 0x7FFFu * 1000 + 1728090},
        {40000000, 0xFFFF, 0x7FFFu * 1000 + 1728090},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(fadeTimeToCode(c.time), c.code);
        EXPECT_EQ(fadeTimeFromCode(c.code), c.decoded);
    }
}

TEST(FadeTime, EveryCodeDecodesToATimeThatEncodesToTheSameTime)
{
    for (quint32 code = 0; code <= 0xFFFF; ++code) {
        const quint32 t = fadeTimeFromCode(quint16(code));
        ASSERT_EQ(fadeTimeFromCode(fadeTimeToCode(qint32(t))), t) << code;
    }
}

TEST(FadeTime, NegativeTimesPassTheirLowBits)
{
    EXPECT_EQ(fadeTimeToCode(-1), 0xFFFF);
    EXPECT_EQ(fadeTimeToCode(-2), 0xFFFE);
}

struct SkewCase {
    uint type;
    uint direction;
    uint position;
    uint targets;
    uint repeat;
    uint buddies;
    uint h;
    uint fade;
    int delay;
};

TEST(Skew, EachTypeAndDirectionGivesItsFadeAndDelay)
{
    const SkewCase cases[] = {
        // Snaps, forwards over 5: the last target waits the whole time and jumps.
        {1, 0, 4, 5, 1, 1, 1000, 0, 1000},
        {1, 0, 0, 5, 1, 1, 1000, 0, 0},
        {1, 0, 2, 5, 1, 1, 1000, 0, 500},
        {1, 0, 0, 1, 1, 1, 1000, 0, 0},
        // Individually: each target its share, one after the other.
        {2, 0, 3, 4, 1, 1, 1000, 250, 750},
        // Wave: quarter fades spread over the remaining three quarters.
        {3, 0, 2, 5, 1, 1, 1000, 250, 375},
        // Spread: half fades over the other half.
        {4, 0, 4, 5, 1, 1, 1001, 500, 500},
        // Staggered and multispeed.
        {5, 0, 1, 4, 1, 1, 1000, 750, 250},
        {6, 0, 1, 4, 1, 1, 1000, 750, 0},
        // Backwards turns the order round.
        {1, 1, 0, 5, 1, 1, 1000, 0, 1000},
        // In: the outer targets start first, the middle last (n = 5, half = 3).
        {1, 2, 0, 5, 1, 1, 1000, 0, 0},
        {1, 2, 4, 5, 1, 1, 1000, 0, 0},
        {1, 2, 2, 5, 1, 1, 1000, 0, 1000},
        {1, 2, 3, 5, 1, 1, 1000, 0, 500},
        // Out: the middle starts first.
        {1, 3, 2, 5, 1, 1, 1000, 0, 0},
        {1, 3, 0, 5, 1, 1, 1000, 0, 1000},
        // Buddies move together; repeat folds positions onto steps.
        {1, 0, 3, 6, 1, 2, 900, 0, 450},
        {1, 0, 5, 6, 3, 1, 1000, 0, 1000},
        {1, 0, 3, 6, 3, 1, 1000, 0, 0},
    };
    for (const SkewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " direction " << c.direction
                                        << " position " << c.position);
        uint fade = c.h;
        int delay = -7;
        computeSkew(c.type, c.direction, fade, delay, c.position, c.targets, {}, c.repeat, c.buddies);
        EXPECT_EQ(fade, c.fade);
        EXPECT_EQ(delay, c.delay);
    }
}

TEST(Skew, CasesThatWriteNothing)
{
    struct Case {
        uint type;
        uint direction;
        uint targets;
    } cases[] = {{0, 0, 5}, {7, 0, 5}, {1, 2, 2}, {1, 3, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        uint fade = 1234;
        int delay = 56;
        computeSkew(c.type, c.direction, fade, delay, 0, c.targets, {}, 1, 1);
        EXPECT_EQ(fade, 1234u);
        EXPECT_EQ(delay, 56);
    }
}

TEST(Skew, BuddiesOfZeroCountAsOne)
{
    uint fade = 1000;
    int delay = 0;
    computeSkew(2, 0, fade, delay, 3, 4, {}, 1, 0);
    EXPECT_EQ(fade, 250u);
    EXPECT_EQ(delay, 750);
}

TEST(Skew, LongFadesDoNotOverflow)
{
    // The longest coded time over many steps: the product of time and step exceeds 32 bits.
    const uint h = fadeTimeFromCode(0xFFFF);
    uint fade = h;
    int delay = 0;
    computeSkew(1, 0, fade, delay, 999, 1000, {}, 1, 1);
    EXPECT_EQ(delay, int(h));
    fade = h;
    computeSkew(5, 0, fade, delay, 1, 1000, {}, 1, 1);
    EXPECT_EQ(fade, uint(quint64(h) * 999 / 1000));
}

TEST(Skew, ShuffledDirectionFollowsTheOrder)
{
    const std::vector<quint16> order = {2, 0, 1, 3};
    uint fade = 300;
    int delay = 0;
    computeSkew(1, 4, fade, delay, 0, 4, order, 1, 1);
    EXPECT_EQ(delay, 200);
    computeSkew(1, 4, fade = 300, delay, 1, 4, order, 1, 1);
    EXPECT_EQ(delay, 0);
}

TEST(Shuffle, SameSeedSameOrderOnEveryLibrary)
{
    // The draw is defined on MT19937's outputs alone, so these orders hold everywhere.
    std::vector<quint16> order;
    makeShuffledOrder(order, 10, 5489, 1, 1);
    const std::vector<quint16> expected = {6, 7, 3, 1, 5, 2, 4, 0, 8, 9};
    EXPECT_EQ(order, expected);
    std::vector<quint16> negativeSeed;
    makeShuffledOrder(negativeSeed, 6, -1, 1, 1);
    EXPECT_EQ(negativeSeed, (std::vector<quint16>{3, 0, 2, 4, 1, 5}));
}

TEST(Shuffle, IsAPermutationKeepingTheLastStep)
{
    for (uint n : {3u, 4u, 7u, 100u, 1000u}) {
        for (int seed : {0, 1, -1, 42}) {
            std::vector<quint16> order;
            makeShuffledOrder(order, n, seed, 1, 1);
            ASSERT_EQ(order.size(), n);
            EXPECT_EQ(order.back(), n - 1);
            std::vector<quint16> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            std::vector<quint16> identity(n);
            std::iota(identity.begin(), identity.end(), quint16(0));
            EXPECT_EQ(sorted, identity);
        }
    }
}

TEST(Shuffle, SmallOrdersStayInPlaceAndStepsFollowRepeatAndBuddies)
{
    std::vector<quint16> order;
    makeShuffledOrder(order, 2, 99, 1, 1);
    EXPECT_EQ(order, (std::vector<quint16>{0, 1}));
    makeShuffledOrder(order, 7, 99, 1, 2);
    EXPECT_EQ(order.size(), 4u);
    makeShuffledOrder(order, 7, 99, 3, 2);
    EXPECT_EQ(order.size(), 3u);
    makeShuffledOrder(order, 7, 99, 1, 0);
    EXPECT_EQ(order.size(), 7u);
}

} // namespace
