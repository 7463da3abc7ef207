#pragma once
// The project's site and date formats: where the installation is (latitude, longitude, standard
// offset from UTC, place name and daylight-saving rules), which feeds the sun times and the
// project's own time zone, and how dates and times are shown.

#include "model/ArchiveTypes.h"
#include "scheduling/UtcOffsetRule.h"
#include "scheduling/GeoCoord.h"

#include <QtCore/QString>

class LocationData {
public:
    static constexpr quint32 ArchiveTypeId = 378;

    // A coordinate whose flag is 0xFF is not set (a new project stores 255, 0, 0, 0).
    GeoCoord latitude{0xFF, 0, 0, 0};  // flag 0 north
    GeoCoord longitude{0xFF, 0, 0, 0}; // flag 0 east
    qint16 utcOffset = 0; // standard offset, minutes
    QString name;
    DstTransitionRule dstStart;
    DstTransitionRule dstEnd;
    bool dstEnabled = false;

    // Inside the owner's frame 378: 4 uint8, 4 uint8, int16, QString, 4 uint8 and uint16,
    // 4 uint8 and uint16, bool.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The parts alone, for the owners' older flat layouts.
    static void readGeoCoord(InStream& in, GeoCoord& coord);
    static void writeGeoCoord(OutStream& out, const GeoCoord& coord);
    static void readDstRule(InStream& in, DstTransitionRule& rule);
    static void writeDstRule(OutStream& out, const DstTransitionRule& rule);

    friend bool operator==(const LocationData&, const LocationData&) = default;
};

// The project's own time zone: unusable (offset 0x7FFFFFFF, no rules) when the latitude or the
// longitude is not set (flag 0xFF); otherwise the standard offset with the two transition rules
// when daylight saving is in use, without them when it is not.
UtcOffsetRule locationTimeZone(const LocationData& location);

class AstronomicalEventCalculator;
// Gives the calculator the location and, when it is set, the location's own zone.
void setCalculatorLocation(AstronomicalEventCalculator& calculator, const LocationData& location);
// The same from the location of the project's properties (array 0, object 0) of that database
// (0 = the current one); without a properties object the location is cleared.
void setCalculatorLocationFromProject(AstronomicalEventCalculator& calculator, int databaseId = 0);

class LocaleData {
public:
    static constexpr quint32 ArchiveTypeId = 523;

    // From the default locale: "dd/MM/yyyy" when its short date format has the day before the
    // month ("d/M" without regard to case), else "MM/dd/yyyy"; the 12-hour clock when its short
    // time format has an AM/PM marker.
    LocaleData();
    LocaleData(bool twelveHour, const QString& format)
        : twelveHourClock(twelveHour)
        , dateFormat(format)
    {
    }

    bool twelveHourClock = false;
    QString dateFormat;

    // Inside the owner's frame 523: bool, QString.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const LocaleData&, const LocaleData&) = default;
};
