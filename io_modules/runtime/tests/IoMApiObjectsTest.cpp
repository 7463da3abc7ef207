// The I/O objects of IO module scripts that reach outside equipment (HTTP, sockets, servers,
// ICMP, RDM requests), the TLS values, inputs and outputs and serial ports, in real Lua states:
// their class tables per API version, the HTTP request checks, the inert objects' immediate
// callbacks, the TLS values read from openssl-made fixtures, and the bindings of inputs, outputs
// and ports that one object must never release or use for another.
#include "io/tests/LogCapture.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/IoModuleApiVersions.h"
#include "io_modules/runtime/IoMGpio.h"
#include "io_modules/runtime/IoMHttp.h"
#include "io_modules/runtime/IoMIcmp.h"
#include "io_modules/runtime/IoMLuaApi.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMNet.h"
#include "io_modules/runtime/IoMRdmRequests.h"
#include "io_modules/runtime/IoMSerial.h"
#include "io_modules/runtime/IoMSsl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A module state with the I/O classes as the runtime registers them, on this thread (standing in
// for the "IoM Thread"). Scripts append what they report to the global table `out`.
class ApiObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        registerIoMLuaApi(L);
        IoM::setRuntimeServices(&services);
    }
    void TearDown() override
    {
        lua_close(L);
        IoM::setRuntimeServices(nullptr);
    }

    // Runs the code after clearing `out`; the Lua error text, or empty.
    std::string run(const std::string& code)
    {
        const std::string chunk = "out = {} local function put(...) local t = table.pack(...) "
                                  "for i = 1, t.n do t[i] = tostring(t[i]) end out[#out + 1] = table.concat(t, ' ') end "
                                  + code;
        if (luaL_dostring(L, chunk.c_str()) == LUA_OK)
            return std::string();
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    // What the last run put, one entry per put().
    std::vector<std::string> out()
    {
        std::vector<std::string> lines;
        lua_getglobal(L, "out");
        for (lua_Integer i = 1; lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
            lines.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
        return lines;
    }
    // The one value the expression gives, as text.
    std::string eval(const std::string& expression)
    {
        const std::string error = run("put(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        const std::vector<std::string> lines = out();
        return lines.empty() ? std::string() : lines.front();
    }
    void setGlobal(const char* name, const QVariant& resource)
    {
        ASSERT_TRUE(IoMLuaObjects::pushIoResource(L, resource));
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
    IoMRuntimeServices services;
};

using Lines = std::vector<std::string>;

// ---- Class tables per API version

TEST_F(ApiObjects, EachVersionsTableHoldsWhatThatVersionIntroduced)
{
    // A module state as the runtime makes it: one API table per version; "api" names them by
    // version text.
    lua_close(L);
    L = luaL_newstate();
    luaL_openlibs(L);
    registerIoModuleApi(L);
    lua_newtable(L);
    for (const SoftwareVersion& version : ioModuleApiVersions()) {
        ASSERT_EQ(lua_getglobal(L, ioModuleApiTableName(version).constData()), LUA_TTABLE);
        lua_setfield(L, -2, version.toStdString().c_str());
    }
    lua_setglobal(L, "api");
    // Probes, each true when the table of the version has it.
    const char* probes[] = {
        "t.net.TcpSocket.CONNECTED_STATE == 3 and t.http.del == t.http.delete and t.Payload.BYTE_TABLE == 1",
        "t.Serial ~= nil and t.DigitalOutput ~= nil and t.AnalogInput ~= nil",
        "t.net.SslCertificate ~= nil and t.net.SslEncoding.DER == 1 and t.net.SslKey.EC == 2",
        "t.net.SslSocket.VERIFY_PEER == 2",
        "t.rdm ~= nil and t.rdm.PRESET_PLAYBACK == 0x1031 and t.rdm.LANGUAGE_CAPABILITES == 0xA0",
        "t.net.ICMP ~= nil and t.net.SslConfiguration.add_ca_certificate ~= nil",
    };
    const struct {
        const char* version;
        const char* has; // one digit per probe
    } versions[] = {
        {"1.0.0", "100000"}, {"2.0.0", "110000"}, {"2.1.0", "111000"}, {"2.2.0", "111000"},
        {"2.2.1", "111100"}, {"2.3.0", "111110"}, {"2.4.0", "111111"}, {"2.5.0", "111111"},
        {"2.6.0", "111111"}, {"2.7.0", "111111"}, {"2.8.0", "111111"}, {"2.8.1", "111111"},
    };
    ASSERT_EQ(std::size(versions), ioModuleApiVersions().size());
    for (const auto& v : versions) {
        for (std::size_t p = 0; p < std::size(probes); ++p) {
            const std::string got = eval(std::string("(function() local t = api['") + v.version + "'] return "
                                         + probes[p] + " end)()");
            EXPECT_EQ(got, v.has[p] == '1' ? "true" : "false") << v.version << ": " << probes[p];
        }
    }
    // Objects carry every member whatever table made them; constants cannot be assigned.
    EXPECT_EQ(eval("api['2.0.0'].net.SslSocket.new().peer_verify_mode"), "0");
    EXPECT_EQ(eval("api['2.1.0'].net.SslConfiguration.new().local_certificate_chain ~= nil"), "true");
    EXPECT_NE(run("api['1.0.0'].net.TcpSocket.CONNECTED_STATE = 5"), "");
    EXPECT_EQ(eval("api['1.0.0'].net.TcpSocket.CONNECTED_STATE"), "3");
}

// ---- HTTP

TEST_F(ApiObjects, RequestsAreCheckedAndBuiltButNeverSent)
{
    const std::string prefix = "IO module HTTP request: ";
    const struct {
        const char* options;
        bool built;
        std::vector<std::string> messages;
    } cases[] = {
        {"{}", false, {prefix + "No host specified for HTTP request"}},
        {"{hostname = 'example.org', protocol = 'HTTPS', port = 8443, path = '/a', query = 'b=1'}", true, {}},
        {"{hostname = 'example.org', protocol = 'h2'}", false, {prefix + "Invalid protocol: h2"}},
        {"{hostname = 'example.org', path = '/a b'}", false, {prefix + "Invalid url: "}},
        {"{hostname = 'example.org', port = 70000}", false, {prefix + "Invalid url: "}},
        {"'example.org'", false,
         {prefix + "A property table is expected but the value passed in is not a table.",
          prefix + "No host specified for HTTP request"}},
        {"{hostname = 'example.org', method = 'ANY TEXT', headers = {Accept = 'x', Count = 3, Skip = true}}", true,
         {}},
        {"{hostname = 'example.org', ssl_configuration = net.SslConfiguration.new()}", true, {}},
    };
    const int descriptors = openDescriptorCount();
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(eval(std::string("http.request(") + c.options + ", nil, nil) ~= nil"), c.built ? "true" : "false")
            << c.options;
        const Lines lines = log.lines();
        ASSERT_EQ(lines.size(), c.messages.size()) << c.options << "\n" << log.all();
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find(c.messages[i]), 0u) << lines[i];
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);

    // The other request functions send nothing either; del and delete are one function.
    EXPECT_EQ(eval("http.get({hostname = 'example.org'}, print), http.put({}, Payload.new()), http.post({}), "
                   "http.del == http.delete"),
              "nil nil nil true");
}

TEST_F(ApiObjects, WrongArgumentsToRequestsRaiseTheBindingError)
{
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"http.request({hostname = 'a'}, 'body')", "Payload expected, got string"},
        {"http.put({}, 5)", "Payload expected, got number"},
        {"http.request({hostname = 'a', ssl_configuration = 5})", "SslConfiguration expected, got number"},
        {"http.request({hostname = 'a', ssl_configuration = net.TcpSocket.new()})",
         "SslConfiguration expected, got TcpSocket"},
        {"Payload.new().string = {}", "string expected, got table"},
    };
    for (const auto& c : cases)
        EXPECT_NE(run(c.call).find(c.error), std::string::npos) << c.call << ": " << run(c.call);
    // A refused request still logs its own message and raises nothing for a bad configuration.
    EXPECT_EQ(run("put(http.request({ssl_configuration = 5}))"), "");
    EXPECT_EQ(out(), Lines{"nil"});
}

