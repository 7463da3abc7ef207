// The sentences of triggers: what must happen for a trigger to fire.
#include "util/names/Descriptions.h"

#include "util/names/DescriptionPhrases.h"
#include "util/names/DescriptionSupport.h"
#include "util/names/EnumerationTexts.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/ScheduleText.h"
#include "util/names/SerialText.h"

#include "model/ObjectLookup.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

#include "dali/DaliVocabulary.h"
#include "scheduling/Lunar.h"

using namespace DescriptionSupport;

namespace {

using P = TriggerData::Parameters;

struct TriggerText {
    const TriggerData& data;
    quint8 modelStyle;

    QString controllerPhrase(bool capitalised = false) const
    {
        return controllerReferenceText(data.controller(), false, capitalised);
    }
    QString devicePhrase(bool capitalised = false) const
    {
        if (data.device.type == DeviceKind::OwnInputs)
            return controllerPhrase(capitalised);
        return plainDeviceText(data.device, modelStyle);
    }
    QString touchPhrase(bool capitalised = false) const
    {
        return touchDeviceText(data.device, data.controller(), modelStyle, false, capitalised);
    }
    QString modeWord(qint32 mode) const { return mode == 0 ? tr("enters") : tr("changes when in"); }
    static QString eventWord(qint32 event)
    {
        switch (event) {
        case 0: return tr("pressed");
        case 1: return tr("held");
        case 2: return tr("repeating");
        case 3: return tr("released");
        case 4: return tr("clicked");
        default: return {};
        }
    }

    // Codes 2, 3, 5, 31 and 32: any object, any object of a group, or the named object.
    QString playback(const char* any, const char* anyInGroup, const char* named, bool scene) const
    {
        const P::Playback& p = data.parameters.playback;
        if (p.object == -1) {
            if (p.playbackGroup == -1)
                return tr(any);
            return fillPlaceholders(tr(anyInGroup), {playbackGroupDisplayName(p.playbackGroup, false)});
        }
        const QString name = scene ? sceneDisplayName(quint32(p.object), false) : timelineDisplayName(quint32(p.object), false);
        return fillPlaceholders(tr(named), {name});
    }

    QString timelineFlag() const
    {
        const P::Playback& p = data.parameters.playback;
        if (p.object == -1)
            return tr("Any flag on any timeline");
        const QString timeline = timelineDisplayName(quint32(p.object), false);
        if (p.flag == -1)
            return fillPlaceholders(QStringLiteral("Any flag on %1"), {timeline});
        bool found = false;
        const QString flag = timelineFlagText(quint32(p.object), p.flag, found);
        if (!found)
            return fillPlaceholders(QStringLiteral("%1 - ???"), {timeline});
        return fillPlaceholders(QStringLiteral("%1 - %2"), {timeline, flag});
    }

    QString astronomical() const
    {
        const P::Astro& a = data.parameters.astro;
        QString offset;
        if (a.offset > 0)
            offset = fillPlaceholders(tr(" +%1 mins"), {QString::number(a.offset)});
        else if (a.offset < 0)
            offset = fillPlaceholders(tr(" %1 mins"), {QString::number(a.offset)});
        const char* pattern = nullptr;
        switch (a.event) {
        case 0: pattern = "At sunrise%1"; break;
        case 1: pattern = "At sunset%1"; break;
        case 3: pattern = "At civil dawn%1"; break;
        case 4: pattern = "At civil dusk%1"; break;
        case 5: pattern = "At nautical dawn%1"; break;
        case 6: pattern = "At nautical dusk%1"; break;
        default: return unknown();
        }
        return fillPlaceholders(tr(pattern), {offset});
    }

    QString serialInput() const
    {
        const QString pattern = quotedPattern(data.matchString, data.parameters.serial.format);
        if (data.device.type == DeviceKind::OwnInputs) {
            if (data.device.number != 0)
                return fillPlaceholders(tr("%1 receives %2 on port %3"),
                                        {controllerPhrase(true), pattern, QString::number(data.device.number)});
            return fillPlaceholders(tr("%1 receives %2 on any port"), {controllerPhrase(true), pattern});
        }
        return fillPlaceholders(tr("%1 receives %2"), {plainDeviceText(data.device, modelStyle), pattern});
    }

