// The object list base over a real archive list (the timelines of a real project, sorted by a
// proxy): the selected set and its order, one apply per pass of the event loop, search and keys,
// resync after removals, moves and resets, Open into a real archive-backed tab model, markers,
// and the properties page.

#include "widgets/ObjectManagementWidget.h"
#include "widgets/OrchelinArchiveTabBarModel.h"
#include "widgets/tests/panels/PanelTestSupport.h"

#include "appengine/fixups/ProjectObjects.h"
#include "model/ViewStates.h"
#include "nimbet_widgets/input/SearchField.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

namespace {

using Set = ObjectManagementWidget::ObjectSet;

class TimelineList : public ObjectManagementWidget {
public:
    explicit TimelineList(QWidget* parent = nullptr) : ObjectManagementWidget(1000, parent)
    {
        sorted.setSourceModel(GenericObjectModel<Timeline>::get());
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        setModel(&sorted);
    }

    quint32 objectIndex(const QModelIndex& index) const override
    {
        bool ok = false;
        const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
        return ok ? id : NoObject;
    }
    void applySelection(const ObjectSet& selected) override
    {
        applied.push_back(selected);
        orders.push_back(selectionOrder());
    }
    void activateIndex(const QModelIndex& index) override { activated.push_back(index.row()); }
    void deleteObjects(const ObjectSet& selected) override { deleted.push_back(selected); }
    QString title() const override { return QStringLiteral("Timelines"); }

    // The list row of an object.
    QModelIndex row(quint32 object) const { return modelIndexForObject(filterModel(), object); }
    void select(std::initializer_list<quint32> objects, QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select)
    {
        QItemSelection selection;
        for (quint32 o : objects)
            selection.select(row(o), row(o));
        listView()->selectionModel()->select(selection, flags);
    }
    std::vector<quint32> ids(const Set& set) const
    {
        std::vector<quint32> out;
        for (auto i = set.find_first(); i != Set::npos; i = set.find_next(i))
            out.push_back(quint32(i));
        return out;
    }

    ArchiveObjectSortFilterModel sorted;
    std::vector<Set> applied;
    std::vector<std::vector<quint32>> orders;
    std::vector<int> activated;
    std::vector<Set> deleted;
};

// An archive-backed tab model whose texts are the object numbers.
class TimelineTabs : public OrchelinArchiveTabBarModel {
public:
    using OrchelinArchiveTabBarModel::OrchelinArchiveTabBarModel;
    QString objectText(quint32 id) const override { return QString::number(id); }
};

class ObjectList : public PanelTest::PanelProject {
protected:
    void SetUp() override
    {
        PanelProject::SetUp();
        for (int n = 1; n <= 10; ++n)
            timelines.push_back(addTimeline(n, QStringLiteral("T%1").arg(n)));
        activate();
        list = std::make_unique<TimelineList>();
    }
    void TearDown() override
    {
        list.reset();
        PanelProject::TearDown();
    }
    // Lets the pass of the event loop end, so a scheduled apply runs.
    void settle() { QCoreApplication::processEvents(); }

    std::vector<quint32> timelines;
    std::unique_ptr<TimelineList> list;
};

TEST_F(ObjectList, SelectionOrderFollowsWhenObjectsBecameSelected)
{
    // The sorted list: "Any" (no object of this list), then "1: T1" ... "10: T10".
    ASSERT_EQ(list->filterModel()->rowCount(), 11);
    const quint32 a = timelines[4], b = timelines[1], c = timelines[8];
    ASSERT_EQ(list->row(a).row(), 5);
    ASSERT_EQ(list->row(b).row(), 2);
    ASSERT_EQ(list->row(c).row(), 9);

    list->select({a, b});
    list->select({c});
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{b, a, c}));
    std::vector<quint32> ascending{a, b, c};
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(list->ids(list->selectedObjects()), ascending);
    list->listView()->selectionModel()->select(list->row(a), QItemSelectionModel::Deselect);
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{b, c}));
    ASSERT_FALSE(list->applied.empty());
    EXPECT_EQ(list->ids(list->applied.back()), (std::vector<quint32>{b, c}));

    // The "Any" row is no object of the list (its index is beyond the capacity): ignored.
    list->listView()->selectionModel()->select(list->filterModel()->index(0, 0), QItemSelectionModel::Select);
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{b, c}));
    EXPECT_EQ(list->selectedObjects().count(), 2u);
}

TEST_F(ObjectList, TenChangesInOnePassApplyOnce)
{
    for (quint32 t : timelines)
        list->select({t});
    EXPECT_TRUE(list->applied.empty());
    settle();
    settle();
    ASSERT_EQ(list->applied.size(), 1u);
    EXPECT_EQ(list->applied[0].count(), 10u);
    // Nothing changed, nothing applied.
    list->select({timelines[0]});
    settle();
    EXPECT_EQ(list->applied.size(), 1u);
    // clearSelection applies at once, and an empty set does nothing.
    list->clearSelection();
    EXPECT_EQ(list->applied.size(), 2u);
    EXPECT_TRUE(list->applied.back().none());
    list->clearSelection();
    EXPECT_EQ(list->applied.size(), 2u);
}

