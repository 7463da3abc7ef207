// The IO module runtime manager on its real "IoM Thread": the refresh round trip every engine
// step waits for, with 20 modules and 200 instances loaded and 100 of the instances running a
// timer (goal: under 0.5 ms median, 2 ms p99); the same with nothing loaded (goal: under 100 us);
// a busy refresh of 100 instances running 1,000 timers and 100 alarms (goal: under 1 ms); and a
// trigger match request with a trivial test handler (goal: under 50 us median, 1,000 a second
// sustained). The figures are per request, as the posting thread sees them.
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// What each module's instances run besides their trigger test.
enum class Load { SomeTimers, TenTimersAndAnAlarm };

struct Fixture {
    explicit Fixture(int modules = 20, int instancesPerModule = 10, Load load = Load::SomeTimers)
    {
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = std::make_unique<QCoreApplication>(argc, argv);
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        for (int m = 0; m < modules; ++m) {
            auto* module = new IoModule;
            module->package().uuid = QUuid::createUuid();
            module->package().name = QStringLiteral("Module %1").arg(m);
            module->package().ioModuleApiVersion = SoftwareVersion(2, 8, 0);
            module->package().instanceMain = QStringLiteral("instance.lua");
            IoMTriggerConditionActionTemplate t;
            t.name = QStringLiteral("Packet In");
            t.type = IoMTriggerConditionActionTemplate::Trigger;
            module->configuration().setTemplates(16, {t});
            module->setTemplateIndexOfType({16, quint16(m)}, 0);
            const QString folder = dir.path() + QLatin1Char('/') + module->package().uuid.toString(QUuid::WithBraces);
            QDir().mkpath(folder);
            QFile script(folder + QStringLiteral("/instance.lua"));
            script.open(QIODevice::WriteOnly);
            script.write("instance:trigger('Packet In').test = function(match, p, v) return true end");
            // Half the modules' instances (100) each run a 100 ms timer, or every instance runs ten
            // timers and an alarm.
            if (load == Load::SomeTimers && m % 2 == 0)
                script.write("\nticks = 0 timer = iomodules.Timer.new() timer.interval = 100 "
                             "timer.timeout_handler = function() ticks = ticks + 1 end timer:start()");
            if (load == Load::TenTimersAndAnAlarm)
                script.write("\nticks = 0 timers = {} for i = 1, 10 do local t = iomodules.Timer.new() "
                             "t.interval = 10 * i t.timeout_handler = function() ticks = ticks + 1 end t:start() "
                             "timers[i] = t end alarm = iomodules.Alarm.new() alarm:set_time(3, 4, 5) "
                             "alarm.alarm_handler = function() ticks = ticks + 1 end alarm:start()");
            script.close();
            const quint32 moduleId = add(IoModule::ArrayId, module);
            for (int i = 0; i < instancesPerModule; ++i) {
                auto* instance = new IoMInstance;
                instance->setModuleNumber(moduleId);
                const quint32 id = add(IoMInstance::ArrayId, instance);
                if (m == 0 && i == 0)
                    firstInstance = id;
            }
        }
        IoM::initialise(dir.path(), QString(), QString());
        IoM::initialiseRuntime();
        IoM::heartbeat();
    }
    ~Fixture()
    {
        IoM::shutdown();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    template <class T>
    quint32 add(quint32 array, T* object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, p);
        t.commit();
        return id;
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    int db = -1;
    quint32 firstInstance = 0;
};

// Median and 99th percentile of the per-call times, in microseconds.
void report(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_RefreshRoundTrip(benchmark::State& state)
{
    Fixture fixture;
    std::vector<double> micros;
    qint64 t = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        IoM::refresh(t += 25);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, micros);
}
BENCHMARK(BM_RefreshRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_IdleRefreshRoundTrip(benchmark::State& state)
{
    Fixture fixture(0, 0);
    std::vector<double> micros;
    qint64 t = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        IoM::refresh(++t);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, micros);
}
BENCHMARK(BM_IdleRefreshRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// 10 modules of 10 instances, each instance with ten timers of 10 to 100 ms and an alarm: one
// engine tick per refresh, so the timers time out every 1 to 10 refreshes.
void BM_BusyRefresh(benchmark::State& state)
{
    Fixture fixture(10, 10, Load::TenTimersAndAnAlarm);
    std::vector<double> micros;
    qint64 t = 0;
    IoM::refresh(t);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        IoM::refresh(++t);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, micros);
}
BENCHMARK(BM_BusyRefresh)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_MatchRequest(benchmark::State& state)
{
    Fixture fixture;
    IoMTriggerData data;
    data.typeIndex = 0;
    data.instanceNumber = fixture.firstInstance;
    std::vector<double> micros;
    for (auto _ : state) {
        VariantList variables{Variant::integer(1)};
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(IoM::matchTrigger(fixture.firstInstance, 1, data, variables));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    report(state, micros);
    state.counters["requests_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchRequest)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace
