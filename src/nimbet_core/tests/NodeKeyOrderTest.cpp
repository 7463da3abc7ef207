#include "nimbet_core/NodeKey.h"

#include <gtest/gtest.h>

#include <map>

namespace {

int cmp(const NodeKey& a, const NodeKey& b) { return NodeKey::compare(a, b); }

} // namespace

TEST(NodeKeyOrder, ModelKeysOrderBeforeEveryDeviceKey)
{
    const NodeKey highModel = NodeKey::controller(255, QStringLiteral("zzz"));
    const NodeKey lowDevice = NodeKey::device(0, QString());
    EXPECT_EQ(cmp(highModel, lowDevice), -1);
    EXPECT_EQ(cmp(lowDevice, highModel), 1);
    EXPECT_EQ(cmp(NodeKey::controller(1, QStringLiteral("A")), NodeKey::device(0xFFFF, QStringLiteral("A"))), -1);
}

TEST(NodeKeyOrder, TypeValueDecidesBeforeTheText)
{
    EXPECT_EQ(cmp(NodeKey::controller(1, QStringLiteral("9")), NodeKey::controller(2, QStringLiteral("1"))), -1);
    EXPECT_EQ(cmp(NodeKey::device(0x0100, QStringLiteral("a")), NodeKey::device(0x00FF, QStringLiteral("b"))), 1);
}

TEST(NodeKeyOrder, TextsCompareByCodeUnitCaseSensitively)
{
    struct Row {
        const char16_t* a;
        const char16_t* b;
        int want;
    };
    const Row rows[] = {
        {u"ABC", u"abc", -1}, // 0x41 before 0x61: two different nodes
        {u"12", u"123", -1},  // a proper prefix first
        {u"", u"0", -1},      // the empty text before any other
        {u"abc", u"abc", 0},
        {u"\u00E9", u"f", 1},          // no locale rules
        {u"\U0001F600", u"\uFFFF", -1}, // surrogate 0xD83D below 0xFFFF
    };
    for (const Row& r : rows) {
        const NodeKey a = NodeKey::controller(3, QString::fromUtf16(r.a));
        const NodeKey b = NodeKey::controller(3, QString::fromUtf16(r.b));
        EXPECT_EQ(cmp(a, b), r.want);
        EXPECT_EQ(cmp(b, a), -r.want);
    }
}

TEST(NodeKeyOrder, DefaultKeysAreEqualAndKeyMapsInThisOrder)
{
    EXPECT_EQ(cmp(NodeKey(), NodeKey()), 0);
    EXPECT_TRUE(NodeKey().isNull());
    EXPECT_EQ(cmp(NodeKey(), NodeKey::controller(255)), 0);

    std::map<NodeKey, int, NodeKeyLess> map;
    map[NodeKey::device(1, QStringLiteral("a"))] = 4;
    map[NodeKey::controller(2, QStringLiteral("1"))] = 3;
    map[NodeKey::controller(1, QStringLiteral("9"))] = 2;
    map[NodeKey::controller(1, QStringLiteral("10"))] = 1;
    map[NodeKey::controller(1, QStringLiteral("10"))] = 1;
    std::vector<int> order;
    for (const auto& [key, value] : map)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}
