// Type numbers, defaults and equality of the IO-module records, and the checking and compiling of
// module Lua scripts with a real Lua 5.3 and real scrambled files.
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "io_modules/IoModuleLuaFile.h"
#include "nimbet_core/ScrambledFile.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>

namespace {

// ---- Type tracker

TEST(IoMTypeTracker, AllocatesTheLowestFreeNumberPerKind)
{
    IoMTypeTracker tracker;
    tracker.initialise(32768, 32768, 32768);
    EXPECT_EQ(tracker.allocateType(16, 5), 0);
    EXPECT_EQ(tracker.allocateType(16, 5), 1);
    EXPECT_EQ(tracker.allocateType(16, 5), 2);
    EXPECT_EQ(tracker.allocateType(17, 5), 0);
    EXPECT_EQ(tracker.findType({16, 1}), 5u);
    EXPECT_EQ(tracker.findType({16, 3}), IoMTypeTracker::NoModule);

    // Unknown kind and a full kind change nothing.
    IoMTypeTracker small;
    small.initialise(1, 1, 1);
    EXPECT_EQ(small.allocateType(16, 1), 0);
    const IoMTypeTracker before = small;
    EXPECT_EQ(small.allocateType(19, 1), 0xFFFF);
    EXPECT_EQ(small.allocateType(16, 2), 0xFFFF);
    EXPECT_TRUE(small == before);

    // Initialising again keeps a kind's numbers.
    small.initialise(50, 50, 50);
    EXPECT_EQ(small.freeNumbers().at(16).size(), 1u);
    EXPECT_FALSE(small.freeNumbers().at(16).test(0));
}

TEST(IoMTypeTracker, ReleaseThenClaimRestoresBothMaps)
{
    IoMTypeTracker tracker;
    tracker.initialise(100, 100, 100);
    IoModule module;
    for (quint16 i = 0; i < 2; ++i)
        module.setTemplateIndexOfType({16, tracker.allocateType(16, 7)}, i);
    module.setTemplateIndexOfType({18, tracker.allocateType(18, 7)}, 0);
    // A number outside every set only touches the owners.
    module.setTemplateIndexOfType({19, 3}, 0);
    const IoMTypeTracker taken = tracker;

    tracker.releaseTypesOf(module);
    EXPECT_TRUE(tracker.typeOwners().empty());
    EXPECT_EQ(tracker.allocateType(16, 8), 0);
    tracker.releaseTypesOf(module);
    tracker.claimTypesOf(module, 7);
    EXPECT_EQ(tracker.findType({19, 3}), 7u);
    tracker.releaseTypesOf(module);
    IoMTypeTracker restored = tracker;
    restored.claimTypesOf(module, 7);
    EXPECT_EQ(restored.freeNumbers(), taken.freeNumbers());
    std::map<IoMTypeKey, quint32> owners = taken.typeOwners();
    owners[{19, 3}] = 7;
    EXPECT_EQ(restored.typeOwners(), owners);
}

TEST(IoModule, TypeRecordsBothWaysAndStaleKeys)
{
    IoModule m;
    IoMTriggerConditionActionTemplate t;
    t.name = QStringLiteral("Pressed");
    m.configuration().setTemplates(17, {t});
    m.setTemplateIndexOfType({17, 9}, 0);
    EXPECT_EQ(m.typeNumber(17, 0), 9);
    EXPECT_EQ(m.templateIndexOfType({17, 9}), 0);
    EXPECT_EQ(m.getTemplate({17, 9}).name, QStringLiteral("Pressed"));
    // Known kind, unknown number; and a recorded index past the list.
    EXPECT_EQ(m.templateIndexOfType({17, 10}), 0xFFFF);
    EXPECT_THROW(m.getTemplate({17, 10}), std::out_of_range);
    m.setTemplateIndexOfType({17, 11}, 4);
    EXPECT_THROW(m.getTemplate({17, 11}), std::out_of_range);
    EXPECT_EQ(m.typeNumber(16, 0), 0xFFFF);
    EXPECT_TRUE(m.findTemplates(18).empty());
    m.clearTypeMappings();
    EXPECT_TRUE(m.templateIndexByType().empty());
    EXPECT_TRUE(m.typeByTemplateIndex().empty());
}

// ---- Defaults and equality

IoMPropertyTemplate propertyOfType(quint8 type)
{
    IoMPropertyTemplate p;
    p.name = QStringLiteral("p");
    p.editor.setType(type);
    return p;
}

TEST(IoMPropertyTemplate, DefaultValues)
{
    IoMPropertyTemplate dropdown = propertyOfType(IoMPropertyEditorTemplate::Dropdown);
    auto* d = dropdown.editor.params<IoMDropdownParams>();
    d->items = {{QStringLiteral("a"), QVariant(10)}, {QStringLiteral("b"), QVariant(20)}};
    for (const auto& [index, valid] : {std::pair{-1, false}, {0, true}, {1, true}, {2, false}}) {
        d->defaultIndex = index;
        EXPECT_EQ(dropdown.defaultValue().isValid(), valid) << index;
    }
    d->defaultIndex = 1;
    EXPECT_EQ(dropdown.defaultValue(), QVariant(20));

    IoMPropertyTemplate multi = propertyOfType(IoMPropertyEditorTemplate::MultiDropdown);
    auto* m = multi.editor.params<IoMMultipleDropdownParams>();
    m->items = {{QStringLiteral("a"), QVariant(10)}, {QStringLiteral("b"), QVariant(20)}, {QStringLiteral("c"), QVariant(30)}};
    m->defaultBits.resize(5);
    m->defaultBits.set(0).set(2).set(4);
    EXPECT_EQ(multi.defaultValue(), QVariant(QVariantList{10, 30}));

    IoMPropertyTemplate spin = propertyOfType(IoMPropertyEditorTemplate::Spinbox);
    spin.editor.params<IoMSpinboxParams>()->defaultValue = -3;
    EXPECT_EQ(spin.defaultValue(), QVariant(qint32(-3)));
    IoMPropertyTemplate toggle = propertyOfType(IoMPropertyEditorTemplate::Toggle);
    EXPECT_EQ(toggle.defaultValue(), QVariant(false));
    IoMPropertyTemplate lines = propertyOfType(IoMPropertyEditorTemplate::MultiLineEdit);
    lines.editor.params<IoMMultipleLineEditParams>()->defaultValue = QStringLiteral("x");
    EXPECT_EQ(lines.defaultValue(), QVariant(QStringLiteral("x")));
    EXPECT_FALSE(propertyOfType(255).defaultValue().isValid());
    EXPECT_FALSE(propertyOfType(7).defaultValue().isValid());

    // The later of two templates of one name gives the default.
    IoModule module;
    IoMPropertyTemplate first = spin, second = spin;
    first.editor.params<IoMSpinboxParams>()->defaultValue = 1;
    second.editor.params<IoMSpinboxParams>()->defaultValue = 2;
    module.configuration().addInstanceProperty(first);
    module.configuration().addInstanceProperty(second);
    EXPECT_EQ(module.defaultInstancePropertyValues(), (IoMPropertyValues{{QStringLiteral("p"), QVariant(2)}}));
    EXPECT_TRUE(module.defaultModulePropertyValues().empty());
}

TEST(IoMPropertyEditorTemplate, SetTypeAndEquality)
{
    IoMPropertyEditorTemplate e;
    e.setType(IoMPropertyEditorTemplate::Spinbox);
    e.params<IoMSpinboxParams>()->max = 7;
    e.setType(IoMPropertyEditorTemplate::Spinbox);
    EXPECT_EQ(e.params<IoMSpinboxParams>()->max, 7);
    e.setType(IoMPropertyEditorTemplate::Toggle);
    e.setType(IoMPropertyEditorTemplate::Spinbox);
    EXPECT_EQ(e.params<IoMSpinboxParams>()->max, 255);
    e.setType(42);
    EXPECT_FALSE(e.hasParams());

    struct Case {
        const char* what;
        quint8 type;
        void (*change)(IoMPropertyEditorTemplate&);
        bool equal;
    };
    const Case cases[] = {
        {"spin box base", IoMPropertyEditorTemplate::Spinbox,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMSpinboxParams>()->base = 16; }, true},
        {"spin box step", IoMPropertyEditorTemplate::Spinbox,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMSpinboxParams>()->step = 2; }, false},
        {"double default", IoMPropertyEditorTemplate::DoubleSpinbox,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMDoubleSpinboxParams>()->defaultValue = 0.5; }, true},
        {"double NaN step", IoMPropertyEditorTemplate::DoubleSpinbox,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMDoubleSpinboxParams>()->step = std::nan(""); }, false},
        {"preselected bits", IoMPropertyEditorTemplate::MultiDropdown,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMMultipleDropdownParams>()->defaultBits.resize(1, true); }, false},
        {"lines before scroll bar", IoMPropertyEditorTemplate::MultiLineEdit,
         [](IoMPropertyEditorTemplate& t) { t.params<IoMMultipleLineEditParams>()->linesBeforeScrollBar = 9; }, false},
        {"other type", IoMPropertyEditorTemplate::LineEdit, [](IoMPropertyEditorTemplate& t) { t.setType(12); }, false},
        {"same unlisted type", 99, [](IoMPropertyEditorTemplate&) {}, true},
    };
    for (const Case& c : cases) {
        IoMPropertyEditorTemplate a;
        a.setType(c.type);
        IoMPropertyEditorTemplate b = a;
        c.change(b);
        EXPECT_EQ(a == b, c.equal) << c.what;
    }

    IoMPropertyTemplate p = propertyOfType(IoMPropertyEditorTemplate::Toggle);
    IoMPropertyTemplate q = p;
    q.variablesEnabled = !p.variablesEnabled;
    EXPECT_TRUE(p == q);
    q.aka = {QStringLiteral("old")};
    EXPECT_FALSE(p == q);
}

