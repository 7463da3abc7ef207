// The IO modules of a large project through the binary stream form: 40 modules of 30 templates
// with 8 properties each, and 2,000 instances. Goal: under 200 ms each way. Handing out and
// recording the type numbers of a module of 100 templates: under 1 ms.

#include "archive/BinaryStream.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"

#include <QtCore/QBuffer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

IoMPropertyTemplate property(int i)
{
    IoMPropertyTemplate p;
    p.name = QStringLiteral("property%1").arg(i);
    p.type = IoMPropertyTemplate::Int;
    p.editor.setType(i % 2 ? IoMPropertyEditorTemplate::Spinbox : IoMPropertyEditorTemplate::Dropdown);
    if (auto* d = p.editor.params<IoMDropdownParams>()) {
        for (int k = 0; k < 4; ++k)
            d->items.push_back({QStringLiteral("choice %1").arg(k), QVariant(k)});
        d->defaultIndex = 0;
    }
    return p;
}

IoModule module(int templates)
{
    IoModule m;
    m.package().name = QStringLiteral("Module");
    m.package().uuid = QUuid::createUuid();
    for (int i = 0; i < 8; ++i)
        m.configuration().addInstanceProperty(property(i));
    for (quint32 kind : {16u, 17u, 18u}) {
        IoMTemplateList list;
        for (int t = 0; t < templates / 3 + (kind == 16 ? templates % 3 : 0); ++t) {
            IoMTriggerConditionActionTemplate tmpl;
            tmpl.name = QStringLiteral("type %1").arg(t);
            for (int i = 0; i < 8; ++i)
                tmpl.properties.push_back(property(i));
            list.push_back(tmpl);
        }
        m.configuration().setTemplates(kind, list);
    }
    return m;
}

struct Project {
    std::vector<IoModule> modules;
    std::vector<IoMInstance> instances;
};

Project project()
{
    Project p;
    for (int i = 0; i < 40; ++i)
        p.modules.push_back(module(30));
    for (int i = 0; i < 2000; ++i) {
        IoMInstance instance;
        instance.setModuleNumber(quint32(i % 40));
        instance.setPropertyValues(p.modules[size_t(i % 40)].defaultInstancePropertyValues());
        instance.userObjectId() = UserObjectId(i % 257, QStringLiteral("Instance %1").arg(i));
        p.instances.push_back(instance);
    }
    return p;
}

QByteArray written(const Project& p)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(CurrentStreamVersion);
    out.setDevice(&buffer);
    for (const IoModule& m : p.modules)
        m.write(out);
    for (const IoMInstance& i : p.instances)
        i.write(out);
    return bytes;
}

void BM_WriteModulesAndInstances(benchmark::State& state)
{
    const Project p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(written(p));
    state.SetLabel("40 modules, 2000 instances");
}
BENCHMARK(BM_WriteModulesAndInstances)->Unit(benchmark::kMillisecond);

void BM_ReadModulesAndInstances(benchmark::State& state)
{
    QByteArray bytes = written(project());
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        in.setVersion(CurrentStreamVersion);
        std::vector<std::unique_ptr<Archive::ObjectBase>> read;
        for (int i = 0; i < 40; ++i) {
            read.emplace_back(new IoModule());
            read.back()->read(in);
        }
        for (int i = 0; i < 2000; ++i) {
            read.emplace_back(new IoMInstance());
            read.back()->read(in);
        }
        in.checkRead();
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadModulesAndInstances)->Unit(benchmark::kMillisecond);

// What an import does for a module of 100 templates: one number per template, recorded both ways.
// Each pass gives the numbers back afterwards, so every pass starts from the same state.
void BM_TypeNumbersOfAModule(benchmark::State& state)
{
    IoModule m = module(100);
    IoMTypeTracker tracker;
    tracker.initialise(32768, 32768, 32768);
    for (auto _ : state) {
        for (quint32 kind : {16u, 17u, 18u}) {
            const IoMTemplateList& list = m.findTemplates(kind);
            for (quint16 i = 0; i < list.size(); ++i)
                m.setTemplateIndexOfType({kind, tracker.allocateType(kind, 1)}, i);
        }
        benchmark::DoNotOptimize(m.typeNumber(16, 0));
        tracker.releaseTypesOf(m);
        m.clearTypeMappings();
    }
    state.SetLabel("100 templates, numbers handed out, recorded and given back");
}
BENCHMARK(BM_TypeNumbersOfAModule)->Unit(benchmark::kMicrosecond);

} // namespace
