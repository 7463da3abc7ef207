#include "util/names/ScheduleText.h"

#include "programming/DateTimeMask.h"

#include "nimbet_core/Calendar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QLocale>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// How many values of a component are set, and the lowest one (first - 1 when none).
struct Values {
    int count = 0;
    int lowest = -1;
};

template <class Has>
Values values(int first, int last, Has has)
{
    Values v;
    for (int value = first; value <= last; ++value) {
        if (has(value)) {
            if (v.count++ == 0)
                v.lowest = value;
        }
    }
    return v;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString scheduleText(const DateTimeMask& mask)
{
    const Values seconds = values(0, 59, [&](int v) { return mask.hasSecond(v); });
    const Values minutes = values(0, 59, [&](int v) { return mask.hasMinute(v); });
    const Values hours = values(0, 23, [&](int v) { return mask.hasHour(v); });
    const Values weekdays = values(0, 6, [&](int v) { return mask.hasWeekday(v); });
    const Values days = values(1, 31, [&](int v) { return mask.hasDay(v); });
    const Values months = values(1, 12, [&](int v) { return mask.hasMonth(v); });
    const Values years = values(2000, 2099, [&](int v) { return mask.hasYear(v); });

    const bool oneMinuteAndSecond = minutes.count == 1 && seconds.count == 1;
    const bool oneTime = hours.count == 1 && oneMinuteAndSecond;
    const bool hourly = hours.count == 24 && oneMinuteAndSecond;
    const bool oneDate = years.count == 1 && months.count == 1 && days.count == 1;
    const bool everyDate = years.count == 100 && months.count == 12 && days.count == 31;
    const bool workingWeek = weekdays.count == 5 && !mask.hasWeekday(0) && !mask.hasWeekday(6);
    const bool weekdaysFit = weekdays.count == 1 || weekdays.count == 7 || workingWeek;
    if (!(oneTime || hourly) || !(oneDate || (everyDate && weekdaysFit)))
        return mask.toText();

    QString text = oneTime ? twoDigits(hours.lowest) + QLatin1Char(':') + twoDigits(minutes.lowest) + QLatin1Char(':')
                                 + twoDigits(seconds.lowest)
                           : QStringLiteral("Hourly at %1m %2s").arg(twoDigits(minutes.lowest), twoDigits(seconds.lowest));
    text += QLatin1Char(' ');
    if (oneDate) {
        const QDate date(years.lowest, months.lowest, days.lowest);
        // A date the calendar does not have (30 February) has no locale text: its numbers stand.
        const QString dateText = date.isValid()
                                     ? QLocale::system().toString(date, QLocale::ShortFormat)
                                     : QStringLiteral("%1-%2-%3").arg(years.lowest).arg(twoDigits(months.lowest), twoDigits(days.lowest));
        text += tr("on") + QLatin1Char(' ') + dateText;
    } else if (workingWeek) {
        text += tr("on weekdays");
    } else if (weekdays.count == 1) {
        text += tr("on %1").arg(weekdayName(unsigned(weekdays.lowest)));
    } else {
        text += tr("every day");
    }
    return text;
}
