#include "io/ActionResolvers.h"

#include "io/LogMessage.h"

#include "model/Group.h"
#include "model/ModelNames.h"
#include "model/fixtures/Fixture.h"
#include "playback/PlaybackAPI.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <climits>

namespace {

constexpr quint16 Constant = 0xFFFF;

const char* errorText(const char* error)
{
    return error ? error : "";
}

} // namespace

bool resolveTime(const TriggerEvent& event, quint16 index, const char* timeName, const char* actionName, qint32& ticks)
{
    if (index >= event.capturedVariables.size()) {
        logMessage(5, 2, "ACTION %s: Couldn't find %s time - insufficient captured variables", actionName, timeName);
        return false;
    }
    const Variant& v = event.capturedVariables[index];
    const char* error = nullptr;
    qint32 value = 0;
    if (v.kind() == Variant::Integer && v.toInteger(value, &error)) {
        // Whole seconds; the 10 ms count must fit 32 bits and cannot go back in time.
        if (value < 0 || value > INT_MAX / 100) {
            logMessage(5, 2, "ACTION %s: Variable type unsuitable for %s time (%s)", actionName, timeName,
                       "Value out of range");
            return false;
        }
        ticks = value * 100;
        return true;
    }
    error = nullptr;
    if (!v.toReal(value, &error)) {
        logMessage(5, 2, "ACTION %s: Variable type unsuitable for %s time (%s)", actionName, timeName,
                   errorText(error));
        return false;
    }
    if (value < 0) {
        logMessage(5, 2, "ACTION %s: Variable type unsuitable for %s time (%s)", actionName, timeName,
                   "Value out of range");
        return false;
    }
    ticks = qint32(((qint64(value) >> 9) * 100) >> 7);
    return true;
}

bool resolveTimeOrConstant(const TriggerEvent& event, qint32 constantMs, quint16 index, const char* timeName,
                           const char* actionName, qint32& ticks)
{
    if (index == Constant) {
        ticks = constantMs / 10;
        return true;
    }
    return resolveTime(event, index, timeName, actionName, ticks);
}

bool resolveLevel(const TriggerEvent& event, quint8 percent, quint16 index, const char* actionName, qint32& level,
                  quint8& level8)
{
    if (percent != 255) {
        level = qint32(percent) * 65536 / 100;
        level8 = quint8(qint32(percent) * 255 / 100);
        return true;
    }
    if (index >= event.capturedVariables.size()) {
        logMessage(5, 2, "ACTION %s: Couldn't find level - insufficient captured variables", actionName);
        return false;
    }
    const char* error = nullptr;
    qint32 value = 0;
    if (!event.capturedVariables[index].toFraction(value, &error)) {
        logMessage(5, 2, "ACTION %s: Variable type unsuitable for level (%s)", actionName, errorText(error));
        return false;
    }
    level = qBound(0, value, 65536);
    level8 = quint8((qint64(level) * 255 + 32768) >> 16);
    return true;
}

bool groupTargetName(qint32 groupId, QString& name)
{
    if (groupId < 0 || !Archive::databaseExists() || !Archive::findArray(Group::ArrayId))
        return false;
    const Archive::ConstObjectPtr<Group> group(Archive::getObject(Group::ArrayId, quint32(groupId)));
    if (!group)
        return false;
    name = group->getUserName();
    if (name.isEmpty())
        name = QCoreApplication::translate("TriggerActions", "Group") + QLatin1Char(' ')
               + QString::number(group->getUserNumber());
    return true;
}

TargetSelection resolveTarget(quint16 index, const VariantList& captured, quint8 kind, qint32 constant,
                              const char* actionName)
{
    TargetSelection result;
    qint32 number = constant;
    if (index != Constant) {
        if (index >= captured.size()) {
            logMessage(5, 2, "ACTION %s: Insufficient captured variables to set value", actionName);
            return result;
        }
        const char* error = nullptr;
        if (!captured[index].toInteger(number, &error)) {
            logMessage(5, 2, "ACTION %s: Variable type unsuitable for target (%s)", actionName, errorText(error));
            return result;
        }
    }
    switch (kind) {
    case TargetFixtureNumber: {
        const qint32 id = PlaybackAPI::fixtureIndex(number);
        if (id == -1) {
            logMessage(5, 2, "ACTION %s: Captured variable (%d) does not correspond to a fixture number", actionName,
                       number);
            return result;
        }
        if (!Archive::databaseExists() || !Archive::findArray(Fixture::ArrayId))
            return result;
        const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, quint32(id)));
        if (!fixture)
            return result;
        result.kind = TargetSelection::Fixture;
        result.value = id;
        result.name = fixture->getUserName();
        return result;
    }
    case TargetGroupNumber:
    case TargetGroupId: {
        qint32 id = number;
        if (kind == TargetGroupNumber) {
            id = PlaybackAPI::groupIndex(number);
            if (id == -1) {
                logMessage(5, 2, "ACTION %s: Captured variable (%d) does not correspond to a group number",
                           actionName, number);
                return result;
            }
        }
        if (groupTargetName(id, result.name)) {
            result.kind = TargetSelection::Group;
            result.value = id;
        }
        return result;
    }
    case TargetContentTarget: {
        const quint8 target = quint8(number & 0xFF);
        if (target <= 7 || target == 255) {
            result.kind = TargetSelection::ContentTarget;
            result.value = target;
            result.name = contentTargetName(qint8(target));
        }
        return result;
    }
    default:
        return result;
    }
}

bool resolveComposition(qint32 controllerId, qint32 constantNumber, quint16 index, const VariantList& captured,
                        const char* actionName, qint32& compositionId)
{
    qint32 number = constantNumber;
    if (index != Constant) {
        if (index >= captured.size()) {
            logMessage(5, 2, "ACTION %s: Insufficient captured variables to set value", actionName);
            return false;
        }
        const char* error = nullptr;
        if (!captured[index].toInteger(number, &error)) {
            logMessage(5, 2, "ACTION %s: Variable type unsuitable for composition selection (%s)", actionName,
                       errorText(error));
            return false;
        }
    }
    if (number == 0) {
        compositionId = -2;
        return true;
    }
    const qint32 id = PlaybackAPI::compositionIndex(controllerId, number);
    if (id == -1) {
        logMessage(5, 2, "ACTION %s: Composition with number %d does not exist on the controller", actionName, number);
        return false;
    }
    compositionId = id;
    return true;
}

bool resolveText(quint16 index, const VariantList& captured, const char* actionName, const char* valueName,
                 QString& text)
{
    if (index >= captured.size()) {
        logMessage(5, 2, "ACTION %s: Insufficient captured variables to set %s", actionName, valueName);
        return false;
    }
    const char* value = nullptr;
    const char* error = nullptr;
    if (!captured[index].toString(value, &error)) {
        logMessage(5, 2, "ACTION %s: Variable type unsuitable for setting %s (%s)", actionName, valueName,
                   errorText(error));
        return false;
    }
    text = QString::fromUtf8(value ? value : "");
    return true;
}
