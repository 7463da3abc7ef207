#include "model/Tags.h"

#include "model/Layout.h"
#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_CLASS(Tag)
MODEL_REGISTER_CLASS(TagSet)
MODEL_REGISTER_CLASS(CustomTagSet)
MODEL_REGISTER_CLASS(DayNightTagSet)
MODEL_REGISTER_CLASS(EmergencyTagSet)
MODEL_REGISTER_CLASS(TwentyFourHourRhythmTagSet)
MODEL_REGISTER_CLASS(OccupancyTagSet)
MODEL_REGISTER_CLASS(RotaryDialTagSet)
MODEL_REGISTER_CLASS(TypeOfDayTagSet)
MODEL_REGISTER_CLASS(SeasonTagSet)
MODEL_REGISTER_CLASS(OpeningTimesTagSet)
MODEL_REGISTER_RECORD(OpenPeriod)
MODEL_REGISTER_CLASS(HardwareInputTagSet)
MODEL_REGISTER_CLASS(NLightOutputTagSet)
MODEL_REGISTER_CLASS(TaggableObject)
MODEL_REGISTER_CLASS(AnnualEventTag)
MODEL_REGISTER_CLASS(AstroOrActualTimeTag)
MODEL_REGISTER_CLASS(DaysOfWeekTag)
MODEL_REGISTER_CLASS(ComplexScheduleTag)

// ---- Tags ----

void Tag::read(InStream& in)
{
    m_id.readInOwner(in);
    in >> m_text;
    if (in.version() <= 375) {
        quint32 dropped = 0;
        in >> dropped;
    }
}

void Tag::write(OutStream& out) const
{
    m_id.writeInOwner(out);
    out << m_text;
}

// ---- Tag sets ----

quint32 TagSet::initialTag() const
{
    return hasInitialTag() && !tags.empty() ? tags.front() : NoTag;
}

void TagSet::insertTag(quint32 tag, qint32 index)
{
    if (index < 0 || std::size_t(index) >= tags.size())
        tags.push_back(tag);
    else
        tags.insert(tags.begin() + index, tag);
}

qint32 TagSet::removeTag(quint32 tag)
{
    const auto it = std::find(tags.begin(), tags.end(), tag);
    if (it == tags.end())
        return -1;
    const qint32 position = qint32(it - tags.begin());
    tags.erase(it);
    return position;
}

void TagSet::moveTag(qint32 from, qint32 to)
{
    const qint32 count = qint32(tags.size());
    if (from < 0 || from >= count || to < 0 || to > count || to == from || to == from + 1)
        return;
    const quint32 tag = tags[std::size_t(from)];
    tags.erase(tags.begin() + from);
    // Removing the member shifts a later target position down by one.
    const qint32 target = to > from ? to - 1 : to;
    tags.insert(tags.begin() + target, tag);
}

void TagSet::read(InStream& in)
{
    const quint16 version = in.version();
    id.readInOwner(in);
    in >> flagA >> numberA >> timeValue;
    if (version <= 433)
        timeValue *= 100;
    in >> byteA;
    if (version >= 361)
        in >> numberB;
    in >> flagB >> flagC;
    readUInt32Array(in, tags);
    if (version >= 735)
        in >> flagD;
}

void TagSet::write(OutStream& out) const
{
    id.writeInOwner(out);
    out << flagA << numberA << timeValue << byteA << numberB << flagB << flagC;
    writeUInt32Array(out, tags);
    out << flagD;
}

bool TagSet::baseEquals(const TagSet& o) const
{
    return id == o.id && flagA == o.flagA && numberA == o.numberA && timeValue == o.timeValue && byteA == o.byteA
           && numberB == o.numberB && flagB == o.flagB && flagC == o.flagC && flagD == o.flagD && tags == o.tags;
}

void OccupancyTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> occupancyFlag;
}

void OccupancyTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << occupancyFlag;
}

void DayNightTagSet::read(InStream& in)
{
    TagSet::read(in);
    if (in.version() < 736)
        flagD = true;
}

void ChangeTimeTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> changeTime;
}

void ChangeTimeTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << changeTime;
}

qint64 OpenPeriod::duration() const
{
    const qint64 s = startTime.isValid() && endTime.isValid() ? startTime.secsTo(endTime) : 0;
    if (startDay == endDay && s <= 0)
        return 604800 + s;
    return ((int(endDay) - int(startDay) + 7) % 7) * qint64(86400) + s;
}

void OpenPeriod::read(InStream& in)
{
    in >> startDay >> startTime >> endDay >> endTime >> tagId;
}

void OpenPeriod::write(OutStream& out) const
{
    out << startDay << startTime << endDay << endTime << tagId;
}

void OpeningTimesTagSet::addPeriod(quint8 startDay, const QTime& startTime, quint8 endDay, const QTime& endTime)
{
    OpenPeriod period;
    period.startDay = startDay;
    period.startTime = startTime;
    period.endDay = endDay;
    period.endTime = endTime;
    periods.push_back(period);
}

void OpeningTimesTagSet::removePeriodOfTag(quint32 tag)
{
    const auto it = std::find_if(periods.begin(), periods.end(), [&](const OpenPeriod& p) { return p.tagId == tag; });
    if (it != periods.end())
        periods.erase(it);
}

const OpenPeriod* OpeningTimesTagSet::findPeriodOfTag(quint32 tag) const
{
    for (const OpenPeriod& p : periods)
        if (p.tagId == tag)
            return &p;
    return nullptr;
}

const OpenPeriod* OpeningTimesTagSet::findPeriodStarting(quint8 day, const QTime& time) const
{
    for (const OpenPeriod& p : periods)
        if (p.startDay == day && p.startTime == time)
            return &p;
    return nullptr;
}

