#pragma once
// Daylight-saving rules, the process-wide standard offset and POSIX time-zone rule texts.

#include <QtCore/QString>

#include <cstdint>
#include <string>

// One daylight-saving transition.
struct DstRule {
    enum Reference : uint8_t {
        LocalWallClock = 0,
        LocalStandard = 1,
        Utc = 2,
    };

    uint8_t month = 0;      // 1-12; 0 = no rule
    uint8_t weekday = 0;    // 0 = Sunday ... 6 = Saturday
    uint8_t day = 0;        // 1-31: first such weekday on or after this day; 0: last in the month
    uint8_t reference = 0;  // Reference: what the time of day is given in
    uint16_t minutes = 0;   // time of day, minutes after midnight

    bool isSet() const { return month != 0; }
    bool operator==(const DstRule&) const = default;
};

// A named daylight-saving rule set, or the "DST on rule" and "DST off rule" of a project:
// daylight saving starts by `start` and ends by `end`.
struct DstRules {
    DstRule start;
    DstRule end;
    bool operator==(const DstRules&) const = default;
};

// Prints the rule text being configured and stores the standard offset (minutes east of UTC).
void configureTimeZone(int32_t offsetMinutes, const std::string& ruleText);
// The stored standard offset, plus 60 while the system reports daylight saving.
int32_t currentUtcOffsetMinutes();

// The POSIX TZ text for a standard offset (minutes east of UTC) and two rules, e.g.
// "<UTC+1>-1<UTC+2>,M3.5.0/02:00,M10.5.0/03:00" or "<UTC+0530>-5:30". Without two rules only
// the standard part.
std::string posixTimeZoneRule(int32_t offsetMinutes, const DstRule& onRule, const DstRule& offRule);
// The same, with the week of "first weekday on or after a day" rules taken in the given year.
std::string posixTimeZoneRule(int32_t offsetMinutes, const DstRule& onRule, const DstRule& offRule, int year);

// A translated description, e.g. "Last Sunday of March at 01:00 UTC"; empty without a month.
QString dstRuleText(const DstRule& rule);
