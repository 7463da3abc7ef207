// The controller and group pickers on a real project: special rows with their flags and ranks,
// type, include and exclude sets, ids past the 40 controllers, role 261 re-read after patch
// changes (and not after deactivation), the group order of the group tree, and the colour tags.

#include "models/ControllerModel.h"
#include "models/GroupModel.h"
#include "models/PickerFilterModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "appengine/ProjectListModels.h"
#include "model/ColourTag.h"
#include "model/FixOrGroupKey.h"
#include "model/Group.h"
#include "model/RGBData.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>

using namespace ModelsTest;

namespace {

class Pickers : public Project {
protected:
    void TearDown() override
    {
        ControllerModel::instance()->deactivateProject();
        GroupModel::instance()->deactivateProject();
        Project::TearDown();
    }
    quint32 controller(quint8 type, qint32 number, const char* name = "")
    {
        Controller c(type);
        c.setUserNumber(number);
        c.setUserName(QString::fromUtf8(name));
        return put(Controller::ArrayId, c);
    }
    ControllerModel* controllers = ControllerModel::instance();
};

ControllerSortFilterModel::Bits bits(std::initializer_list<int> set, std::size_t size = 40)
{
    ControllerSortFilterModel::Bits b(size);
    for (int i : set)
        b.set(std::size_t(i));
    return b;
}

} // namespace

