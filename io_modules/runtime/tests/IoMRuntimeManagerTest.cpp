// The IO module runtime manager on a real "IoM Thread" with real Lua states and a real project
// database: loading, the lifecycle order, compile failures, project edits, the events and the
// Lua views of modules and instances.
#include "io/tests/LogCapture.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMRuntimeManager.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "playback/PlaybackEngine.h"
#include "programming/Trigger.h"
#include "io_modules/runtime/IoMRuntimeModule.h"
#include "testsupport/TempDir.h"

#include "archive/Transponders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <string>
#include <vector>

namespace {

// The lines a test's scripts print with the marker "@", in order, marker removed.
std::vector<std::string> marks(LogCapture& log)
{
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        const auto at = line.find('@');
        if (at != std::string::npos)
            out.push_back(line.substr(at + 1));
    }
    return out;
}

class Manager : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        IoM::shutdown();
        modules.reset();
        instances.reset();
        ModelTest::ProjectDatabase::TearDown();
    }

    // A module with its scripts written into the IO-modules folder.
    quint32 addModule(quint32 id, const QString& name, const std::string& moduleScript, const std::string& instanceScript,
                      SoftwareVersion api = SoftwareVersion(2, 8, 0))
    {
        IoModule module;
        IoMPackage& package = module.package();
        package.uuid = QUuid::createUuid();
        package.name = name;
        package.ioModuleApiVersion = api;
        package.controllerApiVersion = 12;
        package.moduleMain = moduleScript.empty() ? QString() : QStringLiteral("module.lua");
        package.instanceMain = QStringLiteral("instance.lua");
        const QString folder = dir.path() + QLatin1Char('/') + package.uuid.toString(QUuid::WithBraces);
        QDir().mkpath(folder);
        write(folder + QStringLiteral("/module.lua"), moduleScript);
        if (!instanceScript.empty())
            write(folder + QStringLiteral("/instance.lua"), instanceScript);
        return add(IoModule::ArrayId, module, id);
    }
    quint32 addInstance(quint32 id, quint32 moduleId)
    {
        IoMInstance instance;
        instance.setModuleNumber(moduleId);
        return add(IoMInstance::ArrayId, instance, id);
    }
    static void write(const QString& path, const std::string& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    // Forwards the project's changes of arrays 40 and 41 to the runtime, as the application does.
    void watch()
    {
        modules = std::make_unique<Archive::ArrayTransponder>(IoModule::ArrayId);
        instances = std::make_unique<Archive::ArrayTransponder>(IoMInstance::ArrayId);
        for (auto* watcher : {modules.get(), instances.get()})
            watcher->callback = [](const Archive::ArrayChangeSignal& signal) { IoM::onArrayChanged(signal); };
    }
    void apply()
    {
        IoM::applyChanges();
        IoM::heartbeat();
    }
    void start()
    {
        ASSERT_TRUE(IoM::initialise(dir.path(), QString(), QString()));
        IoM::heartbeat();
    }

    TestSupport::TempDir dir;
    std::unique_ptr<Archive::ArrayTransponder> modules;
    std::unique_ptr<Archive::ArrayTransponder> instances;
};

// Scripts that print "@<tag> <handler>" from every lifecycle handler.
std::string moduleScript(const std::string& tag)
{
    return "for _, h in ipairs({'initialise', 'cleanup', 'net_up', 'net_down'}) do module[h] = function(...) "
           "print('@" + tag + " ' .. h .. ' ' .. select('#', ...)) end end";
}
std::string instanceScript(const std::string& prefix)
{
    return "local tag = '" + prefix + "' .. instance.name:match('(%d+)$') "
           "for _, h in ipairs({'initialise', 'cleanup', 'net_up', 'net_down'}) do instance[h] = function(...) "
           "print('@' .. tag .. ' ' .. h .. ' ' .. select('#', ...)) end end";
}

