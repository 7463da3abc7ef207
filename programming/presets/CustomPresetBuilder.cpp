#include "programming/presets/CustomPresetBuilder.h"

#include "programming/presets/BuildWork.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/HsiColour.h"
#include "programming/ContentRecords.h"
#include "programming/TimelineFragment.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr const char* ColourType = "BrevixLua.colour";
constexpr const char* GradientType = "BrevixLua.gradient";
char builderKey; // the registry slot of the running builder

// Numbers cross as single-precision values.
float number(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f; }
int truncated(float v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -2147483648.0f, 2147483520.0f));
}
quint8 clampedByte(float v) { return quint8(std::clamp(truncated(v), 0, 255)); }
void pushNumber(lua_State* L, float v) { lua_pushnumber(L, lua_Number(v)); }

RGBData* pushColour(lua_State* L, const RGBData& colour)
{
    auto* c = static_cast<RGBData*>(lua_newuserdata(L, sizeof(RGBData)));
    *c = colour;
    luaL_setmetatable(L, ColourType);
    return c;
}
RGBData newColour(quint8 r, quint8 g, quint8 b) { return RGBData(r, g, b, 255, RGBData::CompleteColour); }

ColourGradient** gradientSlot(lua_State* L, int index) { return static_cast<ColourGradient**>(luaL_testudata(L, index, GradientType)); }
void pushGradient(lua_State* L, const ColourGradient& gradient)
{
    auto** slot = static_cast<ColourGradient**>(lua_newuserdata(L, sizeof(ColourGradient*)));
    *slot = nullptr;
    luaL_setmetatable(L, GradientType);
    *slot = new ColourGradient(gradient);
}
ColourGradient& checkGradient(lua_State* L, int index)
{
    ColourGradient** slot = gradientSlot(L, index);
    luaL_argcheck(L, slot && *slot, index, "'gradient' expected");
    return **slot;
}
RGBData& checkColour(lua_State* L, int index)
{
    auto* c = static_cast<RGBData*>(luaL_testudata(L, index, ColourType));
    luaL_argcheck(L, c != nullptr, index, "'colour' expected");
    return *c;
}
quint16 position(float p) { return quint16(std::clamp(p, 0.0f, 1.0f) * 65535.0f); }

// ---- colour

int colourNew(lua_State* L)
{
    const int n = lua_gettop(L);
    // The last three arguments; each truncated and kept to its low 8 bits.
    const auto byte = [&](int k) { return quint8(truncated(n >= k ? number(L, n - 3 + k) : 0.0f) & 0xFF); };
    pushColour(L, newColour(byte(1), byte(2), byte(3)));
    return 1;
}

int colourInterpolate(lua_State* L)
{
    const RGBData a = checkColour(L, 1);
    const RGBData b = checkColour(L, 2);
    const float f = number(L, 3);
    const auto mix = [f](quint8 x, quint8 y) {
        return quint8(std::clamp(truncated((float(y) - float(x)) * f + float(x)), 0, 255));
    };
    pushColour(L, newColour(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)));
    return 1;
}

int colourIndex(lua_State* L)
{
    const RGBData& c = checkColour(L, 1);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "red") == 0)
        pushNumber(L, c.red);
    else if (std::strcmp(key, "green") == 0)
        pushNumber(L, c.green);
    else if (std::strcmp(key, "blue") == 0)
        pushNumber(L, c.blue);
    else
        return luaL_error(L, "'%s' is not a property of 'colour'", key);
    return 1;
}

int colourNewIndex(lua_State* L)
{
    RGBData& c = checkColour(L, 1);
    const char* key = luaL_checkstring(L, 2);
    const quint8 v = clampedByte(number(L, 3));
    if (std::strcmp(key, "red") == 0) {
        c.red = v;
        c.setFlags(c.flags() | RGBData::HasRed);
    } else if (std::strcmp(key, "green") == 0) {
        c.green = v;
        c.setFlags(c.flags() | RGBData::HasGreen);
    } else if (std::strcmp(key, "blue") == 0) {
        c.blue = v;
        c.setFlags(c.flags() | RGBData::HasBlue);
    } else {
        return luaL_error(L, "'%s' is not a property of 'colour'", key);
    }
    return 0;
}

