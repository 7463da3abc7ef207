// Updating a module used by 1,000 triggers, 2,000 conditions and 2,000 actions: prepare and the
// first run (goal: under 2 s together), and the undo (goal: under 1 s).

#include "appengine/UserPrompts.h"
#include "appengine/io_module_commands/IoModuleOperations.h"
#include "appengine/io_module_commands/UpdateIoModuleCommand.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/tests/IoModuleTestPackages.h"
#include "nimbet_core/ProgressHandler.h"
#include "programming/TriggerDirectory.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace IoModuleTest;

class Yes : public UserPrompts {
public:
    void information(const QString&, const QString&) override {}
    void critical(const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return true; }
    void messageList(const QString&, const QString&, const QStringList&) override {}
};

IoModuleRecord record(quint16 type, const IoMPropertyValues& values)
{
    IoModuleRecord r;
    r.typeIndex = type;
    r.values = values;
    return r;
}

void BM_UpdateAModuleUsedBy5000Objects(benchmark::State& state)
{
    Yes yes;
    ScopedUserPrompts installed(&yes);
    QTemporaryDir dir;
    const QString working = dir.filePath(QStringLiteral("working"));
    QDir().mkpath(working);
    Archive::DatabaseConfig config;
    config.applicationName = QStringLiteral("Orchelin benchmark");
    config.binaryFileExtension = QStringLiteral("molt");
    config.textFileExtension = QStringLiteral("moltt");
    config.headerFileName = QStringLiteral(".brevix_project");
    config.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(config, Archive::projectArrayTable());
    Archive::setCurrentDatabase(db);
    IoModuleLibrary library(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")),
                            dir.filePath(QStringLiteral("downloaded")));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(working, progress);

    PackageSpec old;
    old.triggers = QJsonArray{tca("Press", QJsonArray{spinbox("count", 0, 200, 1), lineEdit("label", "a")})};
    old.conditions = QJsonArray{tca("Closed", QJsonArray{spinbox("relay", 0, 200, 1)})};
    old.actions = QJsonArray{tca("Switch", QJsonArray{spinbox("level", 0, 200, 1)})};
    const QString oldFolder = dir.filePath(QStringLiteral("old"));
    writePackage(oldFolder, old);
    PackageSpec next = old;
    next.version = QStringLiteral("1.3.0");
    next.triggers = QJsonArray{tca("Press", QJsonArray{spinbox("count", 0, 100, 7), lineEdit("label", "b")})};
    next.conditions = QJsonArray{tca("Closed", QJsonArray{spinbox("relay", 0, 100, 1)})};
    const QString newFolder = dir.filePath(QStringLiteral("new"));
    writePackage(newFolder, next);

    qint32 moduleId = -1;
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        auto* tracker = new IoMTypeTracker;
        tracker->initialise(32768, 32768, 32768);
        Archive::ObjectPtr trackerObject(tracker);
        Archive::ObjectId trackerId = IoMTypeTracker::ObjectId;
        Archive::addObject(IoMTypeTracker::ArrayId, trackerId, trackerObject);
        auto* directory = new TriggerDirectory;
        Archive::ObjectPtr directoryObject(directory);
        Archive::ObjectId directoryId = TriggerDirectoryObject;
        Archive::addObject(TriggerDirectoryArray, directoryId, directoryObject);
        library.importModuleFolder(oldFolder, 0, QString(), 1);
        const IoModuleLibraryEntry entry = *library.findEntry(RelayUuid);
        moduleId = BrevixOperations::loadIoModule(library, entry, entry.module.defaultModulePropertyValues());
        const qint32 instance = BrevixOperations::createIoMInstance(moduleId, {});
        const IoModule& module = *Archive::ConstObjectPtr<IoModule>(Archive::getObjectInContext(40, quint32(moduleId)));
        const quint16 triggerType = module.typeNumber(16, 0);
        const quint16 conditionType = module.typeNumber(17, 0);
        const quint16 actionType = module.typeNumber(18, 0);
        for (int i = 0; i < 1000; ++i) {
            auto* trigger = new Trigger;
            TriggerData data;
            data.setType(TriggerData::IoModule);
            *data.ioModuleRecord() = record(triggerType, {{"count", 150}, {"label", "x"}});
            data.ioModuleRecord()->instanceNumber = quint32(instance);
            trigger->setTriggerData(data);
            Archive::ObjectPtr object(trigger);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(16, id, object);
            directory->assign(id, double(i));
            UsageTracker::addUse(40, quint32(moduleId), 16, id);
            for (int k = 0; k < 2; ++k) {
                auto* condition = new TriggerCondition;
                TriggerConditionData c;
                c.setType(TriggerConditionData::IoModule);
                *c.ioModuleRecord() = record(conditionType, {{"relay", 150}});
                condition->setConditionData(c);
                condition->setTriggerId(id);
                Archive::ObjectPtr co(condition);
                Archive::ObjectId cid = Archive::INVALID_OBJECT;
                Archive::addObject(17, cid, co);
                trigger->insertConditionId(cid, -1);
                UsageTracker::addUse(40, quint32(moduleId), 17, cid);
                auto* action = new TriggerAction;
                TriggerActionData a;
                a.setType(TriggerActionData::IoModule);
                *a.ioModuleRecord() = record(actionType, {{"level", 50}});
                action->setActionData(a);
                action->setTriggerId(id);
                Archive::ObjectPtr ao(action);
                Archive::ObjectId aid = Archive::INVALID_OBJECT;
                Archive::addObject(18, aid, ao);
                trigger->insertActionId(aid, -1);
                UsageTracker::addUse(40, quint32(moduleId), 18, aid);
            }
        }
        t.commit();
    }

    for (auto _ : state) {
        auto command = std::make_unique<UpdateIoModuleCommand>(RelayUuid, newFolder, &library);
        const auto start = std::chrono::steady_clock::now();
        if (!command->prepare()) {
            state.SkipWithError("prepare refused the update");
            break;
        }
        command->redo();
        const auto done = std::chrono::steady_clock::now();
        command->undo();
        const auto undone = std::chrono::steady_clock::now();
        if (command->hasFailed()) {
            state.SkipWithError("the update failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        state.counters["undo_ms"] = std::chrono::duration<double, std::milli>(undone - done).count();
    }
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_UpdateAModuleUsedBy5000Objects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