TEST_F(ObjectList, SearchAndKeys)
{
    SearchField* search = list->searchField();
    search->setText(QStringLiteral("t7"));
    ASSERT_EQ(list->filterModel()->rowCount(), 1);
    settle();
    EXPECT_EQ(list->ids(list->selectedObjects()), (std::vector<quint32>{timelines[6]}));

    // Up with no rows does nothing.
    search->setText(QStringLiteral("nothing like it"));
    settle();
    QItemSelectionModel* selection = list->listView()->selectionModel();
    const QModelIndex before = selection->currentIndex();
    emit search->upPressed();
    emit search->downPressed();
    EXPECT_EQ(selection->currentIndex(), before);

    // Down with no current row takes the first; Up with none takes the last.
    search->clear();
    selection->clear();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    emit search->downPressed();
    EXPECT_EQ(selection->currentIndex().row(), 0);
    emit search->downPressed();
    EXPECT_EQ(selection->currentIndex().row(), 1);
    emit search->upPressed();
    emit search->upPressed();
    EXPECT_EQ(selection->currentIndex().row(), 0);
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    emit search->upPressed();
    EXPECT_EQ(selection->currentIndex().row(), 10);
    emit search->downPressed();
    EXPECT_EQ(selection->currentIndex().row(), 10);
    EXPECT_TRUE(selection->isRowSelected(10, QModelIndex()));
}

TEST_F(ObjectList, RemovedObjectsLeaveAndMovedOnesStay)
{
    const quint32 a = timelines[2], b = timelines[5];
    list->select({a, b});
    settle();
    const std::size_t applies = list->applied.size();

    // A rename that moves the row in the sorted list keeps it selected.
    {
        Archive::EditTransaction t;
        Archive::editObject(Timeline::ArrayId, a).as<Timeline>()->setUserObjectId(UserObjectId(99, QStringLiteral("Zed")));
        t.commit();
    }
    ASSERT_EQ(list->row(a).row(), 10);
    settle();
    EXPECT_TRUE(list->listView()->selectionModel()->isRowSelected(10, QModelIndex()));
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{a, b}));
    EXPECT_GT(list->applied.size(), applies);

    // Deleting a selected object drops it and applies the rest.
    {
        Archive::EditTransaction t;
        Archive::removeObject(Timeline::ArrayId, Archive::getObject(Timeline::ArrayId, b));
        t.commit();
    }
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{a}));
    EXPECT_EQ(list->ids(list->applied.back()), (std::vector<quint32>{a}));

    // A reset that leaves the object unlisted drops it too.
    GenericObjectModel<Timeline>::get()->deactivateProject();
    settle();
    EXPECT_TRUE(list->selectionOrder().empty());
    EXPECT_TRUE(list->applied.back().none());
}

TEST_F(ObjectList, DeleteActsOnTheSelectedSetAndDoubleClickActivates)
{
    list->select({timelines[0], timelines[3]});
    settle();
    EXPECT_TRUE(list->deleteAction()->isEnabled());
    EXPECT_TRUE(list->duplicateAction()->isVisible());
    // Two selected, several may not be duplicated.
    EXPECT_FALSE(list->duplicateAction()->isEnabled());
    list->setActionFlags(ObjectManagementWidget::DuplicateMultiple, true);
    list->select({timelines[4]});
    settle();
    EXPECT_TRUE(list->duplicateAction()->isEnabled());
    list->setActionFlags(ObjectManagementWidget::DuplicateOffered, false);
    EXPECT_FALSE(list->duplicateAction()->isVisible());
    EXPECT_EQ(list->duplicateAction()->toolTip(), QStringLiteral("Duplicate   ") + QKeySequence(Qt::CTRL | Qt::Key_D).toString(QKeySequence::NativeText));

    list->deleteAction()->trigger();
    ASSERT_EQ(list->deleted.size(), 1u);
    EXPECT_EQ(list->ids(list->deleted[0]), (std::vector<quint32>{timelines[0], timelines[3], timelines[4]}));
    emit list->listView()->doubleClicked(list->row(timelines[2]));
    EXPECT_EQ(list->activated, (std::vector<int>{3}));
}

