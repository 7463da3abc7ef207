#include "orchelin/BrevixAppModels.h"

#include "models/ItemModelRegistry.h"

namespace BrevixAppModels {

void installReceivers(ChangeListeners::Receivers& receivers)
{
    // A receiver listed for several arrays (the layout list) hands each change to the entry of
    // its array.
    for (const ItemModels::Receiver& receiver : ItemModels::changeReceivers()) {
        auto& action = receivers.actions[receiver.name].onArray;
        auto previous = std::move(action);
        action = [previous, arrayId = receiver.arrayId, handle = receiver.handle](const Archive::ArrayChangeSignal& s) {
            if (s.arrayId == arrayId)
                handle(s);
            else if (previous)
                previous(s);
        };
    }
}

void activateProject() { ItemModels::activateProject(); }

void deactivateProject() { ItemModels::deactivateProject(); }

void setClipboard(const Clipboard* clipboard) { ItemModels::setClipboard(clipboard); }

void setApplication(const NimbetApp* application) { ItemModels::setApplication(application); }

} // namespace BrevixAppModels
