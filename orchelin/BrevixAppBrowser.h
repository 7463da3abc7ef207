#pragma once
// The application's side of the project browser's tree: made once at start-up, activated after
// the usage index and the patch cache of an opened project are filled, emptied when it closes,
// handed every committed change of the arrays it shows by the change listeners, and given the
// after-commit step once all listeners ran.

#include "orchelin/ChangeListeners.h"

class GuiFeaturesManager;
class PixtureChangeTracker;

namespace BrevixAppBrowser {

// Makes the browser model (a second call does nothing).
void create(GuiFeaturesManager& features);
// What the edits of the current commit did to the pixtures of each container; the listener of
// the pixture containers empties it after all receivers of that array ran.
PixtureChangeTracker& pixtureChanges();
// Fills the "BrowserModel" receiver's actions.
void installReceivers(ChangeListeners::Receivers& receivers);
void activateProject();
void deactivateProject();
void flushAfterCommit();
void reloadIcons();

} // namespace BrevixAppBrowser
