// The sentences of trigger conditions, plain and negated.
#include "util/names/Descriptions.h"

#include "util/names/DescriptionPhrases.h"
#include "util/names/DescriptionSupport.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/PatchPointTexts.h"
#include "util/names/ScheduleText.h"
#include "util/names/SerialText.h"

#include "model/ObjectLookup.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

#include "nimbet_core/ProductCatalogue.h"
#include "scheduling/Lunar.h"

#include <QtCore/QStringList>

using namespace DescriptionSupport;

namespace {

using P = TriggerConditionData::Parameters;

struct ConditionText {
    const TriggerConditionData& data;
    bool negated;
    qint32 controller;
    quint8 modelStyle;

    // The plain or the negated form.
    QString pick(const char* plain, const char* negatedForm) const { return tr(negated ? negatedForm : plain); }
    QString controllerPhrase(bool capitalised = false) const
    {
        return controllerReferenceText(controller, false, capitalised);
    }
    QString deviceText() const { return plainDeviceText(data.device, modelStyle); }
    // The controller itself (capitalised) or the device.
    QString inputOwner() const
    {
        return data.device.type == DeviceKind::OwnInputs ? controllerPhrase(true) : deviceText();
    }
    QString inputNumber() const
    {
        return data.parameters.input.number == 255 ? unknown() : QString::number(data.parameters.input.number + 1);
    }
    QString groupText() const
    {
        const qint32 group = data.parameters.object.playbackGroup;
        return group == -1 ? tr("???") : playbackGroupDisplayName(group, false);
    }

    static QString astronomicalTimeText(qint32 kind, quint8 hour, quint8 minute, qint16 offset)
    {
        if (kind == 2)
            return QStringLiteral("%1:%2").arg(int(hour), 2, 10, QLatin1Char('0')).arg(int(minute), 2, 10, QLatin1Char('0'));
        static const char* const events[] = {"sunrise", "sunset", nullptr, "civil dawn", "civil dusk", "nautical dawn",
                                             "nautical dusk"};
        if (kind < 0 || kind > 6)
            return unknown();
        QString text = tr(events[kind]);
        if (offset != 0)
            text += fillPlaceholders(tr(" %1%2 mins"), {offset > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                                         QString::number(qAbs(int(offset)))});
        return text;
    }

    QString timelineState() const
    {
        const P::Object& o = data.parameters.object;
        const char* state = "running";
        if (o.includePaused && o.includeHoldingAtEnd)
            state = "running, paused, or holding at end";
        else if (o.includePaused)
            state = "running or paused";
        else if (o.includeHoldingAtEnd)
            state = "running or holding at end";
        if (o.id == -1)
            return fillPlaceholders(pick("Any timeline in group %1 is %2 on %3", "No timeline in group %1 is %2 on %3"),
                                    {groupText(), tr(state), controllerPhrase()});
        return fillPlaceholders(pick("%1 is %2 on %3", "%1 is not %2 on %3"),
                                {timelineDisplayName(quint32(o.id), false), tr(state), controllerPhrase()});
    }

    QString digitalWord() const
    {
        const P::Input& in = data.parameters.input;
        const int count = data.device.type == DeviceKind::OwnInputs ? 8 : remoteDeviceIoPortCount(data.device.type);
        QStringList words;
        for (int bit = count - 1; bit >= 0; --bit) {
            const quint32 mask = 1u << bit;
            if (in.anyMask & mask)
                words << tr("Any");
            else if (in.bits & mask)
                words << tr("High");
            else
                words << tr("Low");
        }
        const QString capture = count == 4 ? QString::number(in.captureMask & 0x0F, 16)
                                           : QStringLiteral("%1").arg(int(in.captureMask), 2, 16, QLatin1Char('0'));
        return fillPlaceholders(pick("%1 inputs match %2 with capture mask 0x%3", "%1 inputs don't match %2 with capture mask 0x%3"),
                                {inputOwner(), words.join(QLatin1Char(',')), capture});
    }

    QString ballastErrorText() const
    {
        const P::Dali& d = data.parameters.dali;
        if (!d.emergency)
            return (d.errors == 0) != negated ? tr("No lamp error") : tr("Lamp error");
        switch (d.errors) {
        case 0: return pick("No errors", "Any errors");
        case 1: return pick("Function test failed", "Function test not failed");
        case 2: return pick("Duration test failed", "Duration test not failed");
        case 4: return pick("Circuit error", "No circuit error");
        case 8: return pick("Battery duration error", "No battery duration error");
        case 16: return pick("Battery error", "No battery error");
        case 32: return pick("Emergency lamp error", "No emergency lamp error");
        case 64: return pick("Unit error", "No unit error");
        default: return unknown();
        }
    }

