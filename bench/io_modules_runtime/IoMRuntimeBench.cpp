// The IO module runtime's hot paths on a real Lua sandbox state and a real project database:
// the trigger test handler the engine waits for (goal: 100,000 calls a second on one core, a
// trivial handler, 5 properties, 4 variables) and 1,000 fires with their tests and clears
// (goal: under 50 ms).
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMRuntimeTca.h"
#include "script/LuaSandbox.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <vector>

namespace {

struct Fixture {
    Fixture()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        IoModule module;
        module.package().name = QStringLiteral("Bench Module");
        IoMTriggerConditionActionTemplate t;
        t.name = QStringLiteral("Packet In");
        t.type = IoMTriggerConditionActionTemplate::Trigger;
        module.configuration().setTemplates(16, {t});
        module.setTemplateIndexOfType({16, 3}, 0);
        const quint32 moduleId = add(IoModule::ArrayId, new IoModule(module));
        auto* instance = new IoMInstance;
        instance->setModuleNumber(moduleId);
        instanceId = add(IoMInstance::ArrayId, instance);

        sandbox.create();
        openScriptLibraries(sandbox.state());
        trigger = std::make_unique<IoMRuntimeTrigger<IoMInstance>>(sandbox.state(), instanceId, 3);
        luaL_dostring(sandbox.state(), "return function(match, p, v) return p.a == 1 end");
        trigger->setTestHandler(LuaRef::pop(sandbox.state()));
        for (int i = 0; i < 5; ++i)
            properties[QStringLiteral("%1").arg(QChar('a' + i))] = QVariant(i + 1);
        variables = {Variant::integer(1), Variant::integer(2, 255), Variant::string("abc"), Variant::real(1 << 16)};
        IoM::setReady(true);
        IoM::setTriggerEventPoster([](TriggerEventPtr) { return TriggerEventPtr(); });
    }
    ~Fixture()
    {
        trigger.reset();
        sandbox.close();
        IoM::setTriggerEventPoster(nullptr);
        IoM::setReady(false);
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    quint32 add(quint32 arrayId, Archive::ObjectBase* object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, p);
        t.commit();
        return id;
    }

    int db = -1;
    quint32 instanceId = 0;
    LuaSandbox sandbox;
    std::unique_ptr<IoMRuntimeTrigger<IoMInstance>> trigger;
    IoMPropertyValues properties;
    VariantList variables;
};

void BM_CallTestHandler(benchmark::State& state)
{
    Fixture f;
    const LuaRef nil(f.sandbox.state());
    f.trigger->fire(nil, f.sandbox.state());
    for (auto _ : state) {
        VariantList v = f.variables;
        benchmark::DoNotOptimize(f.trigger->callTestHandler(1, f.properties, v));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallTestHandler)->Unit(benchmark::kMicrosecond);

void BM_ThousandFiresTestedAndCleared(benchmark::State& state)
{
    Fixture f;
    lua_State* L = f.sandbox.state();
    std::vector<quint32> ids;
    ids.reserve(1000);
    IoM::setTriggerEventPoster([&ids](TriggerEventPtr event) {
        ids.push_back(event->payloadWord(4));
        return TriggerEventPtr();
    });
    for (auto _ : state) {
        ids.clear();
        for (int i = 0; i < 1000; ++i) {
            lua_pushinteger(L, i);
            f.trigger->fire(LuaRef::pop(L), L);
        }
        for (quint32 id : ids) {
            VariantList v = f.variables;
            benchmark::DoNotOptimize(f.trigger->callTestHandler(id, f.properties, v));
            f.trigger->clearMatchData(id);
        }
    }
}
BENCHMARK(BM_ThousandFiresTestedAndCleared)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
