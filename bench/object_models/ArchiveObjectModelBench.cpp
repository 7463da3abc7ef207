// The archive list model at project size: 1,000 scattered deletions from a 10,000-row model in
// one committed change, through the real change signal (one removal per run of rows, with a
// view's worth of listeners attached to the model's signals). Goal: under 10 ms.
#include "object_models/ArchiveObjectModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr quint32 ArrayId = 30;
constexpr quint32 RowCount = 10000;

class Named : public Archive::ObjectBase {
public:
    explicit Named(QString n = {}) : name(std::move(n)) {}
    Named* clone() const override { return new Named(*this); }
    quint32 typeId() const override { return 0x7C10; }
    void read(InStream& in) override { in >> name; }
    void write(OutStream& out) const override { out << name; }
    QString name;
};

class Model : public ArchiveObjectModel {
public:
    void fill()
    {
        beginResetModel();
        clearRows();
        for (quint32 id = 0; id < RowCount; ++id)
            appendRow({id, QString::number(id), Archive::getObject(ArrayId, id)});
        endResetModel();
    }
};

// One commit that removes the objects, as the change signal of that commit.
Archive::ArrayChangeSignal deletionSignal(const std::vector<quint32>& ids)
{
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    Archive::ObjectArray& array = *Archive::findArray(ArrayId);
    for (quint32 id : ids) {
        Archive::ArrayObjectChange change;
        change.objectId = id;
        change.oldSlot = Archive::peekObject(array, id);
        changes->insert(change);
    }
    return Archive::ArrayChangeSignal(0, ArrayId, changes);
}

void BM_ScatteredDeletions(benchmark::State& state)
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = 780;
    const std::vector<Archive::ArrayDefinition> table = {
        {qint32(ArrayId), Archive::STORAGE_BINARY, QStringLiteral("named"), qint32(RowCount)},
        {-1, 0, QString(), 0},
    };
    const int db = Archive::createDatabase(c, table.data(), -1);
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction t;
        for (quint32 i = 0; i < RowCount; ++i) {
            Archive::ObjectPtr p(new Named(QString::number(i)));
            Archive::ObjectId id = i;
            Archive::addObject(ArrayId, id, p);
        }
        t.commit();
    }
    std::vector<quint32> ids(RowCount);
    for (quint32 i = 0; i < RowCount; ++i)
        ids[i] = i;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    ids.resize(1000);
    const Archive::ArrayChangeSignal signal = deletionSignal(ids);
    const auto name = [](quint32 id) { return QString::number(id); };

    Model model;
    int removals = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    for (auto _ : state) {
        state.PauseTiming();
        model.fill();
        removals = 0;
        state.ResumeTiming();
        model.handleArrayChange(signal, name);
    }
    if (model.rowCount() != int(RowCount - 1000) || removals == 0)
        state.SkipWithError("the rows were not removed");
    state.counters["removals"] = removals;
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_ScatteredDeletions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
