// The object list base over 1,000 timelines of a real project database (sorted by a proxy):
// selecting all of them with one apply (goal under 20 ms), one search keystroke (goal under
// 10 ms) and the resync after a rename that moves a selected row (goal under 10 ms).
#include "widgets/ObjectManagementWidget.h"

#include "../widgets/BenchApplication.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "models/GenericObjectModel.h"
#include "nimbet_widgets/input/SearchField.h"
#include "object_models/ArchiveObjectSortFilterModel.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSortFilterProxyModel>

#include <memory>

namespace {

class TimelineList : public ObjectManagementWidget {
public:
    TimelineList() : ObjectManagementWidget(1000)
    {
        sorted.setSourceModel(GenericObjectModel<Timeline>::get());
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        setModel(&sorted);
    }
    quint32 objectIndex(const QModelIndex& index) const override
    {
        bool ok = false;
        const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
        return ok ? id : NoObject;
    }
    void applySelection(const ObjectSet&) override { ++applies; }
    void activateIndex(const QModelIndex&) override {}
    void deleteObjects(const ObjectSet&) override {}
    QString title() const override { return QStringLiteral("Timelines"); }

    ArchiveObjectSortFilterModel sorted;
    int applies = 0;
};

// A project of 1,000 timelines with the timeline list model following it.
struct Project {
    Project()
    {
        benchApplication();
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction t;
        for (int n = 1; n <= 1000; ++n) {
            Archive::ObjectPtr p(new Timeline());
            p.as<Timeline>()->setUserObjectId(UserObjectId(n, QStringLiteral("Show %1").arg(n)));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Timeline::ArrayId, id, p);
        }
        t.commit();
        GenericObjectModel<Timeline>::get()->activateProject();
        follow = std::make_unique<Archive::ArrayTransponder>(Timeline::ArrayId);
        follow->callback = [](const Archive::ArrayChangeSignal& s) { GenericObjectModel<Timeline>::get()->onArrayChanged(s); };
    }
    ~Project()
    {
        follow.reset();
        GenericObjectModel<Timeline>::get()->deactivateProject();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
    std::unique_ptr<Archive::ArrayTransponder> follow;
};

void selectAllOneApply(benchmark::State& state)
{
    Project project;
    TimelineList list;
    for (auto _ : state) {
        list.listView()->selectAll();
        QCoreApplication::processEvents();
        state.PauseTiming();
        list.listView()->clearSelection();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["applies"] = list.applies;
}
BENCHMARK(selectAllOneApply)->Unit(benchmark::kMillisecond);

void searchKeystroke(benchmark::State& state)
{
    Project project;
    TimelineList list;
    bool longer = false;
    for (auto _ : state) {
        list.searchField()->setText(longer ? QStringLiteral("show 12") : QStringLiteral("show 1"));
        longer = !longer;
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

void resyncAfterRename(benchmark::State& state)
{
    Project project;
    TimelineList list;
    list.listView()->selectAll();
    QCoreApplication::processEvents();
    const quint32 id = 500;
    int round = 0;
    for (auto _ : state) {
        Archive::EditTransaction t;
        Archive::editObject(Timeline::ArrayId, id).as<Timeline>()->setUserObjectId(
            UserObjectId(2000 + (round++ % 2), QStringLiteral("Renamed")));
        t.commit();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(resyncAfterRename)->Unit(benchmark::kMillisecond);

} // namespace
