// The list-model base over an archive array on a real database, driven by real commits through
// an array transponder, checked by QAbstractItemModelTester: one insertion for created objects in
// ascending id, one removal per run of deleted rows, edited rows refreshed (or not, by the
// relevance filter); the roles; the pickers' natural-order proxy; the selection filter; index
// lookups through proxy chains; and the object events.

#include "object_models/ArchiveObjectEvent.h"
#include "object_models/ArchiveObjectSortFilterModel.h"
#include "object_models/SelectionFilterModel.h"
#include "object_models/tests/ObjectModelTestSupport.h"

#include "selection/SelectionManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QIdentityProxyModel>

#include <string>

using namespace ObjectModelTest;

namespace {

struct Notice {
    std::string kind;
    int first;
    int last;
    friend bool operator==(const Notice&, const Notice&) = default;
};

class ObjectModel : public Database {
protected:
    void SetUp() override
    {
        Database::SetUp();
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int a, int b) { notices.push_back({"insert", a, b}); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int a, int b) { notices.push_back({"remove", a, b}); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            notices.push_back({"changed", a.row(), b.row()});
            lastColumns.push_back(b.column());
        });
    }
    std::vector<uint> ids() const
    {
        std::vector<uint> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.push_back(model.index(r, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt());
        return out;
    }
    std::vector<Notice> notices;
    std::vector<int> lastColumns;
};

QStringList texts(const QAbstractItemModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data().toString();
    return out;
}

} // namespace

TEST_F(ObjectModel, CreatedObjectsAreAppendedInAscendingIdInOneInsertion)
{
    add({QStringLiteral("a"), QStringLiteral("b")}, {10, 11});
    model.fill();
    notices.clear();
    add({QStringLiteral("seven"), QStringLiteral("three")}, {7, 3});
    EXPECT_EQ(notices, (std::vector<Notice>{{"insert", 2, 3}}));
    EXPECT_EQ(ids(), (std::vector<uint>{10, 11, 3, 7}));
    EXPECT_EQ(model.rowForObject(7), 3);
    EXPECT_EQ(model.rowForObject(99), -1);
}

TEST_F(ObjectModel, DeletedRowsLeaveOneRunAtATime)
{
    add({"r0", "r1", "r2", "r3", "r4", "r5", "r6"});
    model.fill();
    notices.clear();
    remove({2, 3, 5});
    EXPECT_EQ(notices, (std::vector<Notice>{{"remove", 2, 3}, {"remove", 3, 3}}));
    EXPECT_EQ(ids(), (std::vector<uint>{0, 1, 4, 6}));
}

TEST_F(ObjectModel, EditsRefreshTheirRowUnlessTheFilterSaysNot)
{
    add({"first", "second"});
    model.fill();
    notices.clear();
    edit(1, QStringLiteral("renamed"), 1);
    EXPECT_EQ(notices, (std::vector<Notice>{{"changed", 1, 1}}));
    EXPECT_EQ(lastColumns, std::vector<int>{1});
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("renamed"));

    // The filter hides a rename: the name is stored, no dataChanged.
    notices.clear();
    model.onlyValueChanges = true;
    edit(1, QStringLiteral("quiet"), 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("quiet"));

    // An object the model left out has no row: its changes are ignored.
    model.onlyValueChanges = false;
    ArchiveObjectModel::RowBits first(std::size_t(model.rowCount()));
    first.set(std::size_t(model.rowForObject(0)));
    model.removeRows(first);
    notices.clear();
    edit(0, QStringLiteral("unseen"), 5);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(ObjectModel, InsertAnnouncesExactlyTheRowsItAdds)
{
    add({"a"});
    model.fill();
    notices.clear();
    std::vector<ArchiveObjectModel::Row> entries = {
        {0, QStringLiteral("a again"), {}}, {50, QStringLiteral("x"), {}}, {50, QStringLiteral("x twice"), {}}};
    model.insertObjectRows(entries);
    EXPECT_EQ(notices, (std::vector<Notice>{{"insert", 1, 1}}));
    EXPECT_EQ(model.rowCount(), 2);
    notices.clear();
    model.insertObjectRows({{0, QStringLiteral("only known"), {}}});
    EXPECT_TRUE(notices.empty());
}

TEST_F(ObjectModel, RolesHeaderAndRoleNames)
{
    add({"Lobby"}, {4});
    model.fill();
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Lobby"));
    EXPECT_FALSE(model.index(0, 1).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model.index(0, 1).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 4u);
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), ArchiveObjectModel::ObjectIdRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.roleNames().value(257), QByteArray("objectId"));
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));
}