TEST_F(Manager, LifecycleRunsModulesThenInstancesAndStopsInReverse)
{
    addModule(7, QStringLiteral("Seven"), moduleScript("M7"), instanceScript("I"));
    addModule(3, QStringLiteral("Three"), moduleScript("M3"), instanceScript("I"));
    // Instances named by number: the display name ends in the instance's user number.
    IoMInstance five;
    five.setModuleNumber(7);
    five.userObjectId() = UserObjectId(5, QString());
    add(IoMInstance::ArrayId, five, 5);
    IoMInstance two;
    two.setModuleNumber(3);
    two.userObjectId() = UserObjectId(2, QString());
    add(IoMInstance::ArrayId, two, 2);
    LogCapture log;
    start();

    IoM::initialiseRuntime();
    IoM::initialiseRuntime(); // ignored: already initialised
    IoM::networkUp(false);    // calls nothing
    IoM::heartbeat();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"M3 initialise 0", "M7 initialise 0", "I2 initialise 0", "I5 initialise 0"}))
        << log.all();
    EXPECT_TRUE(log.has("Total IO module memory usage: ")) << log.all();

    log.clear();
    IoM::networkUp(true);
    IoM::networkDown(true);
    IoM::cleanupRuntime();
    IoM::heartbeat();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"M3 net_up 1", "M7 net_up 1", "I2 net_up 1", "I5 net_up 1",
                                                    "I2 net_down 1", "I5 net_down 1", "M3 net_down 1", "M7 net_down 1",
                                                    "I2 cleanup 0", "I5 cleanup 0", "M3 cleanup 0", "M7 cleanup 0"}))
        << log.all();

    // Cleanup then Initialise starts them again without reloading any script.
    log.clear();
    IoM::initialiseRuntime();
    IoM::heartbeat();
    EXPECT_EQ(marks(log).size(), 4u) << log.all();
    EXPECT_FALSE(log.has("Loading IO module")) << log.all();
}

TEST_F(Manager, CompileFailuresLeaveTheObjectUnloadedWithTheTextOfItsApiVersion)
{
    addModule(1, QStringLiteral("Broken"), "module.initialise = function(", "print('@never')");
    addInstance(11, 1);
    addModule(2, QStringLiteral("Old"), moduleScript("M2"), std::string(), SoftwareVersion(1, 0, 0));
    addInstance(12, 2);
    addModule(3, QStringLiteral("New"), moduleScript("M3"), std::string(), SoftwareVersion(2, 0, 0));
    addInstance(13, 3);
    LogCapture log;
    start();
    EXPECT_EQ(log.count("Compilation of module main script for IO module Broken failed ["), 1) << log.all();
    EXPECT_EQ(log.count("Compilation of main script for IO module Old failed ["), 1) << log.all();
    EXPECT_EQ(log.count("Compilation of instance main script for IO module New failed ["), 1) << log.all();
    EXPECT_FALSE(log.has("Loading IO module instance")) << log.all();
    EXPECT_FALSE(log.has("@never")) << log.all();

    log.clear();
    IoM::initialiseRuntime();
    IoM::heartbeat();
    // Modules Old and New are loaded (their instances are not); Broken is not.
    EXPECT_EQ(marks(log), (std::vector<std::string>{"M2 initialise 0", "M3 initialise 0"})) << log.all();
}

TEST_F(Manager, EditsReloadWhatChangedInLifecycleOrder)
{
    addModule(3, QStringLiteral("Three"), moduleScript("M3"), instanceScript("I"));
    IoMInstance two;
    two.setModuleNumber(3);
    two.userObjectId() = UserObjectId(2, QString());
    add(IoMInstance::ArrayId, two, 2);
    watch();
    start();
    IoM::initialiseRuntime();
    IoM::networkUp(true);
    IoM::heartbeat();

    LogCapture log;
    {
        Archive::EditTransaction t;
        Archive::editObject(IoModule::ArrayId, 3).as<IoModule>()->package().description = QStringLiteral("edited");
        t.commit();
    }
    apply();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"I2 net_down 1", "I2 cleanup 0", "M3 net_down 1", "M3 cleanup 0",
                                                    "M3 initialise 0", "M3 net_up 1", "I2 initialise 0", "I2 net_up 1"}))
        << log.all();

    // An instance created and deleted again before the next apply: nothing happens.
    log.clear();
    const quint32 brief = addInstance(9, 3);
    {
        Archive::EditTransaction t;
        Archive::removeObject(IoMInstance::ArrayId, Archive::getObject(IoMInstance::ArrayId, brief));
        t.commit();
    }
    apply();
    EXPECT_TRUE(log.lines().empty()) << log.all();

    // Deleted and created before one apply: one unloaded, one loaded.
    {
        Archive::EditTransaction t;
        Archive::removeObject(IoMInstance::ArrayId, Archive::getObject(IoMInstance::ArrayId, 2));
        t.commit();
    }
    IoMInstance four;
    four.setModuleNumber(3);
    four.userObjectId() = UserObjectId(4, QString());
    add(IoMInstance::ArrayId, four, 4);
    apply();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"I2 net_down 1", "I2 cleanup 0", "I4 initialise 0", "I4 net_up 1"}))
        << log.all();

    // Stopped (cleaned up): reloads call no handler but the cleanup of the destroyed object.
    IoM::cleanupRuntime();
    IoM::heartbeat();
    log.clear();
    {
        Archive::EditTransaction t;
        Archive::editObject(IoMInstance::ArrayId, 4).as<IoMInstance>()->setReservedValue(1);
        t.commit();
    }
    apply();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"I4 cleanup 0"})) << log.all();
    EXPECT_TRUE(log.has("Loading IO module instance: Three 4")) << log.all();
}

