#pragma once
// Project values (tags, array 47) and project conditions (tag sets, array 46) with their kinds,
// the time tags that stand for a date, a time of day, weekdays or schedules, and the base of
// objects that carry tags. The model stores, copies and lists them; it does not decide which tag
// of a set is current.

#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <boost/dynamic_bitset.hpp>

#include <bitset>
#include <optional>
#include <vector>

class Tag : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 443;

    const UserObjectId& userId() const { return m_id; }
    void setUserId(const UserObjectId& id) { m_id = id; }
    const QString& getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    qint32 getUserNumber() const { return m_id.getUserNumber(); }
    void setUserNumber(qint32 number) { m_id.setUserNumber(number); }
    const QString& getText() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // The framed user id and the text (streams up to 375 carry one more uint32, dropped).
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Tag* clone() const override { return new Tag(*this); }

    friend bool operator==(const Tag& a, const Tag& b) { return a.m_id == b.m_id && a.m_text == b.m_text; }

private:
    UserObjectId m_id;
    QString m_text;
};

// A set of tags that are the possible values of one project condition.
class TagSet : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 444;
    static constexpr quint32 NoTag = 0xFFFFFFFF;

    enum Type : quint8 {
        Occupancy = 0,
        DayOrNight = 1,
        TwentyFourHourRhythm = 2,
        TypeOfDay = 3,
        OpeningTimes = 4,
        Emergency = 5,
        Season = 6,
        Daylight = 7,
        RotaryDial = 8,
        HardwareInput = 9,
        NLightOutput = 10,
        Custom = 254,
        Base = 255,
    };

    UserObjectId id;
    bool flagA = true;
    quint32 numberA = 0;
    quint32 timeValue = 0;
    quint8 byteA = 0;
    quint32 numberB = 0;
    bool flagB = true;
    bool flagC = true;
    bool flagD = false;
    std::vector<quint32> tags;

    virtual quint8 getType() const { return Base; }
    virtual bool flagCEffective() const { return flagC; }
    virtual bool hasInitialTag() const { return true; }
    virtual bool traitA() const { return true; }
    virtual bool traitB() const { return false; }

    // The first member when the kind has an initial tag; NoTag otherwise or when empty.
    quint32 initialTag() const;
    // index -1 appends; any other index inserts before that position (clamped to the end).
    void insertTag(quint32 tag, qint32 index = -1);
    // Removes the first occurrence; its former position, or -1 when absent.
    qint32 removeTag(quint32 tag);
    // Moves the member at `from` to just before position `to`; out-of-range positions change
    // nothing.
    void moveTag(qint32 from, qint32 to);
    quint32 tagAt(quint32 index) const { return index < tags.size() ? tags[index] : NoTag; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    // Copies itself like every kind: the database copies an object to edit it.
    TagSet* clone() const override { return new TagSet(*this); }

protected:
    bool baseEquals(const TagSet& other) const;
};

class OccupancyTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 501;
    OccupancyTagSet()
    {
        numberA = 900;
        timeValue = 200;
        flagC = false;
    }
    bool occupancyFlag = true;
    quint8 getType() const override { return Occupancy; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    OccupancyTagSet* clone() const override { return new OccupancyTagSet(*this); }
};

class DayNightTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 458;
    DayNightTagSet()
    {
        timeValue = 30000;
        flagD = true;
    }
    quint8 getType() const override { return DayOrNight; }
    bool flagCEffective() const override { return true; }
    // Streams before 736 did not carry flagD; it is true for them.
    void read(InStream& in) override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DayNightTagSet* clone() const override { return new DayNightTagSet(*this); }
};

class TwentyFourHourRhythmTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 463;
    TwentyFourHourRhythmTagSet()
    {
        timeValue = 30000;
        byteA = 1;
        flagC = false;
    }
    quint8 getType() const override { return TwentyFourHourRhythm; }
    bool flagCEffective() const override { return true; }
    bool hasInitialTag() const override { return false; }
    quint32 typeId() const override { return ArchiveTypeId; }
    TwentyFourHourRhythmTagSet* clone() const override { return new TwentyFourHourRhythmTagSet(*this); }
};