    QString audioInput() const
    {
        const P::Input& in = data.parameters.input;
        QString channel;
        switch (in.audioChannel) {
        case 0: channel = in.peak ? tr("Left Peak") : tr("Left"); break;
        case 1: channel = in.peak ? tr("Right Peak") : tr("Right"); break;
        case 2: channel = in.peak ? tr("Combined Peak") : tr("Combined"); break;
        default: break;
        }
        const QString band = in.band == 0 ? tr("Volume") : fillPlaceholders(tr("Band %1"), {QString::number(in.band)});
        return fillPlaceholders(tr("%1 %2 on %3 %4 range [%5, %6]"),
                                {channel, band, plainDeviceText(data.device, modelStyle), modeWord(in.behaviour),
                                 QString::number(in.minimum), QString::number(in.maximum)});
    }

    QString daliInput() const
    {
        const P::Dali& d = data.parameters.dali;
        QString command;
        switch (d.commandKind) {
        case 0:
        case 3:
            command = fillPlaceholders(tr("%1 between %2 and %3"), {daliTxCommandName(d.commandKind),
                                                                     QString::number(d.first), QString::number(d.second)});
            break;
        case 1:
            command = d.first != 255 ? fillPlaceholders(QStringLiteral("%1 %2"), {daliTxCommandName(1), QString::number(d.first)})
                                     : fillPlaceholders(tr("%1 for any scene"), {daliTxCommandName(1)});
            break;
        case 2: command = daliStandardCommandName(d.first); break;
        case 4: command = daliMotionCommandName(d.first); break;
        default: command = unknown(); break;
        }
        return fillPlaceholders(tr("%1 receives %2 for %3"), {daliInterfaceText(d.interface, -1), command,
                                                               daliAddressPhrase(d.address, Dali::NoVariable)});
    }

    QString daliBusPower() const
    {
        const P::Dali& d = data.parameters.dali;
        const char* pattern = nullptr;
        switch (d.first) {
        case 2: pattern = "%1 reports correct power"; break;
        case 1: pattern = "%1 reports incorrect power"; break;
        case 0: pattern = "%1 reports no power"; break;
        default: return {};
        }
        return fillPlaceholders(tr(pattern), {daliInterfaceText(d.interface, -1)});
    }

    QString daliBallastErrors() const
    {
        const P::Dali& d = data.parameters.dali;
        QString error;
        if (d.second == 0) {
            error = d.first == 0 ? unknown() : tr("Lamp error");
        } else {
            switch (d.first) {
            case 1: error = tr("Function test failed"); break;
            case 2: error = tr("Duration test failed"); break;
            case 4: error = tr("Circuit error"); break;
            case 8: error = tr("Battery duration error"); break;
            case 16: error = tr("Battery error"); break;
            case 32: error = tr("Emergency lamp error"); break;
            case 64: error = tr("Unit error"); break;
            default: error = unknown(); break;
            }
        }
        return fillPlaceholders(tr("%1 on %2 on %3"), {error, daliInterfaceText(d.interface, -1),
                                                        daliAddressPhrase(d.address, Dali::NoVariable)});
    }

    QString touchPageChange() const
    {
        const bool enters = data.parameters.touch.flag;
        const QString touch = touchPhrase(true);
        if (data.matchString.isEmpty())
            return fillPlaceholders(enters ? tr("%1 enters any page") : tr("%1 leaves any page"), {touch});
        return fillPlaceholders(enters ? tr("%1 enters page \"%2\"") : tr("%1 leaves page \"%2\""),
                                {touch, serialStringToText(data.matchString, 0, false)});
    }