TEST_F(ApiObjects, ResponsesStayPendingWithEmptyValues)
{
    LogCapture log;
    ASSERT_EQ(run("local r = http.request({hostname = 'example.org'}, nil, function() put('called') end) "
                  "r.finished_handler = 5 "
                  "put(r.status_code, r.status_message == '', r.error, r.headers, r.is_open, r.at_end, r.finished_handler) "
                  "put(http.Response.CONTENT_ACCESS_DENIED, http.Response.UNKNOWN_SERVER_ERROR, r:read_string(3) == '')"),
              "");
    EXPECT_EQ(out(), (Lines{"0 true 0 nil false true 5", "201 499 true"}));
    EXPECT_EQ(IoMHttp::of(L).pendingCount(), 1u);
    EXPECT_FALSE(log.has("must be a function")) << log.all();
}

TEST_F(ApiObjects, PayloadsHoldATextOrAByteTableAndServeOneResponse)
{
    ASSERT_EQ(run("local p = Payload.new() put(p.type, p.string == '', p.bytes) "
                  "p.bytes = 'text' put(p.type, p.string == '', p.bytes) "
                  "p.bytes = {1, 2} put(p.type, #p.bytes) p.string = 'x' put(p.type, p.string, p.bytes)"),
              "");
    EXPECT_EQ(out(), (Lines{"0 true nil", "0 true nil", "1 2", "0 x nil"}));

    LogCapture log;
    ASSERT_EQ(run("body = Payload.new() body.bytes = {72, 321, 'end', 1.5} "
                  "first = http.request({hostname = 'example.org'}, body) "
                  "put(first ~= nil, http.request({hostname = 'example.org'}, body))"),
              "");
    EXPECT_EQ(out(), Lines{"true nil"});
    EXPECT_EQ(log.count("IO module HTTP request: Failed to read the payload (this shouldn't happen)"), 1) << log.all();

    // A byte that is not an integer raises when the body is read.
    const std::string error = run("local p = Payload.new() p.bytes = {1.5} http.request({hostname = 'a'}, p)");
    EXPECT_NE(error.find("number has no integer representation"), std::string::npos) << error;

    // Once no response holds the body any more, it can be sent again.
    IoMHttp::of(L).dropPendingReplies(L);
    ASSERT_EQ(run("first = nil collectgarbage() collectgarbage() put(http.request({hostname = 'a'}, body) ~= nil)"), "");
    EXPECT_EQ(out(), Lines{"true"});
}

