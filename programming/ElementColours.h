#pragma once
// Colours inside element parameter records: the colour list form, the multi-selection rules of
// single colours and colour lists, and the colours old streams kept outside the records.

#include "programming/ColourGradient.h"

#include <QtCore/QMetaType>

#include <vector>

class InStream;
class OutStream;

using RGBDataList = std::vector<RGBData>;

// Streams of version 350 and older stored an element's colours before its record; the element's
// reader keeps them under this stream context index for the record readers.
inline constexpr int LegacyColoursContext = 65536;

// Tag 6, uint32 count, the colours (six bytes each).
RGBDataList readColourList(InStream& in);
void writeColourList(OutStream& out, const RGBDataList& colours);

// The colours an element reader kept for the record readers of old streams (empty when none).
RGBDataList legacyColours(const InStream& in);
// The legacy colour at an index, or the default colour when the list is shorter.
RGBData legacyColour(const InStream& in, std::size_t index);
void setLegacyColours(InStream& in, const RGBDataList& colours);
void clearLegacyColours(InStream& in);

// Multi-selection: a channel (red, green, blue, alpha, temperature) that differs loses its mask
// bit in the edit colour; applying copies the channels whose bit is set in the edit colour.
void mergeColour(RGBData& edit, const RGBData& other);
void applyColour(RGBData& target, const RGBData& edit);
// Lists of different lengths merge to an empty list; otherwise colour by colour.
void mergeColourList(RGBDataList& edit, const RGBDataList& other);
// An empty edit changes nothing; the target takes the edit's length, keeps the unmasked
// channels of the colours it had and takes new colours whole.
void applyColourList(RGBDataList& target, const RGBDataList& edit);

Q_DECLARE_METATYPE(RGBDataList)
