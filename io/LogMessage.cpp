#include "io/LogMessage.h"

#include "nimbet_core/Logging.h"

#include <cstdarg>

void logMessage(int category, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Logging::_gLog(unsigned(130 + 8 * category + level), format, args);
    va_end(args);
}

QByteArray escapePercent(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace("%", "%%");
    return utf8;
}
