#pragma once
// The new-project record the application hands to the open: what the new-project wizard chose
// (title, author, notes, and the chosen city's location, time zone and daylight-saving rule),
// read and written in the fixed fields of OrchelinProjectInitialiser:
//   texts[0], texts[1], texts[2]   title, author, notes
//   number                         latitude: flag, degrees, minutes, seconds from the low byte up
//   code, options[0..2]            longitude: flag, degrees, minutes, seconds
//   options[3], option             time-zone offset in minutes (int16, low byte first)
//   text                           time-zone name
//   settings[0..5], [6..11]        daylight-saving start and end rules (month, weekday, day,
//                                  reference, minutes low byte, minutes high byte)
//   settings[12]                   daylight saving in use
// A fresh record has both coordinates unset (flag 255) and offset 0.

#include "archive/project/ArchiveProject.h"
#include "model/LocationData.h"

#include <memory>

namespace ProjectInitialiser {

std::unique_ptr<OrchelinProjectInitialiser> make();

QString title(const BrevixProjectInitialiser& record);
QString author(const BrevixProjectInitialiser& record);
QString notes(const BrevixProjectInitialiser& record);
void setTexts(BrevixProjectInitialiser& record, const QString& title, const QString& author, const QString& notes);

// Location, offset, zone name and daylight-saving rules with their presence flag.
LocationData location(const BrevixProjectInitialiser& record);
void setLocation(BrevixProjectInitialiser& record, const LocationData& location);

} // namespace ProjectInitialiser
