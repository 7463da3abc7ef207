// The tab models: the signal sequences of the plain model, table by table, and the
// archive-backed cycle on a real project database (a user action commits a tab-state edit
// outside the undo stack; the model shows it only once the owner rebuilds it from the state).

#include "widgets/BrevixTabBarModel.h"
#include "widgets/OrchelinArchiveTabBarModel.h"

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

// Every signal of a model as one text, in order.
class Recorder {
public:
    explicit Recorder(BrevixTabBarModel& model)
    {
        QObject::connect(&model, &BrevixTabBarModel::currentChanged, [this](int i) { log << QStringLiteral("current %1").arg(i); });
        QObject::connect(&model, &BrevixTabBarModel::tabCountChanged, [this] { log << QStringLiteral("count"); });
        QObject::connect(&model, &BrevixTabBarModel::tabMoved,
                         [this](int f, int t) { log << QStringLiteral("moved %1 %2").arg(f).arg(t); });
        QObject::connect(&model, &BrevixTabBarModel::tabTextChanged,
                         [this](int i, const QString& s) { log << QStringLiteral("text %1 %2").arg(i).arg(s); });
    }
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

void fill(BrevixTabBarModel& model, int tabs, int current)
{
    for (int i = 0; i < tabs; ++i)
        model.addTab(QString(QChar(u'a' + i)), i);
    model.setCurrentIndex(current);
}

QString texts(const BrevixTabBarModel& model)
{
    QString s;
    for (int i = 0; i < model.count(); ++i)
        s += model.tabText(i);
    return s;
}

TEST(TabBarModel, SignalSequences)
{
    struct Case {
        const char* name;
        int tabs;
        int current;
        std::function<void(BrevixTabBarModel&)> action;
        QStringList signalsExpected;
        int currentAfter;
        QString textsAfter;
    };
    const Case cases[] = {
        {"first tab", 0, -1, [](auto& m) { m.addTab(QStringLiteral("x")); }, {"current 0", "count"}, 0, "x"},
        {"second tab", 1, 0, [](auto& m) { m.addTab(QStringLiteral("x")); }, {"count"}, 0, "ax"},
        {"insert before current", 2, 0, [](auto& m) { m.insertTab(0, QStringLiteral("x")); }, {"current 1", "count"}, 1, "xab"},
        {"insert past end appends", 2, 1, [](auto& m) { m.insertTab(9, QStringLiteral("x")); }, {"count"}, 1, "abx"},
        {"remove current last", 3, 2, [](auto& m) { m.removeTab(2); }, {"current 1", "count"}, 1, "ab"},
        {"remove current middle", 3, 1, [](auto& m) { m.removeTab(1); }, {"count"}, 1, "ac"},
        {"remove before current", 3, 2, [](auto& m) { m.removeTab(0); }, {"current 1", "count"}, 1, "bc"},
        {"remove only", 1, 0, [](auto& m) { m.removeTab(0); }, {"current -1", "count"}, -1, ""},
        {"remove out of range", 2, 0, [](auto& m) { m.removeTab(5); }, {}, 0, "ab"},
        {"move over current", 4, 1, [](auto& m) { m.moveTab(0, 2); }, {"current 0", "moved 0 2"}, 0, "bcad"},
        {"move past current", 4, 3, [](auto& m) { m.moveTab(0, 2); }, {"moved 0 2"}, 3, "bcad"},
        {"move current", 4, 1, [](auto& m) { m.moveTab(1, 3); }, {"current 3", "moved 1 3"}, 3, "acdb"},
        {"move back over current", 4, 1, [](auto& m) { m.moveTab(3, 0); }, {"current 2", "moved 3 0"}, 2, "dabc"},
        {"move invalid", 3, 0, [](auto& m) { m.moveTab(0, 3); }, {}, 0, "abc"},
        {"keep one", 3, 0, [](auto& m) { m.removeOtherTabs(0); }, {"current 0", "count"}, 0, "a"},
        {"keep one of one", 1, 0, [](auto& m) { m.removeOtherTabs(0); }, {}, 0, "a"},
        {"clear", 2, 1, [](auto& m) { m.clear(); }, {"current -1", "count"}, -1, ""},
        {"select none", 2, 1, [](auto& m) { m.setCurrentIndex(-1); }, {"current -1"}, -1, "ab"},
        {"select disabled", 2, 0, [](auto& m) { m.setTabEnabled(1, false); m.setCurrentIndex(1); }, {}, 0, "ab"},
        {"select same", 2, 1, [](auto& m) { m.setCurrentIndex(1); }, {}, 1, "ab"},
        {"rename", 2, 0, [](auto& m) { m.setTabText(1, QStringLiteral("z")); m.setTabText(1, QStringLiteral("z")); },
         {"text 1 z"}, 0, "az"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrevixTabBarModel model;
        fill(model, c.tabs, c.current);
        Recorder recorder(model);
        c.action(model);
        EXPECT_EQ(recorder.take(), c.signalsExpected);
        EXPECT_EQ(model.currentIndex(), c.currentAfter);
        EXPECT_EQ(texts(model), c.textsAfter);
    }
    BrevixTabBarModel model;
    fill(model, 2, 0);
    EXPECT_EQ(model.findData(1), 1);
    EXPECT_EQ(model.findData(7), -1);
    EXPECT_FALSE(model.tabData(5).isValid());
    EXPECT_TRUE(model.isTabEnabled(5));
    EXPECT_TRUE(model.tabText(-1).isEmpty());
}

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