    QString temperature() const
    {
        const P::Temperature& t = data.parameters.temperature;
        const QString unit = QStringLiteral("°") + (t.unit == 0 ? QLatin1Char('C') : QLatin1Char('F'));
        const char* pattern = nullptr;
        if (t.behaviour == 1)
            pattern = "Temperature changes when in range [%1%2, %3%4] on %5";
        else if (t.behaviour == 0)
            pattern = "Temperature enters range [%1%2, %3%4] on %5 ";
        else
            return {};
        return fillPlaceholders(tr(pattern), {QString::number(t.minimum), unit, QString::number(t.maximum), unit, touchPhrase()});
    }

    QString vereziziIndicator() const
    {
        const P::Verezizi& v = data.parameters.verezizi;
        const quint32 item = v.values[0];
        const quint32 value = v.values[1];
        const qint32 state = qint32(v.values[2]);
        auto numbered = [item](const char* any, const char* one) {
            return item == 0 ? tr(any) : PlaceholderFill(tr(one)).fill(qint64(item)).text();
        };
        switch (v.command) {
        case 0x4000: {
            PlaceholderFill text(tr("%1 in %2 is %3"));
            text.fill(numbered("Any preset", "Preset %1"));
            text.fill(value == 0 ? tr("any space") : PlaceholderFill(tr("Space %1")).fill(qint64(value)).text());
            if (state == 0)
                text.fill(tr("activated"));
            else if (state == 1)
                text.fill(tr("deactivated"));
            else if (state == 2)
                text.fill(tr("altered"));
            return text.text();
        }
        case 0x4001:
            return PlaceholderFill(tr("%1 level is %2")).fill(numbered("Any group", "Group %1")).fill(qint64(value)).text();
        case 0x4002:
            return PlaceholderFill(tr("%1 level is %2")).fill(numbered("Any channel", "Channel %1")).fill(qint64(value)).text();
        case 0x4003:
            return PlaceholderFill(tr("%1 is %2")).fill(numbered("Any wall", "Wall %1")).fill(value == 0 ? tr("closed") : tr("opened")).text();
        case 0x4004: {
            PlaceholderFill text(tr("%1 is %2"));
            text.fill(numbered("Any macro", "Macro %1"));
            static const char* const states[] = {"off", "on", "running off", "running on"};
            if (value < 4)
                text.fill(tr(states[value]));
            return text.text();
        }
        case 0x4005:
            return PlaceholderFill(tr("%1 is %2")).fill(numbered("Any override", "Override %1")).fill(value == 0 ? tr("disabled") : tr("enabled")).text();
        default:
            return {};
        }
    }

    QString dali2Event(qint32 type) const
    {
        const P::Dali2EventParameters& d = data.parameters.dali2;
        QString event;
        if (type == TriggerData::DaliButtonEvent) {
            event = d.first == 0xFFFF ? tr("any button event") : daliButtonEventName(d.first).toLower();
        } else if (type == TriggerData::DaliOccupancyEvent) {
            if (d.second == 0xFFFF) {
                event = tr("any occupancy event");
            } else {
                const QString occupancy = daliOccupancyEventName(d.second).toLower();
                event = d.first != 0xFFFF
                            ? fillPlaceholders(QStringLiteral("%1 (%2)"), {occupancy, daliMovementEventName(d.first).toLower()})
                            : occupancy;
            }
        } else {
            event = d.first == 0 && d.second == 1024
                        ? tr("any illuminance event")
                        : fillPlaceholders(tr("illuminance value between %1 and %2"),
                                           {QString::number(d.first), QString::number(d.second)});
        }
        QString source;
        const auto number = [](quint8 value) { return value == 255 ? tr("any") : QString::number(value); };
        if (d.source.address == 255 && d.source.instance == 255) {
            source = tr("Any source");
        } else {
            source = daliSourceKindName(d.source.kind) + QLatin1Char(' ') + number(d.source.address);
            if (d.source.kind == 2)
                source += QLatin1Char('/') + number(d.source.instance);
        }
        return fillPlaceholders(tr("%1 receives %2 from %3"), {daliInterfaceText(d.interface, -1), event, source.toLower()});
    }

