// hash_string and hash_table in Debian's Lua with the sandbox. The expected digests were made
// by other tools (Python's hashlib, OpenSSL's legacy MD4, a separate Keccak written for the
// purpose), so the method numbers are checked against the algorithms they name.

#include "script/tests/ScriptTestSupport.h"

#include <QtCore/QByteArray>

#include <string>

using ScriptTest::contains;
using ScriptTest::Script;

namespace {

// The digests of "The quick brown fox\0jumps" by methods 0 to 22.
const char* const digests[] = {
    "6b157ab981cf2efa4ab3ac55572d7d2a",                                                     // MD4
    "2770860d5fa6efe614c9c278773337dc",                                                     // MD5
    "2b53a26b546c80a1e276e5d745d3872a9518bfa1",                                             // SHA-1
    "bb82f801b43bbe974bfa56ac17a21ee01faa1f88ac490d99fde761e3",                             // SHA-224
    "1df068537eb0d12402b67aa0b06ccee57aa422aa3866004a84042c0faf1fa0eb",                     // SHA-256
    "dbaf6f09d1b106dbb8d96077ffdc4e079245630af62b876611d577f24b4dbda6403618578a4aaf681d51cc907069ed3a",
    "3a8273e3f964208bad75f0b3970eab5ea81322bba785d8cc326a8fd8ac8d567d313bc86c74e35f824cb06e89f147d775f4e583defb57"
    "0230281e1f506cf6b215",
    "c39d760259fba0bfc9dc455b75204ada2c4a2d0a2eb6b3149f588843",                             // Keccak-224
    "0a3ec26cab11d0ad4c9c98129bf4d7e7d8bed4fac75e73612cc5725310a95b25",                     // Keccak-256
    "fa0a045cfaad7401c474426bd6e6886b1d894e283e5da4236c157ff4825f1e9109216115a6899d5f77ebcb670885bd99",
    "651b37095724b626b91050d70ec0a98e83b36eb3e55ba2758675102dea2f015326d4ad051f4b026d0bcdbf09e42a480c9dfb56a21ab5"
    "8f121be0f533a8c95902",
    "97615220f1a8b0ca5d5db67d67915de7f2703abf11d4b218def412f0",                             // SHA3-224
    "6d225a41ae5e59db5b8d238e51b1b6664fd74fc12beee400cb4b0709b918b57a",                     // SHA3-256
    "9ef2c89d8820020c338097e4edf9e733bde00aef9b6aca11b490b16c4042818c3325fed7f62747532c7b760ad2347f75",
    "0bf29b65b496a18e52b624c38aa784d0f88636c97c0d4459b6d6f7d999e40a27b445a37fef00cbb46663915c05b99d81c5f2e3f3cf67"
    "ba188a7d29a738b4f8fc",
    "f07f3164297836801e2e2a997faf257ba46ebd0e",                                             // BLAKE2b-160
    "7cd4b4355e65270f8859f3aba8c43e36792996358589485e6d87855044dd8ad2",                     // BLAKE2b-256
    "691df963999085ef8548518e7c4ce24e925671b638d9ba0ce8d979b7985a1f40400a81b80aa5d07a463115334a3e6bcc",
    "5d8f51607e1435828af64e3b03ff09700472e45823cbb1361991af853f85135d0aaf642b443d9156bc228098379550f571239dd7c207"
    "ac9cb0a35484e29f8b36",
    "8bb9c9c17ed6a4149c553f8b22231c7e",                                                     // BLAKE2s-128
    "60279ee4919740484cd7f27908a8bd94ff7c47b3",                                             // BLAKE2s-160
    "3ec58f244dd0a9a079c7cfb332eb78f1c158bd0cb65542b45fc857bc",                             // BLAKE2s-224
    "b851edf0ac00ce687e603a1a673012d8288b6e14a09672ef7232b56d4b4258ac",                     // BLAKE2s-256
};

// The hexadecimal text of the raw digest the expression gives.
std::string hex(Script& lua, const std::string& expression)
{
    const std::string error = lua.run("return " + expression);
    if (!error.empty())
        return "ERROR: " + error;
    std::size_t size = 0;
    const char* data = lua_tolstring(lua.state(), 1, &size);
    const std::string text = data ? QByteArray(data, qsizetype(size)).toHex().toStdString() : "not a string";
    lua_settop(lua.state(), 0);
    return text;
}

TEST(ScriptHashes, StringDigestsOfEveryMethod)
{
    Script lua(12);
    for (int method = 0; method <= 22; ++method)
        EXPECT_EQ(hex(lua, "hash_string('The quick brown fox\\0jumps', " + std::to_string(method) + ")"),
                  digests[method])
            << method;
    EXPECT_EQ(hex(lua, "hash_string('', HASH_MD5)"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(lua, "hash_string(12, HASH_MD5)"), "c20ad4d76fe97759aa27a0c99bff6710"); // the text "12"
    for (const char* bad : {"hash_string('', 23)", "hash_string('', -1)", "hash_string('', 1 << 40)"})
        EXPECT_TRUE(contains(lua.run(bad), "Invalid hash method")) << bad;
    EXPECT_TRUE(contains(lua.run("hash_string({}, 1)"), "bad argument #1"));
    EXPECT_TRUE(contains(lua.run("hash_string('', 'x')"), "bad argument #2"));
    Script v6(6);
    EXPECT_EQ(v6.eval("hash_string"), "nil");
    EXPECT_EQ(v6.eval("HASH_MD5"), "nil");
}

TEST(ScriptHashes, TableDigests)
{
    Script lua(12);
    const auto tableHex = [&](const std::string& call) {
        return lua.eval("(function(t) local s = '' for _, b in ipairs(t) do s = s .. string.format('%02x', b) end "
                        "return s .. '/' .. #t end)(" +
                        call + ")");
    };
    EXPECT_EQ(tableHex("hash_table({}, 4)"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855/32");
    // The list ends at the first element that is not a number.
    EXPECT_EQ(tableHex("hash_table({1, 2, nil, 4}, 4)"),
              "a12871fee210fb8619291eaea194581cbd2531e4b23759d225f6806923f63222/32");
    EXPECT_EQ(tableHex("hash_table({1, 2, '3', 4}, 4)"),
              "a12871fee210fb8619291eaea194581cbd2531e4b23759d225f6806923f63222/32");
    EXPECT_EQ(tableHex("hash_table({'1'}, 1)"), "d41d8cd98f00b204e9800998ecf8427e/16");
    // Only the low 8 bits count.
    EXPECT_EQ(tableHex("hash_table({256, -1}, 1)"), "d07d34efac6328007ad67c7e0a985e00/16");
    EXPECT_EQ(tableHex("hash_table({2.0, 1.0 * 1}, 4)"), tableHex("hash_table({2, 1}, 4)"));

    EXPECT_TRUE(contains(lua.run("hash_table({1.5}, 1)"), "number has no integer representation"));
    EXPECT_TRUE(contains(lua.run("hash_table('abc', 1)"), "Argument #1 not a table"));
    // The method is tested first.
    EXPECT_TRUE(contains(lua.run("hash_table('abc', 99)"), "Invalid hash method"));
    EXPECT_TRUE(contains(lua.run("hash_table(nil, 23)"), "Invalid hash method"));
}

} // namespace
