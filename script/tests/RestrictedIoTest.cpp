// The restricted io library of script states, in Debian's Lua with the sandbox's library set.

#include "script/tests/ScriptTestSupport.h"

#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <string>

using ScriptTest::Script;

namespace {

TEST(RestrictedIo, NothingOpensCreatesOrStartsAnything)
{
    TestSupport::TempDir dir;
    const std::string existing = dir.write("existing.txt", "secret\n").toStdString();
    const std::string created = dir.filePath("created.txt").toStdString();
    Script lua(12);
    lua.run("existing = '" + existing + "' created = '" + created + "'");
    const std::string refused = std::string(std::strerror(EPERM)) + "|1|integer";
    const auto triple = [&](const std::string& call) {
        return lua.eval("(function(a, b, c) return tostring(a) .. '|' .. tostring(b) .. '|' .. tostring(c) .. '|' .. "
                        "tostring(math.type(c)) end)(" +
                        call + ")");
    };
    for (const char* call : {"io.open(created, 'w')", "io.open(existing)", "io.open(created, 'a+')",
                             "io.close(io.stdout)", "io.flush()", "io.tmpfile()", "io.lines(existing)",
                             "io.input(existing)", "io.output(created)", "io.input(created)"})
        EXPECT_EQ(triple(call), "nil|" + refused) << call;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(created)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"existing.txt"});
    EXPECT_EQ(lua.eval("io.popen"), "nil");
    EXPECT_TRUE(ScriptTest::contains(lua.run("io.popen('ls')"), "attempt to call a nil value"));
}

TEST(RestrictedIo, StandardStreamsWriteAndNeverWaitForInput)
{
    Script lua(12);
    EXPECT_EQ(lua.eval("io.write('') == io.stdout"), "true");
    EXPECT_EQ(lua.eval("io.type(io.stdout)"), "file");
    // The default streams may be set to standard streams.
    EXPECT_EQ(lua.eval("io.output(io.stderr) == io.stderr"), "true");
    EXPECT_EQ(lua.eval("io.output(io.stdout) == io.stdout"), "true");
    // Reading standard input answers at once.
    EXPECT_EQ(lua.eval("io.read()"), "nil");
    EXPECT_EQ(lua.eval("io.read('a')"), "nil");
    EXPECT_EQ(lua.eval("io.stdin:read('l')"), "nil");
    EXPECT_EQ(lua.eval("(function() local n = 0 for l in io.lines() do n = n + 1 end return n end)()"), "0");
    EXPECT_EQ(lua.eval("(function() local n = 0 for l in io.stdin:lines() do n = n + 1 end return n end)()"), "0");
    // Reading a stream that is not standard input is Lua's own (and fails for an output stream).
    EXPECT_EQ(lua.eval("io.input(io.stdout) == io.stdout"), "true");
    EXPECT_EQ(lua.eval("io.read() == nil"), "true");
}

} // namespace
