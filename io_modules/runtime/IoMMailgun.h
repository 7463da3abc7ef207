#pragma once
// The mail object of IO module scripts ("Mailgun"). This system holds no e-mail client:
// "send_mail" accepts its arguments and sends nothing, and the reply handler is kept but never
// called. The domain and key a script passes to "new" are read and dropped, never kept or
// logged. Lives on the "IoM Thread"; Lua owns it.

#include "io_modules/runtime/LuaRef.h"

#include <QtCore/QObject>
#include <QtCore/QString>

struct lua_State;

class IoMMailgun : public QObject {
public:
    explicit IoMMailgun(lua_State* L);
    ~IoMMailgun() override;

    LuaRef getReplyHandler() const { return m_replyHandler; }
    void setReplyHandler(LuaRef handler) { m_replyHandler = std::move(handler); }
    void sendMail(const QString& from, const QString& to, const QString& subject, const QString& text,
                  const LuaRef& options);

private:
    lua_State* m_luaState;
    LuaRef m_replyHandler;
};
