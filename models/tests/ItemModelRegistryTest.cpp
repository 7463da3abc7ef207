// The item models as the application runs them: one activation fills them all, the change
// receivers (each on its own array, through real transponders) keep them current, and one
// deactivation empties them all.

#include "models/ControllerModel.h"
#include "models/DaliModels.h"
#include "models/GenericObjectModel.h"
#include "models/GroupModel.h"
#include "models/InterfacePickerModels.h"
#include "models/ItemModelRegistry.h"
#include "models/tests/ModelsTestSupport.h"

#include "model/Composition.h"
#include "model/Group.h"
#include "model/Layout.h"
#include "output/Controller.h"
#include "programming/Timeline.h"

#include <set>
#include <string>

using namespace ModelsTest;

namespace {

class Registry : public Project {
protected:
    void TearDown() override
    {
        ItemModels::deactivateProject();
        Project::TearDown();
    }
};

} // namespace

TEST_F(Registry, ActivationReceiversAndDeactivationReachEveryModel)
{
    std::set<std::pair<std::string, quint32>> entries;
    for (const ItemModels::Receiver& receiver : ItemModels::changeReceivers()) {
        EXPECT_TRUE(entries.insert({receiver.name, receiver.arrayId}).second) << receiver.name;
        follow(receiver.arrayId, receiver.handle);
    }
    // Twenty-five receivers of twenty-one names: the layout list follows layouts and
    // controllers, the custom preset, recording and media clip lists their objects and the folders.
    EXPECT_EQ(entries.size(), 25u);
    EXPECT_TRUE(entries.count({"InterfaceControlModel", 26}));
    EXPECT_TRUE(entries.count({"LayoutModel", 19}) && entries.count({"LayoutModel", 23}));
    EXPECT_TRUE(entries.count({"CustomPresetModel", 10}) && entries.count({"CustomPresetModel", 28}));
    EXPECT_TRUE(entries.count({"DmxRecordingModel", 55}) && entries.count({"DmxRecordingModel", 28}));

    const quint32 layout = put(LayoutModel::ArrayId, Layout());
    Controller qmz(5);
    qmz.setUserNumber(3);
    qmz.setDviLayoutId(layout);
    const quint32 controller = put(Controller::ArrayId, qmz);
    ItemModels::activateProject();
    ItemModels::activateProject();
    EXPECT_EQ(ControllerModel::instance()->rowCount(), 8);
    EXPECT_EQ(LayoutModel::instance()->rowCount(), 1);
    EXPECT_EQ(InterfaceSkinModel::instance()->rowCount(), 1);
    EXPECT_EQ(InterfacePageSwitcherModel::instance()->rowCount(), 1);
    EXPECT_EQ(GenericObjectModel<Composition>::get()->rowCount(), 2);
    EXPECT_EQ(DaliInterfaceModel::instance()->rowCount(), 1);
    EXPECT_EQ(DaliPresetModel::instance()->rowCount(), 3);

    // Commits reach the models through their receivers.
    Timeline timeline;
    timeline.setUserObjectId(UserObjectId(4, QStringLiteral("Show")));
    put(Timeline::ArrayId, timeline);
    EXPECT_EQ(texts(*GenericObjectModel<Timeline>::get()), (QStringList{"Any", "4: Show"}));
    Group group;
    group.setUserNumber(9);
    put(GroupModel::ArrayId, group, 9);
    EXPECT_EQ(GroupModel::instance()->rowCount(), 1);
    Adjustment adjustment;
    put(43, adjustment);
    EXPECT_EQ(GenericObjectModel<Adjustment>::get()->rowCount(), 1);
    const QString before = LayoutModel::instance()->index(0, 0).data().toString();
    change<Controller>(Controller::ArrayId, controller, [](Controller& c) { c.setUserNumber(6); });
    EXPECT_NE(LayoutModel::instance()->index(0, 0).data().toString(), before);
    EXPECT_EQ(ControllerModel::instance()->index(7, 0).data(ControllerModel::UserNumberRole).toUInt(), 6u);

    ItemModels::deactivateProject();
    for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
             ControllerModel::instance(), GroupModel::instance(), LayoutModel::instance(), InterfaceSkinModel::instance(),
             InterfacePageSwitcherModel::instance(), GenericObjectModel<Timeline>::get(), GenericObjectModel<Adjustment>::get(),
             DaliInterfaceModel::instance(), DaliPresetModel::instance()})
        EXPECT_EQ(model->rowCount(), 0);
}
