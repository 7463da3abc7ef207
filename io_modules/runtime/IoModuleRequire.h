#pragma once
// The `require` and `package` entries of an IO module's sandbox environment: `require` finds a
// further Lua file of the module in the module's folder through the templates of
// `package.path`, compiles it (plain or scrambled, text only), runs it in the same environment
// and caches its value per environment; `package` holds the templates made from the package's
// source files and that cache.
//
// `require` never reads outside the module folder: absolute templates, names that turn into
// absolute paths, ".." and links that lead out of the folder are misses.

#include "io_modules/IoModule.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

struct lua_State;

// Pushes the require closure of the environment (module folder and environment UUID as upvalues).
void pushIoModuleRequire(lua_State* L, const QString& moduleFolder, const QUuid& environment);
// Pushes a new package table {path, loaded} for the package's sources; creates the
// environment's loaded-modules cache in the registry when it has none.
void pushIoModulePackageTable(lua_State* L, const IoMPackage& package, const QUuid& environment);
// The search templates of the package, sorted, joined with ";".
QString ioModulePackagePath(const IoMPackage& package);