// ---- gradient

int gradientNew(lua_State* L)
{
    const RGBData first = checkColour(L, 1);
    const RGBData last = checkColour(L, 2);
    pushGradient(L, ColourGradient());
    ColourGradient& g = checkGradient(L, -1);
    g.addPoint(0, first);
    g.addPoint(65535, last);
    return 1;
}

int gradientAddPoint(lua_State* L)
{
    ColourGradient& g = checkGradient(L, 1);
    g.addPoint(position(number(L, 2)), checkColour(L, 3));
    return 0;
}

int gradientLookup(lua_State* L)
{
    const RGBData c = checkGradient(L, 1).colourAt(position(number(L, 2)));
    pushColour(L, newColour(c.red, c.green, c.blue));
    return 1;
}

int gradientGc(lua_State* L)
{
    if (ColourGradient** slot = gradientSlot(L, 1)) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// ---- global functions

int dist(lua_State* L)
{
    const float dx = number(L, 3) - number(L, 1);
    const float dy = number(L, 4) - number(L, 2);
    lua_pushnumber(L, lua_Number(float(std::sqrt(double(dx) * dx + double(dy) * dy))));
    return 1;
}

int distFromCenter(lua_State* L)
{
    lua_getglobal(L, "width");
    lua_getglobal(L, "height");
    const float cx = float(quint32(std::max(truncated(number(L, -2)), 0)) / 2);
    const float cy = float(quint32(std::max(truncated(number(L, -1)), 0)) / 2);
    lua_pop(L, 2);
    const float dx = number(L, 1) + 0.5f - cx;
    const float dy = number(L, 2) + 0.5f - cy;
    lua_pushnumber(L, lua_Number(float(std::sqrt(double(dx) * dx + double(dy) * dy))));
    return 1;
}

int rgbToHsiLua(lua_State* L)
{
    unsigned h = 0, s = 0, i = 0;
    rgbToHsi(unsigned(std::max(truncated(number(L, 1)), 0)), unsigned(std::max(truncated(number(L, 2)), 0)),
             unsigned(std::max(truncated(number(L, 3)), 0)), h, s, i);
    pushNumber(L, float(h) * 6.2831855f / 65536.0f);
    pushNumber(L, float(s) / 65536.0f);
    pushNumber(L, float(i) / 65536.0f);
    return 3;
}

int hsiToRgbLua(lua_State* L)
{
    const auto scaled = [](float v) { return unsigned(std::max(truncated(v), 0)); };
    unsigned r = 0, g = 0, b = 0;
    hsiToRgb(scaled(number(L, 1) * 65536.0f / 6.2831855f), scaled(number(L, 2) * 65536.0f),
             scaled(number(L, 3) * 65536.0f), r, g, b);
    pushNumber(L, float(r));
    pushNumber(L, float(g));
    pushNumber(L, float(b));
    return 3;
}

int print(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n > 0)
        if (CustomPresetBuilder* builder = CustomPresetBuilder::of(L))
            builder->report(QString::fromUtf8(luaL_tolstring(L, n, nullptr)));
    return 0;
}

