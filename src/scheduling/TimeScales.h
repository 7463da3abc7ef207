#pragma once
// Dynamical time (TT) and UTC. TT - UTC = (TAI - UTC) + 32.184 s, where TAI - UTC is 10 s plus
// the leap seconds inserted since 1972, taken from the system time-zone database.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Astro {

namespace TimeTypes {
// Milliseconds since 1970-01-01 00:00 on the dynamical time scale.
struct DynamicalClock {
    using rep = std::int64_t;
    using period = std::milli;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<DynamicalClock>;
    static constexpr bool is_steady = false;
};
} // namespace TimeTypes

inline constexpr const char* kLeapSecondFile = "/usr/share/zoneinfo/leapseconds";

// UTC instant (seconds since 1970 as if every day had 86400 seconds) -> true for an inserted
// leap second, false for a removed one. Read once and never changed afterwards.
class LeapSecondTable {
public:
    LeapSecondTable() = default;

    // Reads a table in the time-zone database's "leapseconds" format. A file that cannot be
    // read gives an empty table; lines that do not describe a valid leap second are skipped.
    static LeapSecondTable fromFile(const std::string& path);
    static LeapSecondTable parse(std::istream& in);
    // The table of the system's time-zone database, loaded on first use.
    static const LeapSecondTable& system();

    // The signed number of leap seconds whose instant lies strictly before utcSeconds.
    std::int64_t count(std::int64_t utcSeconds) const;
    const std::map<std::int64_t, bool>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    void buildRunningCounts();

    std::map<std::int64_t, bool> m_entries;
    // The same instants in order with the count of leap seconds up to and including each.
    std::vector<std::int64_t> m_instants;
    std::vector<std::int64_t> m_runningCounts;
};

// Month 1-12 of an abbreviated English month name ("%b"); nothing when it is not one.
std::optional<int> parseMonthAbbreviation(const std::string& text);

// Leap seconds before the instant, from the system table.
std::int64_t leapSecondCount(std::int64_t utcSeconds);

// TT - UTC in milliseconds at a dynamical instant.
std::int64_t dynamicalMinusUtcMs(TimeTypes::DynamicalClock::time_point t,
                                 const LeapSecondTable& table = LeapSecondTable::system());

TimeTypes::DynamicalClock::time_point utcToDynamical(std::int64_t utcMs,
                                                     const LeapSecondTable& table = LeapSecondTable::system());

} // namespace Astro
