#pragma once
// Where output goes, as the patch view, the universe pickers, the reports and the plan tooltips
// show it: the protocol of a universe, the universe's address in that protocol or the device
// that carries it, and the patch points of fixtures with their start addresses.

#include "model/fixtures/PatchRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The fixed (untranslated) name of a protocol flag of a universe key; "Unknown" for others.
QString protocolName(quint16 protocolType);

// The universe's text by its key. numbersOnly shows DMX-style universes as their number from 1
// and Art-Net universes as their 15-bit port address; the device-carried protocols (KiNET, ZEK,
// FOV, DALI, nLight) read the same either way. modelStyle goes to the remote-device texts.
QString patchPointText(const Patch::UniverseKey& key, bool numbersOnly, quint8 modelStyle);
// patchPointText of a universe of array 30; empty for -1 or a missing universe.
QString universeDisplayName(quint32 universeId, bool numbersOnly, quint8 modelStyle, int databaseId = 0);

// The fixture model's name for a patch point; "Unknown" for a missing model or an unnamed point;
// empty with omitIfSingle when the model has only the one patch point.
QString patchPointName(quint32 fixtureModelId, qint64 patchPointId, bool omitIfSingle);
// The fixture's display text, then " - " and the patch point's name when that is not empty.
QString fixturePatchPointDisplayName(quint32 fixtureId, bool withNumber, qint64 patchPointId, bool omitIfSingle);
// One line per patch point of a fixture, or of a pixture when a controller owns the layout:
// "<controller> - <universe> @ <first channel from 1>" with " (<patch point>)" when the model has
// several. Entries whose universe no longer exists are left out.
QStringList fixturePatchPointTexts(quint32 itemId, quint32 layoutId, quint8 modelStyle);
