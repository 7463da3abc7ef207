#include "scheduling/TimeScales.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <locale>
#include <regex>
#include <sstream>

namespace Astro {

namespace {

bool isLeapYear(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<std::int64_t> toNumber(const std::string& text)
{
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used, 10);
        if (used != text.size())
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// TAI - UTC is 10 s before the first leap second; TT runs 32.184 s ahead of TAI.
std::int64_t offsetMs(std::int64_t leapSeconds)
{
    const long double ms = (static_cast<long double>(leapSeconds) + 10.0L + 32.184L) * 1000.0L;
    return static_cast<std::int64_t>(std::nearbyint(ms)); // ties to even
}

} // namespace

std::optional<int> parseMonthAbbreviation(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::tm tm{};
    in >> std::get_time(&tm, "%b");
    if (in.fail())
        return std::nullopt;
    return tm.tm_mon + 1;
}

LeapSecondTable LeapSecondTable::parse(std::istream& in)
{
    static const std::regex kLine(
        R"(^Leap\t(\d{4})\t(\w{3})\t(\d{1,2})\t(\d{1,2}):(\d{1,2}):(\d{1,2})\t([\+\-]))");
    LeapSecondTable table;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.size() > 512 || !std::regex_search(line, m, kLine))
            continue;
        const auto year = toNumber(m[1].str());
        const auto month = parseMonthAbbreviation(m[2].str());
        const auto day = toNumber(m[3].str());
        const auto hour = toNumber(m[4].str());
        const auto minute = toNumber(m[5].str());
        const auto second = toNumber(m[6].str());
        if (!year || !month || !day || !hour || !minute || !second)
            continue;
        if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month))
            continue;
        const std::int64_t key =
            ((daysFromCivil(*year, *month, int(*day)) * 24 + *hour) * 60 + *minute) * 60 + *second;
        table.m_entries[key] = m[7].str() == "+";
    }
    table.buildRunningCounts();
    return table;
}

LeapSecondTable LeapSecondTable::fromFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return {};
    return parse(in);
}

const LeapSecondTable& LeapSecondTable::system()
{
    static const LeapSecondTable table = fromFile(kLeapSecondFile);
    return table;
}

void LeapSecondTable::buildRunningCounts()
{
    m_instants.clear();
    m_runningCounts.clear();
    std::int64_t n = 0;
    for (const auto& [instant, inserted] : m_entries) {
        n += inserted ? 1 : -1;
        m_instants.push_back(instant);
        m_runningCounts.push_back(n);
    }
}

std::int64_t LeapSecondTable::count(std::int64_t utcSeconds) const
{
    // Entries strictly before the instant.
    const auto it = std::lower_bound(m_instants.begin(), m_instants.end(), utcSeconds);
    if (it == m_instants.begin())
        return 0;
    return m_runningCounts[std::size_t(it - m_instants.begin()) - 1];
}

std::int64_t leapSecondCount(std::int64_t utcSeconds)
{
    return LeapSecondTable::system().count(utcSeconds);
}

std::int64_t dynamicalMinusUtcMs(TimeTypes::DynamicalClock::time_point t, const LeapSecondTable& table)
{
    return offsetMs(table.count(t.time_since_epoch().count() / 1000));
}

TimeTypes::DynamicalClock::time_point utcToDynamical(std::int64_t utcMs, const LeapSecondTable& table)
{
    const std::int64_t first = offsetMs(table.count(utcMs / 1000));
    const std::int64_t second = offsetMs(table.count((utcMs + first + 1000) / 1000));
    return TimeTypes::DynamicalClock::time_point(TimeTypes::DynamicalClock::duration(utcMs + second));
}

} // namespace Astro