// One module "Bridge" (API 2.8) with trigger, condition and action types and an instance 9.
class Events : public Manager {
protected:
    void addBridge(const std::string& instanceCode, SoftwareVersion api = SoftwareVersion(2, 8, 0))
    {
        addModule(1, QStringLiteral("Bridge"), "module.shared_table.count = 0", instanceCode, api);
        Archive::EditTransaction t;
        auto module = Archive::editObject(IoModule::ArrayId, 1).as<IoModule>();
        auto make = [](const char* name, quint8 type) {
            IoMTriggerConditionActionTemplate templ;
            templ.name = QString::fromLatin1(name);
            templ.type = type;
            return templ;
        };
        module->configuration().setTemplates(16, {make("Packet In", IoMTriggerConditionActionTemplate::Trigger)});
        module->configuration().setTemplates(17, {make("Is Warm", IoMTriggerConditionActionTemplate::Condition)});
        module->configuration().setTemplates(18, {make("Send", IoMTriggerConditionActionTemplate::Action)});
        module->setTemplateIndexOfType({16, 7}, 0);
        module->setTemplateIndexOfType({17, 5}, 0);
        module->setTemplateIndexOfType({18, 4}, 0);
        IoMPropertyTemplate port;
        port.name = QStringLiteral("Port");
        module->configuration().addInstanceProperty(port);
        IoMPropertyTemplate host;
        host.name = QStringLiteral("Host");
        module->configuration().addInstanceProperty(host);
        IoMInstanceStatusVariable status;
        status.setKey(QStringLiteral("state"));
        module->configuration().addInstanceStatusVariable(status);
        t.commit();
        addInstance(9, 1);
    }
    quint32 addTrigger(quint32 instance)
    {
        TriggerData data;
        data.setType(TriggerData::IoModule);
        data.ioModuleRecord()->typeIndex = 7;
        data.ioModuleRecord()->instanceNumber = instance;
        Trigger trigger;
        trigger.setTriggerData(data);
        return add(Trigger::ArrayId, trigger);
    }
    static IoMTriggerData typeData(quint16 type, quint32 instance)
    {
        IoMTriggerData data;
        data.typeIndex = type;
        data.instanceNumber = instance;
        return data;
    }
};

TEST_F(Events, BroadcastsReachTheInstanceNamedLast)
{
    addBridge("instance.broadcast_event = function(t) print('@got ' .. #t .. ' ' .. tostring(t[1])) end");
    LogCapture log;
    start();
    IoM::broadcast({Variant::integer(5), Variant::integer(9)});
    IoM::broadcast({Variant::integer(5), Variant::string("nine")}); // nobody, no line
    IoM::broadcast({});
    IoM::heartbeat();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"got 1 5"})) << log.all();
    EXPECT_EQ(log.count("Empty broadcast event received"), 1) << log.all();
}

TEST_F(Events, ConditionsNegateOnlyALoadedInstancesAnswer)
{
    addBridge("instance:condition('Is Warm').handler = function() return false end");
    start();
    VariantList variables;
    EXPECT_TRUE(IoM::testCondition(typeData(5, 9), variables, true));
    EXPECT_FALSE(IoM::testCondition(typeData(5, 9), variables, false));
    EXPECT_FALSE(IoM::testCondition(typeData(5, IoModuleRecord::NoInstance), variables, true));
    EXPECT_FALSE(IoM::testCondition(typeData(5, 77), variables, true));
}

