#include "nimbet_core/MessageHandler.h"

#include "nimbet_core/Logging.h"

void LoggingMessageHandler::handleStringMessage(const QString& text)
{
    Logging::logText(m_priority, text.toLocal8Bit().constData(), true);
}

void LoggingMessageHandler::handleCaptionedMessage(const QString& caption, const QString& text)
{
    Logging::_gLog(m_priority, "[%s] %s", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}