// property(name, type, default and its limits). Lua raises its errors with a long jump, which
// would skip the destructors of this function's objects: the checks write the message, and the
// error is raised once they are gone.
bool declareOrFind(lua_State* L, char* error, std::size_t size)
{
    const auto fail = [&](const char* format, const char* name) {
        std::snprintf(error, size, format, name);
        return false;
    };
    const int n = lua_gettop(L);
    std::size_t length = 0;
    const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    if (text == nullptr || length == 0)
        return fail("%sProperty names must not be empty", "");
    const QByteArray utf8(text, qsizetype(length));
    const QString name = QString::fromUtf8(utf8);
    const char* nm = utf8.constData();
    if (name.contains(QLatin1Char(' ')))
        return fail("Property names must not contain spaces: '%s'", nm);
    const int type = truncated(number(L, 2));
    CustomPresetBuilder* builder = CustomPresetBuilder::of(L);
    if (builder == nullptr)
        return fail("%sInternal error - failed to get properties", "");
    CustomPreset::Properties& properties = builder->editableProperties();
    const auto found = properties.find(name);

    CustomPreset::Property record;
    if (builder->declaring()) {
        if (found != properties.end())
            return fail("Duplicate property name found: %s", nm);
        const auto isNumber = [&](int index) { return lua_type(L, index) == LUA_TNUMBER; };
        record.kind = type;
        switch (type) {
        case CustomPreset::Boolean:
            if (lua_type(L, 3) != LUA_TBOOLEAN)
                return fail("Default value for property %s is wrong type", nm);
            record.boolValue = lua_toboolean(L, 3) != 0;
            break;
        case CustomPreset::Integer:
            if (n <= 2)
                return fail("Missing default for property %s", nm);
            if (!isNumber(3))
                return fail("Default value for property %s is wrong type, expected number", nm);
            record.intValue = truncated(number(L, 3));
            if (n >= 4 && !isNumber(4))
                return fail("Minimum value for property %s is wrong type, expected number", nm);
            if (n >= 4)
                record.intMinimum = truncated(number(L, 4));
            if (n >= 5 && !isNumber(5))
                return fail("Maximum value for property %s is wrong type, expected number", nm);
            if (n >= 5)
                record.intMaximum = truncated(number(L, 5));
            if (n >= 6 && !isNumber(6))
                return fail("Step value for property %s is wrong type, expected number", nm);
            if (n >= 6)
                record.intStep = truncated(number(L, 6));
            if (record.intValue < record.intMinimum)
                return fail("Default value for property %s is less than minimum", nm);
            if (record.intValue > record.intMaximum)
                return fail("Default value for property %s is greater than maximum", nm);
            break;
        case CustomPreset::Float:
            if (n <= 2)
                return fail("Missing default for property %s", nm);
            if (!isNumber(3))
                return fail("Default value for property %s is wrong type, expected number", nm);
            record.floatValue = number(L, 3);
            if (n >= 4 && !isNumber(4))
                return fail("Minimum value for property %s is wrong type, expected number", nm);
            if (n >= 4)
                record.floatMinimum = number(L, 4);
            if (n >= 5 && !isNumber(5))
                return fail("Maximum value for property %s is wrong type, expected number", nm);
            if (n >= 5)
                record.floatMaximum = number(L, 5);
            if (n >= 6) {
                if (!isNumber(6))
                    return fail("Resolution value for property %s is wrong type, expected number", nm);
                if (number(L, 6) < 0)
                    return fail("Resolution value for property %s must be not be negative", nm);
                record.floatResolution = quint8(std::min(truncated(number(L, 6)), 255));
            }
            if (record.floatValue < record.floatMinimum)
                return fail("Default value for property %s is less than minimum", nm);
            if (record.floatValue > record.floatMaximum)
                return fail("Default value for property %s is greater than maximum", nm);
            break;
        case CustomPreset::Colour:
            if (n <= 2)
                return fail("Missing default for property %s", nm);
            if (n != 5 || !isNumber(3) || !isNumber(4) || !isNumber(5))
                return fail("Default value for property %s should be 3 numbers (red, green, blue)", nm);
            record.red = clampedByte(number(L, 3));
            record.green = clampedByte(number(L, 4));
            record.blue = clampedByte(number(L, 5));
            break;
        case CustomPreset::Gradient:
            if (n <= 2)
                return fail("Missing default for property %s", nm);
            if ((n - 2) % 4 != 0)
                return fail("Default value for property %s is malformed", nm);
            for (int k = 3; k + 3 <= n; k += 4) {
                for (int j = k; j < k + 4; ++j)
                    if (!isNumber(j))
                        return fail("Default value for property %s is malformed", nm);
                record.gradient.addPoint(position(number(L, k)), RGBData(clampedByte(number(L, k + 1)),
                                                                           clampedByte(number(L, k + 2)),
                                                                           clampedByte(number(L, k + 3))));
            }
            break;
        default:
            return fail("Invalid type for property '%s'", nm);
        }
        record.order = quint16(std::min<std::size_t>(properties.size(), 65535));
        properties[name] = record;
    } else {
        if (found == properties.end())
            return fail("Missing value for property %s", nm);
        record = found->second;
    }

    lua_settop(L, 0);
    switch (record.kind) {
    case CustomPreset::Boolean:
        lua_pushboolean(L, record.boolValue);
        break;
    case CustomPreset::Integer:
        pushNumber(L, float(record.intValue));
        break;
    case CustomPreset::Float:
        pushNumber(L, float(record.floatValue));
        break;
    case CustomPreset::Colour:
        pushColour(L, newColour(record.red, record.green, record.blue));
        break;
    case CustomPreset::Gradient:
        pushGradient(L, record.gradient);
        break;
    default:
        return fail("Property %s has an unknown type", nm);
    }
    lua_setglobal(L, nm);
    return true;
}