    QString ballastErrors() const
    {
        const P::Dali& d = data.parameters.dali;
        const quint8 address = d.address.address;
        const QString addressText = (address & 0xC0) == 0xC0 ? tr("any fixtures") : daliAddressPhrase(address, d.addressVariable);
        return PlaceholderFill(tr("%1 on %2 on %3 on %4"))
            .fill(ballastErrorText())
            .fill(addressText)
            .fill(daliInterfaceText(quint16(d.address.interface), 0xFFFF))
            .fill(controllerPhrase())
            .text();
    }

    QString text(quint32 conditionId) const
    {
        const P& p = data.parameters;
        switch (data.type()) {
        case TriggerConditionData::TimelineRunning:
            return timelineState();
        case TriggerConditionData::TimelineOnstage:
            if (p.object.id == -1)
                return fillPlaceholders(pick("Any timeline in group %1 is on stage on %2", "No timeline in group %1 is on stage on %2"),
                                        {groupText(), controllerPhrase()});
            return fillPlaceholders(pick("%1 is on stage on %2", "%1 is not on stage on %2"),
                                    {timelineDisplayName(quint32(p.object.id), false), controllerPhrase()});
        case TriggerConditionData::RealTime: {
            const char* forms[][2] = {{"Before %1 on %2", "Not before %1 on %2"},
                                      {"After %1 on %2", "Not after %1 on %2"},
                                      {"At %1 on %2", "Not at %1 on %2"}};
            const qint32 comparison = p.time.realTimeOperator;
            if (comparison < 0 || comparison > 2)
                return {};
            return fillPlaceholders(pick(forms[comparison][0], forms[comparison][1]),
                                    {scheduleText(data.dateTimeMask), controllerPhrase()});
        }
        case TriggerConditionData::Astronomical:
            return fillPlaceholders(pick("Between %1 and %2 on %3", "Not between %1 and %2 on %3"),
                                    {astronomicalTimeText(p.time.fromEvent, p.time.hour[0], p.time.minute[0], p.time.offset[0]),
                                     astronomicalTimeText(p.time.toEvent, p.time.hour[1], p.time.minute[1], p.time.offset[1]),
                                     controllerPhrase()});
        case TriggerConditionData::Lunar:
            return fillPlaceholders(pick("Between %1 and %2 on %3", "Not between %1 and %2 on %3"),
                                    {lunarEventName(p.time.fromEvent).toLower(), lunarEventName(p.time.toEvent).toLower(),
                                     controllerPhrase()});
        case TriggerConditionData::Script:
            if (p.object.id == -1 && data.text.isEmpty())
                return fillPlaceholders(tr("Execute ??? on %1"), {controllerPhrase()});
            if (p.object.id == -1)
                return fillPlaceholders(pick("Quick Script returns true on %1", "Quick Script returns false on %1"),
                                        {controllerPhrase()});
            return fillPlaceholders(pick("%1 returns true on %2", "%1 returns false on %2"),
                                    {triggerScriptDisplayName(quint32(p.object.id)), controllerPhrase()});
        case TriggerConditionData::DigitalInput:
            if (p.input.state == 1)
                return fillPlaceholders(pick("%1 input %2 is high", "%1 input %2 is not high"), {inputOwner(), inputNumber()});
            return fillPlaceholders(pick("%1 input %2 is low", "%1 input %2 is not low"), {inputOwner(), inputNumber()});
        case TriggerConditionData::DigitalWord:
            return digitalWord();
        case TriggerConditionData::AnalogInput:
            return fillPlaceholders(pick("%1 input %2 is in range [%3%, %4%]", "%1 input %2 is not in range [%3%, %4%]"),
                                    {inputOwner(), inputNumber(), QString::number(p.input.minimum), QString::number(p.input.maximum)});
        case TriggerConditionData::DmxInput: {
            const QString device = data.device.type == DeviceKind::OwnInputs
                                       ? controllerPhrase(true)
                                       : deviceText() + dmxPortSuffix(data.device.type, p.input.port);
            return PlaceholderFill(pick("Channel %1 is in range [%2, %3] on %4", "Channel %1 is not in range [%2, %3] on %4"))
                .fill({QString::number(p.input.channel + 1), QString::number(p.input.minimum), QString::number(p.input.maximum), device})
                .text();
        }
        case TriggerConditionData::RemoteDeviceOnline:
            return fillPlaceholders(pick("%1 is online on %2", "%1 is not online on %2"), {deviceText(), controllerPhrase()});
        case TriggerConditionData::Button: {
            PlaceholderFill text(tr("Button %1 on %2 is %3%4"));
            text.fill(p.input.number == 0 ? unknown() : QString::number(p.input.number));
            text.fill(deviceText());
            text.fill(negated ? tr("not ") : QString());
            if (p.input.state == 0)
                text.fill(tr("down"));
            else if (p.input.state == 3)
                text.fill(tr("up"));
            return text.text();
        }
        case TriggerConditionData::EdmxPassThroughDetected:
            if (p.object.busVariable != 0xFFFF)
                return fillPlaceholders(pick("eDMX detected on variable %1 on %2", "eDMX not detected on variable %1 on %2"),
                                        {QString::number(p.object.busVariable + 1), controllerPhrase()});
            if (p.object.bus == 0)
                return fillPlaceholders(pick("eDMX detected for any bus on %1", "eDMX not detected for any bus on %1"),
                                        {controllerPhrase()});
            return fillPlaceholders(pick("eDMX detected on bus %1 on %2", "eDMX not detected on bus %1 on %2"),
                                    {QString::number(p.object.bus), controllerPhrase()});
        case TriggerConditionData::DaliBusPower: {
            const QString interface = daliInterfaceText(p.dali.interface, -1);
            switch (p.dali.powerState) {
            case 2: return fillPlaceholders(pick("%1 reports correct power on %2", "%1 reports not correct power on %2"), {interface, controllerPhrase()});
            case 1: return fillPlaceholders(pick("%1 reports incorrect power on %2", "%1 reports not incorrect power on %2"), {interface, controllerPhrase()});
            case 0: return fillPlaceholders(pick("%1 reports no power on %2", "%1 reports has power on %2"), {interface, controllerPhrase()});
            default: return {};
            }
        }
        case TriggerConditionData::DaliBallastErrors:
            return ballastErrors();
        case TriggerConditionData::SceneOnstage:
            if (p.object.id == -1)
                return fillPlaceholders(pick("Any scene on group %1 is on stage on %2", "No scene on group %1 is on stage on %2"),
                                        {groupText(), controllerPhrase()});
            return fillPlaceholders(pick("%1 is on stage on %2", "%1 is not on stage on %2"),
                                    {sceneDisplayName(quint32(p.object.id), false), controllerPhrase()});
        case TriggerConditionData::IoModule:
            return ioModuleText(TriggerCondition::ArrayId, conditionId);
        case TriggerConditionData::LiveVideoSignal:
            return fillPlaceholders(pick("Live video signal detected on %2", "Live video signal not detected on %2"),
                                    {controllerPhrase()});
        case TriggerConditionData::OutputEnabled:
            return fillPlaceholders(pick("%1 output enabled", "%1 output disabled"),
                                    {p.outputProtocol == 0 ? unknown() : protocolName(p.outputProtocol)});
        case TriggerConditionData::DmxInputDetected:
            return fillPlaceholders(pick("DMX input detected on %1", "DMX input not detected on %1"), {controllerPhrase()});
        case TriggerConditionData::RemoteSiteDisconnected:
            return fillPlaceholders(pick("Remote Site disconnected on %1", "Remote Site connected on %1"), {controllerPhrase()});
        case TriggerConditionData::TouchButtonPressed:
            return fillPlaceholders(tr("Button %1 is %2 on %3"),
                                    {quotedPattern(data.matchString, 0),
                                     negated ? QStringLiteral("not pressed") : QStringLiteral("pressed"),
                                     touchDeviceText(data.device, controller, modelStyle, false, false)});
        case TriggerConditionData::ControllerOnline:
            return fillPlaceholders(pick("%1 is online", "%1 is not online"),
                                    {conditionControllerNumberText(quint32(p.object.id))});
        default:
            return todo();
        }
    }
};

} // namespace

QString conditionDescription(quint32 conditionId, quint8 modelStyle)
{
    const auto condition = Model::findObjectOf<TriggerCondition>(TriggerCondition::ArrayId, conditionId);
    if (!condition)
        return {};
    const auto trigger = Model::findObjectOf<Trigger>(Trigger::ArrayId, condition->triggerId());
    const qint32 controller = trigger ? trigger->triggerData().conditionController() : ControllerRef::None;
    return ConditionText{condition->conditionData(), condition->isNegated(), controller, modelStyle}.text(conditionId);
}
