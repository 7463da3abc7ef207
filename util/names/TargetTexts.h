#pragma once
// Programming targets (the 64-bit member keys of groups, selections and drags) as one line of
// text, the fixtures and elements a target covers, and the text of a group fader key.

#include "model/FixOrGroupKey.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset.hpp>

// The text of a key; empty for a missing object or an unknown kind. withFixture matters for
// fixture elements only; nameOnly leaves out user-number prefixes where a kind has one; isDefault
// is handed to the display-name function the kind uses.
QString targetDisplayName(FixOrGroupKey key, bool withFixture, bool nameOnly, bool* isDefault = nullptr);

// A group fader key's text (byte 0 the kind: 1 group, 2 content target, 3 space); "Invalid
// GroupFaderKey" for other kinds.
QString groupFaderKeyText(quint32 faderKey, bool withNumber, bool* isDefault = nullptr);

// False when a member of the group other than excludedKey reads exactly as name.
bool isMemberNameUnique(quint32 groupId, FixOrGroupKey excludedKey, const QString& name);

// Sets the bit of every fixture (by fixture id) and fixture element (by element id) the key
// covers. Groups are expanded through their members, each group once; ids beyond the sets' sizes
// are left out.
using CoverageBits = boost::dynamic_bitset<quint64>;
void targetFixtureCoverage(FixOrGroupKey key, CoverageBits& fixtureBits, CoverageBits& elementBits);
