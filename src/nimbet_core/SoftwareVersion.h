#pragma once
// A release of one of the suite's programs: major, minor and patch numbers and a build tag
// whose top two bits name the kind of build (release, release candidate, beta, debug) and whose
// low six bits count builds of that kind. Pre-release builds sort below the release they lead to.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstdint>
#include <string>

class SoftwareVersion {
public:
    enum BuildType : uint8_t {
        Release = 0x00,
        ReleaseCandidate = 0x40,
        Beta = 0x80,
        DebugBuild = 0xC0,
    };
    static constexpr uint8_t BuildTypeMask = 0xC0;
    static constexpr uint8_t BuildNumberMask = 0x3F;

    constexpr SoftwareVersion() = default;
    constexpr SoftwareVersion(uint8_t major, uint8_t minor, uint8_t patch, uint8_t tag = 0)
        : m_major(major), m_minor(minor), m_patch(patch), m_tag(tag) {}

    uint8_t major() const { return m_major; }
    uint8_t minor() const { return m_minor; }
    uint8_t patch() const { return m_patch; }
    uint8_t tag() const { return m_tag; }
    BuildType buildType() const { return BuildType(m_tag & BuildTypeMask); }
    uint8_t buildNumber() const { return m_tag & BuildNumberMask; }

    // The version of the running program, taken from the build.
    static SoftwareVersion currentVersion();

    // "2.16.5", "2.16.5 RC2" (blank separator) or "2.16.5.RC2" (dotSeparator).
    std::string toStdString(bool dotSeparator = false) const;
    QString toString(bool dotSeparator = false) const;
    // Pattern form: M m p n numbers, T t long and short build type, B b type and number,
    // %x the character x, <...> a group kept only when something in it is non-zero.
    QString toString(const QString& pattern) const;

    static QString buildTypeString(BuildType type, bool longForm);
    // Text that does not match gives 0.0.0. A build number that does not fit its six bits
    // gives 0.0.0 as well (it would otherwise change the build type).
    static SoftwareVersion fromString(const QString& text);

    static QByteArray byteArrayFromVersion(const SoftwareVersion& version);
    static SoftwareVersion versionFromByteArray(const QByteArray& bytes);

    friend bool operator==(const SoftwareVersion& a, const SoftwareVersion& b)
    {
        return a.m_major == b.m_major && a.m_minor == b.m_minor && a.m_patch == b.m_patch && a.m_tag == b.m_tag;
    }
    friend bool operator!=(const SoftwareVersion& a, const SoftwareVersion& b) { return !(a == b); }
    friend bool operator<(const SoftwareVersion& a, const SoftwareVersion& b);
    friend bool operator>(const SoftwareVersion& a, const SoftwareVersion& b) { return b < a; }
    friend bool operator<=(const SoftwareVersion& a, const SoftwareVersion& b) { return !(b < a); }
    friend bool operator>=(const SoftwareVersion& a, const SoftwareVersion& b) { return !(a < b); }

private:
    uint8_t m_major = 0;
    uint8_t m_minor = 0;
    uint8_t m_patch = 0;
    uint8_t m_tag = 0;
};

Q_DECLARE_METATYPE(SoftwareVersion)
