#include "model/LocationData.h"

#include "archive/ArchiveAccess.h"
#include "model/ProjectProperties.h"
#include "scheduling/SunTimes.h"

#include <QtCore/QLocale>

MODEL_REGISTER_RECORD(LocationData)
MODEL_REGISTER_RECORD(LocaleData)

void LocationData::readGeoCoord(InStream& in, GeoCoord& coord)
{
    in >> coord.flag >> coord.degrees >> coord.minutes >> coord.seconds;
}

void LocationData::writeGeoCoord(OutStream& out, const GeoCoord& coord)
{
    out << coord.flag << coord.degrees << coord.minutes << coord.seconds;
}

void LocationData::readDstRule(InStream& in, DstTransitionRule& rule)
{
    in >> rule.month >> rule.weekday >> rule.day >> rule.reference >> rule.minutes;
}

void LocationData::writeDstRule(OutStream& out, const DstTransitionRule& rule)
{
    out << rule.month << rule.weekday << rule.day << rule.reference << rule.minutes;
}

void LocationData::read(InStream& in)
{
    readGeoCoord(in, latitude);
    readGeoCoord(in, longitude);
    in >> utcOffset >> name;
    readDstRule(in, dstStart);
    readDstRule(in, dstEnd);
    in >> dstEnabled;
}

void LocationData::write(OutStream& out) const
{
    writeGeoCoord(out, latitude);
    writeGeoCoord(out, longitude);
    out << utcOffset << name;
    writeDstRule(out, dstStart);
    writeDstRule(out, dstEnd);
    out << dstEnabled;
}

UtcOffsetRule locationTimeZone(const LocationData& location)
{
    if (!location.latitude.isSet() || !location.longitude.isSet())
        return UtcOffsetRule::unusable();
    // Rules left in a location whose daylight saving is switched off are not applied.
    if (!location.dstEnabled)
        return UtcOffsetRule(location.utcOffset, {}, {});
    return UtcOffsetRule(location.utcOffset, location.dstStart, location.dstEnd);
}

void setCalculatorLocation(AstronomicalEventCalculator& calculator, const LocationData& location)
{
    calculator.setLocation(location.latitude, location.longitude, locationTimeZone(location));
}

void setCalculatorLocationFromProject(AstronomicalEventCalculator& calculator, int databaseId)
{
    const auto object = Archive::getObject(0, 0, databaseId);
    const auto* properties = dynamic_cast<const ProjectProperties*>(object.get());
    if (properties == nullptr) {
        calculator.clearLocation();
        return;
    }
    setCalculatorLocation(calculator, properties->getLocation());
}

LocaleData::LocaleData()
{
    const QLocale locale;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    dateFormat = date.contains(QLatin1String("d/M"), Qt::CaseInsensitive) ? QStringLiteral("dd/MM/yyyy")
                                                                          : QStringLiteral("MM/dd/yyyy");
    twelveHourClock = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP"), Qt::CaseInsensitive);
}

void LocaleData::read(InStream& in)
{
    in >> twelveHourClock >> dateFormat;
}

void LocaleData::write(OutStream& out) const
{
    out << twelveHourClock << dateFormat;
}