TEST_F(ApiObjects, PendingResponsesAreCappedOldestFirst)
{
    LogCapture log;
    const std::string count = std::to_string(IoMHttp::MaxPendingReplies);
    ASSERT_EQ(run("first = http.request({hostname = 'a'}) first.finished_handler = 'first' "
                  "for i = 2, " + count + " do http.request({hostname = 'a'}) end"),
              "");
    EXPECT_EQ(IoMHttp::of(L).pendingCount(), IoMHttp::MaxPendingReplies);
    EXPECT_FALSE(log.has("pending")) << log.all();
    ASSERT_EQ(run("http.request({hostname = 'a'})"), "");
    EXPECT_EQ(IoMHttp::of(L).pendingCount(), IoMHttp::MaxPendingReplies);
    EXPECT_EQ(log.count("responses are pending; the oldest is dropped."), 1) << log.all();
    // The script still holds the dropped response, which keeps its values.
    EXPECT_EQ(eval("first.finished_handler"), "first");
}

// ---- Inert sockets, servers, ICMP and RDM

TEST_F(ApiObjects, AsyncOperationsCallBackBeforeTheyReturn)
{
    const struct {
        const char* object;
        const char* call; // "%" stands for the callback
        const char* result;
    } cases[] = {
        {"net.TcpSocket.new()", "bind_async(5000, %)", "false"},
        {"net.SslSocket.new()", "bind_async(5000, %)", "false"},
        {"net.UdpSocket.new()", "bind_async(5000, %)", "false"},
        {"net.UdpSocket.new()", "read_datagram_bytes_async(%)", "valid=false"},
        {"net.UdpSocket.new()", "read_datagram_string_async(%)", "valid=false"},
        {"net.UdpSocket.new()", "write_datagram_bytes_async({1, 2}, '127.0.0.1', 9, %)", "-1"},
        {"net.UdpSocket.new()", "write_datagram_string_async('x', '127.0.0.1', 9, %)", "-1"},
        {"net.UdpSocket.new()", "join_multicast_group_async('239.1.2.3', %)", "false"},
        {"net.UdpSocket.new()", "leave_multicast_group_async('239.1.2.3', %)", "false"},
        {"net.TcpServer.new()", "listen_async(8080, %)", "false"},
        {"net.SslServer.new()", "listen_async(8080, %)", "false"},
        {"net.TcpServer.new()", "next_pending_connection_async(%)", "nil"},
        {"net.SslServer.new()", "next_pending_secure_connection_async(%)", "nil"},
    };
    const int descriptors = openDescriptorCount();
    for (const auto& c : cases) {
        std::string call = c.call;
        call.replace(call.find('%'), 1,
                     "function(o, r) put('called', o == s, type(r) == 'table' and 'valid=' .. tostring(r.valid) "
                     ".. tostring(r.data or '') or r) end");
        ASSERT_EQ(run(std::string("s = ") + c.object + " s:" + call + " put('returned')"), "") << c.call;
        EXPECT_EQ(out(), (Lines{std::string("called true ") + c.result, "returned"})) << c.object << ":" << c.call;
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);

    LogCapture log;
    ASSERT_EQ(run("local v = net.TcpServer.new() v:listen_async(8080, 42) "
                  "v:next_pending_connection_async(function() error('boom') end) v:listen_async(1, nil)"),
              "");
    EXPECT_EQ(log.count("listen_async callback must be a function."), 1) << log.all();
    EXPECT_EQ(log.count("Error calling next_pending_connection_async callback: "), 1) << log.all();
    EXPECT_TRUE(log.has("boom")) << log.all();
}

