#include "object_models/ControllerApiVersion.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {
std::atomic<quint16> g_current{LatestControllerApiVersion};
}

quint16 currentControllerApiVersion()
{
    return g_current.load();
}

void setCurrentControllerApiVersion(quint16 version)
{
    g_current.store(version);
}

QString controllerApiVersionText(quint16 version)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("QObject", "Legacy"), QT_TRANSLATE_NOOP("QObject", "1.0"),
        QT_TRANSLATE_NOOP("QObject", "2.0"),    QT_TRANSLATE_NOOP("QObject", "3.0"),
        QT_TRANSLATE_NOOP("QObject", "4.0"),    QT_TRANSLATE_NOOP("QObject", "5.0"),
        QT_TRANSLATE_NOOP("QObject", "6.0"),    QT_TRANSLATE_NOOP("QObject", "7.0"),
        QT_TRANSLATE_NOOP("QObject", "8.0"),    QT_TRANSLATE_NOOP("QObject", "9.0"),
        QT_TRANSLATE_NOOP("QObject", "10.0"),   QT_TRANSLATE_NOOP("QObject", "11.0"),
        QT_TRANSLATE_NOOP("QObject", "12.0 (latest)"),
    };
    if (version >= std::size(texts))
        return QString();
    return QCoreApplication::translate("QObject", texts[version]);
}
