#include "programming/presets/LookAccumulator.h"

#include <gtest/gtest.h>

namespace {

Lkel entry(quint16 element, quint32 target, quint8 attribute = 1, quint8 type = 0, int fade = 0)
{
    Lkel l;
    l.setElementIndex(element);
    l.setOrderRank(target);
    l.setParameterIndex(attribute);
    l.setType(type);
    l.setFadeTime(fade);
    return l;
}

std::vector<quint32> targetsOf(const Look& look)
{
    std::vector<quint32> targets;
    for (const Lkel& l : look.entries)
        targets.push_back(l.getOrderRank());
    return targets;
}

boost::dynamic_bitset<> bitsOf(std::size_t size, std::initializer_list<std::size_t> set)
{
    boost::dynamic_bitset<> bits(size);
    for (std::size_t b : set)
        bits.set(b);
    return bits;
}

TEST(LookAccumulator, HigherTargetsDisplaceLowerOnesOfNoHigherOrder)
{
    struct Case {
        const char* name;
        Lkel first;
        qint32 firstOrder;
        Lkel second;
        qint32 secondOrder;
        std::vector<quint32> kept;
    };
    const Case cases[] = {
        {"higher target, equal order", entry(5, 1000), 10, entry(5, 4095), 10, {4095}},
        {"higher target, higher order", entry(5, 1000), 10, entry(5, 4095), 20, {4095}},
        {"higher target, lower order", entry(5, 1000), 10, entry(5, 4095), 5, {1000, 4095}},
        {"lower target, equal order", entry(5, 4095), 10, entry(5, 1000), 10, {4095}},
        {"lower target, higher order", entry(5, 4095), 10, entry(5, 1000), 11, {1000, 4095}},
        {"same target replaces", entry(5, 1000, 1, 0, 3), 10, entry(5, 1000, 1, 0, 7), 1, {1000}},
        {"another attribute", entry(5, 1000, 1), 10, entry(5, 4095, 2), 10, {1000, 4095}},
        {"stored type 1 stays", entry(5, 1000, 1, 1), 10, entry(5, 4095), 20, {1000, 4095}},
        {"stored type 2 stays", entry(5, 1000, 1, 2), 10, entry(5, 4095), 20, {1000, 4095}},
        {"stored type 2 never discards", entry(5, 4095, 1, 2), 10, entry(5, 1000), 1, {1000, 4095}},
        {"stored type 8 never discards", entry(5, 4095, 1, 8), 10, entry(5, 1000), 1, {1000, 4095}},
        {"new type 9 displaces nothing", entry(5, 1000), 10, entry(5, 4095, 1, 9), 20, {1000, 4095}},
        {"target-wide entries share a key", entry(5, 40, 1, 0xB), 10, entry(9, 40, 2, 0xB), 10, {40}},
    };
    for (const Case& c : cases) {
        LookAccumulator acc;
        acc.addLkel(c.first, c.firstOrder);
        acc.addLkel(c.second, c.secondOrder);
        const Look look = acc.toLook(0);
        EXPECT_EQ(targetsOf(look), c.kept) << c.name;
    }

    // The replacing entry is the one kept.
    LookAccumulator acc;
    acc.addLkel(entry(5, 1000, 1, 0, 3), 10);
    acc.addLkel(entry(5, 1000, 1, 0, 7), 1);
    EXPECT_EQ(acc.toLook(0).entries.front().getFadeTime(), 7);

    // The plain add keeps what is there.
    acc.addLkelIfAbsent(entry(5, 1000, 1, 0, 50));
    acc.addLkelIfAbsent(entry(6, 1000, 1, 0, 50));
    const Look look = acc.toLook(0);
    ASSERT_EQ(look.entries.size(), 2u);
    EXPECT_EQ(look.entries[0].getFadeTime(), 7);
    EXPECT_EQ(look.entries[1].getElementIndex(), 6);
}

TEST(LookAccumulator, DirectEntriesCancelPendingReleases)
{
    LookAccumulator acc;
    acc.addMask(300, 0, bitsOf(16, {3, 5, 7}));
    acc.addMask(300, 20, bitsOf(16, {5}));
    acc.addMask(400, 0, bitsOf(16, {5}));

    // Another attribute than the intensity leaves the release alone.
    acc.addLkel(entry(5, 300, 2), 1);
    EXPECT_EQ(acc.masks().at(300).at(0), bitsOf(16, {3, 5, 7}));

    // Attribute 0 clears its own element's bit in every fade of its target only.
    acc.addLkel(entry(5, 300, 0), 1);
    EXPECT_EQ(acc.masks().at(300).at(0), bitsOf(16, {3, 7}));
    EXPECT_EQ(acc.masks().at(300).at(20), bitsOf(16, {}));
    EXPECT_EQ(acc.masks().at(400).at(0), bitsOf(16, {5}));

    // A target-wide entry removes its target's whole release.
    acc.addLkel(entry(0, 400, 9, LookAccumulator::TargetWideType), 1);
    EXPECT_EQ(acc.masks().count(400), 0u);
    EXPECT_EQ(acc.masks().count(300), 1u);
}

TEST(LookAccumulator, MasksBecomeChunksSplitAtGaps)
{
    LookAccumulator acc;
    boost::dynamic_bitset<> bits(256);
    for (std::size_t b = 0; b <= 10; ++b)
        bits.set(b);
    for (std::size_t b = 200; b <= 210; ++b)
        bits.set(b);
    acc.addMask(7, 30, bits);
    // A narrower set ORed in keeps the stored size of the new set.
    acc.addMask(8, 0, bitsOf(300, {290}));
    acc.addMask(8, 0, bitsOf(100, {1, 100 - 1}));
    // An empty mask adds no chunk.
    acc.addMask(9, 0, bitsOf(10, {}));

    const Look look = acc.toLook(0);
    ASSERT_EQ(look.keyedMasks.size(), 2u);
    const auto& chunks = look.keyedMasks.at(7).at(30);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].value, 0);
    EXPECT_EQ(chunks[0].bits, bitsOf(64, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(chunks[1].value, 192);
    EXPECT_EQ(chunks[1].bits.size(), 64u);
    EXPECT_EQ(chunks[1].bits.count(), 11u);
    EXPECT_TRUE(chunks[1].bits.test(8));
    EXPECT_TRUE(chunks[1].bits.test(18));

    // Bits 1 and 99 are 98 apart: one chunk of two words.
    const auto& joined = look.keyedMasks.at(8).at(0);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].value, 0);
    EXPECT_EQ(joined[0].bits, bitsOf(128, {1, 99}));
    EXPECT_EQ(look.getFadeTime(), 30);
}

