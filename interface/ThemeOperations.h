#pragma once
// The theme edits that the theme editor's undo commands build on: setting one skin property
// (completing the skin from the catalogue when it lacks the key), and the names of new and copied
// skins. They work on a theme copy or inside an edit; they push nothing themselves.

#include "interface/InterfaceTypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class InterfaceSkinSet;
class InterfaceTheme;

// Gives a skin property a value. When the skin lacks the key, the catalogue entry of the item type
// is cloned, given the value and added. False when the theme has no such skin, or when the
// catalogue has no entry for the key (reported as an internal error; the skin is unchanged).
bool setSkinPropertyValue(InterfaceTheme& theme, Interface::ThemedItemType type,
                          const QString& skinName, const QString& key, const QVariant& value);

// "New State", or "New State N" with the lowest N from 1 that no skin of the set has.
QString newSkinName(const InterfaceSkinSet* set);
// "Copy of <source>", or "Copy N of <source>" with N = 2, 3, ... until the name is free.
QString copiedSkinName(const InterfaceSkinSet* set, const QString& sourceName);
