#pragma once
// Display names of triggers: the user name, or the translated default with the user number when
// the name is empty; "N: " before it when the number prefix is asked for.

#include <QtCore/QString>

class Trigger;

QString triggerDisplayName(const Trigger& trigger, bool withNumber, bool* usedDefault = nullptr);
// Looks the trigger up in the current project; an empty text when there is none.
QString triggerDisplayName(quint32 triggerId, bool withNumber, bool* usedDefault = nullptr);
