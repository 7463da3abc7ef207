// The expanded rows: what is told and when, what is stored in the project's browser state and
// how often, and what a closing project gets written (nothing).

#include "browser/tests/BrowserTestSupport.h"

using namespace BrowserTest;

namespace {

class BrowserExpansion : public BrowserProject {
protected:
    void SetUp() override
    {
        BrowserProject::SetUp();
        activate();
        QCoreApplication::processEvents();
        modifiedCount = 0;
    }
    BrowserModelExpansion& expansion() { return model->expansion(); }
    const BrowserModelPath two = path({groupKey(0), groupKey(7)});
    const BrowserModelPath three = path({groupKey(0), groupKey(7), fixtureKey(1)});
};

} // namespace

TEST_F(BrowserExpansion, ToggleTwiceTellsTwiceAndStoresOnce)
{
    QSignalSpy changed(&expansion(), &BrowserModelExpansion::changed);
    expansion().setExpanded(two, BrowserModelExpansion::Toggle);
    EXPECT_TRUE(expansion().isExpanded(two));
    expansion().setExpanded(two, BrowserModelExpansion::Toggle);
    EXPECT_FALSE(expansion().isExpanded(two));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(expansion().isSavePending());
    QCoreApplication::processEvents();
    // One save found the stored set equal: nothing stored, the project not modified.
    EXPECT_EQ(modifiedCount, 0);
    EXPECT_TRUE(storedState().expandedRows.empty());

    // Adding what is there, removing what is not and unknown modes still tell; paths of one
    // key (top-level rows, always open) and the empty path change and tell nothing.
    expansion().setExpanded(two, BrowserModelExpansion::Expand);
    expansion().setExpanded(two, BrowserModelExpansion::Expand);
    expansion().setExpanded(three, BrowserModelExpansion::Collapse);
    expansion().setExpanded(three, 7);
    EXPECT_EQ(changed.count(), 6);
    expansion().setExpanded(path({groupKey(0)}), BrowserModelExpansion::Expand);
    expansion().setExpanded(BrowserModelPath(), BrowserModelExpansion::Toggle);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(expansion().paths(), (std::set<BrowserModelPath>{two}));
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, 1);
    EXPECT_EQ(storedState().expandedRows, (std::set<BrowserModelPath>{two}));
}

TEST_F(BrowserExpansion, EqualSetsAndEmptyCollapsesDoNothing)
{
    QSignalSpy changed(&expansion(), &BrowserModelExpansion::changed);
    expansion().setPaths({});
    expansion().clearAll();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(expansion().isSavePending());

    expansion().setPaths({two, three});
    EXPECT_EQ(changed.count(), 1);
    QCoreApplication::processEvents();
    expansion().setPaths({three, two});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(expansion().isSavePending());

    // Outside a commit removals tell at once.
    expansion().removePathsContaining(fixtureKey(1).value);
    EXPECT_EQ(changed.count(), 2);
    expansion().removePathsContaining(fixtureKey(2).value);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(expansion().isPending());
}

TEST_F(BrowserExpansion, ClosingCancelsThePendingSave)
{
    QSignalSpy changed(&expansion(), &BrowserModelExpansion::changed);
    expansion().setPaths({two});
    ASSERT_TRUE(expansion().isSavePending());
    model->deactivate();
    EXPECT_EQ(changed.count(), 1); // the silent clear tells nothing
    EXPECT_FALSE(expansion().isSavePending());
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, 0);
    EXPECT_TRUE(storedState().expandedRows.empty());
}

TEST_F(BrowserExpansion, AFailedSaveKeepsTheSetInMemory)
{
    // The browser state is gone: the save stores nothing and marks nothing; the set stays and
    // is stored whole once the state is back and the next change comes.
    commit([] {
        Archive::removeObject(ViewStateIndex::ArrayId,
                              Archive::editObject(ViewStateIndex::ArrayId, ViewStateIndex::Browser));
    });
    expansion().setPaths({two});
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, 0);
    EXPECT_EQ(expansion().paths(), (std::set<BrowserModelPath>{two}));
    add(ViewStateIndex::ArrayId, BrowserState(), ViewStateIndex::Browser);
    expansion().setExpanded(three, BrowserModelExpansion::Expand);
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, 1);
    EXPECT_EQ(storedState().expandedRows, (std::set<BrowserModelPath>{two, three}));
}