int property(lua_State* L)
{
    char error[512];
    if (!declareOrFind(L, error, sizeof error))
        return luaL_error(L, "%s", error);
    return 0;
}

// The builder's libraries on top of the sandbox's, and the sandbox's own access taken away:
// presets have no use for files, modules or the sandbox's helpers.
int openPresetApi(lua_State* L)
{
    for (const char* name : {"io", "os", "package", "require", "debug", "sudo", "loadfile", "dofile", "coroutine"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    luaL_newmetatable(L, ColourType);
    lua_pushcfunction(L, colourIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, colourNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);
    luaL_newmetatable(L, GradientType);
    lua_newtable(L);
    lua_pushcfunction(L, gradientAddPoint);
    lua_setfield(L, -2, "add_point");
    lua_pushcfunction(L, gradientLookup);
    lua_setfield(L, -2, "lookup");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, gradientGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    lua_newtable(L);
    lua_pushcfunction(L, colourNew);
    lua_setfield(L, -2, "new");
    lua_pushcfunction(L, colourInterpolate);
    lua_setfield(L, -2, "interpolate");
    lua_setglobal(L, "colour");
    lua_newtable(L);
    lua_pushcfunction(L, gradientNew);
    lua_setfield(L, -2, "new");
    lua_setglobal(L, "gradient");

    const std::pair<const char*, int> constants[] = {
        {"BOOLEAN", 0}, {"INTEGER", 1}, {"FLOAT", 2}, {"COLOUR", 3}, {"GRADIENT", 4}};
    for (const auto& [name, value] : constants) {
        pushNumber(L, float(value));
        lua_setglobal(L, name);
    }
    const std::pair<const char*, lua_CFunction> functions[] = {
        {"property", property},       {"dist", dist},           {"dist_from_center", distFromCenter},
        {"rgb_to_hsi", rgbToHsiLua}, {"hsi_to_rgb", hsiToRgbLua}, {"print", print}};
    for (const auto& [name, function] : functions) {
        lua_pushcfunction(L, function);
        lua_setglobal(L, name);
    }
    return 0;
}

// A fresh sandbox state with the script libraries and the preset API.
bool openState(LuaSandbox& sandbox, QString& message)
{
    if (!sandbox.create() || !openScriptLibraries(sandbox.state(), &message)) {
        message = QStringLiteral("Failed to create execution context");
        return false;
    }
    lua_State* L = sandbox.state();
    lua_pushcfunction(L, openPresetApi);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        message = QStringLiteral("Failed to create execution context");
        lua_settop(L, 0);
        return false;
    }
    return true;
}

} // namespace

