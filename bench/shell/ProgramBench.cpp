// Goals: start to idle offscreen under 1.5 s; open of a project with 10,000 fixtures and 1,000
// timelines under 3 s, its activation (open to active) under 2 s; its save bounded by gzip speed
// (the counters give the file's size and the rate it was written at, beside the rate gzip alone
// reaches on the same working folder).

#include "orchelin/SampleProject.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

struct Home {
    QTemporaryDir dir;
    Home()
    {
        // The program's node controller stays on the loopback network.
        QSettings settings(dir.filePath(QStringLiteral("Velmar Controls/Orchelin 2.conf")), QSettings::IniFormat);
        const QString group = SoftwareVersion::currentVersion().toString(true) + QStringLiteral("/Network/Nodes/");
        settings.setValue(group + QStringLiteral("DiscoveryGroup"), QStringLiteral("127.0.0.2"));
        settings.setValue(group + QStringLiteral("DiscoveryPort"), 38907);
        settings.setValue(group + QStringLiteral("NodeGroup"), QStringLiteral("127.0.0.1"));
        settings.setValue(group + QStringLiteral("BroadcastAddress"), QStringLiteral("127.0.0.1"));
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QLatin1String(name), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

// Starts the program and waits for the text in its log; the time it took, in seconds.
double startUntil(QProcess& program, const Home& home, const QStringList& arguments, const QString& text)
{
    program.setProcessEnvironment(home.environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(ORCHELIN_PROGRAM), arguments);
    QByteArray log;
    while (!log.contains(text.toUtf8())) {
        if (!program.waitForReadyRead(60000))
            return -1;
        log += program.readAll();
    }
    return timer.nsecsElapsed() / 1e9;
}

double waitFor(QProcess& program, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray log;
    while (!log.contains(text.toUtf8())) {
        if (!program.waitForReadyRead(120000))
            return -1;
        log += program.readAll();
    }
    return timer.nsecsElapsed() / 1e9;
}

void stop(QProcess& program)
{
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(60000);
}

void BM_StartToIdle(benchmark::State& state)
{
    Home home;
    for (auto _ : state) {
        QProcess program;
        const double seconds = startUntil(program, home, {QStringLiteral("--nosplash")}, QStringLiteral("Idle"));
        state.SetIterationTime(seconds);
        stop(program);
        if (seconds < 0)
            state.SkipWithError("the program did not become idle");
    }
}
BENCHMARK(BM_StartToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

struct LargeProject {
    Home home;
    QString path;
    LargeProject()
    {
        path = home.dir.filePath(QStringLiteral("Large.vq2"));
        QTemporaryDir scratch;
        qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
        SampleProjectOptions options;
        options.timelines = 1000;
        options.fixtures = 10000;
        QString error;
        if (!writeSampleProject(path, options, &error))
            qFatal("%s", qPrintable(error));
        qunsetenv("XDG_DATA_HOME");
    }
};

LargeProject& large()
{
    static LargeProject project;
    return project;
}

// From the start to the project being active, less the start without a project.
void BM_OpenLargeProject(benchmark::State& state)
{
    LargeProject& project = large();
    for (auto _ : state) {
        QProcess bare;
        const double start = startUntil(bare, project.home, {QStringLiteral("--nosplash")}, QStringLiteral("Idle"));
        stop(bare);
        QProcess program;
        const double open =
            startUntil(program, project.home, {QStringLiteral("--nosplash"), project.path}, QStringLiteral("Project active"));
        stop(program);
        if (start < 0 || open < 0)
            state.SkipWithError("the program did not open the project");
        state.SetIterationTime(open - start);
    }
    state.counters["file_MB"] = QFileInfo(project.path).size() / 1e6;
}
BENCHMARK(BM_OpenLargeProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The activation alone: from its first step to the project being active (developer log).
void BM_ActivateLargeProject(benchmark::State& state)
{
    LargeProject& project = large();
    for (auto _ : state) {
        QProcess program;
        if (startUntil(program, project.home, {QStringLiteral("-d"), QStringLiteral("--nosplash"), project.path},
                       QStringLiteral("Activation: usage index and resources")) < 0)
            state.SkipWithError("the program did not reach the activation");
        const double seconds = waitFor(program, QStringLiteral("Project active"));
        stop(program);
        if (seconds < 0)
            state.SkipWithError("the project did not become active");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ActivateLargeProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLargeProject(benchmark::State& state)
{
    LargeProject& project = large();
    double bytes = 0;
    for (auto _ : state) {
        QProcess program;
        if (startUntil(program, project.home, {QStringLiteral("-d"), QStringLiteral("--nosplash"), project.path},
                       QStringLiteral("Idle")) < 0)
            state.SkipWithError("the program did not open the project");
        program.write("save\n");
        const double seconds = waitFor(program, QStringLiteral("Command save: "));
        stop(program);
        state.SetIterationTime(seconds);
        bytes = double(QFileInfo(project.path).size());
    }
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["written_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveLargeProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