TEST_F(ApiObjects, InertObjectsAnswerAsNeverOpenedAndKeepTheirHandlers)
{
    LogCapture log;
    ASSERT_EQ(run("local s = net.SslSocket.new() local f = function() put('never') end "
                  "s.connected_handler = f s.encrypted_handler = f s.error_handler = f s:connect('127.0.0.1', 1, 3) "
                  "s:connect_encrypted('127.0.0.1', 1, 3) s:start_client_encryption() s.peer_verify_mode = 2 "
                  "put(s.state, s.error, s.valid, s.encrypted, s.mode, s.peer_verify_mode, s.local_address == '', "
                  "s.remote_port, s.connected_handler == f, s.error_handler == f) "
                  "local u = net.UdpSocket.new() local d = u:read_datagram_string() "
                  "put(d.valid, d.data, u.error, u.state, u.error_string == '', u:write_datagram_string('x', 'h', 1)) "
                  "local v = net.SslServer.new() v.max_pending_connections = 5 "
                  "put(v:listen(1), v.listening, v.port, v.max_pending_connections, v:next_pending_secure_connection()) "
                  "local i = net.ICMP.new(0) i.ping_reply_handler = f i:send_ping('example.org', 3) "
                  "put(i.error, i.error_string == '', i.ping_reply_handler == f, i.timeout_handler, "
                  "net.ICMP.HOST_NOT_FOUND, net.ICMP.UNKNOWN_ERROR)"),
              "");
    EXPECT_EQ(out(), (Lines{"0 -1 false false 0 0 true 0 true true", "false nil -1 0 true -1", "false false 0 0 nil",
                            "0 true true nil 1 2"}));
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST_F(ApiObjects, RdmRequestsGiveNothingAndCheckTheirArguments)
{
    ASSERT_EQ(run("key = rdm.UniverseKey.new_dmx(0) id = rdm.DeviceId.new_in_parts(0x4d50, 0, 0x12345)"), "");
    LogCapture log;
    EXPECT_EQ(eval("rdm.get(id, key, rdm.DEVICE_LABEL, nil), rdm.set(id, key, 0x82, {1}), rdm.discover('x', key), "
                   "rdm.device_info(5, key)"),
              "nil nil nil nil");
    EXPECT_TRUE(log.lines().empty()) << log.all();
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"rdm.discover('x', 5)", "bad argument #2 to 'discover' (UniverseKey expected, got number)"},
        {"rdm.get(key, key, 1)", "bad argument #1 to 'get' (DeviceId expected, got UniverseKey)"},
        {"rdm.set(id, id, 1)", "bad argument #2 to 'set' (UniverseKey expected, got DeviceId)"},
        {"rdm.get(id, key, 'label')", "number expected, got string"},
        {"rdm.device_info(1, {})", "UniverseKey expected, got table"},
    };
    for (const auto& c : cases)
        EXPECT_NE(run(c.call).find(c.error), std::string::npos) << c.call << ": " << run(c.call);
    EXPECT_EQ(eval("rdm.STATUS_ERROR, rdm.USER_CANCELLED, rdm.DISC_UNIQUE_BRANCH, rdm.IDENTIFY_DEVICE, "
                   "rdm.DiscoveryResponse ~= nil, rdm.Response ~= nil"),
              "4 4 1 4096 true true");
}

