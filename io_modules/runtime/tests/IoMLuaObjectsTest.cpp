// The Lua I/O objects of IO module scripts in real Lua states: timers, alarms and stopwatches
// driven by refresh steps, serial ports, inputs and outputs, the inert sockets and servers, the
// TLS values (from a certificate and key made with openssl at test time), and, on a real
// "IoM Thread", the engine steps driving timers and the status publisher's event.
#include "io/tests/LogCapture.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMStatusPublisher.h"
#include "io_modules/runtime/IoMTimers.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Marks = std::vector<std::string>;

// A module's Lua state with the IoM Lua API on this thread, which stands in for the "IoM
// Thread": the test runs the refresh passes itself. Scripts report with mark(...), which
// records its arguments joined by blanks.
class LuaObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        registerIoMLuaApi(L);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &LuaObjects::mark, 1);
        lua_setglobal(L, "mark");
        IoM::setRuntimeServices(services.get());
    }
    void TearDown() override
    {
        // The objects leave their services as Lua frees them: the state closes first.
        lua_close(L);
        IoM::setRuntimeServices(nullptr);
        services.reset();
        IoMAlarmService::setClock(nullptr);
    }

    static int mark(lua_State* state)
    {
        auto* self = static_cast<LuaObjects*>(lua_touserdata(state, lua_upvalueindex(1)));
        std::string line;
        for (int i = 1; i <= lua_gettop(state); ++i) {
            line += (i > 1 ? " " : "");
            line += luaL_tolstring(state, i, nullptr);
            lua_pop(state, 1);
        }
        self->marks.push_back(line);
        return 0;
    }
    // Runs the chunk; the Lua error text, or empty.
    std::string run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) == LUA_OK)
            return std::string();
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    // One engine step at time t (10 ms ticks); the marks it produced (earlier ones stay).
    Marks step(qint64 t)
    {
        Marks earlier = take();
        services->refresh(t);
        Marks produced = take();
        marks = std::move(earlier);
        return produced;
    }
    Marks take()
    {
        Marks out;
        out.swap(marks);
        return out;
    }
    void setGlobal(const char* name, const QVariant& resource)
    {
        ASSERT_TRUE(IoMLuaObjects::pushIoResource(L, resource));
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
    std::unique_ptr<IoMRuntimeServices> services = std::make_unique<IoMRuntimeServices>();
    Marks marks;
};

TEST_F(LuaObjects, TimerIntervalsAreKeptInEngineTicks)
{
    const struct {
        int set;
        int reads;
    } cases[] = {{15, 10}, {5, 0}, {9, 0}, {100, 100}, {0, 0}, {-1, -10}};
    for (const auto& c : cases) {
        LogCapture log;
        ASSERT_EQ(run("local t = Timer.new() t.interval = " + std::to_string(c.set) + " t:start() "
                      "mark(t.interval, t.active)"),
                  "");
        const bool negative = c.set < 0;
        EXPECT_EQ(take(), Marks{std::to_string(c.reads) + (negative ? " false" : " true")}) << c.set;
        EXPECT_EQ(log.has("Negative interval set for an IO module timer. Timer deactivated."), negative) << log.all();
        EXPECT_EQ(log.has("Attempt to start an IO module timer with a negative interval."), negative) << log.all();
    }
}

TEST_F(LuaObjects, TimersTimeOutOnTheEngineClockKeepingTheirPhase)
{
    ASSERT_EQ(run("timer = Timer.new() timer.interval = 100 n = 0 "
                  "timer.timeout_handler = function(t) n = n + 1 mark('timeout', n, t == timer, t.remaining_time) end "
                  "timer:start() mark(timer.remaining_time)"),
              "");
    EXPECT_EQ(take(), Marks{"100"});
    EXPECT_EQ(step(1), Marks{});  // the first refresh only starts the period
    EXPECT_EQ(step(10), Marks{});
    EXPECT_EQ(step(11), (Marks{"timeout 1 true 0"}));
    ASSERT_EQ(run("mark(timer.remaining_time)"), "");
    EXPECT_EQ(take(), Marks{"100"});
    // 35 ticks late: one call, and the next timeout keeps the phase (5 ticks later).
    EXPECT_EQ(step(46), (Marks{"timeout 2 true 0"}));
    EXPECT_EQ(step(50), Marks{});
    EXPECT_EQ(step(51), (Marks{"timeout 3 true 0"}));
    // The engine clock goes back: the period starts again there.
    EXPECT_EQ(step(20), Marks{});
    EXPECT_EQ(step(29), Marks{});
    EXPECT_EQ(step(30), (Marks{"timeout 4 true 0"}));
}

