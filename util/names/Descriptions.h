#pragma once
// The one-line sentences under which the trigger tree, the trigger reports and the simulation
// show a configured trigger, condition or action, e.g. «Input 2 on local controller goes high»,
// «No timeline in group ??? is running on local controller», «Release all timelines in 1.5s».
//
// Each call reads the committed archive afresh (database 0). `modelStyle` is the edition index
// handed on to the device texts (6: no particular edition). An id that names no object of the
// array's class gives an empty text; an unknown type code "??? - TODO - ???". The description of
// an IO-module type comes from the IO-module runtime (NameLookups::ioModuleDescription).

#include <QtCore/QString>

QString triggerDescription(quint32 triggerId, quint8 modelStyle);
QString conditionDescription(quint32 conditionId, quint8 modelStyle);
QString actionDescription(quint32 actionId, quint8 modelStyle);
