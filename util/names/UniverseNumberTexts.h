#pragma once
// Universe numbers as users type and read them, per output protocol (the protocol flags of the
// universe key): the pattern a typed list of numbers and ranges must match, the text of one
// universe, and the summary of the universes a DMX recording holds.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset.hpp>

// A regular expression for lists such as «1-10, 12» of the protocol's numbers (DMX, sACN and
// ZEK DMX 1-63999, Trellnet 1-64, Art-Net 0-32767, KiNET 1-65536, FOV 1-20); "*" for a protocol
// without numbers to type.
QString universeRangePattern(quint16 protocolType);
// The universe of a 0-based index: from 1 for DMX, Trellnet and sACN, «net/sub-net/universe» for
// Art-Net; empty for the other protocols.
QString universeNumberText(quint16 protocolType, quint32 index);
// «sACN 1-3, 5» or «Art-Net 0/0/0, 0/1/1» for the recorded universes (bit n: index n); empty
// for other protocols.
QString recordingUniversesText(quint16 protocolType, const boost::dynamic_bitset<unsigned long>& universes);
