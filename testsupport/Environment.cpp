#include "testsupport/Environment.h"

#include <cstdlib>
#include <ctime>

namespace TestSupport {

ScopedTimeZone::ScopedTimeZone(const char* tz)
{
    if (const char* old = std::getenv("TZ"))
        m_previous = QByteArray(old);
    ::setenv("TZ", tz, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        ::setenv("TZ", m_previous->constData(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

ScopedLocale::ScopedLocale(const char* name)
    : m_previous(QLocale())
{
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
}

ScopedLocale::~ScopedLocale()
{
    QLocale::setDefault(m_previous);
}

} // namespace TestSupport
