// The element selection of a timeline view: the three select forms with and without keeping the
// others, the base of extending drag selections, and when the change signal comes.

#include "editor/timeline/TimelineElSelection.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Ids = TimelineElSelection::IdSet;

TEST(TimelineElSelection, SelectFormsReplaceOrKeepAndAlwaysSignal)
{
    TimelineElSelection s;
    QSignalSpy spy(&s, &TimelineElSelection::selectionChanged);

    s.select(4, true, false);
    EXPECT_EQ(s.selected(), Ids{4});
    // Selecting the element that is already the only one selected signals again.
    s.select(4, true, false);
    EXPECT_EQ(spy.count(), 2);

    s.select(std::vector<quint32>{9, 1, 9}, true, true);
    EXPECT_EQ(s.selected(), (Ids{1, 4, 9}));
    s.select(std::vector<quint32>{2}, true, false);
    EXPECT_EQ(s.selected(), Ids{2});

    boost::dynamic_bitset<> bits(100);
    bits.set(2);
    bits.set(65);
    s.select(bits, true, false);
    EXPECT_EQ(s.selected(), (Ids{2, 65}));
    EXPECT_TRUE(s.contains(65));
    EXPECT_FALSE(s.contains(64));

    // Deselecting an element that is not selected still signals.
    const int before = spy.count();
    s.select(30, false, true);
    EXPECT_EQ(s.selected(), (Ids{2, 65}));
    EXPECT_EQ(spy.count(), before + 1);
    s.select(bits, false, true);
    EXPECT_TRUE(s.isEmpty());
}

TEST(TimelineElSelection, ClearSignalsOnlyWhenSomethingWasSelected)
{
    TimelineElSelection s;
    QSignalSpy spy(&s, &TimelineElSelection::selectionChanged);
    s.clear();
    EXPECT_EQ(spy.count(), 0);
    s.select(3, true, false);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(spy.count(), 2);
}

TEST(TimelineElSelection, TheBaseStaysSelectedDuringAnExtendingDrag)
{
    TimelineElSelection s;
    s.select(3, true, false);
    s.storeBase();
    QSignalSpy spy(&s, &TimelineElSelection::selectionChanged);

    s.select(7, true, false);
    EXPECT_EQ(s.selected(), (Ids{3, 7}));
    s.select(3, false, true);
    EXPECT_EQ(s.selected(), (Ids{3, 7}));
    s.clear();
    EXPECT_EQ(s.selected(), Ids{3});
    EXPECT_EQ(spy.count(), 3);

    // Storing and clearing the base never signal; without the base the drag's rectangle rules.
    s.clearBase();
    s.storeBase();
    s.clearBase();
    EXPECT_EQ(spy.count(), 3);
    s.select(std::vector<quint32>{8}, true, false);
    EXPECT_EQ(s.selected(), Ids{8});
}

} // namespace
