#include "orchelin/BrevixAppBrowser.h"

#include "appengine/PixtureChangeTracker.h"
#include "browser/BrowserModel.h"

namespace BrevixAppBrowser {

namespace {

constexpr quint32 ProjectPropertiesArray = 0;
constexpr quint32 ProjectPropertiesObject = 0;

} // namespace

PixtureChangeTracker& pixtureChanges()
{
    static PixtureChangeTracker tracker;
    return tracker;
}

void create(GuiFeaturesManager& features) { BrowserModel::create(features, pixtureChanges()); }

void installReceivers(ChangeListeners::Receivers& receivers)
{
    auto& action = receivers.actions["BrowserModel"];
    action.onArray = [](const Archive::ArrayChangeSignal& s) {
        BrowserModel* model = BrowserModel::instance();
        if (!model)
            return;
        switch (s.arrayId) {
        case 2: model->onFixturesChanged(s); break;
        case 5: model->onGroupsChanged(s); break;
        case 6: model->onStaticScenesChanged(s); break;
        case 8: model->onPixelMatricesChanged(s); break;
        case 12: model->onDaliInterfacesChanged(s); break;
        case 14: model->onTimelinesChanged(s); break;
        case 19: model->onControllersChanged(s); break;
        case 36: model->onCompositionsChanged(s); break;
        case 38: model->onPixtureContainersChanged(s); break;
        case 43: model->onAdjustmentsChanged(s); break;
        case 44: model->onPixtureGroupsChanged(s); break;
        case 59: model->onColourTagsChanged(s); break;
        default: break;
        }
    };
    action.onObject = [](const Archive::ObjectChangeSignal& s) {
        BrowserModel* model = BrowserModel::instance();
        if (model && s.arrayId == ProjectPropertiesArray && s.objectId == ProjectPropertiesObject)
            model->onProjectPropertiesChanged(s);
    };
}

void activateProject()
{
    pixtureChanges().clear();
    if (BrowserModel* model = BrowserModel::instance())
        model->activate();
}

void deactivateProject()
{
    if (BrowserModel* model = BrowserModel::instance())
        model->deactivate();
    pixtureChanges().clear();
}

void flushAfterCommit()
{
    if (BrowserModel* model = BrowserModel::instance())
        model->flushAfterCommit();
}

void reloadIcons()
{
    if (BrowserModel* model = BrowserModel::instance())
        model->reloadIcons();
}

} // namespace BrevixAppBrowser
