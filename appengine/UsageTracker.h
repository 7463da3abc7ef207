#pragma once
// Questions about which object uses which, as far as the controller and patch views need them
// now: which controller shows a layout on its DVI output and which universe is patched to a
// port of a KiNET power supply. They are answered from the current project's committed objects.

#include <QtCore/QtGlobal>

namespace UsageTracker {

// The controller that shows the layout on its DVI output, -1 when none.
qint32 controllerOfLayout(qint32 layoutId);
bool isControllerLayout(qint32 layoutId);
// The universe whose key is the KiNET key (supply, port); -1 when no universe has it. When two
// universes carry the key, the one with the lower id is the port's.
qint32 universeOfPowerSupplyPort(quint32 supplyId, quint16 port);

} // namespace UsageTracker