void OpeningTimesTagSet::read(InStream& in)
{
    TagSet::read(in);
    Model::readVector(in, periods);
}

void OpeningTimesTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    Model::writeVector(out, periods);
}

void EmergencyTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> emergencyValue;
}

void EmergencyTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << emergencyValue;
}

void HardwareInputTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> legacyValue;
}

void HardwareInputTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << legacyValue;
}

void NLightOutputTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> outputByte;
}

void NLightOutputTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << outputByte;
}

void CustomTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> customName;
}

void CustomTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << customName;
}

// ---- Taggable objects ----

void TaggableObject::setTag(qint32 tag, bool on)
{
    if (tag < 0 || tag > MaxTag)
        return;
    const std::size_t bit = std::size_t(tag);
    if (on) {
        if (tags.size() <= bit)
            tags.resize(bit + 1);
        tags.set(bit);
    } else if (bit < tags.size()) {
        tags.reset(bit);
    }
}

void TaggableObject::toggleTag(qint32 tag)
{
    if (tag < 0 || tag > MaxTag)
        return;
    const std::size_t bit = std::size_t(tag);
    if (tags.size() <= bit)
        tags.resize(bit + 1);
    tags.flip(bit);
}

void TaggableObject::read(InStream& in)
{
    in >> tags;
}

void TaggableObject::write(OutStream& out) const
{
    out << tags;
}

// ---- Time tags ----

bool ComplexAutoScheduledObject::hasAutoScheduleId(quint32 id) const
{
    return std::find(autoScheduleIds.begin(), autoScheduleIds.end(), id) != autoScheduleIds.end();
}

void ComplexAutoScheduledObject::removeAutoScheduleId(quint32 id)
{
    autoScheduleIds.erase(std::remove(autoScheduleIds.begin(), autoScheduleIds.end(), id), autoScheduleIds.end());
}

namespace {

constexpr quint16 AutoScheduleSince = 363;

void readAutoScheduleId(InStream& in, AutoScheduledObject& object)
{
    if (in.version() >= AutoScheduleSince)
        in >> object.autoScheduleId;
}

} // namespace

bool AnnualEventTag::isValid() const
{
    if (day < 1 || month < 1 || month > 12)
        return false;
    static constexpr quint8 longest[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= longest[month - 1];
}

int AnnualEventTag::nextLeapYear(int y)
{
    int year = y + 1;
    while (!QDate::isLeapYear(year))
        ++year;
    return year;
}

QDate AnnualEventTag::nextOccurrence(const QDate& today) const
{
    if (!isValid() || !today.isValid())
        return {};
    const int y = today.year();
    const QDate date(y, month, day);
    if (date.isValid() && date >= today)
        return date;
    if (!isLeapDay())
        return QDate(y + 1, month, day);
    return QDate(nextLeapYear(y), 2, 29);
}

void AnnualEventTag::read(InStream& in)
{
    Tag::read(in);
    in >> day >> month;
    readAutoScheduleId(in, *this);
}

void AnnualEventTag::write(OutStream& out) const
{
    Tag::write(out);
    out << day << month << autoScheduleId;
}

void AstroOrActualTimeTag::setEvent(quint8 event)
{
    m_event = event;
    m_offsetMinutes = 0;
}

void AstroOrActualTimeTag::setOffset(int minutes)
{
    if (isAstronomical() && isValidOffset(minutes))
        m_offsetMinutes = qint16(minutes);
}

QTime AstroOrActualTimeTag::time() const
{
    if (isAstronomical())
        return {};
    return QTime(hour(), minute());
}

void AstroOrActualTimeTag::setTime(const QTime& time)
{
    if (!time.isValid())
        return;
    m_event = FixedTime;
    m_offsetMinutes = qint16(quint16(time.hour() | time.minute() << 8));
}

void AstroOrActualTimeTag::read(InStream& in)
{
    Tag::read(in);
    in >> m_event;
    if (m_event == FixedTime) {
        quint8 h = 0;
        quint8 m = 0;
        in >> h >> m;
        m_offsetMinutes = qint16(quint16(h | m << 8));
    } else {
        in >> m_offsetMinutes;
    }
    readAutoScheduleId(in, *this);
}

void AstroOrActualTimeTag::write(OutStream& out) const
{
    Tag::write(out);
    out << m_event;
    if (m_event == FixedTime)
        out << hour() << minute();
    else
        out << m_offsetMinutes;
    out << autoScheduleId;
}

void DaysOfWeekTag::setDay(quint8 day, bool on)
{
    if (day < 7)
        days.set(day, on);
}

void DaysOfWeekTag::setDays(const std::vector<quint8>& list, bool on)
{
    for (quint8 day : list)
        setDay(day, on);
}

quint8 DaysOfWeekTag::nextDay(int day) const
{
    for (int d = std::max(day + 1, 0); d < 7; ++d)
        if (days.test(std::size_t(d)))
            return quint8(d);
    return NoDay;
}

void DaysOfWeekTag::read(InStream& in)
{
    Tag::read(in);
    Model::readBitset(in, days);
    readAutoScheduleId(in, *this);
}

void DaysOfWeekTag::write(OutStream& out) const
{
    Tag::write(out);
    Model::writeBitset(out, days);
    out << autoScheduleId;
}

void ComplexScheduleTag::read(InStream& in)
{
    Tag::read(in);
    readUInt32Array(in, autoScheduleIds);
}

void ComplexScheduleTag::write(OutStream& out) const
{
    Tag::write(out);
    writeUInt32Array(out, autoScheduleIds);
}
