// The archive-backed tab models on a real project database: a user action commits a tab-state
// edit outside the undo stack, and the model shows it only once the owner rebuilds it from the
// stored state.

#include "widgets/BrevixTabBarModel.h"
#include "widgets/OrchelinArchiveTabBarModel.h"
#include "widgets/tests/TabModelRecorder.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixOperations.h"
#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtGui/QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TabTest::Recorder;
using TabTest::texts;

// An archive-backed model whose tab texts are "#<id>".
class NumberTabModel : public OrchelinArchiveTabBarModel {
public:
    using OrchelinArchiveTabBarModel::OrchelinArchiveTabBarModel;
    QString objectText(quint32 id) const override { return QStringLiteral("#%1").arg(id); }
};

class ArchiveTabs : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        ProjectObjects::ensureObject<LayoutManagerState>(35, ViewStateIndex::LayoutManager, m_db);
        auto* s = Archive::editObject(35, ViewStateIndex::LayoutManager).as<LayoutManagerState>();
        s->tabKeys = {4, 5, 6};
        s->currentTab = 5;
        t.commit();
        // The owner's part of the cycle: each commit of the view states rebuilds the model.
        m_transponder = std::make_unique<Archive::ArrayTransponder>(35, m_db);
        m_transponder->callback = [this](const Archive::ArrayChangeSignal&) {
            ++commits;
            if (model)
                model->reloadFromState();
        };
    }
    void TearDown() override
    {
        m_transponder.reset();
        model.reset();
        ProjectDatabase::TearDown();
    }
    std::vector<quint32> stored()
    {
        const Archive::ConstObjectPtr<> o = Archive::getObject(35, ViewStateIndex::LayoutManager);
        return dynamic_cast<const AbstractTabBarState&>(*o).tabKeys;
    }

    int commits = 0;
    std::unique_ptr<NumberTabModel> model;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

TEST_F(ArchiveTabs, ActionsCommitTheStoredStateAndShowAfterTheRebuild)
{
    model = std::make_unique<NumberTabModel>(ViewStateIndex::LayoutManager);
    Recorder recorder(*model);
    model->reloadFromState();
    EXPECT_EQ(recorder.take(), (QStringList{"count", "current 1"}));
    EXPECT_EQ(texts(*model), QStringLiteral("#4#5#6"));
    QUndoStack undo;

    // Close: one commit, no undo step; the tab goes only with the rebuild.
    model->removeTab(1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(stored(), (std::vector<quint32>{4, 6}));
    EXPECT_EQ(texts(*model), QStringLiteral("#4#6"));
    EXPECT_EQ(model->currentIndex(), 1);

    // Drag: an exchange of two neighbours.
    model->moveTab(0, 1);
    EXPECT_EQ(stored(), (std::vector<quint32>{6, 4}));
    EXPECT_EQ(texts(*model), QStringLiteral("#6#4"));
    EXPECT_EQ(model->currentIndex(), 0);

    model->setCurrentIndex(1);
    EXPECT_EQ(model->currentIndex(), 1);
    model->removeOtherTabs(0);
    EXPECT_EQ(stored(), (std::vector<quint32>{6}));
    EXPECT_EQ(model->currentIndex(), 0);
    model->clear();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(model->count(), 0);

    // A project closing empties only the model.
    model->addObject(9);
    model->addObject(3);
    EXPECT_EQ(texts(*model), QStringLiteral("#9#3"));
    const int before = commits;
    model->clearObjects(false);
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(commits, before);
    EXPECT_EQ(stored(), (std::vector<quint32>{9, 3}));

    // A new view on the same project (as after reopening it) shows the same tabs and current.
    NumberTabModel reopened(ViewStateIndex::LayoutManager);
    reopened.reloadFromState();
    EXPECT_EQ(texts(reopened), QStringLiteral("#9#3"));
    EXPECT_EQ(reopened.currentIndex(), 0);
}

TEST_F(ArchiveTabs, RebuildingSignalsCurrentOnlyWhenItMoved)
{
    model = std::make_unique<NumberTabModel>(ViewStateIndex::LayoutManager);
    Recorder recorder(*model);
    model->setObjectIds({1, 2, 3}, 77); // a current object not listed: the first tab
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_EQ(recorder.take(), (QStringList{"count", "current 0"}));
    model->setObjectIds({1, 2, 3}, 1);
    EXPECT_EQ(recorder.take(), (QStringList{"count"}));
    model->setObjectIds({}, 1);
    EXPECT_EQ(model->currentIndex(), -1);
    EXPECT_EQ(recorder.take(), (QStringList{"count", "current -1"}));
}

// The tab-state part of an undo command that deletes an object: the object's tab goes with it.
class DropTabCommand : public SnapshotArchiveCommand {
public:
    explicit DropTabCommand(quint32 key) : SnapshotArchiveCommand(QStringLiteral("Delete Layout")), m_key(key) {}

protected:
    void edit() override
    {
        Archive::editObject(35, ViewStateIndex::LayoutManager).as<LayoutManagerState>()->removeTab(m_key);
    }

private:
    quint32 m_key;
};

TEST_F(ArchiveTabs, ADeletedObjectsTabReturnsOnUndo)
{
    model = std::make_unique<NumberTabModel>(ViewStateIndex::LayoutManager);
    model->reloadFromState();
    QUndoStack undo;
    undo.push(new DropTabCommand(5));
    EXPECT_EQ(texts(*model), QStringLiteral("#4#6"));
    EXPECT_EQ(model->currentIndex(), 1);
    undo.undo();
    EXPECT_EQ(texts(*model), QStringLiteral("#4#5#6"));
    EXPECT_EQ(model->currentIndex(), 1);
    undo.redo();
    EXPECT_EQ(texts(*model), QStringLiteral("#4#6"));
}

} // namespace