TEST_F(ObjectModel, PickerSortsTheSpecialRowFirstThenNaturally)
{
    add({"Layout 10", "Layout 9", "layout 2", "Layout 9"});
    model.fill(true);
    ArchiveObjectSortFilterModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&model);
    proxy.sort(0);
    EXPECT_EQ(texts(proxy), (QStringList{"(none)", "Layout 9", "Layout 9", "Layout 10", "layout 2"}));
    // Equal texts keep their source order.
    EXPECT_EQ(proxy.index(1, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 1u);
    EXPECT_EQ(proxy.index(2, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 3u);
    // Changes keep the order.
    add({"Layout 1"});
    EXPECT_EQ(texts(proxy).mid(0, 2), (QStringList{"(none)", "Layout 1"}));
}

TEST_F(ObjectModel, LookupsThroughProxyChains)
{
    add({"b", "a", "c"});
    model.fill();
    ArchiveObjectSortFilterModel sorted;
    sorted.setSourceModel(&model);
    sorted.sort(0);
    QIdentityProxyModel outer;
    outer.setSourceModel(&sorted);

    const QModelIndex index = modelIndexForObject(&outer, 1);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.model(), &outer);
    EXPECT_EQ(index.row(), 0);
    EXPECT_EQ(modelIndexForObject(&model, 2).row(), 2);
    EXPECT_FALSE(modelIndexForObject(&outer, 77).isValid());
    EXPECT_FALSE(modelIndexForObject(nullptr, 1).isValid());
    EXPECT_EQ(proxyRowForObject(&sorted, 2), 2);
    EXPECT_EQ(proxyRowForObject(&sorted, 0), 1);
    EXPECT_EQ(proxyRowForObject(&outer, 0), -1); // one proxy level only
}

TEST_F(ObjectModel, SelectionFilterShowsTheSelectedObjects)
{
    add({"a", "b", "c"});
    model.fill(true);
    SelectionManager manager({{ArrayId, 200}});
    SelectionFilterModel filter(ArrayId, &manager);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject::connect(&manager, &SelectionManager::selectionChanged, &filter, &SelectionFilterModel::onSelectionChanged);
    filter.setSourceModel(&model);
    EXPECT_EQ(filter.rowCount(), 0);
    filter.setShowAllWhenNoneSelected(true);
    EXPECT_EQ(filter.rowCount(), 4);
    manager.selectOne(ArrayId, 2, SelectionManager::Select);
    EXPECT_EQ(texts(filter), QStringList{"c"});
    manager.selectOne(ArrayId, 0, SelectionManager::Select);
    EXPECT_EQ(texts(filter), (QStringList{"a", "c"}));
    manager.clear(ArrayId);
    EXPECT_EQ(filter.rowCount(), 4);
}

TEST(ObjectEvents, CarryTheirObjects)
{
    ObjectCreatedEvent one(14, 6);
    EXPECT_EQ(one.objectIds().size(), 7u);
    EXPECT_EQ(one.singleIndex(), 6u);
    EXPECT_FALSE(one.detail().isValid());
    EXPECT_FALSE(one.handled);

    boost::dynamic_bitset<unsigned long> two(40);
    two.set(3);
    two.set(30);
    ObjectEditRequestEvent request(16, two);
    EXPECT_EQ(request.singleIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(request.arrayId(), 16u);

    // No object: an empty set, not one of 2^32 bits.
    ObjectCreatedEvent none(14, 0xFFFFFFFFu);
    EXPECT_EQ(none.objectIds().size(), 0u);
    EXPECT_EQ(none.singleIndex(), 0xFFFFFFFFu);

    EXPECT_NE(ObjectCreatedEvent::eventType(), ObjectEditRequestEvent::eventType());
    EXPECT_EQ(ObjectCreatedEvent::eventType(), one.type());
    EXPECT_GE(int(ObjectCreatedEvent::eventType()), int(QEvent::User));
}

TEST(ObjectEvents, PostedToTheApplicationAndHandledOnce)
{
    class Receiver : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() != ObjectCreatedEvent::eventType())
                return QObject::event(e);
            auto* created = static_cast<ObjectCreatedEvent*>(e);
            seen.push_back({created->singleIndex(), created->handled});
            created->handled = true;
            return true;
        }
        std::vector<std::pair<quint32, bool>> seen;
    } receiver;
    auto* event = new ObjectCreatedEvent(14, 9);
    event->setDetail(3);
    QCoreApplication::postEvent(&receiver, event);
    EXPECT_TRUE(receiver.seen.empty()); // delivered through the event queue
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.seen, (std::vector<std::pair<quint32, bool>>{{9, false}}));
}
