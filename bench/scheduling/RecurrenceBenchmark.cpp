// Speed goal of recurrence rules: the occurrences of 1,000 rules of every kind over a year take
// under 20 ms in all. Rules step in closed form from their flag sets; nothing walks day by day.
//
// RuleOccurrencesOverAYear walks the rules alone; EventOccurrencesOverAYear asks 1,000 scheduled
// events for their occurrences in the window, as the scheduler does; RuleSteppingOverAYear gets
// the same dates one step() call at a time, which recomputes each period per date.

#include "scheduling/RecurrenceRule.h"
#include "util/scheduling/Event.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Scheduling;

// A spread of rules of every kind, as a project's schedules would hold them.
RecurrenceRule ruleNumber(int i)
{
    const auto days = DayFlags(1u << (i % 7)) | DayFlags(1u << ((i / 7) % 7));
    const auto weeks = WeekFlags(1u << (i % 5));
    const auto months = MonthFlags((1u << (i % 12)) | (1u << ((i + 5) % 12)));
    RecurrenceRule rule;
    switch (i % 8) {
    case 0: rule = RecurrenceRule::daily(quint16(1 + i % 3)); break;
    case 1: rule = RecurrenceRule::weekly(days); rule.setFrequency(quint16(1 + i % 2)); break;
    case 2: rule = RecurrenceRule::monthlyByDay(weeks, days); break;
    case 3: rule = RecurrenceRule::monthlyByDate(quint8(1 + i % 31)); break;
    case 4: rule = RecurrenceRule::yearly(); break;
    case 5: rule = RecurrenceRule::yearlyByDate(months, quint8(1 + i % 31), 1); break;
    case 6: rule = RecurrenceRule::yearlyByDay(months, days, weeks, 1); break;
    default: rule = RecurrenceRule::weekly(AllDays); break;
    }
    return rule;
}

QDate startNumber(int i)
{
    return QDate(2025, 1, 1).addDays(i % 365);
}

constexpr int RuleCount = 1000;
const QDate WindowStart(2026, 1, 1);
const QDate WindowEnd(2027, 1, 1); // exclusive

void RuleOccurrencesOverAYear(benchmark::State& state)
{
    std::vector<RecurrenceRule> rules;
    for (int i = 0; i < RuleCount; ++i)
        rules.push_back(ruleNumber(i));
    std::int64_t dates = 0;
    for (auto _ : state) {
        dates = 0;
        for (int i = 0; i < RuleCount; ++i) {
            const QDate start = startNumber(i);
            for (OccurrenceCursor c(rules[i], start, WindowStart); !c.atEnd() && c.date() < WindowEnd; c.next())
                ++dates;
        }
        benchmark::DoNotOptimize(dates);
    }
    state.counters["dates"] = double(dates);
}
BENCHMARK(RuleOccurrencesOverAYear)->Unit(benchmark::kMillisecond);

void RuleSteppingOverAYear(benchmark::State& state)
{
    std::vector<RecurrenceRule> rules;
    for (int i = 0; i < RuleCount; ++i)
        rules.push_back(ruleNumber(i));
    std::int64_t dates = 0;
    for (auto _ : state) {
        dates = 0;
        for (int i = 0; i < RuleCount; ++i) {
            const QDate start = startNumber(i);
            QDate d = step(rules[i], WindowStart, start, 0);
            if (!d.isValid())
                d = step(rules[i], WindowStart, start, 1);
            for (; d.isValid() && d < WindowEnd; d = step(rules[i], d, start, 1))
                ++dates;
        }
        benchmark::DoNotOptimize(dates);
    }
    state.counters["dates"] = double(dates);
}
BENCHMARK(RuleSteppingOverAYear)->Unit(benchmark::kMillisecond);

void EventOccurrencesOverAYear(benchmark::State& state)
{
    std::vector<Event> events(RuleCount);
    for (int i = 0; i < RuleCount; ++i) {
        Extent extent;
        extent.setStartDate(startNumber(i));
        extent.setStartTime(QTime(20, 0));
        extent.setDuration(3600);
        events[i].setBaseExtent(extent);
        events[i].setRule(ruleNumber(i));
    }
    std::int64_t dates = 0;
    for (auto _ : state) {
        dates = 0;
        for (const Event& event : events)
            dates += event.occurrences(WindowStart, WindowEnd).size();
        benchmark::DoNotOptimize(dates);
    }
    state.counters["dates"] = double(dates);
}
BENCHMARK(EventOccurrencesOverAYear)->Unit(benchmark::kMillisecond);

} // namespace
