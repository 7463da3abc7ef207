#include "util/TriggerTypeNames.h"

#include <QtCore/QCoreApplication>

#include <array>

namespace {

constexpr std::array<const char*, 43> TriggerNames = {
    QT_TRANSLATE_NOOP("TriggerType", "Startup"),
    QT_TRANSLATE_NOOP("TriggerType", "Soft"),
    QT_TRANSLATE_NOOP("TriggerType", "Timeline Started"),
    QT_TRANSLATE_NOOP("TriggerType", "Timeline Ended"),
    QT_TRANSLATE_NOOP("TriggerType", "Timeline Flag"),
    QT_TRANSLATE_NOOP("TriggerType", "Timeline Released"),
    QT_TRANSLATE_NOOP("TriggerType", "Real Time"),
    QT_TRANSLATE_NOOP("TriggerType", "Astronomical"),
    QT_TRANSLATE_NOOP("TriggerType", "Lunar"),
    QT_TRANSLATE_NOOP("TriggerType", "Digital Input"),
    QT_TRANSLATE_NOOP("TriggerType", "Analog Input"),
    QT_TRANSLATE_NOOP("TriggerType", "Serial Input"),
    QT_TRANSLATE_NOOP("TriggerType", "Ethernet Input"),
    QT_TRANSLATE_NOOP("TriggerType", "DMX Input"),
    QT_TRANSLATE_NOOP("TriggerType", "MIDI Input"),
    QT_TRANSLATE_NOOP("TriggerType", "Audio Input"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Input"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Bus Power"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Ballast Errors"),
    QT_TRANSLATE_NOOP("TriggerType", "Remote Device Online"),
    QT_TRANSLATE_NOOP("TriggerType", "Remote Device Offline"),
    QT_TRANSLATE_NOOP("TriggerType", "Button Event"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Button Event"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Slider Move"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Colour Change"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Page Change"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Keypad Code"),
    QT_TRANSLATE_NOOP("TriggerType", "Temperature"),
    QT_TRANSLATE_NOOP("TriggerType", "Touch Activity"),
    QT_TRANSLATE_NOOP("TriggerType", "Verezizi Input"),
    QT_TRANSLATE_NOOP("TriggerType", "Verezizi Indicator"),
    QT_TRANSLATE_NOOP("TriggerType", "Scene Started"),
    QT_TRANSLATE_NOOP("TriggerType", "Scene Released"),
    QT_TRANSLATE_NOOP("TriggerType", "IO Module"),
    QT_TRANSLATE_NOOP("TriggerType", "Live Video Signal"),
    QT_TRANSLATE_NOOP("TriggerType", "DMX Input State"),
    QT_TRANSLATE_NOOP("TriggerType", "Remote Site Connection State"),
    QT_TRANSLATE_NOOP("TriggerType", "Controller Online"),
    QT_TRANSLATE_NOOP("TriggerType", "Controller Offline"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Button Event"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Occupancy Event"),
    QT_TRANSLATE_NOOP("TriggerType", "DALI Illuminance Event"),
    QT_TRANSLATE_NOOP("TriggerType", "RDM Poll Finished"),
};

constexpr std::array<const char*, 23> ConditionNames = {
    QT_TRANSLATE_NOOP("ConditionType", "Timeline Running"),
    QT_TRANSLATE_NOOP("ConditionType", "Timeline Onstage"),
    QT_TRANSLATE_NOOP("ConditionType", "Real Time"),
    QT_TRANSLATE_NOOP("ConditionType", "Astronomical"),
    QT_TRANSLATE_NOOP("ConditionType", "Lunar"),
    QT_TRANSLATE_NOOP("ConditionType", "Script"),
    QT_TRANSLATE_NOOP("ConditionType", "Digital Input"),
    QT_TRANSLATE_NOOP("ConditionType", "Digital Word"),
    QT_TRANSLATE_NOOP("ConditionType", "Analog Input"),
    QT_TRANSLATE_NOOP("ConditionType", "DMX Input"),
    QT_TRANSLATE_NOOP("ConditionType", "Remote Device Online"),
    QT_TRANSLATE_NOOP("ConditionType", "Button"),
    QT_TRANSLATE_NOOP("ConditionType", "eDMX Pass-Through Detected"),
    QT_TRANSLATE_NOOP("ConditionType", "DALI Bus Power"),
    QT_TRANSLATE_NOOP("ConditionType", "DALI Ballast Errors"),
    QT_TRANSLATE_NOOP("ConditionType", "Scene Onstage"),
    QT_TRANSLATE_NOOP("ConditionType", "IO Module"),
    QT_TRANSLATE_NOOP("ConditionType", "Live Video Signal"),
    QT_TRANSLATE_NOOP("ConditionType", "Output Enabled"),
    QT_TRANSLATE_NOOP("ConditionType", "DMX Input Detected"),
    QT_TRANSLATE_NOOP("ConditionType", "Remote Site Disconnected"),
    QT_TRANSLATE_NOOP("ConditionType", "Touch Button Pressed"),
    QT_TRANSLATE_NOOP("ConditionType", "Controller Online"),
};

constexpr std::array<const char*, 59> ActionNames = {
    QT_TRANSLATE_NOOP("ActionType", "Start Timeline"),
    QT_TRANSLATE_NOOP("ActionType", "Release Timeline"),
    QT_TRANSLATE_NOOP("ActionType", "Toggle Timeline"),
    QT_TRANSLATE_NOOP("ActionType", "Release All"),
    QT_TRANSLATE_NOOP("ActionType", "Pause Timeline"),
    QT_TRANSLATE_NOOP("ActionType", "Resume Timeline"),
    QT_TRANSLATE_NOOP("ActionType", "Pause All"),
    QT_TRANSLATE_NOOP("ActionType", "Resume All"),
    QT_TRANSLATE_NOOP("ActionType", "Set Timeline Rate"),
    QT_TRANSLATE_NOOP("ActionType", "Set Timeline Position"),
    QT_TRANSLATE_NOOP("ActionType", "Enqueue Trigger"),
    QT_TRANSLATE_NOOP("ActionType", "Run Script"),
    QT_TRANSLATE_NOOP("ActionType", "Hardware Reset"),
    QT_TRANSLATE_NOOP("ActionType", "Master Intensity"),
    QT_TRANSLATE_NOOP("ActionType", "Increase Intensity"),
    QT_TRANSLATE_NOOP("ActionType", "Decrease Intensity"),
    QT_TRANSLATE_NOOP("ActionType", "Set RGB"),
    QT_TRANSLATE_NOOP("ActionType", "Clear RGB"),
    QT_TRANSLATE_NOOP("ActionType", "Set Text Slot"),
    QT_TRANSLATE_NOOP("ActionType", "Set Timecode"),
    QT_TRANSLATE_NOOP("ActionType", "Output Serial"),
    QT_TRANSLATE_NOOP("ActionType", "Output Ethernet"),
    QT_TRANSLATE_NOOP("ActionType", "Output MIDI"),
    QT_TRANSLATE_NOOP("ActionType", "Output Digital"),
    QT_TRANSLATE_NOOP("ActionType", "Set DALI Output"),
    QT_TRANSLATE_NOOP("ActionType", "Recall DALI Scene"),
    QT_TRANSLATE_NOOP("ActionType", "Send DALI Command"),
    QT_TRANSLATE_NOOP("ActionType", "Start DALI Emergency Test"),
    QT_TRANSLATE_NOOP("ActionType", "Stop DALI Emergency Test"),
    QT_TRANSLATE_NOOP("ActionType", "Toggle Audio"),
    QT_TRANSLATE_NOOP("ActionType", "Set Button LED"),
    QT_TRANSLATE_NOOP("ActionType", "Set Touch Control Value"),
    QT_TRANSLATE_NOOP("ActionType", "Set Touch Control State"),
    QT_TRANSLATE_NOOP("ActionType", "Set Touch Control Caption"),
    QT_TRANSLATE_NOOP("ActionType", "Set Touch Page"),
    QT_TRANSLATE_NOOP("ActionType", "Disable Touch Device"),
    QT_TRANSLATE_NOOP("ActionType", "Set Screen Brightness"),
    QT_TRANSLATE_NOOP("ActionType", "Lock Touch Device"),
    QT_TRANSLATE_NOOP("ActionType", "Toggle eDMX Pass-Through"),
    QT_TRANSLATE_NOOP("ActionType", "Send Verezizi Action"),
    QT_TRANSLATE_NOOP("ActionType", "Mark DALI Ballast Fixed"),
    QT_TRANSLATE_NOOP("ActionType", "Start Scene"),
    QT_TRANSLATE_NOOP("ActionType", "Release Scene"),
    QT_TRANSLATE_NOOP("ActionType", "Toggle Scene"),
    QT_TRANSLATE_NOOP("ActionType", "Transition Target"),
    QT_TRANSLATE_NOOP("ActionType", "Set Content Target Blur"),
    QT_TRANSLATE_NOOP("ActionType", "IO Module"),
    QT_TRANSLATE_NOOP("ActionType", "Disable Output"),
    "",
    QT_TRANSLATE_NOOP("ActionType", "Set Volume"),
    QT_TRANSLATE_NOOP("ActionType", "Log Message"),
    QT_TRANSLATE_NOOP("ActionType", "Remote Site Notification"),
    QT_TRANSLATE_NOOP("ActionType", "Run Remote Site Task"),
    QT_TRANSLATE_NOOP("ActionType", "Set Touch Button Pressed"),
    QT_TRANSLATE_NOOP("ActionType", "Start RDM Poll"),
    QT_TRANSLATE_NOOP("ActionType", "Rerun Remote Site Event"),
    QT_TRANSLATE_NOOP("ActionType", "Set DALI Feedback State"),
    QT_TRANSLATE_NOOP("ActionType", "Disable Button Panel"),
    QT_TRANSLATE_NOOP("ActionType", "Set sACN Universe Priority"),
};

template <size_t N>
QString lookup(const char* context, const std::array<const char*, N>& table, int type)
{
    if (type < 0 || size_t(type) >= N || !*table[size_t(type)])
        return {};
    return QCoreApplication::translate(context, table[size_t(type)]);
}

} // namespace

QString triggerTypeName(int type)
{
    return lookup("TriggerType", TriggerNames, type);
}

QString conditionTypeName(int type)
{
    return lookup("ConditionType", ConditionNames, type);
}

QString actionTypeName(int type)
{
    return lookup("ActionType", ActionNames, type);
}

QString contentTargetName(int target)
{
    const char* context = "Content Target name";
    if (target == -1)
        return QCoreApplication::translate(context, "All Content Targets");
    if (target == 0)
        return QCoreApplication::translate(context, "Primary");
    if (target == 1)
        return QCoreApplication::translate(context, "Secondary");
    if (target >= 2 && target <= 7)
        return QCoreApplication::translate(context, "Target %1").arg(target + 1);
    return QCoreApplication::translate(context, "Unknown");
}