TEST_F(Pickers, ControllerProxyOffersTheSpecialRowsByFlagAndControllersByUserNumber)
{
    const quint32 third = controller(1, 30, "Third");
    controller(3, 10, "First");
    controller(4, 20, "Second");
    controller(0, 5, "No type");
    controller(11, 6, "Past the types");
    QAbstractItemModelTester modelTester(controllers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    controllers->activateProject();
    ASSERT_EQ(controllers->rowCount(), 12);
    EXPECT_EQ(controllers->index(7, 0).data().toString(), QStringLiteral("30: Third"));
    EXPECT_EQ(controllers->index(7, 0).data(ControllerModel::TypeRole).toUInt(), 1u);
    EXPECT_EQ(controllers->index(7, 0).data(ControllerModel::UserNumberRole).toUInt(), 30u);
    EXPECT_EQ(controllers->index(7, 0).data(ControllerModel::CapacityRole).toUInt(),
              get<Controller>(Controller::ArrayId, third)->getPatchCapacity());
    // Special rows answer 0 for the controller roles.
    EXPECT_EQ(controllers->index(0, 0).data(ControllerModel::TypeRole), QVariant::fromValue(0u));
    EXPECT_EQ(controllers->index(0, 0).data(ControllerModel::ChannelCountRole), QVariant::fromValue(0u));

    ControllerSortFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(controllers);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    // Types 0 and 11 are never shown.
    EXPECT_EQ(texts(proxy), (QStringList{"10: First", "20: Second", "30: Third"}));
    proxy.setFilterFlag(1 | 64, true);
    EXPECT_EQ(texts(proxy), (QStringList{"None", "Local", "10: First", "20: Second", "30: Third"}));
    proxy.setFilterFlag(1 | 64, false);
    proxy.setFilterFlag(8 | 16 | 32, true);
    EXPECT_EQ(ids(proxy), (std::vector<uint>{uint(-4), uint(-5), uint(-7), 1, 2, 0}));
    EXPECT_EQ(texts(proxy).mid(0, 3), (QStringList{"Network Primary", "Interface Owner", "Network Primary"}));

    proxy.setControllerTypes({3, 4});
    EXPECT_EQ(proxy.rowCount(), 5);
    proxy.setControllerTypes({0, 11});
    EXPECT_EQ(proxy.rowCount(), 3); // only the special rows
    proxy.setControllerTypes({});

    // An include set clears the exclude set and the other way round.
    proxy.setExcludedControllers(bits({1}));
    EXPECT_EQ(proxy.rowCount(), 5);
    proxy.setIncludedControllers(bits({int(third)}));
    EXPECT_TRUE(proxy.excludedControllers().none());
    EXPECT_EQ(texts(proxy).mid(3), QStringList{"30: Third"});
    proxy.setExcludedControllers(bits({int(third)}));
    EXPECT_TRUE(proxy.includedControllers().none());
    EXPECT_EQ(texts(proxy).mid(3), (QStringList{"10: First", "20: Second"}));
    // Longer sets are cut to 40 bits.
    proxy.setIncludedControllers(bits({0, 45}, 64));
    EXPECT_EQ(proxy.includedControllers().size(), 40u);

    proxy.setShowControllers(false);
    EXPECT_EQ(proxy.rowCount(), 3);
    proxy.resetFilters();
    EXPECT_EQ(proxy.filterFlags(), 0u);
    EXPECT_EQ(proxy.rowCount(), 3);
}

TEST_F(Pickers, ControllerIdsPastTheFiltersSetsAreInNeitherSet)
{
    // A damaged project's row with id 45: the proxy reads roles from any source.
    QStandardItemModel source;
    for (uint id : {3u, 45u}) {
        auto* item = new QStandardItem(QString::number(id));
        item->setData(id, ArchiveObjectModel::ObjectIdRole);
        item->setData(1u, ControllerModel::TypeRole);
        item->setData(id, ControllerModel::UserNumberRole);
        source.appendRow(item);
    }
    ControllerSortFilterModel proxy;
    proxy.setSourceModel(&source);
    // The initial set includes the 40 controllers, not id 45.
    EXPECT_EQ(texts(proxy), QStringList{"3"});
    proxy.setIncludedControllers(bits({3}));
    EXPECT_EQ(texts(proxy), QStringList{"3"});
    proxy.setExcludedControllers(bits({3}));
    EXPECT_EQ(texts(proxy), QStringList{"45"});
}

TEST_F(Pickers, ControllerChangesNotifyOneAtATimeAndPatchChangesOnlyWhileActive)
{
    for (int n = 1; n <= 3; ++n)
        controller(1, n);
    controllers->activateProject();
    controllers->activateProject(); // one patch connection and one copy of each row
    ASSERT_EQ(controllers->rowCount(), 10);
    Recorder record(controllers);
    follow(Controller::ArrayId, [this](const Archive::ArrayChangeSignal& s) { controllers->onArrayChanged(s); });
    {
        Archive::EditTransaction t;
        Archive::removeObject(Controller::ArrayId, Archive::editObject(Controller::ArrayId, 1));
        Archive::editObject(Controller::ArrayId, 2).as<Controller>()->setUserName(QStringLiteral("Renamed"));
        Archive::ObjectPtr p(new Controller(1));
        Archive::ObjectId id = 9;
        Archive::addObject(Controller::ArrayId, id, p);
        t.commit();
    }
    // In the record's order (ascending id): removal of row 8, then the edit, then the creation.
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"remove", 8, 8}, {"changed", 8, 8}, {"insert", 9, 9}}));
    EXPECT_EQ(controllers->index(8, 0).data().toString(), QStringLiteral("3: Renamed"));

    record.clear();
    emit PatchCache::instance().patchChanged({}, {});
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 0, 9}}));
    record.clear();
    controllers->deactivateProject();
    emit PatchCache::instance().patchChanged({}, {});
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"reset", 0, 0}}));
}

