// Loading and checking a package folder of 100 templates, 1,000 properties and 20 Lua files
// (goal: under 300 ms), and packing and unpacking a 5 MB package (goal: under 1 s each).

#include "io_modules/IoModuleFile.h"
#include "io_modules/IoModulePackage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QJsonObject property(int index)
{
    switch (index % 4) {
    case 0:
        return {{"name", QStringLiteral("p%1").arg(index)}, {"type", "int"},
                {"editor", QJsonObject{{"type", "spinbox"}, {"min", 0}, {"max", 100}, {"default", 5}}}};
    case 1:
        return {{"name", QStringLiteral("p%1").arg(index)}, {"type", "string"},
                {"editor", QJsonObject{{"type", "lineEdit"}, {"validator", "[a-z]+"}, {"default", "abc"}}}};
    case 2:
        return {{"name", QStringLiteral("p%1").arg(index)}, {"type", "ipAddress"},
                {"editor", QJsonObject{{"type", "ipAddress"}, {"default", "10.0.0.1"}}}};
    default:
        return {{"name", QStringLiteral("p%1").arg(index)}, {"type", "int"},
                {"editor", QJsonObject{{"type", "dropdown"},
                                       {"items", QJsonArray{QJsonObject{{"text", "A"}, {"value", 1}},
                                                            QJsonObject{{"text", "B"}, {"value", 2}},
                                                            QJsonObject{{"text", "C"}, {"value", 3}}}},
                                       {"default", 2}}}};
    }
}

// A package folder: 100 templates of 10 properties, 20 Lua files, and extra bytes in icons.
void makePackage(const QString& root, qint64 iconBytes)
{
    QJsonArray kinds[3];
    for (int t = 0; t < 100; ++t) {
        QJsonArray properties;
        for (int p = 0; p < 10; ++p)
            properties.append(property(t * 10 + p));
        QJsonObject templ{{"name", QStringLiteral("Template %1").arg(t)}, {"properties", properties}};
        if (t < 4)
            templ.insert(QStringLiteral("icon"), QStringLiteral("icons/t%1.png").arg(t));
        kinds[t % 3].append(templ);
    }
    const QJsonObject config{{"shortName", "Bench"}, {"triggers", kinds[0]}, {"conditions", kinds[1]}, {"actions", kinds[2]}};
    writeFile(root + QStringLiteral("/config.json"), QJsonDocument(config).toJson());
    QJsonArray sources;
    QByteArray lua;
    for (int line = 0; line < 200; ++line)
        lua += QByteArray("local function f") + QByteArray::number(line) + "(a, b) return a * b + " + QByteArray::number(line) + " end\n";
    for (int s = 0; s < 18; ++s) {
        sources.append(QStringLiteral("lib/m%1.lua").arg(s));
        writeFile(root + QStringLiteral("/lib/m%1.lua").arg(s), lua);
    }
    writeFile(root + QStringLiteral("/main.lua"), lua);
    writeFile(root + QStringLiteral("/module.lua"), lua);
    const QJsonObject package{{"uuid", "6f1c2a4e-1b2d-4c5e-8f90-123456789abc"}, {"version", "1.0"},
                              {"ioModuleApiVersion", "2.8.1"}, {"controllerApiVersion", 12}, {"name", "Bench"},
                              {"author", "Bench"}, {"config", "config.json"}, {"instanceMain", "main.lua"},
                              {"moduleMain", "module.lua"}, {"sources", sources}};
    writeFile(root + QStringLiteral("/package.json"), QJsonDocument(package).toJson());
    for (int i = 0; i < 4; ++i) {
        QByteArray icon(iconBytes / 4, Qt::Uninitialized);
        QRandomGenerator generator(quint32(i + 1));
        generator.fillRange(reinterpret_cast<quint32*>(icon.data()), icon.size() / 4);
        writeFile(root + QStringLiteral("/icons/t%1.png").arg(i), icon);
    }
}

void BM_LoadAndCheckPackage(benchmark::State& state)
{
    QTemporaryDir dir;
    makePackage(dir.path(), 4096);
    for (auto _ : state) {
        IoModulePackage package(dir.path());
        package.load();
        if (!package.isValid())
            state.SkipWithError("the package is not valid");
        benchmark::DoNotOptimize(package.module().configuration().templatesOf(16).size());
    }
}
BENCHMARK(BM_LoadAndCheckPackage)->Unit(benchmark::kMillisecond);

void BM_PackFiveMegabytePackage(benchmark::State& state)
{
    QTemporaryDir dir;
    makePackage(dir.path(), qint64(5) << 20);
    IoModulePackage package(dir.path());
    package.load();
    for (auto _ : state) {
        IoModuleFile file;
        if (!file.createFromPackage(package, true))
            state.SkipWithError("packing failed");
        benchmark::DoNotOptimize(file.payload().size());
    }
}
BENCHMARK(BM_PackFiveMegabytePackage)->Unit(benchmark::kMillisecond);

void BM_UnpackFiveMegabytePackage(benchmark::State& state)
{
    QTemporaryDir dir;
    makePackage(dir.path() + QStringLiteral("/source"), qint64(5) << 20);
    IoModuleFile file;
    if (!file.createFromDirectory(dir.path() + QStringLiteral("/source"), true))
        state.SkipWithError("packing failed");
    int round = 0;
    for (auto _ : state) {
        const QString target = dir.path() + QStringLiteral("/out%1").arg(round++);
        QDir().mkpath(target);
        if (!file.extractTo(target))
            state.SkipWithError("unpacking failed");
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnpackFiveMegabytePackage)->Unit(benchmark::kMillisecond);

} // namespace