CustomPresetBuilder::CustomPresetBuilder(const QString& source, Messages messages)
    : m_source(source)
    , m_messages(std::move(messages))
{
}

CustomPresetBuilder::CustomPresetBuilder(const QString& source, const CustomPreset::Properties& values, Messages messages)
    : m_source(source)
    , m_properties(values)
    , m_messages(std::move(messages))
{
}

CustomPresetBuilder::~CustomPresetBuilder()
{
    // The debugger must not find a closed state in its registry.
    if (m_debugging.detach && m_sandbox.state() != nullptr)
        m_debugging.detach(m_sandbox.state());
}

void CustomPresetBuilder::startRun()
{
    m_sandbox.startRun();
    if (m_debugging.attach && m_sandbox.state() != nullptr)
        m_debugging.attach(m_sandbox.state());
}

CustomPresetBuilder* CustomPresetBuilder::of(lua_State* state)
{
    lua_rawgetp(state, LUA_REGISTRYINDEX, &builderKey);
    auto* builder = static_cast<CustomPresetBuilder*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return builder;
}

void CustomPresetBuilder::report(const QString& message) const
{
    if (m_messages)
        m_messages(message);
}

bool CustomPresetBuilder::stopped() const
{
    // The sandbox's budget, once spent, raises its stop at every instruction.
    lua_State* L = m_sandbox.state();
    return L != nullptr && lua_gethookmask(L) != 0 && lua_gethookcount(L) == 1;
}

bool CustomPresetBuilder::initialise(qint32 frames, qint32 width, qint32 height, bool declaring)
{
    if (m_source.isEmpty() || m_initialised)
        return false;
    m_initialised = true;
    QString message;
    if (!openState(m_sandbox, message)) {
        report(message);
        return false;
    }
    lua_State* L = m_sandbox.state();
    if (m_debugging.attach)
        m_debugging.attach(L);
    lua_pushlightuserdata(L, this);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &builderKey);
    pushNumber(L, float(width));
    lua_setglobal(L, "width");
    pushNumber(L, float(height));
    lua_setglobal(L, "height");
    pushNumber(L, float(frames));
    lua_setglobal(L, "frames");

    // Always the source text, never stored bytecode.
    const QByteArray source = m_source.toUtf8();
    if (luaL_loadbufferx(L, source.constData(), std::size_t(source.size()), "script", "t") != LUA_OK) {
        lua_settop(L, 0);
        report(QStringLiteral("Load error"));
        return false;
    }
    m_declaring = declaring;
    // The sandbox's own protected call would re-arm the budget over the debugger's hook.
    startRun();
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        message = luaMessage(L, -1);
        lua_settop(L, 0);
        report(message);
        return false;
    }
    lua_settop(L, 0);
    lua_getglobal(L, "pixel");
    const bool hasPixel = lua_isfunction(L, -1);
    lua_settop(L, 0);
    if (!hasPixel) {
        report(QStringLiteral("No pixel function"));
        return false;
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    startRun();
    return true;
}

bool CustomPresetBuilder::pixel(qint32 frame, qint32 x, qint32 y, int& red, int& green, int& blue)
{
    red = green = blue = 0;
    lua_State* L = m_sandbox.state();
    if (L == nullptr || !m_initialised)
        return false;
    lua_settop(L, 0);
    lua_getglobal(L, "pixel");
    pushNumber(L, float(frame));
    pushNumber(L, float(x));
    pushNumber(L, float(y));
    // One budget for all calls since the last startRun: an endless `pixel` ends its frame.
    if (lua_pcall(L, 3, 3, 0) != LUA_OK) {
        report(luaMessage(L, -1));
        lua_settop(L, 0);
        return false;
    }
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        if (const auto* c = static_cast<const RGBData*>(luaL_testudata(L, 1, ColourType))) {
            red = c->red;
            green = c->green;
            blue = c->blue;
        }
    } else {
        const auto channel = [&](int index) {
            const float v = number(L, index);
            return v < 1.0f ? 0 : v >= 255.0f ? 255 : truncated(v);
        };
        red = channel(1);
        green = channel(2);
        blue = channel(3);
    }
    lua_settop(L, 0);
    return true;
}