TEST_F(LuaObjects, TimerHandlersMayStopRestartOrChangeTheirTimer)
{
    ASSERT_EQ(run("once = Timer.new() once.single_shot = true once.interval = 0 "
                  "once.timeout_handler = function(t) mark('once', t.active, t.remaining_time) end once:start() "
                  "stopper = Timer.new() stopper.interval = 0 "
                  "stopper.timeout_handler = function(t) mark('stopper') t:stop() end stopper:start() "
                  "changer = Timer.new() changer.interval = 20 "
                  "changer.timeout_handler = function(t) mark('changer', t.interval) t.interval = 50 end changer:start()"),
              "");
    EXPECT_EQ(step(0), Marks{});
    EXPECT_EQ(step(2), (Marks{"once false -1", "stopper", "changer 20"}));
    // The new interval counts from the refresh that ran the handler.
    EXPECT_EQ(step(5), Marks{});
    EXPECT_EQ(step(6), Marks{});
    EXPECT_EQ(step(7), (Marks{"changer 50"}));
    ASSERT_EQ(run("mark(once.active, stopper.active, changer.active)"), "");
    EXPECT_EQ(take(), (Marks{"false false true"}));
}

TEST_F(LuaObjects, DroppedObjectsStopAndAHandlerMayDropOthersDuringThePass)
{
    // The first timer's handler drops the second (and collects it) while the pass still holds
    // it in its snapshot: the second is neither called nor freed under the pass.
    ASSERT_EQ(run("first = Timer.new() first.interval = 0 "
                  "first.timeout_handler = function() mark('first') second = nil collectgarbage() collectgarbage() end "
                  "second = Timer.new() second.interval = 0 second.timeout_handler = function() mark('second') end "
                  "first:start() second:start() "
                  "lost = Timer.new() lost.interval = 0 lost.timeout_handler = function() mark('lost') end "
                  "lost:start() lost = nil"),
              "");
    EXPECT_EQ(step(0), Marks{});
    EXPECT_EQ(step(1), Marks{"first"});
    EXPECT_EQ(step(2), Marks{"first"});
    EXPECT_EQ(services->timers->size(), 1u);
}

TEST_F(LuaObjects, AlarmsFireOncePerSecondOfTheWallClock)
{
    std::atomic<qint64> seconds{QDateTime(QDate(2026, 3, 1), QTime(12, 0, 4)).toSecsSinceEpoch()};
    IoMAlarmService::setClock([&seconds] { return QDateTime::fromSecsSinceEpoch(seconds.load()); });
    LogCapture log;
    ASSERT_EQ(run("bad = Alarm.new() bad:set_time(24, 0, 0) bad:start() mark(bad.condition_valid, bad.active) "
                  "daily = Alarm.new() daily.single_shot = false daily:set_time(12, 0, 5) "
                  "daily.alarm_handler = function(a) mark('daily', a == daily, a.active) end daily:start() "
                  "once = Alarm.new() once:set_time(12, 0, 5) "
                  "once.alarm_handler = function(a) mark('once', a.active) end once:start()"),
              "");
    EXPECT_EQ(take(), Marks{"false false"});
    EXPECT_TRUE(log.has("Invalid time set on Alarm. Cannot start an Alarm until a valid time is set")) << log.all();
    EXPECT_EQ(log.count("Cannot start an Alarm until a valid time is set"), 2) << log.all(); // set_time, start

    EXPECT_EQ(step(1), Marks{});
    seconds += 1;
    EXPECT_EQ(step(2), (Marks{"daily true true", "once false"}));
    EXPECT_EQ(step(3), Marks{}); // many steps within the same second
    EXPECT_EQ(step(4), Marks{});
    seconds += 24 * 3600;        // the next day, same time
    EXPECT_EQ(step(5), (Marks{"daily true true"}));
    ASSERT_EQ(run("daily:cancel() mark(daily.active, once.active)"), "");
    EXPECT_EQ(take(), Marks{"false false"});
}