TEST_F(Pickers, GroupsFollowTheGroupTreeOrder)
{
    auto group = [this](quint32 id, const char* name) {
        Group g;
        g.setUserNumber(qint32(id));
        g.setUserName(QString::fromUtf8(name));
        put(GroupModel::ArrayId, g, id);
    };
    group(0, "All Groups");
    group(1, "All Fixtures");
    group(2, "All Pixel Matrices");
    for (quint32 id = 3; id <= 6; ++id)
        group(id, QStringLiteral("G%1").arg(id).toUtf8().constData());
    auto setMembers = [](quint32 groupId, std::initializer_list<quint16> members) {
        change<Group>(GroupModel::ArrayId, groupId, [&](Group& g) {
            g.removeKeysIf([](FixOrGroupKey) { return true; });
            for (quint16 m : members)
                ASSERT_TRUE(g.insertKey(FixOrGroupKey::group(m)));
        });
    };
    setMembers(0, {4, 1, 3});
    setMembers(1, {6, 5});
    auto* groups = GroupModel::instance();
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(GroupModel::ArrayId, [groups](const Archive::ArrayChangeSignal& s) { groups->onArrayChanged(s); });
    groups->activateProject();
    // Groups 0 and 2 are never listed.
    EXPECT_EQ(ids(*groups), (std::vector<uint>{1, 3, 4, 5, 6}));

    GroupSortFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(groups);
    proxy.setSortRole(GroupModel::SortKeyRole);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    EXPECT_EQ(ids(proxy), (std::vector<uint>{4, 1, 6, 5, 3}));

    // Reordering group 0 re-sorts the picker.
    Recorder record(groups);
    setMembers(0, {3, 1, 4});
    EXPECT_EQ(record.notices.back(), (Notice{"changed", 0, 4}));
    EXPECT_EQ(ids(proxy), (std::vector<uint>{3, 1, 6, 5, 4}));

    // Group 1 missing from group 0: its members read 0xFFFF in the top half and come first.
    setMembers(0, {3, 4});
    EXPECT_LT(groups->index(groups->rowForObject(6), 0).data(GroupModel::SortKeyRole).toInt(), 0);
    // Group 1 is listed nowhere now: key 0, like group 3; equal keys keep the model's order.
    EXPECT_EQ(ids(proxy), (std::vector<uint>{6, 5, 1, 3, 4}));

    proxy.hideAllFixtures = true;
    proxy.invalidate();
    EXPECT_EQ(ids(proxy), (std::vector<uint>{6, 5, 3, 4}));

    // A new group gets its row at once; a deleted one loses its row and key.
    group(7, "New");
    EXPECT_EQ(groups->rowForObject(7), 5);
    EXPECT_FALSE(groups->index(5, 0).data(GroupModel::SortKeyRole).isValid());
    erase(GroupModel::ArrayId, {6});
    EXPECT_EQ(groups->rowForObject(6), -1);
    EXPECT_EQ(groups->groupOrder().count(6), 0u);
}

TEST_F(Pickers, GroupsAndTagsShowTheirColourTags)
{
    const quint32 tag = put(ColourTagModel::ArrayId, ColourTag(0x80336699u), 7);
    Group tagged;
    tagged.setUserNumber(3);
    tagged.setColourTagId(tag);
    put(GroupModel::ArrayId, tagged, 3);
    Group plain;
    plain.setUserNumber(4);
    put(GroupModel::ArrayId, plain, 4);
    auto* groups = GroupModel::instance();
    groups->activateProject();
    const QIcon icon = groups->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0x33, 0x66, 0x99));
    EXPECT_TRUE(groups->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    ColourTagModel tags;
    QAbstractItemModelTester tester(&tags, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(ColourTagModel::ArrayId, [&tags](const Archive::ArrayChangeSignal& s) { tags.onArrayChanged(s); });
    tags.activateProject();
    ASSERT_EQ(tags.rowCount(), 2);
    EXPECT_EQ(tags.index(1, 0).data(ColourTagModel::ColourRole), QVariant::fromValue(uint(0x80336699u)));
    EXPECT_EQ(tags.index(1, 0).data(ColourTagModel::RgbDataRole).value<RGBData>(), RGBData(0x33, 0x66, 0x99, 0x80, 0x1F80));
    EXPECT_FALSE(tags.index(0, 0).data(ColourTagModel::ColourRole).isValid());
    EXPECT_FALSE(tags.index(0, 0).data(Qt::DecorationRole).isValid());

    Recorder record(&tags);
    change<ColourTag>(ColourTagModel::ArrayId, tag, [](ColourTag& t) { t.setColour(0x00FF0000u); });
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 1, 1}}));
    EXPECT_EQ(tags.index(1, 0).data(ColourTagModel::ColourRole).toUInt(), 0x00FF0000u);

    ColourTagSortFilterModel proxy(&tags);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDynamicSortFilter(true);
    EXPECT_EQ(ids(proxy), std::vector<uint>{tag});
    // A lower id created later: appended to the model, in its place by id in the proxy.
    put(ColourTagModel::ArrayId, ColourTag(0x1u), 2);
    EXPECT_EQ(ids(tags).back(), 2u);
    proxy.setFilterFlag(ColourTagSortFilterModel::ShowNone, true);
    EXPECT_EQ(ids(proxy), (std::vector<uint>{0xFFFFFFFFu, 2, 7}));
}
