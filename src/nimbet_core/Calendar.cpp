#include "nimbet_core/Calendar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace {

// Names are translated once, on first use, and kept for the life of the process.
struct NameLists {
    QStringList weekdays;
    QStringList shortWeekdays;
    QStringList ordinals;
    QStringList months;
    QStringList recurrences;

    NameLists()
    {
        auto tr = [](const char* text) { return QCoreApplication::translate("QObject", text); };
        weekdays = {tr("Sunday"),   tr("Monday"), tr("Tuesday"), tr("Wednesday"),
                    tr("Thursday"), tr("Friday"), tr("Saturday")};
        shortWeekdays = {tr("Sun"), tr("Mon"), tr("Tue"), tr("Wed"), tr("Thu"), tr("Fri"), tr("Sat")};
        ordinals = {tr("First"), tr("Second"), tr("Third"), tr("Fourth"), tr("Fifth"), tr("Last"), tr("Every")};
        months = {tr("January"), tr("February"), tr("March"),     tr("April"),   tr("May"),      tr("June"),
                  tr("July"),    tr("August"),   tr("September"), tr("October"), tr("November"), tr("December")};
        recurrences = {tr("None"),   tr("Daily"),  tr("Weekly"), tr("Monthly on date"), tr("Monthly on day of week"),
                       tr("Yearly"), tr("Custom"), tr("Hourly")};
    }
};

const NameLists& names()
{
    static const NameLists lists;
    return lists;
}

QString entry(const QStringList& list, unsigned int index)
{
    return index < static_cast<unsigned int>(list.size()) ? list.at(index) : QString();
}

int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int positiveMod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

QString weekdayName(unsigned int weekday) { return entry(names().weekdays, weekday); }
QString weekdayShortName(unsigned int weekday) { return entry(names().shortWeekdays, weekday); }
QString weekOrdinalName(unsigned int ordinal) { return entry(names().ordinals, ordinal); }
QString monthName(unsigned int month) { return entry(names().months, month); }
QString recurrenceTypeName(unsigned int type) { return entry(names().recurrences, type); }

uint8_t weekdayOf(const QDate& date)
{
    if (!date.isValid())
        return Calendar::noWeekday;
    return weekdayFromQt(date.dayOfWeek());
}

uint8_t weekdayFromQt(int qtWeekday)
{
    if (qtWeekday == 7)
        return 0;
    if (qtWeekday >= 0 && qtWeekday <= 6)
        return static_cast<uint8_t>(qtWeekday);
    return Calendar::noWeekday;
}

int weekdayToQt(uint8_t weekday)
{
    return weekday >= 1 && weekday <= 6 ? weekday : 7;
}

uint8_t weekdayPlus(uint8_t weekday, int days)
{
    if (weekday >= Calendar::noWeekday)
        return Calendar::noWeekday;
    return static_cast<uint8_t>(positiveMod(weekday + positiveMod(days, 7), 7));
}

QDate weekdayOnOrAfter(uint8_t weekday, const QDate& date)
{
    if (weekday >= Calendar::noWeekday || !date.isValid())
        return date;
    const int current = date.dayOfWeek() % 7;
    return date.addDays((weekday - current + 7) % 7);
}

QDate weekdayOnOrAfterQt(int qtWeekday, const QDate& date)
{
    if (qtWeekday > 7 || qtWeekday < 0)
        return date;
    return weekdayOnOrAfter(static_cast<uint8_t>(qtWeekday % 7), date);
}

uint8_t weekOfMonthOrdinal(const QDate& date, bool noLast)
{
    const int day = date.day();
    if (noLast || day + 7 <= date.daysInMonth())
        return static_cast<uint8_t>((day - 1) / 7);
    return Calendar::LastWeek;
}

int daysInMonth(uint8_t month, bool leapYear)
{
    switch (month) {
    case 0: case 2: case 4: case 6: case 7: case 9: case 11:
        return 31;
    case 3: case 5: case 8: case 10:
        return 30;
    case 1:
        return leapYear ? 29 : 28;
    default:
        return -1;
    }
}

bool isValidDayOfMonth(int day, uint8_t month, bool leapYear)
{
    return month <= 11 && day >= 1 && day <= daysInMonth(month, leapYear);
}

uint8_t monthOf(const QDate& date)
{
    return date.isValid() ? static_cast<uint8_t>(date.month() - 1) : Calendar::noMonth;
}

int monthToQt(uint8_t month)
{
    return month <= 11 ? month + 1 : 0;
}

bool isValidMonth(uint8_t month)
{
    return month < 12;
}

uint8_t monthPlus(uint8_t month, int months)
{
    if (month > 11)
        return Calendar::noMonth;
    return static_cast<uint8_t>(positiveMod(month + positiveMod(months, 12), 12));
}

QDate firstDayOfMonth(uint8_t month, int year)
{
    if (month > 11)
        return QDate();
    return QDate(year, month + 1, 1);
}

YearMonth YearMonth::plusMonths(int months) const
{
    const int sum = static_cast<int>(month) + months;
    const int years = floorDiv(sum, 12);
    if (month > 11)
        return YearMonth(Calendar::noMonth, year + years);
    return YearMonth(static_cast<uint8_t>(positiveMod(sum, 12)), year + years);
}