TEST_F(LuaObjects, StopwatchesCountEngineTimeBetweenRefreshes)
{
    ASSERT_EQ(run("w = Stopwatch.new() w:start()"), "");
    step(100); // arms
    step(130);
    ASSERT_EQ(run("mark(w.elapsed, w.active) w:reset() mark(w.elapsed)"), "");
    EXPECT_EQ(take(), (Marks{"300 true", "0"}));
    step(140); // counting again from here
    step(150);
    ASSERT_EQ(run("mark(w.elapsed) w:stop()"), "");
    step(500);
    ASSERT_EQ(run("mark(w.elapsed, w.active)"), "");
    EXPECT_EQ(take(), (Marks{"100", "100 false"}));
}

TEST_F(LuaObjects, ConstructorsNeedTheRuntimeExceptTheNetworkClasses)
{
    IoM::setRuntimeServices(nullptr);
    for (const char* name : {"Timer", "Alarm", "Stopwatch", "Serial", "AnalogInput", "DigitalInput", "DigitalOutput"})
        EXPECT_EQ(run(std::string("assert(") + name + ".new() == nil)"), "") << name;
    for (const char* name : {"net.TcpSocket", "net.UdpSocket", "net.TcpServer", "net.SslSocket", "net.SslServer",
                             "net.SslConfiguration", "Payload", "Mailgun"})
        EXPECT_EQ(run(std::string("assert(") + name + ".new() ~= nil)"), "") << name;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(LuaObjects, SocketsAndServersAreInertAndCallBackAtOnce)
{
    LogCapture log;
    const int before = openDescriptors();
    ASSERT_EQ(run("local s = net.TcpSocket.new() "
                  "s.connected_handler = function() mark('connected') end s:connect('127.0.0.1', 1, 3) "
                  "mark(s.state, s.error, s.valid, s:bind(5000), s.connected_handler ~= nil) "
                  "s:bind_async(5000, function(o, r) mark('bind_async', o == s, r) end) mark('returned') "
                  "local u = net.UdpSocket.new() local d = u:read_datagram_string() "
                  "mark(d.valid, d.data, u:write_datagram_string('x', '127.0.0.1', 9), u:join_multicast_group('239.1.1.1')) "
                  "u:write_datagram_bytes_async({1}, '127.0.0.1', 9, function(o, r) mark('write_async', r) end) "
                  "local v = net.TcpServer.new() mark(v:listen(8080), v.listening, v:next_pending_connection()) "
                  "v:listen_async(8080, 42) v:next_pending_connection_async(function(o, c) mark('pending', c) end) "
                  "local t = net.SslServer.new() t:next_pending_secure_connection_async(function(o, c) mark('secure', c) end) "
                  "mark(net.TcpSocket.CONNECTED_STATE, net.UdpSocket.BOUND_STATE, net.SslSocket.VERIFY_PEER)"),
              "");
    EXPECT_EQ(take(), (Marks{"0 -1 false false true", "bind_async true false", "returned", "false nil -1 false",
                             "write_async -1", "false false nil", "pending nil", "secure nil", "3 4 2"}));
    EXPECT_TRUE(log.has("listen_async callback must be a function.")) << log.all();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(LuaObjects, SslSocketConfigurationIsACopy)
{
    ASSERT_EQ(run("local s = net.SslSocket.new() local c = s.configuration c.peer_verify_mode = 2 "
                  "mark(s.configuration.peer_verify_mode ~= 2) s.configuration = c "
                  "mark(s.configuration.peer_verify_mode, s.peer_verify_mode, s.encrypted, s.mode) "
                  "mark(#net.SslConfiguration.new().local_certificate_chain, "
                  "net.SslConfiguration.new().local_certificate.null)"),
              "");
    EXPECT_EQ(take(), (Marks{"true", "2 0 false 0", "0 true"}));
}

// Runs openssl quietly; true when it succeeded.
bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A self-signed certificate and its RSA key, made with openssl for this run.
class TlsValues : public LuaObjects {
protected:
    void SetUp() override
    {
        LuaObjects::SetUp();
        const QString key = dir.path() + QStringLiteral("/key.pem");
        const QString certificate = dir.path() + QStringLiteral("/certificate.pem");
        const QString publicKey = dir.path() + QStringLiteral("/public.pem");
        if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                               QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("1"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=orchelin-test")})
            || !openssl({QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                         QStringLiteral("-out"), publicKey}))
            GTEST_SKIP() << "openssl is not available";
        for (const auto& [name, path] : {std::pair{"certificate", certificate}, {"key", key}, {"public", publicKey}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            lua_pushlstring(L, text.constData(), size_t(text.size()));
            lua_setglobal(L, name);
        }
    }
    TestSupport::TempDir dir;
};

TEST_F(TlsValues, CertificatesAndKeysFollowTheirOptionalArguments)
{
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"net.SslCertificate.new(certificate).null", "false"},
        {"net.SslCertificate.new(certificate, 'DER').null", "false"}, // a text is no encoding: PEM
        {"net.SslCertificate.new(certificate, net.SslEncoding.DER).null", "true"},
        {"net.SslCertificate.new('\\48\\130\\0\\1', 1).null", "true"}, // DER cut at its zero byte
        {"net.SslCertificate.new(nil).null", "true"},
        {"(function() local k = net.SslKey.new(key) return tostring(k.null) .. k.type .. k.algorithm end)()",
         "false00"},
        {"(function() local k = net.SslKey.new(public, nil, nil, 1) return tostring(k.null) .. k.type .. k.algorithm "
         "end)()",
         "false10"},
        {"(function() local k = net.SslKey.new(public, 'x', nil, 1) return tostring(k.null) .. k.type end)()",
         "false1"},
        {"net.SslKey.new(key, 1, nil, 1).null", "true"}, // read as a DSA public key
        {"net.SslKey.new(key, 0, 1).null", "true"},      // PEM read as DER
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("mark(") + c.expression + ")"), "") << c.expression;
        EXPECT_EQ(take(), Marks{c.expected}) << c.expression;
    }
    EXPECT_NE(run("net.SslKey.new(key, 1.5)"), "");
}

