#include "orchelin/BrevixAppModels.h"

#include "models/ControllerModel.h"
#include "models/GenericObjectModel.h"
#include "models/GroupModel.h"
#include "models/InterfacePickerModels.h"

#include "interface/InterfaceConfiguration.h"
#include "io_modules/IoMInstance.h"
#include "model/Composition.h"
#include "model/PixelMatrix.h"
#include "output/EdmxPassThroughBus.h"
#include "programming/FontData.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

namespace BrevixAppModels {

namespace {

template <class T>
void generic(ChangeListeners::Receivers& receivers, const char* name)
{
    receivers.actions[name].onArray = [](const Archive::ArrayChangeSignal& s) { GenericObjectModel<T>::get()->onArrayChanged(s); };
}

} // namespace

void installReceivers(ChangeListeners::Receivers& receivers)
{
    auto& actions = receivers.actions;
    generic<PixelMatrix>(receivers, "GenericObjectModel<PixelMatrix>");
    generic<FontData>(receivers, "GenericObjectModel<FontData>");
    generic<Timeline>(receivers, "GenericObjectModel<Timeline>");
    generic<Trigger>(receivers, "GenericObjectModel<Trigger>");
    generic<InterfaceConfiguration>(receivers, "GenericObjectModel<InterfaceConfiguration>");
    generic<Composition>(receivers, "GenericObjectModel<Composition>");
    generic<IoMInstance>(receivers, "GenericObjectModel<IoMInstance>");
    generic<EdmxPassThroughBus>(receivers, "GenericObjectModel<EdmxPassThroughBus>");
    // The adjustments' receiver takes the change split by kind.
    actions["GenericObjectModel<Adjustment>"].onArray = [](const Archive::ArrayChangeSignal& s) {
        GenericObjectModel<Adjustment>::get()->onArrayChanged(Archive::ArrayChange<Adjustment>::fromSignal(s));
    };
    actions["ControllerModel"].onArray = [](const Archive::ArrayChangeSignal& s) { ControllerModel::instance()->onArrayChanged(s); };
    actions["GroupModel"].onArray = [](const Archive::ArrayChangeSignal& s) { GroupModel::instance()->onArrayChanged(s); };
    actions["InterfacePageSwitcherModel"].onArray = [](const Archive::ArrayChangeSignal& s) {
        InterfacePageSwitcherModel::instance()->onInterfacePageSwitcherArrayChanged(s);
    };
    actions["InterfaceSkinModel"].onArray = [](const Archive::ArrayChangeSignal& s) {
        InterfaceSkinModel::instance()->onInterfaceThemeArrayChanged(s);
    };
    // The layout list listens to the layouts and to the controllers (whose numbers name them).
    actions["LayoutModel"].onArray = [](const Archive::ArrayChangeSignal& s) {
        if (s.arrayId == LayoutModel::ArrayId)
            LayoutModel::instance()->onLayoutArrayChanged(s);
        else if (s.arrayId == ControllerModel::ArrayId)
            LayoutModel::instance()->onControllerArrayChanged(s);
    };
}

void activateProject()
{
    GroupModel::instance()->activateProject();
    ItemModels::activateGenericObjectModels();
    ControllerModel::instance()->activateProject();
    InterfaceSkinModel::instance()->activateProject();
    InterfacePageSwitcherModel::instance()->activateProject();
    LayoutModel::instance()->activateProject();
}

void deactivateProject()
{
    GroupModel::instance()->deactivateProject();
    ItemModels::deactivateGenericObjectModels();
    ControllerModel::instance()->deactivateProject();
    InterfaceSkinModel::instance()->deactivateProject();
    InterfacePageSwitcherModel::instance()->deactivateProject();
    LayoutModel::instance()->deactivateProject();
}

} // namespace BrevixAppModels