TEST_F(ApiObjects, WrongArgumentTypesRaiseAndNeverCrash)
{
    const char* calls[] = {
        "net.TcpSocket.new():bind('port')",
        "net.TcpSocket.new().bind(5)",
        "net.TcpSocket.new():connect({}, 1, 3)",
        "net.UdpSocket.new():write_datagram_string({}, 'a', 1)",
        "net.UdpSocket.new():join_multicast_group()",
        "net.TcpServer.new():listen('x')",
        "net.SslSocket.new().configuration = 5",
        "net.SslSocket.new().peer_verify_mode = 'x'",
        "net.ICMP.new()",
        "net.ICMP.new(0):send_ping('host')",
        "net.SslKey.new({})",
        "net.SslCertificate.new(print)",
        "net.SslConfiguration.new().local_certificate = nil",
        "net.SslConfiguration.new():add_ca_certificate(5)",
        "Serial.new():open('x')",
        "Serial.new():bind(5)",
        "DigitalOutput.new():bind(5)",
        "AnalogInput.new().bind(nil)",
        "net.TcpSocket.new():read_bytes('x')",
        "http.request({hostname = 'a'}):seek()",
    };
    for (const char* call : calls)
        EXPECT_NE(run(call), "") << call;
    EXPECT_EQ(eval("1"), "1"); // the state still works
}

// ---- TLS values from openssl-made fixtures

class TlsFixtures : public ApiObjects {
protected:
    void SetUp() override
    {
        ApiObjects::SetUp();
        for (const char* name : {"certificate.pem", "certificate.der", "rsa-key.pem", "rsa-key.der", "rsa-public.pem",
                                 "ec-key.pem", "dsa-key.pem", "rsa-key-encrypted.pem"}) {
            QFile file(QStringLiteral(IOM_TEST_TLS_DIR "/") + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            const QByteArray bytes = file.readAll();
            std::string global = name;
            for (char& c : global)
                if (c == '-' || c == '.')
                    c = '_';
            lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
            lua_setglobal(L, global.c_str());
        }
    }
};

TEST_F(TlsFixtures, CertificatesAndKeysAreReadOrNull)
{
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"net.SslCertificate.new(certificate_pem).null", "false"},
        {"net.SslCertificate.new(certificate_pem, net.SslEncoding.DER).null", "true"}, // PEM read as DER
        {"net.SslCertificate.new(certificate_der, net.SslEncoding.DER).null", "true"}, // cut at its first zero byte
        {"net.SslCertificate.new(certificate_pem, 'DER').null", "false"},              // a text is no encoding
        {"net.SslCertificate.new(nil).null", "true"},
        {"K(net.SslKey.new(rsa_key_pem))", "false 0 0"},
        {"K(net.SslKey.new(rsa_public_pem, nil, nil, net.SslKey.PUBLIC))", "false 1 0"},
        {"K(net.SslKey.new(ec_key_pem, net.SslKey.EC))", "false 0 2"},
        {"K(net.SslKey.new(ec_key_pem, 5))", "false 0 2"},
        {"K(net.SslKey.new(dsa_key_pem, net.SslKey.DSA))", "false 0 1"},
        {"K(net.SslKey.new(rsa_key_pem, 'DSA'))", "false 0 0"}, // a text is no algorithm: RSA
        {"K(net.SslKey.new(rsa_key_encrypted_pem))", "true 0 2"},
        {"K(net.SslKey.new(rsa_key_der, 0, net.SslEncoding.DER))", "true 0 2"}, // cut at its first zero byte
        {"K(net.SslKey.new(rsa_key_pem, 0, net.SslEncoding.DER))", "true 0 2"},
    };
    ASSERT_EQ(run("function K(k) return tostring(k.null) .. ' ' .. k.type .. ' ' .. k.algorithm end"), "");
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(TlsFixtures, ConfigurationsCopyInAndOut)
{
    ASSERT_EQ(run("local cert = net.SslCertificate.new(certificate_pem) local c = net.SslConfiguration.new() "
                  "put(#c.local_certificate_chain, c.local_certificate.null, c.private_key.null) "
                  "c.local_certificate = cert c.private_key = net.SslKey.new(ec_key_pem, net.SslKey.EC) "
                  "c.local_certificate_chain = {cert, 7, cert} c:add_ca_certificate(cert) "
                  "put(c.local_certificate.null, c.private_key.algorithm, #c.local_certificate_chain) "
                  "local s = net.SslSocket.new() s.configuration = c local copy = s.configuration "
                  "copy.local_certificate_chain = {} "
                  "put(#s.configuration.local_certificate_chain, s.configuration.private_key.null, "
                  "http.request({hostname = 'a', protocol = 'https', ssl_configuration = c}) ~= nil)"),
              "");
    EXPECT_EQ(out(), (Lines{"0 true true", "false 2 2", "2 false true"}));
}