class TabbedList : public ObjectList {
protected:
    void SetUp() override
    {
        ObjectList::SetUp();
        edit([this] { ProjectObjects::ensureObject<LayoutManagerState>(35, ViewStateIndex::LayoutManager, m_db); });
        tabs = std::make_unique<TimelineTabs>(ViewStateIndex::LayoutManager);
        follow(35, [this](const Archive::ArrayChangeSignal&) { tabs->reloadFromState(); });
        tabs->reloadFromState();
    }
    void TearDown() override
    {
        list.reset();
        tabs.reset();
        ObjectList::TearDown();
    }
    std::vector<quint32> stored() const
    {
        const Archive::ConstObjectPtr<> o = Archive::getObject(35, ViewStateIndex::LayoutManager);
        return dynamic_cast<const AbstractTabBarState&>(*o).tabKeys;
    }
    quint32 current() const
    {
        return tabs->tabData(tabs->currentIndex()).toUInt();
    }
    qint64 marker(quint32 object) const
    {
        const QIcon icon = qvariant_cast<QIcon>(list->filterModel()->data(list->row(object), Qt::DecorationRole));
        const ObjectManagementProxyModel* p = list->proxyModel();
        if (icon.cacheKey() == p->currentMarker().cacheKey())
            return 2;
        if (icon.cacheKey() == p->openMarker().cacheKey())
            return 1;
        if (icon.cacheKey() == p->closedMarker().cacheKey())
            return 0;
        return -1;
    }
    std::unique_ptr<TimelineTabs> tabs;
};

TEST_F(TabbedList, OpenWithoutTabsMakesTheFirstCurrent)
{
    EXPECT_FALSE(list->openAction()->isVisible());
    list->setTabModel(tabs.get());
    EXPECT_TRUE(list->openAction()->isVisible());
    const quint32 a = timelines[6], b = timelines[1], c = timelines[3];
    list->select({a});
    list->select({b, c});
    settle();
    EXPECT_TRUE(list->openAction()->isEnabled());
    list->openAction()->trigger();
    EXPECT_EQ(stored(), (std::vector<quint32>{a, b, c}));
    EXPECT_EQ(current(), a);
    EXPECT_EQ(marker(a), 2);
    EXPECT_EQ(marker(b), 1);
    EXPECT_EQ(marker(c), 1);
    EXPECT_EQ(marker(timelines[0]), 0);
}

TEST_F(TabbedList, OpenWithTabsMakesTheFirstCurrentAndAddsTheOthers)
{
    tabs->addObject(timelines[9]);
    tabs->addObject(timelines[8]);
    ASSERT_EQ(tabs->count(), 2);
    list->setTabModel(tabs.get());
    // Binding selects the current tab's object.
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{timelines[9]}));

    const quint32 a = timelines[0], b = timelines[8], c = timelines[2];
    list->select({a}, QItemSelectionModel::ClearAndSelect);
    list->select({b});
    list->select({c});
    settle();
    emit list->searchField()->returnPressed();
    EXPECT_EQ(stored(), (std::vector<quint32>{timelines[9], timelines[8], a, c}));
    EXPECT_EQ(current(), a);
    EXPECT_EQ(marker(a), 2);
    EXPECT_EQ(marker(b), 1);
    EXPECT_EQ(marker(timelines[9]), 1);

    // A new current tab selects its object in the list.
    tabs->setCurrentObject(timelines[9]);
    settle();
    EXPECT_EQ(list->selectionOrder(), (std::vector<quint32>{timelines[9]}));
    // The current marker moves with the current tab, though no tab came or went.
    EXPECT_EQ(marker(timelines[9]), 2);
    EXPECT_EQ(marker(a), 1);

    // Unbinding hides Open and gives the source's decoration back.
    list->setTabModel(nullptr);
    EXPECT_FALSE(list->openAction()->isVisible());
    EXPECT_FALSE(list->filterModel()->data(list->row(a), Qt::DecorationRole).isValid());
    list->openAction()->trigger();
    EXPECT_EQ(stored().size(), 4u);
}

TEST_F(ObjectList, PropertiesPageBySelectionAndMultipleText)
{
    QLabel panel(QStringLiteral("panel"));
    list->setPropertiesWidget(&panel, QString(), QStringLiteral("Several"));
    EXPECT_FALSE(list->infoPanel()->isHidden());
    EXPECT_EQ(list->stackedWidget()->currentWidget(), list->noSelectionLabel());
    EXPECT_EQ(list->noSelectionLabel()->text(), QStringLiteral("No selection"));
    list->select({timelines[0]});
    settle();
    EXPECT_EQ(list->stackedWidget()->currentWidget(), &panel);
    list->select({timelines[1]});
    settle();
    EXPECT_EQ(list->stackedWidget()->currentWidget(), list->multipleSelectedLabel());
    EXPECT_EQ(list->multipleSelectedLabel()->text(), QStringLiteral("Several"));

    // With no multiple text the panel handles several itself.
    QLabel other(QStringLiteral("other"));
    list->setPropertiesWidget(&other, QStringLiteral("Nothing here"), QString());
    EXPECT_EQ(list->stackedWidget()->currentWidget(), &other);
    EXPECT_EQ(list->noSelectionLabel()->text(), QStringLiteral("Nothing here"));
    list->setPropertiesWidget(nullptr, QString(), QString());
    EXPECT_TRUE(list->infoPanel()->isHidden());
}

} // namespace