TEST_F(Events, DescriptionsAreAnsweredWhileLoadedAndEmptyAfterCleanup)
{
    addBridge("instance:trigger('Packet In').description_handler = function() return 'from the wire' end "
              "instance:property_object('Port').is_enabled = function() return false end");
    const quint32 trigger = addTrigger(9);
    start();
    const Archive::ObjectKey key{0, Trigger::ArrayId, trigger};
    EXPECT_EQ(IoM::getTriggerConditionActionDescription(key), QStringLiteral("from the wire"));
    EXPECT_EQ(IoM::getInstancePropertyFlags(9, QStringLiteral("Port")), IoM::PropertyFlags(IoM::Visible));
    EXPECT_EQ(IoM::getInstancePropertyFlags(9, QStringLiteral("Host")), IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
    EXPECT_EQ(IoM::getInstancePropertyFlags(77, QStringLiteral("Port")), IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
    IoM::initialiseRuntime();
    IoM::cleanupRuntime();
    EXPECT_EQ(IoM::getTriggerConditionActionDescription(key), QString());
}

TEST_F(Events, WithoutARuntimeEveryCallGivesItsDefault)
{
    VariantList variables{Variant::integer(1)};
    EXPECT_FALSE(IoM::isRunning());
    EXPECT_FALSE(IoM::matchTrigger(9, 1, typeData(7, 9), variables));
    EXPECT_FALSE(IoM::testCondition(typeData(5, 9), variables, true));
    EXPECT_EQ(IoM::getTriggerConditionActionDescription({0, 16, 1}), QString());
    EXPECT_TRUE(IoM::runtimeTriggerConditionActionIssues({0, 16, 1}).isEmpty());
    EXPECT_EQ(IoM::getModulePropertyFlags(1, QStringLiteral("x")), IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
    IoM::refresh(5);
    IoM::broadcast(variables);
    IoM::applyChanges();
    EXPECT_EQ(variables.size(), 1u);
}

TEST_F(Events, ApiVersionGatesAndStatusVariables)
{
    // 2.1.0: time_change works, the status calls do not.
    addBridge("instance.time_change = function() end "
              "local ok, e = pcall(function() return instance:get_status('state') end) print('@get ' .. e) "
              "ok, e = pcall(function() instance:set_status('state', 'x') end) print('@set ' .. e) "
              "ok, e = pcall(function() return instance:property_object('Port') end) print('@po ' .. e) "
              "print('@po internal ' .. type(instance:property_object('Port', true)))",
              SoftwareVersion(2, 1, 0));
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"get get_status requires API version 2.2 or newer",
                                                    "set set_status requires API version 2.2 or newer",
                                                    "po property_object requires API version 2.5 or newer",
                                                    "po internal userdata"}))
        << log.all();
}

TEST_F(Events, APreReleaseOfTheThresholdIsOlder)
{
    addBridge("local ok, e = pcall(function() return instance:get_status('state') end) print('@rc ' .. tostring(e))",
              SoftwareVersion::fromString(QStringLiteral("2.2.0 RC1")));
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"rc get_status requires API version 2.2 or newer"})) << log.all();
}

TEST_F(Events, StatusKeysStartEmptyAndOnlyDeclaredKeysExist)
{
    addBridge("print('@[' .. instance:get_status('state') .. ']') instance:set_status('state', 'warm') "
              "print('@[' .. instance:get_status('state') .. ']') print('@' .. tostring(instance:get_status('nope'))) "
              "instance:set_status('nope', 'x')");
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"[]", "[warm]", "nil"})) << log.all();
    EXPECT_TRUE(log.has("instance:get_status called on Bridge 0 with invalid key nope")) << log.all();
    EXPECT_TRUE(log.has("instance:set_status called on Bridge 0 with invalid key nope")) << log.all();
}