// The kinds with a change time (type of day, season).
class ChangeTimeTagSet : public TagSet {
public:
    ChangeTimeTagSet() { timeValue = 30000; }
    QTime changeTime{0, 0, 0, 0};
    bool flagCEffective() const override { return true; }
    bool hasInitialTag() const override { return false; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
};

class TypeOfDayTagSet : public ChangeTimeTagSet {
public:
    static constexpr quint32 ArchiveTypeId = 506;
    quint8 getType() const override { return TypeOfDay; }
    quint32 typeId() const override { return ArchiveTypeId; }
    TypeOfDayTagSet* clone() const override { return new TypeOfDayTagSet(*this); }
};

class SeasonTagSet : public ChangeTimeTagSet {
public:
    static constexpr quint32 ArchiveTypeId = 508;
    quint8 getType() const override { return Season; }
    quint32 typeId() const override { return ArchiveTypeId; }
    SeasonTagSet* clone() const override { return new SeasonTagSet(*this); }
};

// One weekly period of an opening-times set.
class OpenPeriod {
public:
    static constexpr quint32 ArchiveTypeId = 513;

    quint8 startDay = 0; // 0-6
    QTime startTime;
    quint8 endDay = 0;
    QTime endTime;
    quint32 tagId = TagSet::NoTag;

    // The length in seconds; a period that ends where it starts (or earlier the same day) lasts
    // a whole week.
    qint64 duration() const;

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const OpenPeriod&, const OpenPeriod&) = default;
};

class OpeningTimesTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 512;
    OpeningTimesTagSet() { timeValue = 30000; }

    std::vector<OpenPeriod> periods;

    void addPeriod(quint8 startDay, const QTime& startTime, quint8 endDay, const QTime& endTime);
    void removePeriodOfTag(quint32 tag);
    const OpenPeriod* findPeriodOfTag(quint32 tag) const;
    const OpenPeriod* findPeriodStarting(quint8 day, const QTime& time) const;

    quint8 getType() const override { return OpeningTimes; }
    bool flagCEffective() const override { return true; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    OpeningTimesTagSet* clone() const override { return new OpeningTimesTagSet(*this); }
};

class EmergencyTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 462;
    EmergencyTagSet()
    {
        timeValue = 100;
        byteA = 2;
        flagC = false;
    }
    quint32 emergencyValue = 5;
    quint8 getType() const override { return Emergency; }
    bool traitA() const override { return false; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    EmergencyTagSet* clone() const override { return new EmergencyTagSet(*this); }
};

class RotaryDialTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 503;
    RotaryDialTagSet()
    {
        timeValue = 100;
        flagB = false;
        flagC = false;
    }
    quint8 getType() const override { return RotaryDial; }
    bool traitA() const override { return false; }
    bool traitB() const override { return true; }
    quint32 typeId() const override { return ArchiveTypeId; }
    RotaryDialTagSet* clone() const override { return new RotaryDialTagSet(*this); }
};

// Kept so that old projects holding it can be read. It writes what it reads (the tag set part
// and one more uint32), so a project holding one still loads after a save.
class HardwareInputTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 519;
    quint32 legacyValue = 0;
    quint8 getType() const override { return HardwareInput; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    HardwareInputTagSet* clone() const override { return new HardwareInputTagSet(*this); }
};

class NLightOutputTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 656;
    NLightOutputTagSet()
    {
        timeValue = 30000;
        flagB = false;
        flagC = false;
    }
    quint8 outputByte = 16;
    quint8 getType() const override { return NLightOutput; }
    bool flagCEffective() const override { return false; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    NLightOutputTagSet* clone() const override { return new NLightOutputTagSet(*this); }
};

class CustomTagSet : public TagSet {
public:
    static constexpr quint32 ArchiveTypeId = 457;
    QString customName;
    quint8 getType() const override { return Custom; }
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    CustomTagSet* clone() const override { return new CustomTagSet(*this); }
};

