// The IO module runtime manager on a real "IoM Thread" with real Lua states and a real project
// database: loading, the lifecycle order, compile failures, project edits, the events and the
// Lua views of modules and instances.
#include "io/tests/LogCapture.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMRuntimeManager.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include "archive/Transponders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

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
    void start()
    {
        ASSERT_TRUE(IoM::initialise(dir.path(), QString(), QString()));
        IoM::heartbeat();
    }

    TestSupport::TempDir dir;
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

} // namespace