void CustomPresetBuilder::redeclare()
{
    m_properties.clear();
    if (!initialise(0, 0, 0, true))
        m_properties.clear();
}

bool CustomPresetBuilder::renderImage(qint32 frame, qint32 frames, QImage& image)
{
    if (!initialise(frames, image.width(), image.height(), false))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        startRun();
        for (int x = 0; x < image.width(); ++x) {
            int r = 0, g = 0, b = 0;
            pixel(frame, x, y, r, g, b);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return true;
}

bool CustomPresetBuilder::compile(const QString& source, QByteArray& chunk, CustomPreset::Properties& properties)
{
    chunk.clear();
    properties.clear();
    LuaSandbox sandbox;
    QString message;
    if (!openState(sandbox, message))
        return false;
    if (sandbox.compile(source.toUtf8(), QByteArrayLiteral("script"), chunk, message) != LUA_OK) {
        chunk.clear();
        return false;
    }
    CustomPresetBuilder declarations(source);
    if (declarations.initialise(0, 0, 0, true))
        properties = declarations.m_properties;
    return true;
}

qint32 CustomPresetBuilder::frameCount(bool usePeriod, quint32 periodOrCount, qint32 durationMs)
{
    const qint64 ticks = usePeriod ? qint64(periodOrCount / 10)
                                   : qint64(std::max(durationMs, 0) / 10) / qint64(std::max<quint32>(periodOrCount, 1));
    return qint32(std::min<qint64>(ticks * 30 / 100, 0x7FFFFFFF));
}

int CustomPresetBuilder::rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const Script2DParameters* p = fragment.getTimelineEl().parameters.record<Script2DParameters>();
    if (p == nullptr)
        return -1;
    QString source;
    {
        const Archive::ConstObjectPtr<CustomPreset> preset(Archive::getObject(CustomPreset::ArrayId, p->customPreset));
        if (!preset)
            return -1;
        source = preset->source;
    }
    const std::optional<FrameArrayDestination> target = frameArrayDestinationOf(fragment);
    if (!target)
        return -1;
    const qint32 frames = frameCount(p->loop.byPeriod, p->loop.periodOrCount, fragment.end() - fragment.start());
    FrameArrayRgbWriter writer;
    const int result = writer.open(target->number, TimelineBuilder::frameArrayFolder(), target->id, target->map, frames);
    if (result != FrameArrayRgbWriter::Created)
        return result;
    CustomPresetBuilder builder(source, p->properties);
    if (!builder.initialise(frames, target->size.width(), target->size.height(), false)) {
        writer.close();
        return -1;
    }
    const auto cancelled = [&cancel] { return cancel && cancel->load(); };
    bool finished = true;
    for (qint32 f = 0; f < frames && finished; ++f) {
        // Each frame has its instruction budget; a script that spends it fails the job.
        builder.startRun();
        for (std::size_t j = 0; j < target->map.size(); ++j) {
            if (cancelled() || builder.stopped()) {
                finished = false;
                break;
            }
            int r = 0, g = 0, b = 0;
            builder.pixel(f, target->map[j].column, target->map[j].row, r, g, b);
            writer.writePixel(quint32(j), quint32(f), quint8(255 - r), quint8(255 - g), quint8(255 - b));
        }
    }
    if (finished && !cancelled())
        writer.complete();
    writer.close();
    return builder.stopped() ? -1 : result;
}

void CustomPresetBuilder::registerBuilders()
{
    FrameArrayBuilders::registerBuilder(
        206, [](const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32) {
            return CpuPresets::builderResult(rebuildFrameArray(fragment, cancel));
        });
}
