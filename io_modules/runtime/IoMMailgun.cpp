#include "io_modules/runtime/IoMMailgun.h"

IoMMailgun::IoMMailgun(lua_State* L) : m_luaState(L), m_replyHandler(L) {}

IoMMailgun::~IoMMailgun() = default;

void IoMMailgun::sendMail(const QString&, const QString&, const QString&, const QString&, const LuaRef&) {}