TEST(LookAccumulator, TheLookTakesTheLongestFade)
{
    EXPECT_EQ(LookAccumulator().toLook(0), [] {
        Look empty;
        empty.clear();
        empty.setFadeTime(0);
        return empty;
    }());
    EXPECT_EQ(LookAccumulator().toLook(0).fadeCode(), 0);

    LookAccumulator acc;
    acc.addLkel(entry(1, 4095, 0, 0, 120), 1);
    EXPECT_EQ(acc.toLook(0).getFadeTime(), 120);
    EXPECT_EQ(acc.toLook(500).getFadeTime(), 500);
    acc.addObjectTarget(0x0000030Du, TimelineEl(), 0, 900);
    EXPECT_EQ(acc.toLook(500).getFadeTime(), 900);
}

TEST(LookAccumulator, ObjectTargetsSequencesAndKeyedEntries)
{
    LookAccumulator acc;
    TimelineEl media;
    media.setType(200);
    acc.addObjectTarget(0x0200050Du, media, 3000, 10);
    acc.addObjectTarget(0x0000030Du, TimelineEl(), 0, 20);
    acc.addObjectTarget(0x0200050Du, media, 4000, 30);
    LookSequence sequence;
    sequence.addStep(1, 100);
    EXPECT_EQ(acc.addSequence(sequence), 0u);
    EXPECT_EQ(acc.addSequence(LookSequence()), 1u);

    DaliEl low;
    low.setValue(0, 10);
    DaliEl high;
    high.setValue(0, 200);
    acc.addKeyed(12, 5, low);
    acc.addKeyed(12, 1, high);

    const Look look = acc.toLook(0);
    ASSERT_EQ(look.fragments.size(), 2u);
    EXPECT_EQ(look.fragments[0].element.linkedRows, std::set<FixOrGroupKey>{FixOrGroupKey(0x0000030Du)});
    EXPECT_EQ(look.fragments[0].element.type(), -1);
    EXPECT_EQ(look.fragments[1].start, 4000);
    EXPECT_EQ(look.fragments[1].end, 30);
    EXPECT_EQ(look.fragments[1].element.type(), 200);
    EXPECT_EQ(look.sequences.size(), 2u);
    EXPECT_EQ(look.daliElements.at(12).value(0), 200);

    // Merging the produced look gives the same look again.
    LookAccumulator merged;
    merged.addLook(look);
    for (const auto& [key, entry] : look.daliElements)
        merged.addKeyed(key, 0, entry);
    // (An element without a type never compares equal, so the fragments are compared by field.)
    const Look again = merged.toLook(0);
    ASSERT_EQ(again.fragments.size(), look.fragments.size());
    for (std::size_t i = 0; i < look.fragments.size(); ++i) {
        EXPECT_EQ(again.fragments[i].start, look.fragments[i].start);
        EXPECT_EQ(again.fragments[i].end, look.fragments[i].end);
        EXPECT_EQ(again.fragments[i].element.linkedRows, look.fragments[i].element.linkedRows);
        EXPECT_EQ(again.fragments[i].element.type(), look.fragments[i].element.type());
    }
    EXPECT_EQ(again.fragments[1], look.fragments[1]);
    EXPECT_EQ(again.entries, look.entries);
    EXPECT_EQ(again.keyedMasks, look.keyedMasks);
    EXPECT_EQ(again.sequences, look.sequences);
    EXPECT_EQ(again.daliElements, look.daliElements);
    EXPECT_EQ(again.fadeCode(), look.fadeCode());
}

TEST(LookAccumulator, MergingALookKeepsItsReleasesAndEntries)
{
    LookAccumulator source;
    source.addMask(375, 0, bitsOf(400, {2, 300, 301}));
    source.addLkel(entry(2, 375, 3), 1);
    const Look look = source.toLook(0);

    LookAccumulator acc;
    acc.addLook(look);
    acc.addLook(look);
    EXPECT_EQ(acc.masks().at(375).at(0), bitsOf(320, {2, 300, 301}));
    EXPECT_EQ(acc.toLook(0).entries.size(), 1u);

    // Copies and moves carry everything, and the moved-to accumulator keeps adding in place.
    LookAccumulator copy(acc);
    LookAccumulator moved(std::move(acc));
    moved.addLkel(entry(2, 4095, 3), 1);
    moved.addLkel(entry(3, 4095, 3), 1);
    copy = moved;
    EXPECT_EQ(targetsOf(copy.toLook(0)), (std::vector<quint32>{4095, 4095}));
    EXPECT_EQ(acc.toLook(0).entries.size(), 0u);
}

} // namespace
