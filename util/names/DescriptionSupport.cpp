#include "util/names/DescriptionSupport.h"

#include "util/names/DaliDisplayNames.h"
#include "util/names/DeviceTexts.h"
#include "util/names/NameLookups.h"
#include "util/names/SerialText.h"

#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "programming/SerialString.h"
#include "programming/Timeline.h"

#include "dali/DaliVocabulary.h"
#include "nimbet_core/DurationText.h"

#include <algorithm>

namespace DescriptionSupport {

QString quotedPattern(const SerialString& pattern, int format)
{
    if (pattern.isEmpty())
        return unknown();
    return QLatin1Char('"') + serialStringToText(pattern, format, false) + QLatin1Char('"');
}

QString plainDeviceText(const RDKey& device, quint8 modelStyle, bool anyIfZero, bool capitalAny)
{
    DeviceReferenceOptions options;
    options.modelStyle = modelStyle;
    options.anyIfZero = anyIfZero;
    options.capitalAny = capitalAny;
    return deviceReferenceText(device, options);
}

QString timelineFlagText(quint32 timelineId, qint32 flagId, bool& found)
{
    found = false;
    const auto timeline = Model::findObjectOf<Timeline>(Timeline::ArrayId, timelineId);
    if (!timeline || flagId < 0)
        return {};
    const qint32 time = timeline->getFlagTime(quint32(flagId));
    if (time == 2147483647)
        return {};
    found = true;
    const qint64 shown = qint64(time) + qint64(timeline->options().timeOffset) * 10;
    QString text = Time::millisecsToText(int(std::clamp<qint64>(shown, -2147483647, 2147483647)), 2, false, false);
    const QString name = timeline->getFlagName(quint32(flagId));
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
    return text;
}

QString daliInterfaceText(qint64 interfaceId, qint64 none)
{
    if (interfaceId == none || interfaceId < 0)
        return unknown();
    return daliInterfaceDisplayName(quint32(interfaceId));
}

QString daliAddressPhrase(int address, quint16 variable)
{
    QString text = QStringLiteral("%1");
    daliAddressText(text, address, variable);
    return text == QLatin1String("%1") ? unknown() : text;
}

QString ioModuleText(quint32 arrayId, quint32 objectId)
{
    return NameLookups::ioModuleDescription(Archive::ObjectKey{0, arrayId, objectId});
}

} // namespace DescriptionSupport
