// Writing and reading 100,000 small archive objects through the binary and XML stream forms,
// on files. Goals: 50 MB/s each way for the binary form, 10 MB/s for the XML form, on one core.
// The rate is the file's size over the time of one pass.

#include "archive/BinaryStream.h"
#include "archive/ClassRegistry.h"
#include "archive/ObjectBase.h"
#include "archive/TextStream.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int ObjectCount = 100000;

// A typical small project object: a few numbers, a name, a flag and a stored reference.
class SmallObject : public Archive::ObjectBase {
public:
    static constexpr int Code = 650;
    void read(InStream& in) override
    {
        in >> number >> level >> name >> enabled;
        in.openTag(ClassCode::ObjectTag);
        tag.read(in);
        in.closeTag(ClassCode::ObjectTag);
    }
    void write(OutStream& out) const override
    {
        out << number << level << name << enabled;
        out.openTag(ClassCode::ObjectTag, true);
        tag.write(out);
        out.closeTag(ClassCode::ObjectTag);
    }
    quint32 typeId() const override { return Code; }
    ObjectBase* clone() const override { return new SmallObject(*this); }

    quint32 number = 0;
    double level = 0;
    QString name;
    bool enabled = false;
    Archive::ObjectTag tag;
};

const ClassRegistrar registrar{SmallObject::Code, "SmallObject", &ClassRegistrar::make<SmallObject>};

std::vector<SmallObject> makeObjects()
{
    std::vector<SmallObject> objects(ObjectCount);
    for (int i = 0; i < ObjectCount; ++i) {
        objects[i].number = quint32(i);
        objects[i].level = i * 0.001;
        objects[i].name = QStringLiteral("Fixture %1").arg(i);
        objects[i].enabled = (i % 3) == 0;
        objects[i].tag = Archive::ObjectTag(0, 23, quint32(i));
    }
    return objects;
}

template <class Out>
void writeAll(const QString& path, const std::vector<SmallObject>& objects)
{
    Out out(CurrentStreamVersion);
    out.open(path);
    for (const SmallObject& o : objects) {
        out.openTag(SmallObject::Code, true);
        o.write(out);
        out.closeTag(SmallObject::Code);
    }
    out.close();
}

template <class In>
void readAll(const QString& path)
{
    In in;
    in.open(path, CurrentStreamVersion);
    for (int i = 0; i < ObjectCount; ++i) {
        const int code = in.peekTag();
        std::unique_ptr<Archive::ObjectBase> object(DirectoryTransponderBase::createObject(code));
        in.openTag(code);
        object->read(in);
        in.closeTag(code);
        benchmark::DoNotOptimize(object.get());
    }
    in.checkRead();
}

template <class Out>
void BM_Write(benchmark::State& state)
{
    const auto objects = makeObjects();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objects"));
    for (auto _ : state)
        writeAll<Out>(path, objects);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

template <class Out, class In>
void BM_Read(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objects"));
    writeAll<Out>(path, makeObjects());
    for (auto _ : state)
        readAll<In>(path);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

BENCHMARK_TEMPLATE(BM_Write, BinaryOutStream)->Name("BinaryWrite100kObjects")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, BinaryOutStream, BinaryInStream)->Name("BinaryRead100kObjects")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, TextOutStream)->Name("XmlWrite100kObjects")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, TextOutStream, TextInStream)->Name("XmlRead100kObjects")->Unit(benchmark::kMillisecond);

} // namespace
