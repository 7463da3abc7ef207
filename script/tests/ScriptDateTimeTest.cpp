// The "DateTime" class and the "time" table in Debian's Lua with the sandbox, with the time zone
// and the C library's time locale set by each test.

#include "script/tests/ScriptTestSupport.h"

#include "io/tests/LogCapture.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using ScriptTest::contains;
using ScriptTest::Script;

namespace {

// Sets TZ and the time locale for the test's lifetime.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        if (old)
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
        std::setlocale(LC_TIME, "C");
    }
    ~ZoneScope()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(ScriptDateTime, NewChecksEveryField)
{
    ZoneScope zone("UTC");
    LogCapture log;
    Script lua(12);
    const struct {
        const char* arguments;
        const char* result; // time_string and date_string, or the log line
    } cases[] = {
        {"2024, 2, 29", "00:00:00 29 Feb 2024"},
        {"2000, 2, 29", "00:00:00 29 Feb 2000"},
        {"2024, 1, 1, 23, 59, 59", "23:59:59 01 Jan 2024"},
        {"2024, 3, 5, 9, 5", "09:05:00 05 Mar 2024"},
        {"2254, 1, 1, 23, 59, 59", "23:59:59 01 Jan 2254"},
        {"2023, 2, 29", "Script API: Input invalid"},
        {"2100, 2, 29", "Script API: Input invalid"},
        {"2024, 13, 1", "Script API: Input invalid"},
        {"2024, 1, 0", "Script API: Input invalid"},
        {"2024, 1, 1, 24, 0", "Script API: Input invalid"},
        {"2024, 1, 1, 23, 59, 60", "Script API: Input invalid"},
        {"2024, 1, 1, -1, 0", "Script API: Input invalid"},
        {"1999, 12, 31", "Script API: DateTime can not represent this time point"},
        {"2254, 1, 2", "Script API: DateTime can not represent this time point"},
        {"0", "Script API: DateTime can not represent this time point"},
        {"8962271999 + 1", "Script API: DateTime can not represent this time point"},
        {"-9223372036854775807, 1, 1", "Script API: DateTime can not represent this time point"},
        {"9223372036854775807, 1, 1, 0, 0, 0", "Script API: DateTime can not represent this time point"},
        {"946684800", "00:00:00 01 Jan 2000"},
    };
    for (const auto& c : cases) {
        log.clear();
        lua.run(std::string("d = DateTime.new(") + c.arguments + ")");
        if (contains(c.result, "Script API")) {
            EXPECT_EQ(lua.eval("d"), "nil") << c.arguments;
            EXPECT_TRUE(log.has(c.result)) << c.arguments << ": " << log.all();
        } else {
            EXPECT_EQ(lua.eval("d.time_string .. ' ' .. d.date_string"), c.result) << c.arguments << log.all();
            EXPECT_EQ(lua.eval("tostring(d)"), c.result) << c.arguments;
        }
    }
    EXPECT_EQ(lua.eval("DateTime.new(2024, 1, 1).weekday"), "1");
    EXPECT_EQ(lua.eval("DateTime.new(2024, 3, 5).year .. DateTime.new(2024, 3, 5).month .. "
                       "DateTime.new(2024, 3, 5).monthday"),
              "202435");
    EXPECT_EQ(lua.eval("DateTime.new(2024, 1, 1).utc_timestamp"), "1704067200");
    for (const char* bad : {"DateTime.new()", "DateTime.new(2024, 1)", "DateTime.new(2024, 1, 1, 1)",
                            "DateTime.new(1, 2, 3, 4, 5, 6, 7)"})
        EXPECT_TRUE(contains(lua.run(bad), "Invalid argument count")) << bad;
    EXPECT_TRUE(contains(lua.run("DateTime.new('x', 1, 1)"), "bad argument"));
    EXPECT_TRUE(contains(lua.run("DateTime.new(2024.5, 1, 1)"), "number has no integer representation"));
}

TEST(ScriptDateTime, VersionGates)
{
    ZoneScope zone("UTC");
    Script v8(8);
    EXPECT_TRUE(contains(v8.run("DateTime.new(2024, 1, 1)"), "DateTime.new() requires API version 9 or newer"));
    Script v10(10);
    v10.run("d = DateTime.new(2024, 3, 1, 9, 5)");
    EXPECT_EQ(v10.eval("d.date_string"), "01 Mar 2024");
    EXPECT_TRUE(contains(v10.run("return tostring(d)"),
                         "DateTime metamethod tostring() requires API version 11 or newer"));
    EXPECT_TRUE(contains(v10.run("time.get_moonrise()"), "Time.get_moonrise() requires API version 11 or newer"));
    EXPECT_TRUE(contains(v10.run("time.get_moonset()"), "Time.get_moonset() requires API version 11 or newer"));
    Script v11(11);
    EXPECT_EQ(v11.eval("tostring(DateTime.new(2024, 3, 1, 9, 5))"), "09:05:00 01 Mar 2024");
}

TEST(ScriptDateTime, DaylightSavingGapComesBackNormalised)
{
    ZoneScope zone("Europe/Berlin");
    Script lua(12);
    // 02:30 on 31 March 2024 does not exist in Berlin: the clocks jump from 02:00 to 03:00.
    EXPECT_EQ(lua.eval("tostring(DateTime.new(2024, 3, 31, 2, 30))"), "03:30:00 31 Mar 2024");
    EXPECT_EQ(lua.eval("DateTime.new(2024, 7, 1).utc_timestamp"), "1719784800");
    // Local midnight of 1 January 2000 in Berlin lies before the range; in New York after it.
    EXPECT_EQ(lua.eval("DateTime.new(2000, 1, 1)"), "nil");
    // In New York the instant lies inside the range but its local date does not: no valid value.
    ZoneScope west("America/New_York");
    LogCapture log;
    EXPECT_EQ(lua.eval("DateTime.new(1999, 12, 31, 23, 0)"), "nil");
    EXPECT_TRUE(log.has("Script API: Invalid date time")) << log.all();
}

TEST(ScriptDateTime, TimeTable)
{
    ZoneScope zone("UTC");
    Script lua(12);
    EXPECT_TRUE(contains(lua.run("time.get_sunrise('today')"), "Invalid DateTime"));
    EXPECT_TRUE(contains(lua.run("time.get_sunrise(DateTime.new(2024, 1, 1), 1)"), "Invalid argument count"));
    EXPECT_EQ(lua.eval("type(time.get_sunrise())"), "userdata");
    EXPECT_EQ(lua.eval("type(time.get_current_time().second)"), "number");
    EXPECT_EQ(lua.eval("type(time.is_dst)"), "boolean");
    EXPECT_EQ(lua.eval("time.is_dst"), "false");
    EXPECT_EQ(lua.eval("time.gmt_offset"), "0");
    EXPECT_TRUE(contains(lua.run("time.gmt_offset = 3"), "read-only"));
    // The full moon after 1 January 2024 is that of 25 January.
    EXPECT_EQ(lua.eval("time.get_full_moon(DateTime.new(2024, 1, 1)).date_string"), "25 Jan 2024");
    // An unset value reads its raw bytes.
    lua.global("unset", SystemDateTime());
    EXPECT_EQ(lua.eval("unset.year .. '/' .. unset.month .. '/' .. unset.monthday .. ' ' .. unset.hour .. ' ' .. "
                       "unset.weekday"),
              "2255/256/256 255 7");
}

} // namespace