// ---- Inputs, outputs and serial ports

TEST_F(ApiObjects, AnObjectActsOnlyOnTheBindingItHolds)
{
    setGlobal("out1", QVariant::fromValue(DigitalOutputResource(RemoteDeviceRef{2, 1}, 4)));
    setGlobal("in1", QVariant::fromValue(DigitalInputResource(RemoteDeviceRef{2, 1}, 0)));
    LogCapture log;
    ASSERT_EQ(run("a, b = DigitalOutput.new(), DigitalOutput.new() put(a:bind(out1), b:bind(out1)) "
                  "a:close() put(b:bind(out1)) b.state = true "
                  "a.state = false a:close() put(b.state, a.state, DigitalOutput.new():bind(out1)) "
                  "local d = DigitalInput.new() put(d.state, d.held) put(d:bind(in1), d.state, d.held)"),
              "");
    // a's second close released nothing and its write changed nothing of b's.
    EXPECT_EQ(out(), (Lines{"true false", "true", "true false false", "false false", "true false false"}));
    EXPECT_EQ(log.count("Queried state of unbound DigitalOutput"), 1) << log.all();
    EXPECT_EQ(log.count("Queried state of unbound DigitalInput"), 2) << log.all();
}

TEST_F(ApiObjects, InputCallbacksReachOnlyLiveObjects)
{
    const AnalogInputResource first(RemoteDeviceRef{2, 1}, 0);
    const AnalogInputResource second(RemoteDeviceRef{2, 1}, 1);
    setGlobal("first", QVariant::fromValue(first));
    setGlobal("second", QVariant::fromValue(second));
    ASSERT_EQ(run("kept = AnalogInput.new() kept:bind(first) "
                  "kept.level_changed_handler = function(o, level) put('kept', o == kept, level, o.level) end "
                  "local gone = AnalogInput.new() gone:bind(second) "
                  "gone.level_changed_handler = function() put('gone') end gone = nil collectgarbage() collectgarbage()"),
              "");
    ASSERT_EQ(run(""), "");
    services.gpio->setAnalogLevel(first, 200);
    services.gpio->setAnalogLevel(second, 100);
    EXPECT_EQ(out(), Lines{"kept true 200 200"});
    // The dropped object's resource stays bound: its binding is not given up by the collector.
    EXPECT_EQ(eval("AnalogInput.new():bind(second)"), "false");
}

TEST_F(ApiObjects, SerialPortsRefuseModesAndDiscardOutputAtEachRefresh)
{
    setGlobal("port", QVariant::fromValue(SerialResource(RemoteDeviceRef{3, 1})));
    LogCapture log;
    for (const char* mode : {"0", "4", "8", "16", "32"})
        EXPECT_EQ(eval(std::string("Serial.new():open(") + mode + ")"), "false") << mode;
    EXPECT_EQ(log.count("Serial: Unsupported open mode"), 5) << log.all();

    ASSERT_EQ(run("a = Serial.new() a:bind(port) a:open(Serial.READ_WRITE_MODE) "
                  "a.about_to_close_handler = function(s) put('closing', s == a) end "
                  "b = Serial.new() b.about_to_close_handler = function() put('b closing') end "
                  "put(a:write_string('hello'), b:bind(port), b:open(3), b:write_string('xy'), a.bytes_to_write)"),
              "");
    // The Serial whose bind failed writes nowhere: the port's buffer holds only a's bytes.
    EXPECT_EQ(out(), Lines{"5 false true -1 5"});
    EXPECT_EQ(eval("a.bytes_to_write"), "5");
    services.refresh(1);
    EXPECT_EQ(eval("a.bytes_to_write"), "0");
    ASSERT_EQ(run("b = nil collectgarbage() collectgarbage() put(Serial.new():bind(port)) a:close() a:close()"), "");
    EXPECT_EQ(out(), (Lines{"false", "closing true"}));
}

} // namespace