TEST_F(Events, AnEmptyBroadcastSendsOnlyTheInstanceId)
{
    addBridge("instance:broadcast({})");
    std::vector<TriggerEvent> posted;
    std::mutex postedMutex;
    IoM::setTriggerEventPoster([&](TriggerEventPtr event) {
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.push_back(*event);
        return TriggerEventPtr();
    });
    start();
    IoM::setTriggerEventPoster(nullptr);
    ASSERT_EQ(posted.size(), 1u);
    const TriggerEvent& event = posted[0];
    EXPECT_EQ(event.type, 33);
    EXPECT_EQ(event.source, 0xFFFEu);
    EXPECT_EQ(event.payloadWord(0), 0xFFFFFFFFu);
    EXPECT_EQ(event.payloadWord(4), 0xFFFFFFFFu);
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    qint32 id = 0;
    ASSERT_TRUE(event.capturedVariables[0].toInteger(id));
    EXPECT_EQ(id, 9);
}

TEST_F(Events, HandlesOfUnloadedObjectsRaiseInsteadOfReachingFreedMemory)
{
    // The instance leaves its own handle and one of its types in the module's shared table; the
    // module's handler uses them after the instance was unloaded.
    addModule(1, QStringLiteral("Keeper"),
              "module.cleanup = function() end "
              "module.net_up = function() "
              "  local ok, e = pcall(function() return module.shared_table.instance.name end) print('@inst ' .. e:match('%a+ is no longer loaded')) "
              "  ok, e = pcall(function() return module.shared_table.port.value end) print('@prop ' .. e:match('%a+ is no longer loaded')) "
              "end",
              "module.shared_table.instance = instance module.shared_table.port = instance:property_object('Port', true)");
    {
        Archive::EditTransaction t;
        IoMPropertyTemplate port;
        port.name = QStringLiteral("Port");
        Archive::editObject(IoModule::ArrayId, 1).as<IoModule>()->configuration().addInstanceProperty(port);
        t.commit();
    }
    addInstance(9, 1);
    watch();
    start();
    {
        Archive::EditTransaction t;
        Archive::removeObject(IoMInstance::ArrayId, Archive::getObject(IoMInstance::ArrayId, 9));
        t.commit();
    }
    apply();
    LogCapture log;
    IoM::networkUp(true);
    IoM::heartbeat();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"inst Instance is no longer loaded", "prop Property is no longer loaded"}))
        << log.all();
}

TEST_F(Events, RunawayScriptsAreStoppedAndTheRuntimeGoesOn)
{
    addBridge("instance.initialise = function() while true do end end "
              "instance.net_up = function() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 65536) .. i end end "
              "instance:condition('Is Warm').handler = function() return true end");
    LogCapture log;
    start();
    IoM::initialiseRuntime();
    IoM::networkUp(true);
    VariantList variables;
    EXPECT_TRUE(IoM::testCondition(typeData(5, 9), variables, false));
    EXPECT_EQ(log.count("Error calling Module initialise handler: "), 1) << log.all();
    EXPECT_EQ(log.count("Error calling Module net_up handler: "), 1) << log.all();
}

