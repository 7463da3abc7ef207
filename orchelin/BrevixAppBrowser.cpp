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
        if (BrowserModel* model = BrowserModel::instance())
            model->onArrayChanged(s);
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