TEST_F(TlsValues, ConfigurationsHoldCertificatesKeysAndChains)
{
    ASSERT_EQ(run("local c = net.SslConfiguration.new() local cert = net.SslCertificate.new(certificate) "
                  "c.local_certificate = cert c.private_key = net.SslKey.new(key) "
                  "mark(c.local_certificate.null, c.private_key.null, c.local_certificate ~= cert) "
                  "c.local_certificate_chain = {cert, 7, net.SslCertificate.new(''), cert} "
                  "mark(#c.local_certificate_chain, c.local_certificate_chain[2].null) "
                  "c.local_certificate_chain = 'nothing' mark(#c.local_certificate_chain) "
                  "c:add_ca_certificate(cert) "
                  "mark(pcall(function() c.local_certificate_chain = {net.TcpSocket.new()} end))"),
              "");
    const Marks got = take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "false false true");
    EXPECT_EQ(got[1], "2 false");
    EXPECT_EQ(got[2], "2");
    EXPECT_EQ(got[3].rfind("false SslCertificate expected, got TcpSocket", 0), 0u) << got[3];
}

TEST_F(LuaObjects, SerialPortsBindOpenWriteAndClose)
{
    setGlobal("port", QVariant::fromValue(SerialResource(RemoteDeviceRef{3, 1})));
    LogCapture log;
    const struct {
        int mode;
        bool opens;
    } modes[] = {{3, true}, {1, true}, {0, false}, {4 | 2, false}, {8 | 3, false}};
    for (const auto& m : modes) {
        ASSERT_EQ(run("mark(Serial.new():open(" + std::to_string(m.mode) + "))"), "");
        EXPECT_EQ(take(), Marks{m.opens ? "true" : "false"}) << m.mode;
    }
    EXPECT_EQ(log.count("Serial: Unsupported open mode"), 3) << log.all();

    ASSERT_EQ(run("a = Serial.new() mark(a:write_string('early')) mark(a:bind(port), a:open(Serial.READ_WRITE_MODE)) "
                  "mark(a:write_string('hello'), a.bytes_to_write, a.bytes_available, a.at_end, a:read_all_string() == '') "
                  "b = Serial.new() mark(b:bind(port), b:open(3), b:write_string('x'), a.bytes_to_write) "
                  "a.about_to_close_handler = function(s) mark('a closing', s == a) end "
                  "b.about_to_close_handler = function() mark('b closing') end"),
              "");
    EXPECT_EQ(take(), (Marks{"-1", "true true", "5 5 0 true true", "false true -1 5"}));
    step(1); // the output is discarded at every refresh
    ASSERT_EQ(run("mark(a.bytes_to_write) b:close() mark(Serial.new():bind(port)) a:close() mark(a.is_open) a:close() "
                  "mark(b:bind(port))"),
              "");
    // b never held the port: closing it released nothing; a's close was heard once.
    EXPECT_EQ(take(), (Marks{"0", "false", "a closing true", "true", "true"}));
    // Dropping the last reference of the Serial that holds the port releases it.
    ASSERT_EQ(run("b = nil collectgarbage() collectgarbage() mark(Serial.new():bind(port))"), "");
    EXPECT_EQ(take(), Marks{"true"});
}

