#include "io/LogMessage.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <cstdarg>

namespace {
constexpr quint16 LatestApiVersion = 12;
std::atomic<quint16> g_apiVersion{LatestApiVersion};
} // namespace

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

quint16 apiVersion()
{
    return g_apiVersion.load();
}

void setApiVersion(quint16 version)
{
    g_apiVersion.store(version);
}

QString apiVersionName(int version)
{
    if (version == 0)
        return QCoreApplication::translate("ApiVersion", "Legacy");
    if (version > 0 && version < LatestApiVersion)
        return QStringLiteral("%1.0").arg(version);
    if (version == LatestApiVersion)
        return QCoreApplication::translate("ApiVersion", "%1.0 (latest)").arg(version);
    return {};
}
