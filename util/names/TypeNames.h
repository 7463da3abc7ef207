#pragma once
// The names and icon files of the trigger (0-42), condition (0-22) and action (0-58) types. The
// tables are built on first use and live until the program ends; callers may keep references.
// Codes outside a table give "Unknown" for names and an empty text for icons; action code 48 is
// unused and has neither.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

const QString& triggerTypeName(qint32 type);
const QString& conditionTypeName(qint32 type);
const QString& actionTypeName(qint32 type);

// File names of the types' icons, for the "triggers/", "conditions/" and "actions/" icon folders.
QString triggerIconName(qint32 type);
QString conditionIconName(qint32 type);
QString actionIconName(qint32 type);
