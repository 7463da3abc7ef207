#pragma once
// The names by which lists, editors and issue headings show trigger, condition and action types,
// and content targets. Codes outside a table give an empty name.

#include <QtCore/QString>

QString triggerTypeName(int type);
QString conditionTypeName(int type);
// Type 48 (a retired transition) has no name.
QString actionTypeName(int type);
// -1 "All Content Targets", 0 "Primary", 1 "Secondary", 2 to 7 "Target 3" to "Target 8", else "Unknown".
QString contentTargetName(int target);
