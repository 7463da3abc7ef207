#pragma once
// Calendar names and arithmetic in the core library's numbering:
// weekdays 0 = Sunday ... 6 = Saturday (7 = none), months 0 = January ... 11 = December (12 = none).
// Qt numbers weekdays Monday 1 ... Sunday 7 and months 1-12.

#include <QtCore/QDate>
#include <QtCore/QString>

#include <cstdint>

namespace Calendar {

constexpr uint8_t noWeekday = 7;
constexpr uint8_t noMonth = 12;

// Week ordinals: "First" ... "Fifth", then "Last" and "Every".
enum WeekOrdinal : uint8_t {
    FirstWeek = 0,
    SecondWeek = 1,
    ThirdWeek = 2,
    FourthWeek = 3,
    FifthWeek = 4,
    LastWeek = 5,
    EveryWeek = 6,
};

} // namespace Calendar

// Translated names (context "QObject"); an index past the end gives an empty text.
QString weekdayName(unsigned int weekday);
QString weekdayShortName(unsigned int weekday);
QString weekOrdinalName(unsigned int ordinal);
QString monthName(unsigned int month);
QString recurrenceTypeName(unsigned int type);

uint8_t weekdayOf(const QDate& date);
uint8_t weekdayFromQt(int qtWeekday);
int weekdayToQt(uint8_t weekday);
uint8_t weekdayPlus(uint8_t weekday, int days);
QDate weekdayOnOrAfter(uint8_t weekday, const QDate& date);
// The same with Qt's numbering: 7 is Sunday; above 7 returns the date unchanged.
QDate weekdayOnOrAfterQt(int qtWeekday, const QDate& date);
// (day - 1) / 7, or Last when the day lies in the month's final seven days (unless noLast).
uint8_t weekOfMonthOrdinal(const QDate& date, bool noLast);

int daysInMonth(uint8_t month, bool leapYear);
bool isValidDayOfMonth(int day, uint8_t month, bool leapYear);
uint8_t monthOf(const QDate& date);
int monthToQt(uint8_t month);
bool isValidMonth(uint8_t month);
uint8_t monthPlus(uint8_t month, int months);
QDate firstDayOfMonth(uint8_t month, int year);

// A month of a year; valid when the month is at most 11 and the year is not 0.
struct YearMonth {
    uint8_t month = Calendar::noMonth;
    int32_t year = 0;

    YearMonth() = default;
    YearMonth(uint8_t m, int32_t y) : month(m), year(y) {}

    bool isValid() const { return month <= 11 && year != 0; }
    QDate firstDay() const { return firstDayOfMonth(month, year); }
    YearMonth plusMonths(int months) const;

    bool operator==(const YearMonth&) const = default;
};
