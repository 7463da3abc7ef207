// The touch-interface pickers on a real project database: the page list with its texts,
// previews, current page and page order, the page filter re-sorting on a reorder, the page
// selection bridge on a real selection manager, the control list and filter, and the interface
// filter by resolution.

#include "models/GenericObjectModel.h"
#include "models/InterfaceControlModels.h"
#include "models/InterfacePageModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "appengine/BrevixSelectionManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"

#include <QtGui/QFont>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace ModelsTest;

namespace {

class Owner : public InterfacePageModelOwner {
public:
    quint32 current = 0xFFFFFFFFu;
    std::map<quint32, QImage> previews;
    quint32 currentPageId() const override { return current; }
    QImage pagePreview(quint32 pageId) const override
    {
        const auto it = previews.find(pageId);
        return it == previews.end() ? QImage() : it->second;
    }
};

class TouchInterfaces : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        follow(InterfacePageArrayId, [this](const Archive::ArrayChangeSignal& s) { pages.onInterfacePageArrayChanged(s); });
        follow(InterfaceConfigurationArrayId,
               [this](const Archive::ArrayChangeSignal& s) { pages.onInterfaceConfigurationArrayChanged(s); });
        follow(InterfaceControlArrayId, [](const Archive::ArrayChangeSignal& s) {
            InterfaceControlModel::instance()->onInterfaceControlArrayChanged(s);
        });
    }
    void TearDown() override
    {
        InterfaceControlModel::instance()->deactivateProject();
        GenericObjectModel<InterfaceConfiguration>::get()->deactivateProject();
        Project::TearDown();
    }
    quint32 interface(const char* name, unsigned a = 480, unsigned b = 272)
    {
        InterfaceConfiguration c;
        c.setUserName(QLatin1String(name));
        c.setResolution(a, b);
        return put(InterfaceConfigurationArrayId, c);
    }
    // A page appended to the interface's page order, in one edit.
    quint32 page(quint32 interfaceId, qint32 number, const char* name = "")
    {
        Archive::EditTransaction t;
        auto* p = new InterfacePage();
        p->setUserNumber(number);
        p->setUserName(QLatin1String(name));
        p->setConfigurationId(interfaceId);
        Archive::ObjectPtr ptr(p);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(InterfacePageArrayId, id, ptr);
        Archive::editObject(InterfaceConfigurationArrayId, interfaceId).as<InterfaceConfiguration>()->insertPage(id, -1);
        t.commit();
        return id;
    }
    template <class C>
    quint32 control(quint32 pageId, const char* key)
    {
        C c;
        c.setPageId(pageId);
        c.setControlKey(QLatin1String(key));
        return put(InterfaceControlArrayId, c);
    }

    Owner owner;
    InterfacePageModel pages{&owner};
    QAbstractItemModelTester tester{&pages, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(TouchInterfaces, PageRowsTheirTextsPreviewsAndCurrentPage)
{
    const quint32 lobby = interface("Lobby");
    const quint32 p3 = page(lobby, 3);
    const quint32 named = page(lobby, 4, "Scenes");
    owner.previews[named] = QImage(8, 4, QImage::Format_RGB32);
    pages.activateProject();

    ASSERT_EQ(pages.rowCount(), 2);
    EXPECT_EQ(pages.index(0, 0).data().toString(), QStringLiteral("3: Page 3"));
    EXPECT_EQ(pages.index(0, 0).data(InterfacePageModel::NameRole).toString(), QStringLiteral("Page 3"));
    EXPECT_EQ(pages.index(1, 0).data().toString(), QStringLiteral("4: Scenes"));
    EXPECT_EQ(pages.index(1, 0).data(Qt::DecorationRole).value<QImage>().size(), QSize(8, 4));
    EXPECT_EQ(pages.index(1, 0).data(InterfacePageModel::PositionRole).toUInt(), 1u);
    EXPECT_EQ(pages.index(1, 0).data(InterfacePageModel::InterfaceRole).toUInt(), lobby);
    EXPECT_EQ(pages.index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), p3);

    // Only the current page is bold, and the change reaches the views as a font change.
    QSignalSpy changed(&pages, &QAbstractItemModel::dataChanged);
    owner.current = named;
    pages.onCurrentPageChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::FontRole});
    EXPECT_FALSE(pages.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(pages.index(1, 0).data(Qt::FontRole).value<QFont>().bold());

    // New previews: one notice per run of rows.
    changed.clear();
    RowSet rendered(20);
    rendered.set(p3);
    rendered.set(named);
    pages.onPageImagesChanged(rendered);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);

    // A renamed page's row follows.
    change<InterfacePage>(InterfacePageArrayId, p3, [](InterfacePage& p) { p.setUserName(QStringLiteral("Home")); });
    EXPECT_EQ(pages.index(0, 0).data().toString(), QStringLiteral("3: Home"));
    pages.deactivateProject();
    EXPECT_EQ(pages.rowCount(), 0);
}