// The tags an object carries, as a bit set indexed by tag.
class TaggableObject : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 673;

    boost::dynamic_bitset<unsigned long> tags;

    // The largest tag a set can be grown to (tags live in an array of at most 800 objects; the
    // bound keeps a damaged number from allocating without limit).
    static constexpr qint32 MaxTag = 0xFFFF;

    // -1 does nothing; on grows the set as needed; off leaves bits past the end alone.
    void setTag(qint32 tag, bool on);
    void toggleTag(qint32 tag);
    bool hasTag(qint32 tag) const { return tag >= 0 && std::size_t(tag) < tags.size() && tags.test(std::size_t(tag)); }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TaggableObject* clone() const override { return new TaggableObject(*this); }
};

// ---- Time tags ----

struct AutoScheduledObject {
    quint32 autoScheduleId = 0xFFFFFFFF;
};

struct ComplexAutoScheduledObject {
    std::vector<quint32> autoScheduleIds;
    bool hasAutoScheduleId(quint32 id) const;
    void removeAutoScheduleId(quint32 id);
};

// A date every year.
class AnnualEventTag : public Tag, public AutoScheduledObject {
public:
    static constexpr quint32 ArchiveTypeId = 507;

    quint8 day = 0;
    quint8 month = 0;

    bool isValid() const;
    quint8 monthIndex() const { return quint8(month - 1); }
    void setMonthIndex(quint8 index) { month = quint8(index + 1); }
    bool isLeapDay() const { return month == 2 && day == 29; }
    // The next date on or after `today` (the system date by default) on which the tag falls; a
    // leap day falls only in leap years (of the Gregorian calendar, so not in 2100).
    QDate nextOccurrence(const QDate& today = QDate::currentDate()) const;
    // The first leap year after y.
    static int nextLeapYear(int y);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    AnnualEventTag* clone() const override { return new AnnualEventTag(*this); }
};

// A time of day: fixed, or an offset from a solar event.
class AstroOrActualTimeTag : public Tag, public AutoScheduledObject {
public:
    static constexpr quint32 ArchiveTypeId = 459;
    // Event codes: 0 sunrise, 1 sunset, 2 fixed time, 3 civil dawn, 4 civil dusk, 5 nautical
    // dawn, 6 nautical dusk.
    static constexpr quint8 FixedTime = 2;

    quint8 getEvent() const { return m_event; }
    void setEvent(quint8 event);
    bool isAstronomical() const { return m_event != FixedTime; }
    qint16 offset() const { return isAstronomical() ? m_offsetMinutes : 0; }
    void setOffset(int minutes);
    static bool isValidOffset(int minutes) { return minutes >= -1440 && minutes <= 1440; }
    QTime time() const;
    void setTime(const QTime& time);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    AstroOrActualTimeTag* clone() const override { return new AstroOrActualTimeTag(*this); }

private:
    quint8 m_event = FixedTime;
    // Sunrise and the like: the offset; fixed time: hour and minute in the same two bytes.
    qint16 m_offsetMinutes = 0;
    quint8 hour() const { return quint8(quint16(m_offsetMinutes) & 0xFF); }
    quint8 minute() const { return quint8(quint16(m_offsetMinutes) >> 8); }
};

// A set of weekdays 0-6.
class DaysOfWeekTag : public Tag, public AutoScheduledObject {
public:
    static constexpr quint32 ArchiveTypeId = 505;
    static constexpr quint8 NoDay = 7;

    std::bitset<7> days;

    void setDay(quint8 day, bool on);
    void setDays(const std::vector<quint8>& list, bool on);
    bool isDaySet(quint8 day) const { return day < 7 && days.test(day); }
    quint8 firstDay() const { return nextDay(-1); }
    quint8 nextDay(int day) const;
    static quint8 clampDay(quint8 day) { return day < 7 ? day : NoDay; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DaysOfWeekTag* clone() const override { return new DaysOfWeekTag(*this); }
};

class ComplexScheduleTag : public Tag, public ComplexAutoScheduledObject {
public:
    static constexpr quint32 ArchiveTypeId = 515;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ComplexScheduleTag* clone() const override { return new ComplexScheduleTag(*this); }
};
