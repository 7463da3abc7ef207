#include "appengine/fixups/ProjectInitialiser.h"

namespace ProjectInitialiser {

namespace {

void putRule(quint8* bytes, const DstTransitionRule& rule)
{
    bytes[0] = rule.month;
    bytes[1] = rule.weekday;
    bytes[2] = rule.day;
    bytes[3] = rule.reference;
    bytes[4] = quint8(rule.minutes & 0xFF);
    bytes[5] = quint8(rule.minutes >> 8);
}

DstTransitionRule takeRule(const quint8* bytes)
{
    DstTransitionRule rule;
    rule.month = bytes[0];
    rule.weekday = bytes[1];
    rule.day = bytes[2];
    rule.reference = bytes[3];
    rule.minutes = quint16(bytes[4] | quint16(bytes[5]) << 8);
    return rule;
}

} // namespace

std::unique_ptr<OrchelinProjectInitialiser> make()
{
    auto record = std::make_unique<OrchelinProjectInitialiser>();
    setLocation(*record, LocationData());
    return record;
}

QString title(const BrevixProjectInitialiser& record) { return record.texts[0]; }
QString author(const BrevixProjectInitialiser& record) { return record.texts[1]; }
QString notes(const BrevixProjectInitialiser& record) { return record.texts[2]; }

void setTexts(BrevixProjectInitialiser& record, const QString& title, const QString& author, const QString& notes)
{
    record.texts[0] = title;
    record.texts[1] = author;
    record.texts[2] = notes;
}

LocationData location(const BrevixProjectInitialiser& record)
{
    LocationData location;
    const quint32 latitude = quint32(record.number);
    location.latitude = GeoCoord{quint8(latitude), quint8(latitude >> 8), quint8(latitude >> 16), quint8(latitude >> 24)};
    location.longitude = GeoCoord{record.code, record.options[0], record.options[1], record.options[2]};
    location.utcOffset = qint16(quint16(record.options[3] | quint16(record.option) << 8));
    location.name = record.text;
    location.dstStart = takeRule(record.settings);
    location.dstEnd = takeRule(record.settings + 6);
    location.dstEnabled = record.settings[12] != 0;
    return location;
}

void setLocation(BrevixProjectInitialiser& record, const LocationData& location)
{
    const GeoCoord& lat = location.latitude;
    record.number = qint32(quint32(lat.flag) | quint32(lat.degrees) << 8 | quint32(lat.minutes) << 16
                           | quint32(lat.seconds) << 24);
    record.code = location.longitude.flag;
    record.options[0] = location.longitude.degrees;
    record.options[1] = location.longitude.minutes;
    record.options[2] = location.longitude.seconds;
    const quint16 offset = quint16(location.utcOffset);
    record.options[3] = quint8(offset & 0xFF);
    record.option = quint8(offset >> 8);
    record.text = location.name;
    putRule(record.settings, location.dstStart);
    putRule(record.settings + 6, location.dstEnd);
    record.settings[12] = location.dstEnabled ? 1 : 0;
}

} // namespace ProjectInitialiser
