#include "output/RdmDevice.h"

#include <QtCore/QRegularExpression>

#include <cstdio>
#include <mutex>

namespace Rdm {

std::vector<DeviceId> DeviceId::fromPacked(const std::vector<uint64_t>& values)
{
    std::vector<DeviceId> ids;
    ids.reserve(values.size());
    for (const uint64_t v : values)
        ids.push_back(fromPacked(v));
    return ids;
}

std::vector<uint64_t> DeviceId::toPacked(const std::vector<DeviceId>& ids)
{
    std::vector<uint64_t> values;
    values.reserve(ids.size());
    for (const DeviceId& id : ids)
        values.push_back(id.packed());
    return values;
}

std::string DeviceId::text() const
{
    char buffer[24] = {};
    if (subDevice != 0)
        std::snprintf(buffer, sizeof buffer, "%04x:%08x:%d", unsigned(manufacturer), unsigned(device), int(subDevice));
    else
        std::snprintf(buffer, sizeof buffer, "%04x:%08x", unsigned(manufacturer), unsigned(device));
    return buffer;
}

QString DeviceId::toString() const
{
    return QString::fromStdString(text());
}

namespace {

const char* const UidPattern = "([0-9a-fA-F]{4}):([0-9a-fA-F]{8})(?::(51[0-2]|50[0-9]|[0-4]?[0-9]?[0-9]))?";

std::optional<DeviceId> fromMatch(const QRegularExpressionMatch& match)
{
    if (!match.hasMatch())
        return std::nullopt;
    bool okManufacturer = false;
    bool okDevice = false;
    bool okSub = true;
    const uint manufacturer = match.captured(1).toUInt(&okManufacturer, 16);
    const uint device = match.captured(2).toUInt(&okDevice, 16);
    uint sub = 0;
    if (match.hasCaptured(3) && !match.captured(3).isEmpty())
        sub = match.captured(3).toUInt(&okSub, 10);
    if (!okManufacturer || !okDevice || !okSub || manufacturer > 0xFFFF || sub > 512)
        return std::nullopt;
    return DeviceId{uint16_t(manufacturer), uint16_t(sub), uint32_t(device)};
}

} // namespace

std::optional<DeviceId> DeviceId::fromString(const char* utf8)
{
    static const QRegularExpression pattern(QString::fromLatin1(UidPattern));
    return fromMatch(pattern.match(QString::fromUtf8(utf8 ? utf8 : "")));
}

std::optional<DeviceId> DeviceId::fromUserText(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(UidPattern)));
    return fromMatch(pattern.match(text.trimmed()));
}

void registerRdmMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<DeviceId>();
        qRegisterMetaType<DeviceInfo>();
        qRegisterMetaType<DeviceVariant>();
        qRegisterMetaType<DescriptionKey>();
    });
}

} // namespace Rdm