TEST_F(LuaObjects, InputsAndOutputsBindOneObjectPerResource)
{
    setGlobal("out", QVariant::fromValue(DigitalOutputResource(RemoteDeviceRef{2, 1}, 4)));
    setGlobal("digital", QVariant::fromValue(DigitalInputResource(RemoteDeviceRef{2, 1}, 0)));
    setGlobal("analog", QVariant::fromValue(AnalogInputResource(RemoteDeviceRef{2, 1}, 0)));
    LogCapture log;
    ASSERT_EQ(run("local o1, o2 = DigitalOutput.new(), DigitalOutput.new() mark(o1:bind(out), o2:bind(out)) "
                  "o1.state = true mark(o1.state) o1:close() mark(o2:bind(out), o2.state) "
                  "mark(DigitalOutput.new().state) "
                  "local d, a = DigitalInput.new(), AnalogInput.new() mark(a.level) "
                  "mark(d:bind(digital), d.state, d.held, a:bind(analog), a.level) "
                  "a.level_changed_handler = 5 mark(a.level_changed_handler) "
                  "mark(pcall(function() return o1:bind(digital) end))"),
              "");
    const Marks got = take();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0], "true false");
    EXPECT_EQ(got[1], "true");
    EXPECT_EQ(got[2], "true false");
    EXPECT_EQ(got[3], "false");
    EXPECT_EQ(got[4], "nil");
    EXPECT_EQ(got[5], "true false false true 0");
    EXPECT_EQ(got[6], "5");
    EXPECT_EQ(got[7].rfind("false ", 0), 0u) << got[7];
    EXPECT_EQ(log.count("Queried state of unbound DigitalOutput"), 1) << log.all();
}

// ---- On the real "IoM Thread"

