#include "io_modules/runtime/IoModuleRequire.h"

#include "io_modules/IoModuleLuaFile.h"
#include "script/LuaSandbox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <lua.hpp>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

QByteArray loadedKey(const QByteArray& environment)
{
    return environment + "_LOADED";
}

// Pushes the environment's loaded-modules cache, creating it when missing.
void pushLoadedCache(lua_State* L, const QByteArray& environment)
{
    const QByteArray key = loadedKey(environment);
    if (lua_getfield(L, LUA_REGISTRYINDEX, key.constData()) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, key.constData());
    }
}

// The file a candidate names inside the folder, or an empty text for a miss: the candidate is
// relative, has no ".." step, and once links are followed still lies inside the folder.
QString fileInside(const QString& folder, const QString& canonicalFolder, const QString& candidate)
{
    if (candidate.isEmpty() || QDir::isAbsolutePath(candidate) || candidate.startsWith(QLatin1Char('/'))
        || candidate.startsWith(QLatin1Char('\\')))
        return QString();
    const QStringList steps = QString(candidate).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (steps.contains(QStringLiteral("..")))
        return QString();
    const QString path = folder + QLatin1Char('/') + candidate;
    for (const QString& option : {path, path + QStringLiteral(".dat")}) {
        const QFileInfo info(option);
        if (!info.exists() || !info.isFile())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (canonical.startsWith(canonicalFolder + QLatin1Char('/')))
            return option;
    }
    return QString();
}

// The body of require; answers the result count, or -1 with the error text set. Raises Lua
// errors only where no C++ object of the caller is alive.
int requireBody(lua_State* L, QString& error)
{
    const QString name = QString::fromUtf8(lua_tostring(L, 1));
    const QString prefix = QStringLiteral("require \"%1\": ").arg(name);
    if (!lua_isstring(L, lua_upvalueindex(1)) || !lua_isstring(L, lua_upvalueindex(2))) {
        error = prefix + tr("Internal error: require cannot locate the IoM");
        return -1;
    }
    const QByteArray environment = lua_tostring(L, lua_upvalueindex(2));
    if (QUuid::fromString(QLatin1String(environment)).isNull()) {
        error = prefix + tr("Internal error: require could not locate the IoM sandbox");
        return -1;
    }
    const QString folder = QString::fromUtf8(lua_tostring(L, lua_upvalueindex(1)));
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) {
        error = prefix + tr("Internal error: require could not locate the IoM directory");
        return -1;
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();

    lua_settop(L, 1);
    lua_getglobal(L, environment.constData()); // 2: the sandbox environment
    pushLoadedCache(L, environment);           // 3: the cache
    lua_pushvalue(L, 1);
    lua_gettable(L, 3);
    if (lua_toboolean(L, -1))
        return 1;
    lua_pop(L, 1);

    if (lua_type(L, 2) != LUA_TTABLE || lua_getfield(L, 2, "package") != LUA_TTABLE
        || lua_getfield(L, -1, "path") != LUA_TSTRING) {
        error = prefix + tr("package.path not found or not a string, nothing to search");
        return -1;
    }
    const QString path = QString::fromLocal8Bit(lua_tostring(L, -1));
    lua_settop(L, 3);

    QString searched = name;
    if (searched.endsWith(QStringLiteral(".lua"), Qt::CaseInsensitive))
        searched.chop(4);
    searched.replace(QLatin1Char('.'), QLatin1Char('/'));
    QStringList misses;
    QString found;
    for (const QString& pattern : path.split(QLatin1Char(';'))) {
        const QString candidate = QString(pattern).replace(QLatin1Char('?'), searched);
        found = fileInside(folder, canonicalFolder, candidate);
        if (!found.isEmpty())
            break;
        misses << tr("no file %1").arg(candidate);
    }
    if (found.isEmpty()) {
        error = prefix + tr("Module not found: \r\n\t%1").arg(misses.join(QStringLiteral("\r\n\t")));
        return -1;
    }

    const QFileInfo info(found);
    const bool scrambled = info.suffix() == QStringLiteral("dat");
    QByteArray bytes;
    QString message;
    if (!loadIoModuleLuaFile(info.absoluteFilePath(), scrambled, L, bytes, message, info.fileName())) {
        error = prefix + tr("The module could not be compiled [%1]").arg(message);
        return -1;
    }
    if (loadIoModuleLuaChunk(L, bytes, scrambled, info.fileName()) != LUA_OK) {
        error = prefix + tr("Error while loading the module: [%1]").arg(luaMessage(L, -1));
        lua_pop(L, 1);
        return -1;
    }
    // The file reads and writes the environment of the script that required it.
    lua_pushvalue(L, 2);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        error = prefix + tr("Error while running compiled Lua code [%1]").arg(luaMessage(L, -1));
        lua_pop(L, 1);
        return -1;
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, 1);
    lua_insert(L, -2);
    lua_settable(L, 3);
    lua_pushvalue(L, 1);
    lua_gettable(L, 3);
    return 1;
}

int ioModuleRequire(lua_State* L)
{
    luaL_checkstring(L, 1);
    {
        QString error;
        const int results = requireBody(L, error);
        if (results >= 0)
            return results;
        const QByteArray text = error.toUtf8();
        lua_pushlstring(L, text.constData(), std::size_t(text.size()));
    }
    return lua_error(L);
}

} // namespace

void pushIoModuleRequire(lua_State* L, const QString& moduleFolder, const QUuid& environment)
{
    const QByteArray folder = moduleFolder.toUtf8();
    const QByteArray uuid = environment.toString(QUuid::WithBraces).toUtf8();
    lua_pushlstring(L, folder.constData(), std::size_t(folder.size()));
    lua_pushlstring(L, uuid.constData(), std::size_t(uuid.size()));
    lua_pushcclosure(L, &ioModuleRequire, 2);
}

QString ioModulePackagePath(const IoMPackage& package)
{
    QStringList templates{QStringLiteral("?"), QStringLiteral("?.lua")};
    for (const QString& source : package.sources) {
        const QString file = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = file.indexOf(QLatin1Char('.'));
        const QString suffix = dot >= 0 ? file.mid(dot) : QString();
        const QString pattern = file.isEmpty() ? source : QString(source).replace(file, QStringLiteral("?"));
        templates << pattern << pattern + suffix;
    }
    templates.removeDuplicates();
    std::sort(templates.begin(), templates.end());
    return templates.join(QLatin1Char(';'));
}

void pushIoModulePackageTable(lua_State* L, const IoMPackage& package, const QUuid& environment)
{
    lua_createtable(L, 0, 2);
    const QByteArray path = ioModulePackagePath(package).toLocal8Bit();
    lua_pushlstring(L, path.constData(), std::size_t(path.size()));
    lua_setfield(L, -2, "path");
    pushLoadedCache(L, environment.toString(QUuid::WithBraces).toUtf8());
    lua_setfield(L, -2, "loaded");
}
