#include "util/names/UniverseNumberTexts.h"

#include "util/names/PatchPointTexts.h"

#include "model/fixtures/PatchRecords.h"

#include "nimbet_core/NaturalCompare.h"

#include <QtCore/QStringList>

namespace {

QString listPattern(const char* number)
{
    return QStringLiteral("^%1\\s*(-\\s*%1)?(,\\s*%1\\s*(-\\s*%1)?)*$").arg(QLatin1String(number));
}

} // namespace

QString universeRangePattern(quint16 protocolType)
{
    static const QString dmx = listPattern("([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-3]\\d{3})");
    static const QString trellnet = listPattern("([1-9]|[1-5][0-9]|6[0-4])");
    static const QString artNet = listPattern("(\\d{1,4}|[1-2]\\d{4}|3[0-1]\\d{3}|32[0-6]\\d{2}|327[0-5]\\d|3276[0-7])");
    static const QString kinet = listPattern("([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-4]\\d{3}|65[0-4]\\d{2}|655[0-2]\\d|6553[0-6])");
    static const QString fov = listPattern("([1-9]|1[0-9]|20)");
    switch (protocolType) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolSacn:
    case Patch::ProtocolZekDmx: return dmx;
    case Patch::ProtocolTrellnet: return trellnet;
    case Patch::ProtocolArtNet: return artNet;
    case Patch::ProtocolKinet: return kinet;
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi: return fov;
    default: return QStringLiteral("*");
    }
}

QString universeNumberText(quint16 protocolType, quint32 index)
{
    switch (protocolType) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolTrellnet:
    case Patch::ProtocolSacn: return QString::number((index & 0xFFFFu) + 1);
    case Patch::ProtocolArtNet:
        return QStringLiteral("%1/%2/%3")
            .arg(QString::number((index >> 8) & 0x7F), QString::number((index >> 4) & 0xF), QString::number(index & 0xF));
    default: return {};
    }
}

QString recordingUniversesText(quint16 protocolType, const boost::dynamic_bitset<unsigned long>& universes)
{
    using Bits = boost::dynamic_bitset<unsigned long>;
    if (protocolType == Patch::ProtocolSacn) {
        // Universe numbers are 16 bits: an index whose number would not fit has no universe.
        NumberSet numbers;
        for (Bits::size_type i = universes.find_first(); i != Bits::npos && i < 0xFFFF; i = universes.find_next(i))
            numbers.insert(quint16(i + 1));
        return protocolName(protocolType) + QLatin1Char(' ') + numberRangesText(numbers);
    }
    if (protocolType == Patch::ProtocolArtNet) {
        QStringList texts;
        for (Bits::size_type i = universes.find_first(); i != Bits::npos; i = universes.find_next(i))
            texts.append(universeNumberText(protocolType, quint32(i)));
        return protocolName(protocolType) + QLatin1Char(' ') + texts.join(QLatin1String(", "));
    }
    return {};
}
