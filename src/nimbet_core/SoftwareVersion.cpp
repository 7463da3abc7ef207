#include "nimbet_core/SoftwareVersion.h"

#include "nimbet_core/BuildValues.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>

namespace {

// Registers the type with the meta-type system (with its comparisons) before main runs.
const int kMetaTypeId = qRegisterMetaType<SoftwareVersion>("SoftwareVersion");

// A decimal capture as an unsigned 32-bit number; absent or out-of-range text gives 0.
quint32 captureNumber(const QString& text, bool* fits = nullptr)
{
    bool ok = false;
    const quint32 value = text.isEmpty() ? 0u : text.toUInt(&ok, 10);
    if (fits)
        *fits = text.isEmpty() || ok;
    return ok ? value : 0u;
}

} // namespace

SoftwareVersion SoftwareVersion::currentVersion()
{
    static const SoftwareVersion version = fromString(QString::fromLatin1(BuildValues::versionText()));
    return version;
}

std::string SoftwareVersion::toStdString(bool dotSeparator) const
{
    std::string text = std::to_string(m_major) + "." + std::to_string(m_minor) + "." + std::to_string(m_patch);
    if (m_tag >= 0x40) {
        text += dotSeparator ? "." : " ";
        text += buildTypeString(buildType(), true).toStdString();
        text += std::to_string(buildNumber());
    }
    return text;
}

QString SoftwareVersion::toString(bool dotSeparator) const
{
    return QString::fromUtf8(toStdString(dotSeparator));
}

QString SoftwareVersion::toString(const QString& pattern) const
{
    QString result;
    QString group;
    bool escape = false;
    bool inGroup = false;
    bool groupHasContent = false;
    for (const QChar c : pattern) {
        QString& target = inGroup ? group : result;
        if (escape) {
            target += c;
            escape = false;
            continue;
        }
        const auto appendNumber = [&](unsigned value) {
            target += QString::number(value);
            if (value != 0)
                groupHasContent = true;
        };
        switch (c.unicode()) {
        case '%':
            escape = true;
            break;
        case '<':
            if (inGroup) {
                target += c;
            } else {
                inGroup = true;
                group.clear();
                groupHasContent = false;
            }
            break;
        case '>':
            if (inGroup) {
                if (groupHasContent)
                    result += group;
                group.clear();
                inGroup = false;
            } else {
                target += c;
            }
            break;
        case 'M': appendNumber(m_major); break;
        case 'm': appendNumber(m_minor); break;
        case 'p': appendNumber(m_patch); break;
        case 'n': appendNumber(buildNumber()); break;
        case 'T':
        case 't':
        case 'B':
        case 'b':
            if (m_tag >= 0x40) {
                const bool longForm = c == u'T' || c == u'B';
                target += buildTypeString(buildType(), longForm);
                if (c == u'B' || c == u'b')
                    target += QString::number(buildNumber());
                groupHasContent = true;
            }
            break;
        default:
            target += c;
            break;
        }
    }
    return result;
}

QString SoftwareVersion::buildTypeString(BuildType type, bool longForm)
{
    switch (uint8_t(type)) {
    case ReleaseCandidate: return QStringLiteral("RC");
    case Beta: return longForm ? QStringLiteral("BETA") : QStringLiteral("B");
    case DebugBuild: return longForm ? QStringLiteral("DEBUG") : QStringLiteral("D");
    default: return QString();
    }
}

SoftwareVersion SoftwareVersion::fromString(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A(\\d+)\\.(\\d+)(?:\\.(\\d+))?(?:[ \\.](RC|BETA|DEBUG)(\\d+))?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return SoftwareVersion();
    uint8_t kind = 0;
    const QString suffix = match.captured(4);
    if (suffix == QLatin1String("RC"))
        kind = ReleaseCandidate;
    else if (suffix == QLatin1String("BETA"))
        kind = Beta;
    else if (suffix == QLatin1String("DEBUG"))
        kind = DebugBuild;
    bool numberFits = true;
    const quint32 number = captureNumber(match.captured(5), &numberFits);
    // Six bits hold the build number; a larger one would turn into another build type.
    if (!numberFits || number > BuildNumberMask)
        return SoftwareVersion();
    return SoftwareVersion(uint8_t(captureNumber(match.captured(1))), uint8_t(captureNumber(match.captured(2))),
                           uint8_t(captureNumber(match.captured(3))), uint8_t(kind | number));
}

QByteArray SoftwareVersion::byteArrayFromVersion(const SoftwareVersion& version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint8(version.m_major) << qint8(version.m_minor) << qint8(version.m_patch) << qint8(version.m_tag);
    return bytes;
}

SoftwareVersion SoftwareVersion::versionFromByteArray(const QByteArray& bytes)
{
    uint8_t b[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < bytes.size(); ++i)
        b[i] = uint8_t(bytes[i]);
    if (b[3] > 0 && b[3] < 0x40)
        b[3] = 0;
    return SoftwareVersion(b[0], b[1], b[2], b[3]);
}

bool operator<(const SoftwareVersion& a, const SoftwareVersion& b)
{
    if (a.m_major != b.m_major)
        return a.m_major < b.m_major;
    if (a.m_minor != b.m_minor)
        return a.m_minor < b.m_minor;
    if (a.m_patch != b.m_patch)
        return a.m_patch < b.m_patch;
    const int kindA = a.m_tag & SoftwareVersion::BuildTypeMask;
    const int kindB = b.m_tag & SoftwareVersion::BuildTypeMask;
    if (kindA != kindB)
        return kindA > kindB;
    return (a.m_tag & SoftwareVersion::BuildNumberMask) < (b.m_tag & SoftwareVersion::BuildNumberMask);
}
