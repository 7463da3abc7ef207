#include "io_modules/IoModuleLuaFile.h"

#include "nimbet_core/ScrambledFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <lua.hpp>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("IoModuleLuaFile", text);
}

// Hands Lua the unscrambled script in small pieces; each piece stays alive until the next call.
struct ScrambledReader {
    BasicScrambledFile* file;
    QByteArray piece;
};

const char* readScrambled(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<ScrambledReader*>(data);
    reader->piece = reader->file->read(16);
    *size = size_t(reader->piece.size());
    return reader->piece.isEmpty() ? nullptr : reader->piece.constData();
}

} // namespace

int loadIoModuleLuaChunk(lua_State* lua, const QByteArray& bytes, bool scrambled, const QString& chunkName)
{
    const QByteArray name = chunkName.toUtf8();
    if (!scrambled)
        return luaL_loadbufferx(lua, bytes.constData(), size_t(bytes.size()), name.constData(), "t");
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    BasicScrambledFile file(&buffer);
    if (!file.openForReading()) {
        lua_pushstring(lua, "the script could not be read");
        return LUA_ERRFILE;
    }
    ScrambledReader reader{&file, {}};
    const int status = lua_load(lua, readScrambled, &reader, name.constData(), "t");
    file.close();
    return status;
}

bool loadIoModuleLuaFile(const QString& path, bool scrambled, lua_State* lua, QByteArray& bytes, QString& message,
                         const QString& chunkName)
{
    bytes.clear();
    const QFileInfo info(path);
    const QString expected = scrambled ? QStringLiteral("lua.dat") : QStringLiteral("lua");
    if (!info.exists()) {
        message = tr("File could not be found");
        return false;
    }
    if (info.completeSuffix() != expected) {
        message = tr("File must be in the .lua format");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = tr("File could not be opened");
        return false;
    }
    QByteArray content = file.readAll();
    const int status = loadIoModuleLuaChunk(lua, content, scrambled, chunkName);
    if (status != LUA_OK) {
        const char* error = lua_tostring(lua, -1);
        message = tr("Failed to load %1: %2").arg(chunkName, error ? QString::fromUtf8(error) : QString());
    } else {
        bytes = std::move(content);
    }
    lua_pop(lua, 1);
    return status == LUA_OK;
}