// ---- Lua script files

class LuaFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_lua = luaL_newstate();
        lua_pushinteger(m_lua, 42); // something already on the stack
    }
    void TearDown() override { lua_close(m_lua); }

    QString scrambled(const QString& name, const QByteArray& plain)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        BasicScrambledFile writer(&file);
        EXPECT_TRUE(writer.openForWriting());
        EXPECT_EQ(writer.write(plain), plain.size());
        writer.close();
        return path;
    }

    struct Result {
        bool ok;
        QByteArray bytes;
        QString message;
    };
    Result load(const QString& path, bool isScrambled)
    {
        Result r{false, QByteArray("stale"), QStringLiteral("untouched")};
        const int top = lua_gettop(m_lua);
        r.ok = loadIoModuleLuaFile(path, isScrambled, m_lua, r.bytes, r.message, QStringLiteral("init.lua"));
        EXPECT_EQ(lua_gettop(m_lua), top);
        return r;
    }

    TestSupport::TempDir m_dir;
    lua_State* m_lua = nullptr;
};

TEST_F(LuaFiles, NamesAndSuffixes)
{
    const QByteArray script = "local x = 1\nreturn x\n";
    const QString plain = m_dir.write(QStringLiteral("init.lua"), script);
    const QString packed = scrambled(QStringLiteral("init.lua.dat"), script);

    Result r = load(plain, false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, script);
    EXPECT_EQ(r.message, QStringLiteral("untouched"));

    r = load(packed, true);
    EXPECT_TRUE(r.ok);
    QFile stored(packed);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.bytes, stored.readAll()); // as stored, still scrambled
    EXPECT_NE(r.bytes, script);

    const struct {
        QString path;
        bool scrambled;
        const char* message;
    } refused[] = {
        {m_dir.write(QStringLiteral("my.init.lua"), script), false, "File must be in the .lua format"},
        {m_dir.write(QStringLiteral("init.LUA"), script), false, "File must be in the .lua format"},
        {plain, true, "File must be in the .lua format"},
        {packed, false, "File must be in the .lua format"},
        {m_dir.filePath(QStringLiteral("missing.txt")), false, "File could not be found"},
    };
    for (const auto& c : refused) {
        r = load(c.path, c.scrambled);
        EXPECT_FALSE(r.ok) << c.path.toStdString();
        EXPECT_TRUE(r.bytes.isEmpty());
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.path.toStdString();
    }

    // An empty script is an empty chunk.
    r = load(m_dir.write(QStringLiteral("empty/init.lua"), QByteArray()), false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.bytes.isEmpty());
}