// Collects the status events posted to the application object.
class StatusEvents : public QObject {
public:
    StatusEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~StatusEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == IoMStatusChangedEvent::type())
            received.push_back(static_cast<IoMStatusChangedEvent*>(event)->changes);
        return QObject::eventFilter(watched, event);
    }
    // Delivers what was posted until now: a heartbeat behind the refresh has passed, so every
    // event is queued already.
    void deliver() { QCoreApplication::sendPostedEvents(QCoreApplication::instance(), IoMStatusChangedEvent::type()); }
    std::vector<IoMInstanceStatusMap> received;
};

class ScriptObjects : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        IoM::shutdown();
        ModelTest::ProjectDatabase::TearDown();
    }
    // Module 1 declaring the status variable "level", with instances 8 and 9 running the script.
    void addModule(const std::string& instanceScript)
    {
        IoModule module;
        IoMPackage& package = module.package();
        package.uuid = QUuid::createUuid();
        package.name = QStringLiteral("Clock");
        package.ioModuleApiVersion = SoftwareVersion(2, 8, 0);
        package.controllerApiVersion = 12;
        package.instanceMain = QStringLiteral("instance.lua");
        IoMInstanceStatusVariable level;
        level.setKey(QStringLiteral("level"));
        module.configuration().addInstanceStatusVariable(level);
        const QString folder = dir.path() + QLatin1Char('/') + package.uuid.toString(QUuid::WithBraces);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/instance.lua"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(instanceScript.data(), qint64(instanceScript.size()));
        file.close();
        add(IoModule::ArrayId, module, 1);
        for (quint32 id : {8u, 9u}) {
            IoMInstance instance;
            instance.setModuleNumber(1);
            add(IoMInstance::ArrayId, instance, id);
        }
        ASSERT_TRUE(IoM::initialise(dir.path(), QString(), QString()));
        IoM::heartbeat();
    }
    // Runs command n of both instances' scripts (a broadcast to each).
    static void command(qint64 n)
    {
        for (qint64 instance : {8, 9})
            IoM::broadcast({Variant::integer(n), Variant::integer(instance)});
        IoM::heartbeat();
    }

    TestSupport::TempDir dir;
};

TEST_F(ScriptObjects, EngineStepsDriveTheScriptsTimers)
{
    LogCapture log;
    addModule("local t = iomodules.Timer.new() t.interval = 50 t.timeout_handler = function() print('@tick') end t:start()");
    for (qint64 t : {1, 5, 6, 10, 11})
        IoM::refresh(t);
    IoM::heartbeat();
    EXPECT_EQ(log.count("@tick"), 4) << log.all(); // two instances, at 6 and 11
}

TEST_F(ScriptObjects, StatusChangesOfOneStepArePublishedInOneEvent)
{
    addModule("local commands = { function() instance:set_status('level', '5') end, "
              "function() instance:set_status('level', 'x') instance:set_status('level', '5') end, "
              "function() instance:set_status('level', 'x') instance:set_status('level', '') end } "
              "instance.broadcast_event = function(t) commands[tonumber(tostring(t[1]))]() end");
    StatusEvents events;
    command(1);
    EXPECT_EQ(IoM::getStatusOfInstances()[9][QStringLiteral("level")], QStringLiteral("5")); // before publication
    IoM::refresh(1);
    IoM::heartbeat();
    events.deliver();
    ASSERT_EQ(events.received.size(), 1u);
    const IoMInstanceStatusMap expected{{8, {{QStringLiteral("level"), QStringLiteral("5")}}},
                                        {9, {{QStringLiteral("level"), QStringLiteral("5")}}}};
    EXPECT_EQ(events.received[0], expected);

    // Set and set back within one step, or set to the published value: no event.
    command(2);
    IoM::refresh(2);
    IoM::heartbeat();
    events.deliver();
    EXPECT_EQ(events.received.size(), 1u);
    command(3);
    IoM::refresh(3);
    IoM::heartbeat();
    events.deliver();
    ASSERT_EQ(events.received.size(), 2u);
    EXPECT_EQ(events.received[1].at(8).at(QStringLiteral("level")), QString());
    EXPECT_EQ(IoM::getStatusOfInstances()[8][QStringLiteral("level")], QString());
}

} // namespace