TEST_F(Events, ARequestMadeOnTheRuntimeThreadIsAnsweredThere)
{
    // A manager asked on its own thread (here the test's) answers inline instead of waiting for
    // an event that only that thread could handle.
    IoMRuntimeManager manager;
    addBridge("instance:condition('Is Warm').handler = function() return true end");
    manager.load(dir.path(), QString(), QString());
    VariantList variables;
    EXPECT_TRUE(manager.testCondition(typeData(5, 9), variables, false));
    EXPECT_EQ(manager.getInstancePropertyFlags(9, QStringLiteral("Port")), IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
    manager.heartbeat();
}

TEST_F(Manager, ModuleViewGatesAndMembers)
{
    addModule(1, QStringLiteral("Twenty-One"),
              "module.time_change = function() end module.initialize = function() end "
              "print('@same ' .. tostring(module.initialise == module.initialize)) "
              "print('@trigger ' .. tostring(module:trigger('none'))) "
              "print('@missing ' .. select(2, pcall(function() return module:property('Nope') end)):match('Missing property: .*')) "
              "print('@po ' .. select(2, pcall(function() return module:property_object('Host') end)):match('property_object.*')) "
              "print('@host ' .. module:property('Host')) "
              "local n = module.name",
              std::string(), SoftwareVersion(2, 1, 0));
    {
        Archive::EditTransaction t;
        Archive::editObject(IoModule::ArrayId, 1).as<IoModule>()->setPropertyValue(QStringLiteral("Host"), QStringLiteral("10.0.0.9"));
        t.commit();
    }
    addModule(2, QStringLiteral("Twenty"), "module.time_change = function() end", std::string(), SoftwareVersion(2, 0, 0));
    addModule(3, QStringLiteral("Current"), "print('@' .. module.name .. ' ' .. module.version .. ' ' .. module.api_version)",
              std::string(), SoftwareVersion(2, 8, 0));
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"same true", "trigger nil", "missing Missing property: Nope",
                                                    "po property_object requires API version 2.5 or newer",
                                                    "host 10.0.0.9", "Current 0.0.0 2.8.0"}))
        << log.all();
    EXPECT_TRUE(log.has("Error while running module Lua script for IO module Twenty-One [")) << log.all();
    EXPECT_TRUE(log.has("name requires API version 2.2 or newer]")) << log.all();
    EXPECT_TRUE(log.has("Error while running module Lua script for IO module Twenty [")) << log.all();
    EXPECT_TRUE(log.has("time_change requires API version 2.1 or newer]")) << log.all();
    // The manager's own flag request works for every API version.
    EXPECT_EQ(IoM::getModulePropertyFlags(1, QStringLiteral("Host")), IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
}

TEST_F(Manager, MailObjectsSendNothingAndKeepTheirReplyHandler)
{
    addModule(1, QStringLiteral("Mail"),
              "local m = iomodules.Mailgun.new('example.org', 'key-secret') local f = function() end "
              "m.reply_handler = f print('@kept ' .. tostring(m.reply_handler == f)) "
              "print('@sent ' .. select('#', m:send_mail('a', 'b', 'c', 'd', f))) "
              "m.reply_handler = nil print('@cleared ' .. tostring(m.reply_handler)) "
              "print('@http ' .. tostring(iomodules.http.del({}, f)) .. ' ' .. tostring(iomodules.http.delete({}, f)))",
              std::string());
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"kept true", "sent 0", "cleared nil", "http nil nil"})) << log.all();
    EXPECT_FALSE(log.has("key-secret")) << log.all();
}

TEST_F(Manager, TlsCertificateComesOnlyFromInsideTheProjectFolder)
{
    TestSupport::TempDir project;
    TestSupport::TempDir outside;
    const QString builtIn = QStringLiteral(":/certificates/server.pem");
    LogCapture log;
    EXPECT_EQ(IoM::tlsCertificateFile(project.path()), builtIn);
    // A link that leads out of the project folder is not the project's certificate.
    write(outside.path() + QStringLiteral("/certificate.pem"), "-----BEGIN CERTIFICATE-----");
    QDir().mkpath(project.path() + QStringLiteral("/custom_certificate"));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/certificate.pem"),
                            project.path() + QStringLiteral("/custom_certificate/certificate.pem")));
    EXPECT_EQ(IoM::tlsCertificateFile(project.path()), builtIn);
    QFile::remove(project.path() + QStringLiteral("/custom_certificate/certificate.pem"));
    write(project.path() + QStringLiteral("/custom_certificate/certificate.pem"), "-----BEGIN CERTIFICATE-----");
    EXPECT_TRUE(IoM::tlsCertificateFile(project.path()).endsWith(QStringLiteral("/custom_certificate/certificate.pem")));
    EXPECT_LE(log.count("built-in TLS certificate"), 1) << log.all();
    EXPECT_FALSE(log.has("BEGIN CERTIFICATE")) << log.all();
}

TEST_F(Events, OldApiInstancesAreTheirModuleNewOnesGetBoth)
{
    addModule(1, QStringLiteral("Old"), "module.shared_table.word = 'shared'",
              "print('@old ' .. tostring(instance) .. ' ' .. module.name)", SoftwareVersion(1, 9, 0));
    addInstance(4, 1);
    addModule(2, QStringLiteral("New"), "module.shared_table.word = 'shared'",
              "print('@new ' .. instance.name .. ' ' .. module.shared_table.word .. ' ' .. tostring(module.initialise))",
              SoftwareVersion(2, 0, 0));
    addInstance(5, 2);
    LogCapture log;
    start();
    EXPECT_EQ(marks(log), (std::vector<std::string>{"old nil Old 0", "new New 0 shared nil"})) << log.all();
}