TEST_F(TouchInterfaces, FilteredPagesFollowTheirInterfacesOrder)
{
    const quint32 lobby = interface("Lobby");
    const quint32 hall = interface("Hall");
    const quint32 a = page(lobby, 1, "A");
    const quint32 b = page(lobby, 2, "B");
    page(hall, 3, "H");
    const quint32 c = page(lobby, 4, "C");
    pages.activateProject();

    InterfacePageFilterModel lobbyPages;
    QAbstractItemModelTester proxyTester(&lobbyPages, QAbstractItemModelTester::FailureReportingMode::Fatal);
    lobbyPages.setSourceModel(&pages);
    lobbyPages.setSortRole(InterfacePageModel::PositionRole);
    lobbyPages.setDynamicSortFilter(true);
    lobbyPages.sort(0);
    EXPECT_EQ(texts(lobbyPages), (QStringList{"1: A", "3: H", "2: B", "4: C"})) << "no filter: every interface";
    lobbyPages.setInterfaceFilter(std::set<quint32>{lobby});
    EXPECT_EQ(texts(lobbyPages), (QStringList{"1: A", "2: B", "4: C"}));

    // A reorder inside the interface re-sorts the filtered list.
    QSignalSpy changed(&pages, &QAbstractItemModel::dataChanged);
    change<InterfaceConfiguration>(InterfaceConfigurationArrayId, lobby, [](InterfaceConfiguration& i) { i.swapPages(0, 2); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{InterfacePageModel::PositionRole});
    EXPECT_EQ(texts(lobbyPages), (QStringList{"4: C", "2: B", "1: A"}));

    // Adding a page changes the length: no re-sort notice, but the new row is inserted.
    changed.clear();
    page(lobby, 5, "D");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(texts(lobbyPages), (QStringList{"4: C", "2: B", "1: A", "5: D"}));

    // A page its interface does not list sorts first (at the next sort: a change of the page
    // count is no reorder); an empty set lists nothing.
    change<InterfaceConfiguration>(InterfaceConfigurationArrayId, lobby, [&](InterfaceConfiguration& i) { i.removePage(b); });
    EXPECT_EQ(pages.index(pages.rowForObject(b), 0).data(InterfacePageModel::PositionRole).toUInt(), 0xFFFFFFFFu);
    lobbyPages.invalidate();
    EXPECT_EQ(texts(lobbyPages).first(), QStringLiteral("2: B"));
    lobbyPages.setInterfaceFilter(std::set<quint32>{});
    EXPECT_EQ(lobbyPages.rowCount(), 0);
    lobbyPages.setInterfaceFilter(std::nullopt);
    EXPECT_EQ(lobbyPages.rowCount(), 5);
    (void)a;
    (void)c;
}

TEST_F(TouchInterfaces, SelectingPagesClearsControlsAndSwitchersAndIgnoresIdsPastTheCapacity)
{
    const quint32 lobby = interface("Lobby");
    const quint32 a = page(lobby, 1, "A");
    const quint32 b = page(lobby, 2, "B");
    page(lobby, 3, "C");
    pages.activateProject();

    BrevixSelectionManager manager;
    manager.selectInterfaceControl(5, SelectionManager::Select);
    manager.selectInterfacePageSwitcher(2, SelectionManager::Select);
    InterfacePageSelectionModel selection(&pages, manager);

    QItemSelection two;
    two.select(pages.index(0, 0), pages.index(1, 0));
    selection.select(two, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(setBits(manager.selection(InterfacePageArrayId)), (std::vector<std::size_t>{a, b}));
    EXPECT_TRUE(manager.selection(InterfaceControlArrayId).none());
    EXPECT_TRUE(manager.selection(25).none());

    selection.clear();
    EXPECT_TRUE(manager.selection(InterfacePageArrayId).none());

    // Rows naming page ids beyond the 10240 pages take no part, in batches or alone.
    QStandardItemModel foreign;
    for (quint32 id : {7u, 10240u, 70000u}) {
        auto* item = new QStandardItem(QString::number(id));
        item->setData(id, ArchiveObjectModel::ObjectIdRole);
        foreign.appendRow(item);
    }
    InterfacePageSelectionModel foreignSelection(&foreign, manager);
    QItemSelection all;
    all.select(foreign.index(0, 0), foreign.index(2, 0));
    foreignSelection.select(all, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(setBits(manager.selection(InterfacePageArrayId)), std::vector<std::size_t>{7});
    foreignSelection.select(foreign.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(setBits(manager.selection(InterfacePageArrayId)), std::vector<std::size_t>{7});
}

TEST_F(TouchInterfaces, ControlPickerByTypeAndInterface)
{
    const quint32 lobby = interface("Lobby");
    const quint32 hall = interface("Hall");
    const quint32 lobbyPage = page(lobby, 1);
    const quint32 hallPage = page(hall, 1);
    control<InterfaceButton>(lobbyPage, "on");
    control<InterfaceSlider>(lobbyPage, "level");
    const quint32 off = control<InterfaceButton>(hallPage, "off");
    control<InterfaceLabel>(hallPage, "title");
    const quint32 orphan = control<InterfaceButton>(999, "lost");

    InterfaceControlModel* model = InterfaceControlModel::instance();
    model->activateProject();
    EXPECT_EQ(model->index(0, 0).data(InterfaceControlModel::ControlTypeRole).toInt(), 1);
    EXPECT_EQ(model->index(1, 0).data(InterfaceControlModel::ControlTypeRole).toInt(), 2);
    EXPECT_EQ(model->index(2, 0).data(InterfaceControlModel::InterfaceRole).toUInt(), hall);

    InterfaceControlFilterModel picker;
    picker.setSourceModel(model);
    picker.setDynamicSortFilter(true);
    picker.sort(0);
    EXPECT_EQ(texts(picker), (QStringList{"level", "lost", "off", "on", "title"}));
    picker.setControlType(1);
    EXPECT_EQ(texts(picker), (QStringList{"lost", "off", "on"}));
    picker.setInterfaceFilter(std::set<quint32>{lobby, hall});
    EXPECT_EQ(texts(picker), (QStringList{"off", "on"})) << "a control whose page is gone is in no interface";

    // The same set again does not filter again.
    QSignalSpy layout(&picker, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&picker, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&picker, &QAbstractItemModel::rowsRemoved);
    picker.setInterfaceFilter(std::set<quint32>{hall, lobby});
    EXPECT_EQ(layout.count() + reset.count() + removed.count(), 0);

    picker.setInterfaceFilter(std::set<quint32>{});
    EXPECT_EQ(picker.rowCount(), 0);
    picker.setInterfaceFilter(std::nullopt);
    picker.setControlType(0);
    EXPECT_EQ(picker.rowCount(), 5);

    // A new key renames the row in the picker.
    change<InterfaceButton>(InterfaceControlArrayId, off, [](InterfaceButton& b) { b.setControlKey(QStringLiteral("allOff")); });
    EXPECT_EQ(texts(picker), (QStringList{"allOff", "level", "lost", "on", "title"}));
    (void)orphan;
}

TEST_F(TouchInterfaces, InterfacesOfADevicesResolution)
{
    interface("Small");
    interface("Large", 1024, 768);
    interface("Large too", 768, 1024); // stored with the long side first
    GenericObjectModel<InterfaceConfiguration>::get()->activateProject();

    InterfaceConfigurationSortFilterModel picker;
    picker.setSourceModel(GenericObjectModel<InterfaceConfiguration>::get());
    picker.setDynamicSortFilter(true);
    picker.sort(0);
    EXPECT_EQ(texts(picker), (QStringList{"Large", "Large too", "Small"}));
    picker.setSpecialRowFlag(InterfaceConfigurationSortFilterModel::ShowNone, true);
    picker.setDeviceScreenSize(1024, 768);
    EXPECT_EQ(texts(picker), (QStringList{"None", "Large", "Large too"}));
    picker.setDeviceScreenSize(-1, -1);
    EXPECT_EQ(texts(picker), QStringList{"None"}) << "an unknown screen size offers none";
    picker.setSpecialRowFlag(InterfaceConfigurationSortFilterModel::ShowNone, false);
    EXPECT_EQ(picker.rowCount(), 0);
    picker.setResolutionFilter({});
    EXPECT_EQ(picker.rowCount(), 3);
}
