#pragma once
// Pins the time zone or the locale for the lifetime of a scope, then puts back what was there.
// Tests run with TZ=UTC and LANG=C.UTF-8 unless they pin their own.

#include <QtCore/QLocale>
#include <QtCore/QByteArray>

#include <optional>

namespace TestSupport {

class ScopedTimeZone {
public:
    // An IANA name ("Europe/Zurich", "Australia/Sydney") or a POSIX rule text.
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

class ScopedLocale {
public:
    // A locale name such as "de_DE" or "en_US": sets Qt's default locale.
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};

} // namespace TestSupport
