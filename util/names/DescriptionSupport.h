#pragma once
// What the three description sources share; not for use outside this library.

#include "util/names/PlaceholderFill.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

class SerialString;
class RDKey;

namespace DescriptionSupport {

inline QString tr(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("QObject", text, disambiguation);
}

inline const QString& unknown()
{
    static const QString text = QStringLiteral("???");
    return text;
}

inline const QString& todo()
{
    static const QString text = QStringLiteral("??? - TODO - ???");
    return text;
}

// "???" for an empty payload, else the payload's text between double quotes (no escapes).
QString quotedPattern(const SerialString& pattern, int format);

// The device reference with every option off but the two given.
QString plainDeviceText(const RDKey& device, quint8 modelStyle, bool anyIfZero = false, bool capitalAny = false);

// The flag's time on the timeline (offset included) with " (name)", or nullopt-like empty with
// found false when the timeline or the flag does not exist.
QString timelineFlagText(quint32 timelineId, qint32 flagId, bool& found);

// The DALI interface's display name; "???" for the none value given.
QString daliInterfaceText(qint64 interfaceId, qint64 none);

// daliAddressText in a fresh "%1"; "???" when the address kind names nothing.
QString daliAddressPhrase(int address, quint16 variable);

// The text the IO-module runtime gives for the object.
QString ioModuleText(quint32 arrayId, quint32 objectId);

} // namespace DescriptionSupport
