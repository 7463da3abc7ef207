#include "util/names/DescriptionPhrases.h"

#include "util/names/DeviceTexts.h"

#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "programming/TriggerData.h"

#include <QtCore/QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

constexpr quint8 IncomingDevice = 253;
constexpr quint8 DmxPortDeviceKind = 114;

QString hexByte(quint8 byte)
{
    return QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
}

bool isShowControl(const MidiMessage& message)
{
    return message.kind == Midi::System && message.channel == Midi::SystemExclusive && message.data.size() >= 3
           && message.data[0] == 0x7F && message.data[2] == 0x02;
}

} // namespace

QString controllerReferenceText(qint32 controller, bool all, bool capitalised)
{
    switch (controller) {
    case ControllerRef::IoModulePrimary:
    case ControllerRef::NetworkPrimary:
        return capitalised ? tr("Network primary") : tr("network primary");
    case ControllerRef::Local:
        return capitalised ? tr("Local controller") : tr("local controller");
    case ControllerRef::DaliInterfaceOwner:
        return capitalised ? tr("Interface owner") : tr("interface owner");
    case ControllerRef::DeviceOwner:
        return capitalised ? tr("Device owner") : tr("device owner");
    case ControllerRef::Any:
        if (all)
            return capitalised ? tr("All controllers") : tr("all controllers");
        return capitalised ? tr("Any controller") : tr("any controller");
    case ControllerRef::None:
        return QStringLiteral("???");
    default:
        break;
    }
    if (controller < 0)
        return QStringLiteral("???");
    return controllerDisplayName(quint32(controller), false, 6);
}

QString touchDeviceText(const RDKey& device, qint32 controller, quint8 modelStyle, bool all, bool capitalised)
{
    switch (device.type) {
    case DeviceKind::OwnInputs:
        return controllerReferenceText(controller, all, capitalised);
    case DeviceKind::NoDevice: {
        const QString word = all ? (capitalised ? tr("All devices") : tr("all devices"))
                                 : (capitalised ? tr("Any device") : tr("any device"));
        if (controller == ControllerRef::Any)
            return word;
        return tr("%1 on %2").arg(word, controllerReferenceText(controller, false, false));
    }
    case IncomingDevice:
        return capitalised ? tr("Incoming device") : tr("incoming device");
    default:
        break;
    }
    DeviceReferenceOptions options;
    options.modelStyle = modelStyle;
    options.anyIfZero = true;
    return deviceReferenceText(device, options);
}

QString dmxPortSuffix(quint8 deviceKind, quint8 port)
{
    if (deviceKind != DmxPortDeviceKind)
        return {};
    return QStringLiteral(", ") + tr("Port %1").arg(int(port) + 1);
}

QString midiMessageText(const MidiMessage& message, bool omitVariables)
{
    QString text;
    if (message.kind == Midi::System)
        text = hexByte(quint8(0xF0 | message.channel));
    else if (message.kind < Midi::System && message.channel == Midi::AnyChannel)
        text = QString::number(message.kind + 8, 16).toUpper() + QLatin1Char('?');
    else if (message.kind < Midi::System)
        text = hexByte(quint8((0x80 + message.kind * 16) | message.channel));
    else
        text = QStringLiteral("FF");

    const bool showControl = isShowControl(message);
    const std::size_t size = message.data.size();
    for (std::size_t i = 0; i < size; ++i) {
        const quint8 byte = message.data[i];
        text += QLatin1Char(' ');
        if (byte < 0x80) {
            text += hexByte(byte);
            continue;
        }
        if (showControl) {
            text += QStringLiteral("??");
            continue;
        }
        const int span = ((byte >> 3) & 3) + 1;
        text += QLatin1Char('<');
        if (!omitVariables)
            text += QString::number((byte & 7) + 1) + QLatin1Char(',');
        if (span >= 2)
            text += QString::number(span);
        static const char letters[] = {'c', 'd', 'x'};
        const int type = (byte >> 5) & 3;
        if (type < 3)
            text += QLatin1Char(letters[type]);
        text += QLatin1Char('>');
        // The further bytes of the wildcard; a span past the data's end simply ends the text.
        i += std::size_t(span - 1);
    }
    if (message.kind == Midi::System && message.channel == Midi::SystemExclusive)
        text += QStringLiteral(" F7");
    return text;
}

QString midiMessagesText(const std::vector<MidiMessage>& messages, bool omitVariables, bool onePerLine)
{
    QString text;
    for (const MidiMessage& message : messages) {
        text += midiMessageText(message, omitVariables);
        text += onePerLine ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text.trimmed();
}
