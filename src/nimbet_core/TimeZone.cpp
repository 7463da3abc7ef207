#include "nimbet_core/TimeZone.h"

#include "nimbet_core/Logging.h"
#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QLocale>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

std::atomic<int32_t> g_standardOffsetMinutes{0};

// "<UTC+1>", "<UTC+0530>": the sign is "+" only above zero; an offset with minutes is written as
// four digits, since a quoted zone name may hold only letters, digits, "+" and "-" (the C library
// refuses a name with a colon and falls back to UTC).
void writeLabel(std::ostringstream& out, int32_t offsetMinutes)
{
    const int32_t magnitude = std::abs(offsetMinutes);
    out << "<UTC" << (offsetMinutes > 0 ? "+" : "-");
    if (magnitude % 60 != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d%02d", static_cast<int>(magnitude / 60 % 100),
                      static_cast<int>(magnitude % 60));
        out << digits;
    } else {
        out << magnitude / 60;
    }
    out << '>';
}

// A time of day in minutes, taken modulo one day, as "%H:%M".
void writeTimeOfDay(std::ostringstream& out, int64_t minutes)
{
    const int64_t wrapped = ((minutes % 1440) + 1440) % 1440;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(wrapped / 60), static_cast<int>(wrapped % 60));
    out << buffer;
}

// The week (1-5) of "the first such weekday on or after the rule's day" in the given year;
// 5 ("last") for rules without a day and for targets past the fourth week.
int ruleWeek(const DstRule& rule, int year)
{
    if (rule.day == 0)
        return 5;
    const QDate first(year, rule.month, 1);
    // Qt numbers Monday 1 ... Sunday 7; the rule numbers Sunday 0 ... Saturday 6.
    const int weekdayOfDay = first.addDays(rule.day - 1).dayOfWeek() % 7;
    const int target = rule.day + ((rule.weekday - weekdayOfDay + 7) % 7);
    const int week = (target + 6) / 7;
    return week > 5 ? 5 : week;
}

void writeRuleDate(std::ostringstream& out, const DstRule& rule, int year)
{
    out << ",M" << static_cast<int>(rule.month) << '.' << ruleWeek(rule, year) << '.' << static_cast<int>(rule.weekday);
}

int currentUtcYear()
{
    const time_t now = ::time(nullptr);
    tm fields{};
    if (::gmtime_r(&now, &fields) == nullptr)
        return 2000;
    return fields.tm_year + 1900;
}

} // namespace

void configureTimeZone(int32_t offsetMinutes, const std::string& ruleText)
{
    _gDebugPrint("Configuring Tz to %s\n", ruleText.c_str());
    g_standardOffsetMinutes.store(offsetMinutes);
}

int32_t currentUtcOffsetMinutes()
{
    return g_standardOffsetMinutes.load() + (isDaylightSavingTimeNow() ? 60 : 0);
}

std::string posixTimeZoneRule(int32_t offsetMinutes, const DstRule& onRule, const DstRule& offRule)
{
    return posixTimeZoneRule(offsetMinutes, onRule, offRule, currentUtcYear());
}

std::string posixTimeZoneRule(int32_t offsetMinutes, const DstRule& onRule, const DstRule& offRule, int year)
{
    std::ostringstream out;
    writeLabel(out, offsetMinutes);
    // POSIX counts offsets west of Greenwich as positive.
    const int32_t magnitude = std::abs(offsetMinutes);
    out << (offsetMinutes <= 0 ? "+" : "-") << magnitude / 60;
    if (magnitude % 60 != 0)
        out << ':' << magnitude % 60;

    if (onRule.isSet() && offRule.isSet()) {
        writeLabel(out, offsetMinutes + 60);
        // The on rule takes effect while standard time is in force, the off rule while
        // daylight time is.
        writeRuleDate(out, onRule, year);
        out << '/';
        int64_t onMinutes = onRule.minutes;
        if (onRule.reference == DstRule::Utc)
            onMinutes += offsetMinutes;
        writeTimeOfDay(out, onMinutes);

        writeRuleDate(out, offRule, year);
        out << '/';
        int64_t offMinutes = offRule.minutes;
        if (offRule.reference == DstRule::Utc)
            offMinutes += offsetMinutes + 60;
        else if (offRule.reference == DstRule::LocalStandard)
            offMinutes += 60;
        writeTimeOfDay(out, offMinutes);
    }
    return out.str();
}

QString dstRuleText(const DstRule& rule)
{
    if (rule.month == 0)
        return QString();
    const QLocale locale;
    const QString dayName = locale.dayName(rule.weekday == 0 ? 7 : rule.weekday, QLocale::LongFormat);
    const QString monthName = locale.monthName(rule.month, QLocale::LongFormat);
    const QString timeText = QStringLiteral("%1:%2")
                                 .arg(rule.minutes / 60, 2, 10, QLatin1Char('0'))
                                 .arg(rule.minutes % 60, 2, 10, QLatin1Char('0'));
    QString text;
    if (rule.day != 0)
        text = QCoreApplication::translate("QObject", "First %1 on or after %2 %3 at %4")
                   .arg(dayName, monthName, QString::number(rule.day), timeText);
    else
        text = QCoreApplication::translate("QObject", "Last %1 of %2 at %3").arg(dayName, monthName, timeText);
    if (rule.reference == DstRule::LocalStandard)
        text += QCoreApplication::translate("QObject", " Local Standard Time");
    else if (rule.reference == DstRule::Utc)
        text += QStringLiteral(" UTC");
    return text;
}