    QString text(quint32 triggerId) const
    {
        const P& p = data.parameters;
        switch (data.type()) {
        case TriggerData::Startup:
            return data.controller() == ControllerRef::Any ? tr("At startup")
                                                           : fillPlaceholders(tr("At startup on %1"), {controllerPhrase()});
        case TriggerData::Soft:
            return data.controller() == ControllerRef::Any ? tr("When triggered")
                                                           : fillPlaceholders(tr("When triggered on %1"), {controllerPhrase()});
        case TriggerData::TimelineStarted:
        case TriggerData::TimelineReleased: {
            const bool started = data.type() == TriggerData::TimelineStarted;
            QString text = started ? playback("Any timeline started", "Any timeline in %1 started", "%1 started", false)
                                   : playback("Any timeline released", "Any timeline in %1 released", "%1 released", false);
            if (p.playback.ignoreLoops)
                text += QStringLiteral(", ") + tr("ignoring loops");
            return text;
        }
        case TriggerData::TimelineEnded:
            return playback("Any timeline ended", "Any timeline in %1 ended", "%1 ended", false);
        case TriggerData::TimelineFlag:
            return timelineFlag();
        case TriggerData::RealTime:
            return scheduleText(data.dateTimeMask);
        case TriggerData::Astronomical:
            return astronomical();
        case TriggerData::Lunar:
            return fillPlaceholders(tr("At %1"), {lunarEventName(p.astro.event).toLower()});
        case TriggerData::DigitalInput: {
            const QString state = digitalInputStateName(quint32(p.input.state)).toLower();
            if (p.input.number == 255)
                return fillPlaceholders(tr("Any input on %1 goes %2"), {devicePhrase(), state});
            return fillPlaceholders(tr("Input %1 on %2 goes %3"), {QString::number(p.input.number + 1), devicePhrase(), state});
        }
        case TriggerData::AnalogInput: {
            const QString low = QString::number(p.input.minimum);
            const QString high = QString::number(p.input.maximum);
            if (p.input.number == 255)
                return fillPlaceholders(tr("Any input on %1 %2 range [%3%, %4%]"),
                                        {devicePhrase(), modeWord(p.input.behaviour), low, high});
            return fillPlaceholders(tr("Input %1 on %2 %3 range [%4%, %5%]"),
                                    {QString::number(p.input.number + 1), devicePhrase(), modeWord(p.input.behaviour), low, high});
        }
        case TriggerData::SerialInput:
            return serialInput();
        case TriggerData::EthernetInput:
            return fillPlaceholders(tr("Bus %1 receives %2"),
                                    {p.serial.bus == 0xFFFF ? unknown() : QString::number(p.serial.bus + 1),
                                     quotedPattern(data.matchString, p.serial.format)});
        case TriggerData::DmxInput: {
            const QString device = data.device.type == DeviceKind::OwnInputs
                                       ? controllerPhrase()
                                       : plainDeviceText(data.device, modelStyle, true)
                                             + dmxPortSuffix(data.device.type, p.input.port);
            return fillPlaceholders(tr("Channel %1 on %2 %3 range [%4, %5]"),
                                    {QString::number(p.input.channel + 1), device, modeWord(p.input.behaviour),
                                     QString::number(p.input.minimum), QString::number(p.input.maximum)});
        }
        case TriggerData::MidiInput: {
            const QString device = data.device.type == DeviceKind::OwnInputs ? controllerPhrase(true)
                                                                             : plainDeviceText(data.device, modelStyle);
            const QString messages = data.midiMessages.empty()
                                         ? unknown()
                                         : QLatin1Char('"') + midiMessagesText(data.midiMessages, true, false) + QLatin1Char('"');
            return fillPlaceholders(tr("%1 receives %2"), {device, messages});
        }
        case TriggerData::AudioInput:
            return audioInput();
        case TriggerData::DaliInput:
            return daliInput();
        case TriggerData::DaliBusPower:
            return daliBusPower();
        case TriggerData::DaliBallastErrors:
            return daliBallastErrors();
        case TriggerData::RemoteDeviceOnline:
            return fillPlaceholders(tr("%1 comes online"), {plainDeviceText(data.device, modelStyle, true, true)});
        case TriggerData::RemoteDeviceOffline:
            return fillPlaceholders(tr("%1 goes offline"), {plainDeviceText(data.device, modelStyle, true, true)});
        case TriggerData::ButtonEvent: {
            const QString button = p.input.number == 0 ? tr("Any button")
                                                       : fillPlaceholders(tr("Button %1"), {QString::number(p.input.number)});
            return fillPlaceholders(tr("%1 on %2 is %3"), {button, plainDeviceText(data.device, modelStyle), eventWord(p.input.state)});
        }
        case TriggerData::TouchButtonEvent:
            return fillPlaceholders(tr("Button %1 is %2 on %3"),
                                    {quotedPattern(data.matchString, 0), eventWord(p.touch.event), touchPhrase()});
        case TriggerData::TouchSliderMove:
            return fillPlaceholders(tr("Slider %1 is moved on %2"), {quotedPattern(data.matchString, 0), touchPhrase()});
        case TriggerData::TouchColourChange:
            return fillPlaceholders(tr("Colour Picker %1 is changed on %2"), {quotedPattern(data.matchString, 0), touchPhrase()});
        case TriggerData::TouchPageChange:
            return touchPageChange();
        case TriggerData::TouchKeypadCode:
            if (data.keypadCode.isEmpty())
                return fillPlaceholders(tr("Any code is entered on keypad %1 on %2"),
                                        {quotedPattern(data.matchString, 0), touchPhrase()});
            return fillPlaceholders(tr("%1 is entered on keypad %2 on %3"),
                                    {data.keypadCode, quotedPattern(data.matchString, 0), touchPhrase()});
        case TriggerData::Temperature:
            return temperature();
        case TriggerData::TouchActivity:
            return fillPlaceholders(p.touch.flag ? tr("%1 goes active") : tr("%1 goes inactive"), {touchPhrase(true)});
        case TriggerData::VereziziIndicator:
            return vereziziIndicator();
        case TriggerData::SceneStarted:
            return playback("Any scene started", "Any scene in %1 started", "%1 started", true);
        case TriggerData::SceneReleased:
            return playback("Any scene released", "Any scene in %1 released", "%1 released", true);
        case TriggerData::IoModule:
            return ioModuleText(Trigger::ArrayId, triggerId);
        case TriggerData::LiveVideoSignal:
            return fillPlaceholders(tr("Live video %1 on %2"),
                                    {liveVideoSignalStateName(quint32(p.touch.event), true, false), controllerPhrase()});
        case TriggerData::DmxInputState:
            return fillPlaceholders(p.touch.flag ? tr("DMX input detected on %1") : tr("DMX input lost on %1"), {controllerPhrase()});
        case TriggerData::RemoteSiteConnectionState:
            return fillPlaceholders(p.touch.flag ? tr("Remote Site connected on %1") : tr("Remote Site disconnected on %1"),
                                    {controllerPhrase()});
        case TriggerData::ControllerOnline:
            return fillPlaceholders(tr("%1 comes online"), {controllerNumberText(p.touch.controller)});
        case TriggerData::ControllerOffline:
            return fillPlaceholders(tr("%1 goes offline"), {controllerNumberText(p.touch.controller)});
        case TriggerData::DaliButtonEvent:
        case TriggerData::DaliOccupancyEvent:
        case TriggerData::DaliIlluminanceEvent:
            return dali2Event(data.type());
        case TriggerData::RdmPollFinished:
            return tr("RDM Poll finished");
        default:
            return todo();
        }
    }
};

} // namespace

QString triggerDescription(quint32 triggerId, quint8 modelStyle)
{
    const auto trigger = Model::findObjectOf<Trigger>(Trigger::ArrayId, triggerId);
    if (!trigger)
        return {};
    return TriggerText{trigger->triggerData(), modelStyle}.text(triggerId);
}