TEST_F(Manager, EveryEngineStepRefreshesTheRuntimeAndWaits)
{
    addModule(1, QStringLiteral("Clock"), "module.shared_table.x = 1", std::string());
    PlaybackEngine engine;
    engine.advance(100); // no runtime: the step goes on alone
    start();
    engine.advance(5000);
    // The step returned only after the runtime took the engine's time.
    EXPECT_EQ(IoM::currentTime(), engine.clock());
    EXPECT_NE(IoM::currentTime(), 0);
    IoM::shutdown();
    engine.advance(6000); // the runtime is gone: no wait, no call
}

TEST_F(Manager, RequestsLeftQueuedWhenTheRuntimeEndsReleaseTheirPosters)
{
    // A manager whose thread never ran: its requests stay queued until it is destroyed.
    QThread thread;
    auto* manager = new IoMRuntimeManager();
    manager->moveToThread(&thread);
    auto description = manager->postDescription({0, 16, 1});
    auto refresh = manager->postRefresh(10);
    delete manager;
    EXPECT_THROW(description.get(), std::future_error);
    EXPECT_THROW(refresh.get(), std::future_error);
}

TEST_F(Manager, TimeChangesReachTheModulesOnlyWhileTheRuntimeIsUp)
{
    addModule(1, QStringLiteral("Clock"), "module.time_change = function() print('@module time') end",
              "instance.time_change = function() print('@instance time') end", SoftwareVersion(2, 1, 0));
    addInstance(3, 1);
    LogCapture log;
    ::testing::internal::CaptureStderr();
    IoM::timeChanged();
    EXPECT_EQ(IoM::getTriggerConditionActionDescription({0, 16, 1}), QString());
    EXPECT_TRUE(IoM::getTriggerConditionActionIssues(Archive::ObjectTag{0, 16, 1}).isEmpty());
    EXPECT_TRUE(IoM::getStatusOfInstances().empty());
    const std::string before = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"IoM::timeChanged() called before IoM intialised\n",
                             "IoM::getTriggerConditionActionDescription() called before IoM intialised\n",
                             "IoM::getTriggerConditionActionIssues() called before IoM intialised\n",
                             "IoM::getStatusOfInstances() called before IoM intialised\n"})
        EXPECT_NE(before.find(line), std::string::npos) << line << before;
    EXPECT_TRUE(marks(log).empty());

    IoM::initialise(IoMRuntimePaths{dir.path(), QString(), QString()});
    IoM::heartbeat();
    ::testing::internal::CaptureStderr();
    IoM::timeChanged();
    IoM::heartbeat();
    const std::string after = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(after.find("intialised"), std::string::npos) << after;
    std::vector<std::string> heard = marks(log);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"instance time", "module time"})) << log.all();
}

TEST_F(Manager, ShutdownTwiceReturnsAtOnceAndTheNextProjectStartsAgain)
{
    addModule(1, QStringLiteral("Clock"), "print('@loaded')", std::string());
    LogCapture log;
    start();
    IoM::shutdown();
    IoM::shutdown();
    EXPECT_FALSE(IoM::isRunning());
    start();
    EXPECT_TRUE(IoM::isRunning());
    EXPECT_EQ(marks(log), (std::vector<std::string>{"loaded", "loaded"})) << log.all();
}

using ManagerDeathTest = Manager;

TEST_F(ManagerDeathTest, ASecondInitialiseWithoutShutdownStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            IoM::initialise(IoMRuntimePaths{dir.path(), QString(), QString()});
            IoM::initialise(IoMRuntimePaths{dir.path(), QString(), QString()});
        },
        "Assert: '_pRuntimeManager == nullptr' is FALSE");
}

TEST(IoMMemoryText, PrintsTrueFigures)
{
    EXPECT_EQ(ioMMemoryText(12 * 1024 + 5), QStringLiteral("12.00"));
    EXPECT_EQ(ioMMemoryText(2 * 1024 + 512), QStringLiteral("2.50"));
    EXPECT_EQ(ioMMemoryText(1023), QStringLiteral("0.99"));
}

} // namespace
