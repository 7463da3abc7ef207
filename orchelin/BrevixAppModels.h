#pragma once
// The application's side of the process-wide item models: filled when a project has been
// activated, emptied when it closes, and handed the change records of their arrays by the
// change listeners.

#include "orchelin/ChangeListeners.h"

class Clipboard;
class NimbetApp;

namespace BrevixAppModels {

// Fills the receivers' actions of the item models named in the listener table.
void installReceivers(ChangeListeners::Receivers& receivers);
void activateProject();
void deactivateProject();
// The clipboard whose instance id the custom preset drags carry.
void setClipboard(const Clipboard* clipboard);
// The application whose project path the media clip list's strategy answers.
void setApplication(const NimbetApp* application);

} // namespace BrevixAppModels
