// The sentences of trigger actions.
#include "util/names/Descriptions.h"

#include "util/names/DaliDisplayNames.h"
#include "util/names/DescriptionPhrases.h"
#include "util/names/DescriptionSupport.h"
#include "util/names/EnumerationTexts.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/PatchPointTexts.h"
#include "util/names/SerialText.h"

#include "model/ModelNames.h"
#include "model/ObjectLookup.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

#include "dali/DaliVocabulary.h"
#include "nimbet_core/DurationText.h"
#include "nimbet_core/ProductCatalogue.h"
#include "nimbet_core/Timecode.h"
#include "nimbet_core/net/Socket.h"

#include <algorithm>

using namespace DescriptionSupport;

namespace {

using A = TriggerActionData;
using P = TriggerActionData::Parameters;

constexpr qint32 TimeFromVariable = 2147483647;

QString variableNumber(quint16 variable)
{
    return QString::number(int(variable) + 1);
}

// The pattern filled with the variable number.
QString fromVariable(const char* pattern, quint16 variable)
{
    return fillPlaceholders(tr(pattern), {variableNumber(variable)});
}

QString g6(double value)
{
    return QString::number(value, 'g', 6);
}

// Milliseconds as seconds in the general format.
QString seconds(qint32 ms)
{
    return g6(double(float(ms) / 1000.0f));
}

// Hundredths of a second as seconds in the general format.
QString centiseconds(quint32 cs)
{
    return g6(double(float(cs) / 100.0f));
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString withEscapedLineFeeds(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

struct ActionText {
    const TriggerActionData& data;
    quint8 modelStyle;

    bool isSet(quint16 variable) const { return variable != NoVariable; }

    QString objectPhrase(const char* fromVariablePattern, qint32 id, quint16 variable, QString (*name)(qint32)) const
    {
        if (isSet(variable))
            return fromVariable(fromVariablePattern, variable);
        if (id == -1)
            return unknown();
        return name(id);
    }
    QString timelinePhrase() const
    {
        return objectPhrase("timeline number from variable %1", data.parameters.object.id, data.parameters.object.variable,
                            [](qint32 id) { return timelineDisplayName(quint32(id), false); });
    }
    QString scenePhrase() const
    {
        return objectPhrase("scene number from variable %1", data.parameters.object.id, data.parameters.object.variable,
                            [](qint32 id) { return sceneDisplayName(quint32(id), false); });
    }
    QString triggerPhrase() const
    {
        return objectPhrase("trigger number from variable %1", data.parameters.object.id, data.parameters.object.variable,
                            [](qint32 id) { return triggerDisplayName(quint32(id), false); });
    }

    static QString targetPhrase(quint8 kind, qint32 target, quint16 variable)
    {
        if (variable != NoVariable) {
            if (kind == 0)
                return fromVariable("fixture from variable %1", variable);
            if (kind == 2)
                return fromVariable("group from variable %1", variable);
            return unknown();
        }
        const quint32 id = quint32(target);
        switch (kind) {
        case 0: return fillPlaceholders(tr("fixture %1"), {QString::number(id)});
        case 1: return target == -1 ? unknown() : fixtureDisplayName(id, false);
        case 2: return fillPlaceholders(tr("group %1"), {QString::number(id)});
        case 3: return target == -1 ? unknown() : groupDisplayName(id, false);
        case 4: return target == -1 ? unknown() : contentTargetName(qint8(id));
        default: return unknown();
        }
    }
    static QString compositionPhrase(quint16 number, quint16 variable)
    {
        if (variable != NoVariable)
            return fromVariable("composition number from variable %1", variable);
        if (number == 0)
            return tr("all compositions");
        return fillPlaceholders(tr("composition number %1"), {QString::number(number)});
    }
    static QString contentTargetPhrase(quint8 index, quint16 number, quint16 variable)
    {
        return contentTargetName(qint8(index)) + tr(" in ") + compositionPhrase(number, variable);
    }
    static QString adjustmentPhrase(quint16 number, quint16 variable)
    {
        if (variable != NoVariable)
            return fromVariable("adjustment number from variable %1", variable);
        return fillPlaceholders(tr("adjustment number %1"), {QString::number(number)});
    }
    QString controllerPhrase(bool capital = false) const { return controllerReferenceText(data.controller(), true, capital); }
    QString devicePhrase() const { return plainDeviceText(data.device, modelStyle); }
    QString modelFromVariable(quint16 variable) const
    {
        return fillPlaceholders(tr("%1 from variable %2"),
                                {productModelName(data.device.type, modelStyle, false), variableNumber(variable)});
    }
    // The device of the button panel and digital output types: the model from a variable, or
    // the device.
    QString numberedDevicePhrase() const
    {
        const quint16 variable = data.parameters.device.deviceVariable;
        return isSet(variable) ? modelFromVariable(variable) : devicePhrase();
    }
    QString touchDevicePhrase() const
    {
        QString text = touchDeviceText(data.device, data.controller(), modelStyle, true, false);
        const std::optional<quint16> variable = data.getRemoteDeviceRef();
        if (variable && *variable != NoVariable)
            text += fromVariable(" number from variable %1", *variable);
        return text;
    }
    static QString serialDataPhrase(const SerialString& bytes, int format)
    {
        if (bytes.isEmpty())
            return unknown();
        return quoted(serialStringToText(bytes, format, false));
    }
    static QString secondsPhrase(qint32 ms, quint16 variable)
    {
        if (ms == TimeFromVariable)
            return fromVariable("time from variable %1", variable);
        return fillPlaceholders(tr("%1s"), {seconds(ms)});
    }
    static QString timingPhrase(qint32 time, quint16 timeVariable, qint32 delay, quint16 delayVariable)
    {
        if (time == 0 && delay == 0)
            return {};
        PlaceholderFill frame(time != 0 && delay != 0 ? tr(" in %1 after %2") : time != 0 ? tr(" in %1") : tr(" after %1"));
        if (time != 0)
            frame.fill(secondsPhrase(time, timeVariable));
        if (delay != 0)
            frame.fill(delay == TimeFromVariable ? fromVariable("delay from variable %1", delayVariable)
                                                 : fillPlaceholders(tr("%1s delay"), {seconds(delay)}));
        return frame.text();
    }
    static QString releasePhrase(const A::ReleaseParameters& release)
    {
        const int selection = release.flags & 3;
        const QString time = centiseconds(release.fade);
        const bool inGroup = (release.flags & 0x04) || (release.flags & 0x10);
        const bool except = release.flags & 0x08;
        if (inGroup || except) {
            if (selection == 0)
                return {};
            QString group;
            if (release.flags & 0x10)
                group = tr("same group");
            else
                group = release.group == -1 ? tr("group ???") : playbackGroupDisplayName(release.group, false);
            static const char* const inForms[] = {nullptr, "Release all timelines in %1 in %2s", "Release all scenes in %1 in %2s",
                                                  "Release all timelines and scenes in %1 in %2s"};
            static const char* const exceptForms[] = {nullptr, "Release all timelines except %1 in %2s",
                                                      "Release all scenes except %1 in %2s",
                                                      "Release all timelines and scenes except %1 in %2s"};
            return fillPlaceholders(tr(inGroup ? inForms[selection] : exceptForms[selection]), {group, time});
        }
        static const char* const forms[] = {"Release all ??? in %1s", "Release all timelines in %1s", "Release all scenes in %1s",
                                            "Release all timelines and scenes in %1s"};
        return fillPlaceholders(tr(forms[selection]), {time});
    }

    QString startObject(const QString& object) const
    {
        const A::ReleaseParameters* release = data.getReleaseParameters();
        if (!data.parameters.object.releaseOthers || !release)
            return fillPlaceholders(tr("Start %1"), {object});
        return fillPlaceholders(tr("%1 and then start %2"), {releasePhrase(*release), object});
    }

    QString intensity(const char* pattern) const
    {
        const P::Intensity& in = data.parameters.intensity;
        const QString target = in.targetKind == 4 ? contentTargetName(qint8(quint8(in.target & 0xFF)))
                                                  : targetPhrase(in.targetKind, in.target, in.targetVariable);
        QString level;
        if (in.level != 255)
            level = fillPlaceholders(QStringLiteral("%1%"), {QString::number(in.level)});
        else
            level = isSet(in.levelVariable) ? fromVariable("variable %1", in.levelVariable) : tr("variable ???");
        return fillPlaceholders(tr(pattern), {target, level})
               + timingPhrase(in.fade, in.fadeVariable, in.delay, in.delayVariable);
    }

    QString colourTarget() const
    {
        const P::Intensity& in = data.parameters.intensity;
        if (in.targetKind == 4)
            return contentTargetPhrase(quint8(in.target & 0xFF), in.composition, in.compositionVariable);
        return targetPhrase(in.targetKind, in.target, in.targetVariable);
    }

    QString setRgb() const
    {
        const P::Intensity& in = data.parameters.intensity;
        const bool content = in.targetKind == 4;
        PlaceholderFill text(content ? tr("Set IRGB(%1,%2,%3,%4) on %7 in %5 using %6 path")
                                     : tr("Set IRGBT(%1,%2,%3,%4,%5) on %8 in %6 using %7 path"));
        const auto channel = [&](int bit, quint8 value, quint16 variable) {
            if (!(in.componentMask & (1u << bit)))
                return QStringLiteral("-");
            return isSet(variable) ? fromVariable("variable %1", variable) : QString::number(value);
        };
        text.fill(channel(3, in.intensity, in.intensityVariable));
        text.fill(channel(0, in.rgb[0], in.rgbVariables[0]));
        text.fill(channel(1, in.rgb[1], in.rgbVariables[1]));
        text.fill(channel(2, in.rgb[2], in.rgbVariables[2]));
        if (!content)
            text.fill(channel(4, in.temperature, in.temperatureVariable));
        text.fill(secondsPhrase(in.fade, in.fadeVariable));
        text.fill(crossfadePathName(in.path));
        text.fill(colourTarget());
        return text.text();
    }

    QString position() const
    {
        const A::TimelinePosition& position = data.parameters.object.position;
        const bool variable = isSet(position.variable);
        switch (position.kind) {
        case A::TimelinePosition::Time:
            if (variable)
                return fromVariable("variable %1 (seconds)", position.variable);
            return Time::millisecsToText(int(std::clamp<qint64>(qint64(position.value) * 10, -2147483647, 2147483647)), 2, false, false);
        case A::TimelinePosition::Relative:
            if (variable)
                return fromVariable("variable %1 (relative)", position.variable);
            return fillPlaceholders(QStringLiteral("%1%"), {QString::number((quint32(position.value & 0xFFFF) * 100) >> 16)});
        case A::TimelinePosition::Flag: {
            if (variable)
                return fromVariable("variable %1 (flag)", position.variable);
            if (data.parameters.object.id == -1)
                return unknown();
            bool found = false;
            const QString text = timelineFlagText(quint32(data.parameters.object.id), position.value, found);
            if (!found)
                return unknown();
            // The flag text has the name in parentheses after a blank already.
            return text;
        }
        default:
            return unknown();
        }
    }

    QString textSlot() const
    {
        const P::Output& out = data.parameters.output;
        QString slot;
        if (isSet(out.nameVariable))
            slot = fromVariable("from variable %1", out.nameVariable);
        else if (data.matchString.bytes.empty())
            slot = unknown();
        else
            slot = quoted(withEscapedLineFeeds(QString::fromUtf8(data.matchString.toByteArray())));
        const QString value = isSet(out.valueVariable) ? fromVariable("variable %1", out.valueVariable)
                                                       : quoted(withEscapedLineFeeds(data.text));
        return fillPlaceholders(tr("Set slot %1 to %2"), {slot, value});
    }

    QString timecode() const
    {
        const P::Output& out = data.parameters.output;
        const QString bus = out.timeSource >= 100 && out.timeSource <= 111 ? QString::number(out.timeSource - 99) : unknown();
        return fillPlaceholders(tr("Set timecode bus %1 to %2 (%3)"),
                                {bus, timecodeText(out.time, out.timecodeFormat), timecodeFormatName(out.timecodeFormat)});
    }

    QString outputSerial() const
    {
        const QString payload = serialDataPhrase(data.matchString, data.parameters.output.format);
        if (data.device.type != DeviceKind::OwnInputs)
            return fillPlaceholders(tr("%1 sends %2"), {devicePhrase(), payload});
        const QString port = data.device.number == 0 ? unknown() : QString::number(data.device.number);
        return fillPlaceholders(data.controller() == ControllerRef::Any ? tr("%1 send %2 on port %3") : tr("%1 sends %2 on port %3"),
                                {controllerPhrase(true), payload, port});
    }

    QString outputEthernet() const
    {
        const P::Output& out = data.parameters.output;
        QString address;
        if (isSet(out.addressVariable))
            address = fromVariable("(Address from variable %1)", out.addressVariable);
        else if (!data.text.isEmpty())
            address = data.text;
        else
            address = QString::fromLatin1(SocketAddress(out.address, 0).toString(false));
        const QString port = isSet(out.portVariable) ? fromVariable("(port from variable %1)", out.portVariable)
                                                     : QString::number(out.port);
        QString protocol = out.protocol == 0 ? QStringLiteral("UDP") : QStringLiteral("TCP");
        if (out.protocol != 0 && out.persistBus != 255)
            protocol += fillPlaceholders(tr(" and persist as Bus %1"), {QString::number(out.persistBus + 1)});
        return fillPlaceholders(tr("Sends %1 to %2:%3 via %4"),
                                {serialDataPhrase(data.matchString, out.format), address, port, protocol});
    }

    QString outputDigital() const
    {
        const P::Output& out = data.parameters.output;
        QString output;
        if (isSet(out.outputVariable))
            output = fromVariable("from variable %1", out.outputVariable);
        else
            output = out.output == 255 ? unknown() : QString::number(out.output + 1);
        QString state;
        if (isSet(out.stateVariable))
            state = fromVariable("to state from variable %1", out.stateVariable);
        else
            state = out.state == 2 ? tr("toggle") : out.state == 1 ? tr("on") : tr("off");
        return fillPlaceholders(tr("%1 output %2 is %3"), {numberedDevicePhrase(), output, state});
    }

    // The DALI channel phrase: "-" when the channel is not sent, else the value or its variable.
    QString daliChannel(int bit, quint32 value, quint16 variable) const
    {
        if (!(data.parameters.dali.levelMask & (1u << bit)))
            return QStringLiteral("-");
        return isSet(variable) ? fromVariable("variable %1", variable) : QString::number(value);
    }
    QString daliLevel() const
    {
        const P::Dali& d = data.parameters.dali;
        QString text = daliChannel(3, d.command.level(), d.variables.values[0]);
        if ((d.levelMask & 0x08) && d.command.curve() != 0)
            text += fillPlaceholders(tr(" (%1)"), {daliDimmingCurveName(d.command.curve())});
        return text;
    }
    QString daliAddress() const
    {
        return daliAddressPhrase(data.parameters.dali.command.address, data.parameters.dali.addressVariable);
    }
    QString daliInterface() const { return daliInterfaceText(quint16(data.parameters.dali.command.interface), 0xFFFF); }
    QString daliFade() const
    {
        const P::Dali& d = data.parameters.dali;
        if (isSet(d.fadeVariable))
            return fromVariable("using variable %1 for timing", d.fadeVariable);
        if (d.command.fade == 255)
            return tr("using last fade time");
        return PlaceholderFill(tr("in %4s")).fill(QString::number(double(daliFadeTimeSeconds(d.command.fade)), 'f', 1)).text();
    }

    QString setDaliOutput() const
    {
        const P::Dali& d = data.parameters.dali;
        // Variable slots as the engine reads them: 0 level, 1-3 red, green, blue (1 also the colour
        // temperature), 4 white, 5 amber, 6 and 7 x and y.
        const auto& vars = d.variables.values;
        const auto constantOrVariable = [&](quint32 value, quint16 variable) {
            return isSet(variable) ? fromVariable("variable %1", variable) : QString::number(value);
        };
        QString what;
        QString value;
        switch (d.command.kind) {
        case 0:
            what = tr("level");
            value = fillPlaceholders(isSet(vars[0]) ? tr("from %1") : tr("to %1"), {daliLevel()});
            break;
        case 7:
            if (!(d.levelMask & 0x80)) {
                what = tr("RGB colour");
                value = fillPlaceholders(tr("to (%1, %2, %3)"), {constantOrVariable(d.command.red(), vars[1]),
                                                                 constantOrVariable(d.command.green(), vars[2]),
                                                                 constantOrVariable(d.command.blue(), vars[3])});
            } else {
                what = tr("XY colour");
                const auto xy = [&](quint16 v, quint16 variable) {
                    return isSet(variable) ? fromVariable("variable %1", variable) : QString::number(double(v) / 65535.0, 'f', 3);
                };
                value = fillPlaceholders(tr("to (%1, %2, %3)"), {daliLevel(), xy(d.command.x(), vars[6]), xy(d.command.y(), vars[7])});
            }
            break;
        case 8: {
            what = tr("IT colour");
            QString temperature;
            if (d.command.temperatureWidth() == 1)
                temperature = daliChannel(4, d.command.temperature32() & 0xFFFF, vars[1]);
            else if (d.command.temperatureWidth() == 0)
                temperature = daliChannel(4, d.command.temperature8(), vars[1]);
            value = fillPlaceholders(tr("to (%1, %2)"), {daliLevel(), temperature});
            break;
        }
        case 9:
            what = tr("IRGBWA colour");
            value = fillPlaceholders(tr("to (%1,%2,%3,%4,%5,%6)"),
                                     {daliLevel(), daliChannel(0, d.command.red(), vars[1]), daliChannel(1, d.command.green(), vars[2]),
                                      daliChannel(2, d.command.blue(), vars[3]), daliChannel(5, d.command.white(), vars[4]),
                                      daliChannel(6, d.command.amber(), vars[5])});
            break;
        default:
            break;
        }
        return fillPlaceholders(tr("Set %1 of %2 on %3 %4 %5"), {what, daliAddress(), daliInterface(), value, daliFade()});
    }

    QString recallDaliScene() const
    {
        const P::Dali& d = data.parameters.dali;
        const QString scene = isSet(d.variables.values[0]) ? fromVariable("from variable %1", d.variables.values[0])
                                                           : QString::number(d.command.payload[0]);
        return fillPlaceholders(tr("Recall DALI scene %1 on %2 on %3 %4"), {scene, daliAddress(), daliInterface(), daliFade()});
    }

    QString sendDaliCommand() const
    {
        const P::Dali& d = data.parameters.dali;
        QString command;
        switch (d.command.kind) {
        case 2: command = daliStandardCommandName(d.command.payload[0]); break;
        case 3: command = daliLightSensorCommandName(d.command.payload[0]); break;
        case 4: command = daliMotionSensorCommandName(d.command.payload[0]); break;
        case 10: command = tr("Fade Time"); break;
        default: command = unknown(); break;
        }
        QString text = fillPlaceholders(tr("Execute '%1' command on %2 on %3"), {command, daliAddress(), daliInterface()});
        if (d.command.kind == 10)
            text += fillPlaceholders(QStringLiteral(" %1"), {daliFade()});
        return text;
    }

    QString daliFeedback() const
    {
        const P::DaliFeedback& f = data.parameters.daliFeedback;
        QString address;
        switch (f.addressType) {
        case 1: address = tr("Short address"); break;
        case 2: address = tr("Group address"); break;
        case 3: address = tr("All addresses"); break;
        default: break;
        }
        if (f.addressType != 3) {
            address = isSet(f.addressVariable) ? fillPlaceholders(tr("%1 from variable %2"), {address, variableNumber(f.addressVariable)})
                                               : address + QLatin1Char(' ') + QString::number(f.address);
        }
        QString instance;
        switch (f.instanceType) {
        case 32: instance = tr("Instance number"); break;
        case 160: instance = tr("Instance group"); break;
        case 253: instance = tr("All instances"); break;
        default: break;
        }
        if (f.instanceType != 253) {
            instance = isSet(f.instanceVariable)
                           ? fillPlaceholders(tr("%1 from variable %2"), {instance, variableNumber(f.instanceVariable)})
                           : instance + QLatin1Char(' ') + QString::number(f.instance);
        }
        return fillPlaceholders(tr("Send '%1' to %2/%3 on %4"),
                                {daliFeedbackCommandName(f.operation), address, instance, daliInterfaceText(f.interface, -1)});
    }

    QString buttonLed() const
    {
        const P::Device& d = data.parameters.device;
        QString button;
        if (isSet(d.buttonVariable))
            button = fromVariable("button from variable %1", d.buttonVariable);
        else
            button = d.button == 0 ? tr("all buttons") : fillPlaceholders(tr("button %1"), {QString::number(d.button)});
        const QString effect = d.effect < ButtonLedEffectCount ? buttonLedEffectNames[d.effect] : unknown();
        QString text = fillPlaceholders(tr("Set %1 on %2 to %3"), {button, numberedDevicePhrase(), effect});
        if (d.levelChange != 255) {
            const QString level = isSet(d.levelVariable)
                                      ? fromVariable("variable %1", d.levelVariable)
                                      : fillPlaceholders(QStringLiteral("%1%"), {QString::number((int(d.level) * 100 + 127) / 255)});
            if (d.levelChange == 0)
                text += fillPlaceholders(tr(" and set level to %1"), {level});
            else
                text += fillPlaceholders(tr(" and fade level to %1 in %2s"), {level, centiseconds(d.levelChange)});
        }
        if (d.otherButtonsToDefaults && d.button != 0)
            text += tr(" and set others to defaults");
        return text;
    }

    QString controlName() const { return serialDataPhrase(data.matchString, 0); }

    QString touchControlValue() const
    {
        const P::Device& d = data.parameters.device;
        const QString index = isSet(d.valueIndexVariable) ? fromVariable("from variable %1", d.valueIndexVariable)
                                                          : QString::number(d.valueIndex + 1);
        QString text = isSet(d.valueVariable)
                           ? fillPlaceholders(tr("Set control %1 value %2 from variable %3 on %4"),
                                              {controlName(), index, variableNumber(d.valueVariable), touchDevicePhrase()})
                           : fillPlaceholders(tr("Set control %1 value %2 to %3% on %4"),
                                              {controlName(), index, QString::number(d.value), touchDevicePhrase()});
        if (d.executeChangeTriggers)
            text += tr(" and execute change triggers");
        return text;
    }

    QString touchControlState() const
    {
        const P::Device& d = data.parameters.device;
        if (isSet(d.valueVariable))
            return fillPlaceholders(tr("Set control %1 state from variable %2 on %3"),
                                    {controlName(), variableNumber(d.valueVariable), touchDevicePhrase()});
        return fillPlaceholders(tr("Set control %1 state to %2 on %3"),
                                {controlName(), data.text.isEmpty() ? tr("default") : quoted(data.text), touchDevicePhrase()});
    }

    QString touchControlCaption() const
    {
        const P::Device& d = data.parameters.device;
        if (isSet(d.valueVariable))
            return fillPlaceholders(tr("Set control %1 caption from variable %2 on %3"),
                                    {controlName(), variableNumber(d.valueVariable), touchDevicePhrase()});
        return fillPlaceholders(tr("Set control %1 caption to %2 on %3"),
                                {controlName(), quoted(withEscapedLineFeeds(data.text)), touchDevicePhrase()});
    }

    QString screenBrightness() const
    {
        const P::Device& d = data.parameters.device;
        QString text = isSet(d.levelVariable)
                           ? fillPlaceholders(tr("Set brightness of %1 from variable %2"), {touchDevicePhrase(), variableNumber(d.levelVariable)})
                           : fillPlaceholders(tr("Set brightness of %1 to %2%"),
                                              {touchDevicePhrase(), d.level == 255 ? unknown() : QString::number(d.level)});
        if (isSet(d.fadeVariable))
            text += fromVariable(" from variable %1", d.fadeVariable);
        else
            text += fillPlaceholders(tr(" in %1s"), {QString::number(double(d.fade) / 1000.0, 'f', 1)});
        return text;
    }

    QString edmxPassThrough() const
    {
        const P::Bus& b = data.parameters.bus;
        const QString state = data.parameters.output.enabled ? tr("enabled") : tr("disabled");
        if (isSet(b.busVariable))
            return fillPlaceholders(tr("eDMX pass-through for variable %1 is %2"), {variableNumber(b.busVariable), state});
        if (b.bus == 0)
            return fillPlaceholders(tr("eDMX pass-through for all buses is %1"), {state});
        return fillPlaceholders(tr("eDMX pass-through for bus %1 is %2"), {QString::number(b.bus), state});
    }

    QString verezizi() const
    {
        const P::Bus& b = data.parameters.bus;
        static const char* const templates[] = {
            "Activate LTP preset %1 in space %2", "Activate HTP preset %1 in space %2", "Dectivate LTP preset %1 in space %2",
            "Dectivate HTP preset %1 in space %2", "Record preset %1 in space %2", "Group %1 in space %2 to %3 in %4",
            "Channel %1 in space %2 to %3 in %4", "Open wall %1", "Close wall %1", "Macro %1 on", "Macro %1 off",
            "Enabled override %1", "Disabled override %1"};
        if (b.command < 0x8000 || b.command > 0x800C)
            return {};
        const int index = b.command - 0x8000;
        const int count = index == 5 || index == 6 ? 4 : index < 5 ? 2 : 1;
        PlaceholderFill text(tr(templates[index]));
        for (int i = 0; i < count; ++i) {
            if (isSet(b.variables[i]))
                text.fill(fromVariable("from variable %1", b.variables[i]));
            else if (i == 3)
                text.fill(fillPlaceholders(tr("%1s"), {QString::number(double(b.values[i]) / 1000.0, 'f', 1)}));
            else
                text.fill(QString::number(b.values[i]));
        }
        return text.text();
    }

    QString transition() const
    {
        const P::ContentTarget& c = data.parameters.contentTarget;
        const A::Transition& t = c.transition;
        PlaceholderFill text(tr("Set %1 of %3 to %2"));
        text.fill(t.property == 0 ? unknown() : contentTargetPropertyName(t.property));
        switch (t.property) {
        case 1:
            text.fill(isSet(t.angleVariable) ? fromVariable("angle from variable %1", t.angleVariable)
                                             : QString::number(double(t.angle) / 65536.0, 'f', 2) + QStringLiteral("°"));
            break;
        case 2:
        case 3:
            text.fill(isSet(t.positionVariable) ? fromVariable("position from variable %1", t.positionVariable)
                                                : QString::number(t.position));
            break;
        default:
            text.fill(unknown());
            break;
        }
        text.fill(c.targetType == 253 ? adjustmentPhrase(c.number, c.numberVariable)
                                      : contentTargetPhrase(c.targetType, c.number, c.numberVariable));
        QString result = text.text() + timingPhrase(t.period, t.periodVariable, t.delay, t.delayVariable);
        if (isSet(t.countVariable))
            result += fromVariable(" with count from variable %1", t.countVariable);
        else if (t.count == 0)
            result += tr(", looping");
        else if (t.count != 1)
            result += fillPlaceholders(tr(", %1 times"), {QString::number(t.count)});
        return result;
    }

    QString blur() const
    {
        const P::ContentTarget& c = data.parameters.contentTarget;
        return PlaceholderFill(tr("Set blur of %2 in %3 to %4"))
                   .fill(contentTargetName(qint8(c.targetType)))
                   .fill(compositionPhrase(c.number, c.numberVariable))
                   .fill(isSet(c.radiusVariable) ? fromVariable("blur radius from variable %1", c.radiusVariable)
                                                 : QString::number(c.radius))
                   .text()
               + timingPhrase(c.fade, c.fadeVariable, c.delay, c.delayVariable);
    }

    QString sacnPriority() const
    {
        const P::SetSacnPriorityParameters& s = data.parameters.sacn;
        const QString universe = isSet(s.universeVarIdx) ? fromVariable("number from variable %1", s.universeVarIdx)
                                                         : QString::number(int(s.universeValue) + 1);
        switch (s.operation) {
        case A::SetSacnPriorityOperation::Set:
            return fillPlaceholders(tr("Set sACN universe %1 priority to %2"),
                                    {universe, isSet(s.priorityVarIdx) ? fromVariable("number from variable %1", s.priorityVarIdx)
                                                                       : QString::number(s.priorityValue)});
        case A::SetSacnPriorityOperation::Raise:
        case A::SetSacnPriorityOperation::Lower: {
            const QString step = isSet(s.offsetVarIdx) ? fromVariable("number from variable %1", s.offsetVarIdx)
                                                       : QString::number(s.offsetValue);
            return fillPlaceholders(s.operation == A::SetSacnPriorityOperation::Raise ? tr("Raise sACN universe %1 priority by %2")
                                                                                      : tr("Lower sACN universe %1 priority by %2"),
                                    {universe, step});
        }
        case A::SetSacnPriorityOperation::Reset:
            return fillPlaceholders(tr("Reset sACN universe %1 priority"), {universe});
        default:
            return {};
        }
    }

    QString text(quint32 actionId) const
    {
        const P& p = data.parameters;
        switch (data.type()) {
        case A::StartTimeline: return startObject(timelinePhrase());
        case A::ReleaseTimeline: return fillPlaceholders(tr("Release %1 in %2s"), {timelinePhrase(), centiseconds(p.object.release.fade)});
        case A::ToggleTimeline: return fillPlaceholders(tr("Toggle %1, release in %2s"), {timelinePhrase(), centiseconds(p.object.release.fade)});
        case A::ReleaseAll: {
            const A::ReleaseParameters* release = data.getReleaseParameters();
            return release ? releasePhrase(*release) : QString();
        }
        case A::PauseTimeline: return fillPlaceholders(tr("Pause %1"), {timelinePhrase()});
        case A::ResumeTimeline: return fillPlaceholders(tr("Resume %1"), {timelinePhrase()});
        case A::PauseAll: return tr("Pause all running timelines");
        case A::ResumeAll: return tr("Resume all paused timelines");
        case A::SetTimelineRate: {
            const QString rate = isSet(p.object.rateVariable) ? fromVariable("variable %1", p.object.rateVariable)
                                                              : fillPlaceholders(QStringLiteral("%1%"), {QString::number(quint32(p.object.rate * 100u) >> 16)});
            return fillPlaceholders(tr("Set rate of %1 to %2"), {timelinePhrase(), rate});
        }
        case A::SetTimelinePosition: return fillPlaceholders(tr("Set position of %1 to %2"), {timelinePhrase(), position()});
        case A::EnqueueTrigger:
            return fillPlaceholders(p.object.flags[0] ? tr("Enqueue %1 and test conditions") : tr("Enqueue %1"), {triggerPhrase()});
        case A::RunScript:
            if (p.object.id != -1)
                return fillPlaceholders(tr("Execute %1"), {triggerScriptDisplayName(quint32(p.object.id))});
            return data.text.isEmpty() ? tr("Execute ???") : tr("Execute Quick Script");
        case A::HardwareReset: return fillPlaceholders(tr("Reset %1"), {controllerPhrase()});
        case A::MasterIntensity: return intensity("Set %1 to %2");
        case A::IncreaseIntensity: return intensity("Increase %1 by %2");
        case A::DecreaseIntensity: return intensity("Decrease %1 by %2");
        case A::SetRgb: return setRgb();
        case A::ClearRgb:
            return fillPlaceholders(tr("Clear RGB for %1 in %2"), {colourTarget(), secondsPhrase(p.intensity.fade, p.intensity.fadeVariable)});
        case A::SetTextSlot: return textSlot();
        case A::SetTimecode: return timecode();
        case A::OutputSerial: return outputSerial();
        case A::OutputEthernet: return outputEthernet();
        case A::OutputMidi: {
            const QString device = data.device.type == DeviceKind::OwnInputs ? controllerPhrase(true) : devicePhrase();
            const QString messages = data.midiMessages.empty() ? unknown() : quoted(midiMessagesText(data.midiMessages, false, false));
            return fillPlaceholders(tr("%1 sends %2"), {device, messages});
        }
        case A::OutputDigital: return outputDigital();
        case A::SetDaliOutput: return setDaliOutput();
        case A::RecallDaliScene: return recallDaliScene();
        case A::SendDaliCommand: return sendDaliCommand();
        case A::StartDaliEmergencyTest:
            return fillPlaceholders(tr("Start %1 test on %2 on %3"),
                                    {p.dali.command.payload[0] == 0 ? tr("Function") : tr("Duration"), daliAddress(), daliInterface()});
        case A::StopDaliEmergencyTest: return fillPlaceholders(tr("Stop test on %1 on %2"), {daliAddress(), daliInterface()});
        case A::ToggleAudio: return fillPlaceholders(p.output.enabled ? tr("%1 is enabled") : tr("%1 is disabled"), {devicePhrase()});
        case A::SetButtonLed: return buttonLed();
        case A::SetTouchControlValue: return touchControlValue();
        case A::SetTouchControlState: return touchControlState();
        case A::SetTouchControlCaption: return touchControlCaption();
        case A::SetTouchPage: {
            QString page;
            if (isSet(p.device.pageVariable))
                page = fromVariable("Page number from variable %1", p.device.pageVariable);
            else
                page = p.device.page == 0 ? unknown() : fillPlaceholders(tr("Page number %1"), {QString::number(p.device.page)});
            return fillPlaceholders(tr("Change to %1 on %2"), {page, touchDevicePhrase()});
        }
        case A::DisableTouchDevice: return fillPlaceholders(p.output.enabled ? tr("Enable %1") : tr("Disable %1"), {touchDevicePhrase()});
        case A::SetScreenBrightness: return screenBrightness();
        case A::LockTouchDevice: return fillPlaceholders(p.output.enabled ? tr("Lock %1") : tr("Unlock %1"), {touchDevicePhrase()});
        case A::ToggleEdmxPassThrough: return edmxPassThrough();
        case A::SendVereziziAction: return verezizi();
        case A::MarkDaliBallastFixed: return fillPlaceholders(tr("Mark %1 fixed on %2"), {daliAddress(), daliInterface()});
        case A::StartScene: return startObject(scenePhrase());
        case A::ReleaseScene: return fillPlaceholders(tr("Release %1 in %2s"), {scenePhrase(), centiseconds(p.object.release.fade)});
        case A::ToggleScene: return fillPlaceholders(tr("Toggle %1, release in %2s"), {scenePhrase(), centiseconds(p.object.release.fade)});
        case A::TransitionTarget: return transition();
        case A::SetContentTargetBlur: return blur();
        case A::IoModule: return ioModuleText(TriggerAction::ArrayId, actionId);
        case A::DisableOutput:
            return fillPlaceholders(tr("%1 %2", "Toggle output action summary"),
                                    {p.output.enabled ? tr("Enable") : tr("Disable"),
                                     p.output.protocolId == 0 ? unknown() : protocolName(p.output.protocolId)});
        case A::SetVolume:
            if (isSet(p.device.levelVariable))
                return fillPlaceholders(tr("Set volume of %1 from variable %2"), {controllerPhrase(), variableNumber(p.device.levelVariable)});
            return fillPlaceholders(tr("Set volume of %1 to %2%"),
                                    {controllerPhrase(), p.device.level == 255 ? unknown() : QString::number(p.device.level)});
        case A::LogMessage:
            return fillPlaceholders(tr("Write %1 to log at %2 level"),
                                    {isSet(p.output.nameVariable) ? fromVariable("from variable %1", p.output.nameVariable)
                                                                  : serialDataPhrase(data.matchString, 3),
                                     logLevelName(p.output.level)});
        case A::RemoteSiteNotification:
            return fillPlaceholders(tr("Notify the Remote Site with the %1 %2"),
                                    {p.output.level == 0 ? tr("error") : p.output.level == 1 ? tr("warning") : unknown(),
                                     isSet(p.output.nameVariable) ? fromVariable("from variable %1", p.output.nameVariable)
                                                                  : serialDataPhrase(data.matchString, 3)});
        case A::RunRemoteSiteTask: return fillPlaceholders(tr("Run task \"%1\" on the Remote Site"), {data.text});
        case A::SetTouchButtonPressed:
            return fillPlaceholders(tr("Set button %1 %2 on %3"),
                                    {controlName(), p.output.enabled ? QStringLiteral("pressed") : QStringLiteral("released"),
                                     touchDevicePhrase()});
        case A::StartRdmPoll: return tr("Start RDM poll");
        case A::RerunRemoteSiteEvent: return tr("Rerun the last event on the Remote Site");
        case A::SetDaliFeedbackState: return daliFeedback();
        case A::DisableButtonPanel: {
            QString device;
            if (data.device.type == DeviceKind::NoDevice)
                device = tr("all devices");
            else
                device = numberedDevicePhrase();
            return fillPlaceholders(p.output.enabled ? tr("Enable %1") : tr("Disable %1"), {device});
        }
        case A::SetSacnUniversePriority: return sacnPriority();
        default: return todo();
        }
    }
};

} // namespace

QString actionDescription(quint32 actionId, quint8 modelStyle)
{
    const auto action = Model::findObjectOf<TriggerAction>(TriggerAction::ArrayId, actionId);
    if (!action)
        return {};
    return ActionText{action->actionData(), modelStyle}.text(actionId);
}
