// The trigger actions that write text slots and set the audio volume.

#include "io/ActionResolvers.h"
#include "io/LogMessage.h"
#include "io/MessagePattern.h"
#include "io/TextGenerator.h"
#include "io/TriggerManager.h"

#include "playback/PlaybackAPI.h"
#include "programming/Trigger.h"
#include "util/TriggerDisplayNames.h"

#include <algorithm>
#include <cstring>

void TriggerManager::doSetTextSlot(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& p = a.parameters.output;
    QString name;
    if (p.nameVariable != NoVariable) {
        if (!resolveText(p.nameVariable, event.capturedVariables, "Set Text Slot", "text slot name", name))
            return;
        if (name.isEmpty()) {
            logMessage(5, 2, "ACTION Set Text Slot: Captured variable (%d) does not correspond to a text slot name",
                       int(p.nameVariable));
            return;
        }
        if (TextGenerator::isLiveName(name)) {
            logMessage(5, 2, "ACTION Set Text Slot: Captured variable (%d) corresponds to a read-only text slot name",
                       int(p.nameVariable));
            return;
        }
    } else {
        // The stored name ends at its byte count or at a zero byte, whichever comes first.
        const QByteArray bytes = a.matchString.toByteArray();
        const qsizetype end = bytes.indexOf('\0');
        name = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    }
    QString value = a.text;
    if (p.valueVariable != NoVariable
        && !resolveText(p.valueVariable, event.capturedVariables, "Set Text Slot", "text slot", value))
        return;
    // Name and value are arguments of a fixed format: a '%' in them is printed as it stands.
    logMessage(5, 3, "ACTION Set Text Slot: %s set to %s", name.toUtf8().constData(), value.toUtf8().constData());
    TextGenerator::instance().setSlotValue(name, value);
}

void TriggerManager::doSetVolume(const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& p = a.parameters.device;
    qint64 volume = p.level;
    if (p.levelVariable != NoVariable) {
        if (p.levelVariable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Set Volume: Couldn't set volume - insufficient captured variables");
            return;
        }
        qint32 fraction = 0;
        const char* error = nullptr;
        if (!event.capturedVariables[p.levelVariable].toFraction(fraction, &error)) {
            logMessage(5, 2, "ACTION Set Volume: Variable type unsuitable for volume (%s)", error ? error : "");
            return;
        }
        volume = (qint64(fraction) * 100) >> 16;
    }
    // Clamped before it is narrowed to a byte: 300 % is full volume, not 44 %.
    volume = std::clamp<qint64>(volume, 0, 100);
    PlaybackAPI::setAudioVolume(quint8(volume));
    logMessage(5, 2, "ACTION Set Volume: %d", int(volume));
}

void TriggerManager::doLogMessage(const TriggerEvent& event, const TriggerActionData& a)
{
    const quint16 index = a.parameters.output.nameVariable;
    QString text;
    if (index == NoVariable) {
        QByteArray bytes;
        renderBytePattern(a.matchString, event.capturedVariables, bytes);
        text = QString::fromUtf8(bytes);
    } else if (!resolveText(index, event.capturedVariables, "Log Message", "log message", text)) {
        return;
    }
    // The message is an argument of a fixed format, so the line shows it exactly.
    logMessage(5, int(a.parameters.output.level), "%s", text.toUtf8().constData());
}

void TriggerManager::doEnqueueTrigger(const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& a)
{
    const auto& p = a.parameters.object;
    qint32 chosen = p.id;
    if (p.variable == NoVariable) {
        if (chosen == -1)
            return;
    } else {
        if (p.variable >= event.capturedVariables.size()) {
            logMessage(5, 2, "ACTION Enqueue Trigger: Couldn't select trigger - insufficient captured variables");
            return;
        }
        qint32 number = 0;
        const char* error = nullptr;
        if (!event.capturedVariables[p.variable].toInteger(number, &error)) {
            logMessage(5, 2, "ACTION Enqueue Trigger: Variable type unsuitable for trigger selection (%s)",
                       error ? error : "");
            return;
        }
        chosen = triggerIdForNumber(number);
        if (chosen == -1) {
            logMessage(5, 2, "ACTION Enqueue Trigger: Captured variable (%d) does not correspond to a trigger number",
                       int(p.variable));
            return;
        }
    }
    // An event made for one trigger that enqueues that same trigger would run it for ever.
    if (event.isTargeted() && event.source == quint32(chosen)) {
        logMessage(5, 3, "ACTION Enqueue Trigger: A trigger cannot enqueue itself");
        return;
    }
    logMessage(5, 2, "ACTION Enqueue Trigger: %s", triggerDisplayName(quint32(chosen), true).toUtf8().constData());

    VariantList variables = event.capturedVariables;
    if (p.flags[1])
        variables.push_back(Variant::integer(trigger.userObjectId().getUserNumber(), -1));
    if (p.flags[2]) {
        const QByteArray name = triggerDisplayName(trigger, false).toLocal8Bit();
        variables.push_back(Variant::string(name.constData(), int(name.size())));
    }
    if (p.flags[3]) {
        const QByteArray description = trigger.getDescription().toLocal8Bit();
        variables.push_back(Variant::string(description.constData(), int(description.size())));
    }
    enqueueTrigger(chosen, p.flags[0], a.controller() != -2, std::move(variables));
}
