#pragma once
// When a DALI emergency test recurs: a time of day and one of four recurrence kinds (every n
// days, weekly on chosen weekdays, monthly on chosen days or on the nth weekday, yearly in chosen
// months on a day or on the nth weekday), and the project-wide test settings that hold the
// schedules of the function test and of the duration test.

#include "model/ArchiveTypes.h"
#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QDate>

class DaliTestSchedule {
public:
    static constexpr quint32 ArchiveTypeId = 188;

    enum Recurrence : quint8 { Days = 0, Weekly = 1, Monthly = 2, Yearly = 3 };
    // nth of the nth-weekday rules: 1 first ... 5 fifth, 6 last.
    static constexpr quint8 LastWeek = 6;

    // The recurrence data of every kind; only the fields of the schedule's kind mean anything.
    // A builder or a read that switches the kind replaces all of it.
    struct Data {
        quint16 intervalDays = 0; // Days
        quint8 interval = 1;      // Weekly, Monthly, Yearly: every n weeks, months, years
        quint8 weekdays = 0;      // Weekly: bit 0 Monday ... bit 6 Sunday
        quint8 mode = 0;          // Monthly: 1 days of the month, 0 nth weekday;
                                  // Yearly: 1 nth weekday, 0 day of the month
        quint32 monthDays = 0;    // Monthly mode 1: bit d-1 for day d
        quint8 nth = 1;           // nth-weekday modes: 1-5, 6 last
        quint8 weekday = 0;       // nth-weekday modes: 1 Monday ... 7 Sunday; 0 a plain day
        quint16 months = 0;       // Yearly: bit m-1 for month m
        quint8 dayOfMonth = 0;    // Yearly mode 0

        friend bool operator==(const Data&, const Data&) = default;
    };

    // 00:00, monthly, every month, nth 1, weekday 0: the first day of every month.
    DaliTestSchedule() = default;
    void resetSchedule() { *this = DaliTestSchedule(); }

    quint8 hour = 0;
    quint8 minute = 0;
    quint8 recurrence = Monthly;
    Data data;

    // Builders of the recurrence data: each sets the interval to 1 and leaves the kind alone.
    static Data daysData(quint16 intervalDays);
    static Data weeklyData(quint8 weekdaySet, quint8 interval = 1);
    static Data monthlyNthWeekdayData(quint8 nth, quint8 weekday);
    static Data monthlyDaysData(quint32 monthDays);
    static Data yearlyDayData(quint8 day, quint16 months);
    static Data yearlyNthWeekdayData(quint8 nth, quint8 weekday, quint16 months);
    // Monthly, with the given data.
    void setMonthly(const Data& monthly)
    {
        recurrence = Monthly;
        data = monthly;
    }

    // Inside the owner's frame 188: uint8 hour, minute, kind, then the data of the kind.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The time, the kind and the fields of the recurrence data the kind stores.
    friend bool operator==(const DaliTestSchedule& a, const DaliTestSchedule& b);
};

// The date of the next test after `now` for a schedule counted from `anchor` (local wall-clock
// values). A null date when there is none: a zero interval, an empty set of days or months, a
// mode or weekday the schedule does not know, a `now` or `anchor` that is not a date, or no
// matching day before the end of the seven-byte date range.
QDate nextTestDate(const DaliTestSchedule& schedule, const QDateTime& now, const QDate& anchor);
// The same on the seven-byte values: the answer goes into the day, month and year of `result`,
// which keeps its other bytes; false, and `result` unchanged, when there is no date.
bool nextTestDate(const DaliTestSchedule& schedule, const SystemDateTime& now, const SystemDateTime& anchor,
                  SystemDateTime& result);

class DaliTestSettings {
public:
    static constexpr quint32 ArchiveTypeId = 206;

    bool testsEnabled = false;
    bool alternateBallasts = false;
    DaliTestSchedule functionTest;
    DaliTestSchedule durationTest;

    // Test kind 0 is the function test; any other kind the duration test.
    DaliTestSchedule& schedule(int testKind) { return testKind == 0 ? functionTest : durationTest; }
    const DaliTestSchedule& schedule(int testKind) const { return testKind == 0 ? functionTest : durationTest; }

    // bool, bool, then the two schedules framed (188).
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const DaliTestSettings&, const DaliTestSettings&) = default;
};