TEST_F(LuaFiles, SyntaxErrorsAndPrecompiledChunks)
{
    for (bool isScrambled : {false, true}) {
        const QByteArray broken = "local = 3\n";
        const QString path = isScrambled ? scrambled(QStringLiteral("bad.lua.dat"), broken)
                                         : m_dir.write(QStringLiteral("bad.lua"), broken);
        const Result r = load(path, isScrambled);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.bytes.isEmpty());
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Failed to load init.lua: "))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("\"init.lua\"]:1: <name> expected"))) << r.message.toStdString();
    }

    // Bytecode is refused, plain or scrambled.
    ASSERT_EQ(luaL_loadstring(m_lua, "return 1"), LUA_OK);
    QByteArray bytecode;
    lua_dump(
        m_lua,
        [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<QByteArray*>(out)->append(static_cast<const char*>(p), qsizetype(n));
            return 0;
        },
        &bytecode, 0);
    lua_pop(m_lua, 1);
    for (bool isScrambled : {false, true}) {
        const QString path = isScrambled ? scrambled(QStringLiteral("compiled.lua.dat"), bytecode)
                                         : m_dir.write(QStringLiteral("compiled.lua"), bytecode);
        const Result r = load(path, isScrambled);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("binary"))) << r.message.toStdString();
    }

    // The chunk function itself leaves the compiled chunk on the stack.
    const int top = lua_gettop(m_lua);
    EXPECT_EQ(loadIoModuleLuaChunk(m_lua, "return 6 * 7", false, QStringLiteral("x")), LUA_OK);
    ASSERT_EQ(lua_pcall(m_lua, 0, 1, 0), LUA_OK);
    EXPECT_EQ(lua_tointeger(m_lua, -1), 42);
    lua_pop(m_lua, 1);
    EXPECT_EQ(lua_gettop(m_lua), top);
}

} // namespace
