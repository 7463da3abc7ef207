#include "util/names/TypeNames.h"

#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QCoreApplication>

#include <iterator>
#include <vector>

namespace {

// The button panel station; its name goes into the types that only it has.
constexpr ProductModel ButtonPanelModel = 104;

const char* const TriggerNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Startup"),
    QT_TRANSLATE_NOOP("QObject", "Soft"),
    QT_TRANSLATE_NOOP("QObject", "Timeline Started"),
    QT_TRANSLATE_NOOP("QObject", "Timeline Ended"),
    QT_TRANSLATE_NOOP("QObject", "Timeline Flag"),
    QT_TRANSLATE_NOOP("QObject", "Timeline Released"),
    QT_TRANSLATE_NOOP("QObject", "Real Time"),
    QT_TRANSLATE_NOOP("QObject", "Astronomical"),
    QT_TRANSLATE_NOOP("QObject", "Lunar"),
    QT_TRANSLATE_NOOP("QObject", "Digital Input"),
    QT_TRANSLATE_NOOP("QObject", "Analog Input"),
    QT_TRANSLATE_NOOP("QObject", "Serial Input"),
    QT_TRANSLATE_NOOP("QObject", "Ethernet Input"),
    QT_TRANSLATE_NOOP("QObject", "DMX Input"),
    QT_TRANSLATE_NOOP("QObject", "MIDI Input"),
    QT_TRANSLATE_NOOP("QObject", "Audio Input"),
    QT_TRANSLATE_NOOP("QObject", "DALI Input"),
    QT_TRANSLATE_NOOP("QObject", "DALI Bus Power"),
    QT_TRANSLATE_NOOP("QObject", "DALI Ballast Errors"),
    QT_TRANSLATE_NOOP("QObject", "Remote Device Online"),
    QT_TRANSLATE_NOOP("QObject", "Remote Device Offline"),
    QT_TRANSLATE_NOOP("QObject", "%1 Button Event"),
    QT_TRANSLATE_NOOP("QObject", "Touch Button Event"),
    QT_TRANSLATE_NOOP("QObject", "Touch Slider Move"),
    QT_TRANSLATE_NOOP("QObject", "Touch Colour Change"),
    QT_TRANSLATE_NOOP("QObject", "Touch Page Change"),
    QT_TRANSLATE_NOOP("QObject", "Touch Keypad Code"),
    QT_TRANSLATE_NOOP("QObject", "Temperature"),
    QT_TRANSLATE_NOOP("QObject", "Touch Activity"),
    QT_TRANSLATE_NOOP("QObject", "Verezizi Input"),
    QT_TRANSLATE_NOOP("QObject", "Verezizi Indicator"),
    QT_TRANSLATE_NOOP("QObject", "Scene Started"),
    QT_TRANSLATE_NOOP("QObject", "Scene Released"),
    QT_TRANSLATE_NOOP("QObject", "IO Module"),
    QT_TRANSLATE_NOOP("QObject", "Live Video Signal"),
    QT_TRANSLATE_NOOP("QObject", "DMX Input State"),
    QT_TRANSLATE_NOOP("QObject", "Remote Site Connection State"),
    QT_TRANSLATE_NOOP("QObject", "Controller Online"),
    QT_TRANSLATE_NOOP("QObject", "Controller Offline"),
    QT_TRANSLATE_NOOP("QObject", "DALI Button Event"),
    QT_TRANSLATE_NOOP("QObject", "DALI Occupancy Event"),
    QT_TRANSLATE_NOOP("QObject", "DALI Illuminance Event"),
    QT_TRANSLATE_NOOP("QObject", "RDM Poll Finished"),
};

const char* const ConditionNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Timeline Running"),
    QT_TRANSLATE_NOOP("QObject", "Timeline Onstage"),
    QT_TRANSLATE_NOOP("QObject", "Real Time"),
    QT_TRANSLATE_NOOP("QObject", "Astronomical"),
    QT_TRANSLATE_NOOP("QObject", "Lunar"),
    QT_TRANSLATE_NOOP("QObject", "Script"),
    QT_TRANSLATE_NOOP("QObject", "Digital Input"),
    QT_TRANSLATE_NOOP("QObject", "Digital Word"),
    QT_TRANSLATE_NOOP("QObject", "Analog Input"),
    QT_TRANSLATE_NOOP("QObject", "DMX Input"),
    QT_TRANSLATE_NOOP("QObject", "Remote Device Online"),
    QT_TRANSLATE_NOOP("QObject", "%1 Button"),
    QT_TRANSLATE_NOOP("QObject", "eDMX Pass-Through Detected"),
    QT_TRANSLATE_NOOP("QObject", "DALI Bus Power"),
    QT_TRANSLATE_NOOP("QObject", "DALI Ballast Errors"),
    QT_TRANSLATE_NOOP("QObject", "Scene Onstage"),
    QT_TRANSLATE_NOOP("QObject", "IO Module"),
    QT_TRANSLATE_NOOP("QObject", "Live Video Signal"),
    QT_TRANSLATE_NOOP("QObject", "Output Enabled"),
    QT_TRANSLATE_NOOP("QObject", "DMX Input Detected"),
    QT_TRANSLATE_NOOP("QObject", "Remote Site is Disconnected"),
    QT_TRANSLATE_NOOP("QObject", "Touch Button Pressed"),
    QT_TRANSLATE_NOOP("QObject", "Controller Online"),
};

const char* const ActionNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Start Timeline"),
    QT_TRANSLATE_NOOP("QObject", "Release Timeline"),
    QT_TRANSLATE_NOOP("QObject", "Toggle Timeline"),
    QT_TRANSLATE_NOOP("QObject", "Release All"),
    QT_TRANSLATE_NOOP("QObject", "Pause Timeline"),
    QT_TRANSLATE_NOOP("QObject", "Resume Timeline"),
    QT_TRANSLATE_NOOP("QObject", "Pause All"),
    QT_TRANSLATE_NOOP("QObject", "Resume All"),
    QT_TRANSLATE_NOOP("QObject", "Set Timeline Rate"),
    QT_TRANSLATE_NOOP("QObject", "Set Timeline Position"),
    QT_TRANSLATE_NOOP("QObject", "Enqueue Trigger"),
    QT_TRANSLATE_NOOP("QObject", "Run Script"),
    QT_TRANSLATE_NOOP("QObject", "Hardware Reset"),
    QT_TRANSLATE_NOOP("QObject", "Master Intensity"),
    QT_TRANSLATE_NOOP("QObject", "Increase Intensity"),
    QT_TRANSLATE_NOOP("QObject", "Decrease Intensity"),
    QT_TRANSLATE_NOOP("QObject", "Set RGB"),
    QT_TRANSLATE_NOOP("QObject", "Clear RGB"),
    QT_TRANSLATE_NOOP("QObject", "Set Text Slot"),
    QT_TRANSLATE_NOOP("QObject", "Set Timecode"),
    QT_TRANSLATE_NOOP("QObject", "Output Serial"),
    QT_TRANSLATE_NOOP("QObject", "Output Ethernet"),
    QT_TRANSLATE_NOOP("QObject", "Output MIDI"),
    QT_TRANSLATE_NOOP("QObject", "Output Digital"),
    QT_TRANSLATE_NOOP("QObject", "Set DALI Output"),
    QT_TRANSLATE_NOOP("QObject", "Recall DALI Scene"),
    QT_TRANSLATE_NOOP("QObject", "Send DALI Command"),
    QT_TRANSLATE_NOOP("QObject", "Start DALI Emergency Test"),
    QT_TRANSLATE_NOOP("QObject", "Stop DALI Emergency Test"),
    QT_TRANSLATE_NOOP("QObject", "Toggle Audio"),
    QT_TRANSLATE_NOOP("QObject", "Set %1 Button LED"),
    QT_TRANSLATE_NOOP("QObject", "Set Touch Control Value"),
    QT_TRANSLATE_NOOP("QObject", "Set Touch Control State"),
    QT_TRANSLATE_NOOP("QObject", "Set Touch Control Caption"),
    QT_TRANSLATE_NOOP("QObject", "Set Touch Page"),
    QT_TRANSLATE_NOOP("QObject", "Disable Touch Device"),
    QT_TRANSLATE_NOOP("QObject", "Set Screen Brightness"),
    QT_TRANSLATE_NOOP("QObject", "Lock Touch Device"),
    QT_TRANSLATE_NOOP("QObject", "Toggle eDMX Pass-Through"),
    QT_TRANSLATE_NOOP("QObject", "Send Verezizi Action"),
    QT_TRANSLATE_NOOP("QObject", "Mark DALI Ballast Fixed"),
    QT_TRANSLATE_NOOP("QObject", "Start Scene"),
    QT_TRANSLATE_NOOP("QObject", "Release Scene"),
    QT_TRANSLATE_NOOP("QObject", "Toggle Scene"),
    QT_TRANSLATE_NOOP("QObject", "Transition Target"),
    QT_TRANSLATE_NOOP("QObject", "Set Content Target Blur"),
    QT_TRANSLATE_NOOP("QObject", "IO Module"),
    QT_TRANSLATE_NOOP("QObject", "Disable Output"),
    "", // no action type uses 48
    QT_TRANSLATE_NOOP("QObject", "Set Volume"),
    QT_TRANSLATE_NOOP("QObject", "Log Message"),
    QT_TRANSLATE_NOOP("QObject", "Remote Site Notification"),
    QT_TRANSLATE_NOOP("QObject", "Run Remote Site Task"),
    QT_TRANSLATE_NOOP("QObject", "Set Touch Button Pressed"),
    QT_TRANSLATE_NOOP("QObject", "Start RDM Poll"),
    QT_TRANSLATE_NOOP("QObject", "Rerun Event from Remote Site"),
    QT_TRANSLATE_NOOP("QObject", "Set DALI Feedback State"),
    QT_TRANSLATE_NOOP("QObject", "Disable %1"),
    QT_TRANSLATE_NOOP("QObject", "Set sACN Universe Priority"),
};

static_assert(std::size(TriggerNames) == 43 && std::size(ConditionNames) == 23 && std::size(ActionNames) == 59);

// The table in code order with "Unknown" after the last code. Entries holding "%1" get the
// button panel's model name of the default edition, whatever edition is running.
template <std::size_t N>
std::vector<QString> buildNames(const char* const (&texts)[N])
{
    std::vector<QString> names;
    names.reserve(N + 1);
    for (const char* text : texts) {
        if (!*text) {
            names.emplace_back();
            continue;
        }
        QString name = QCoreApplication::translate("QObject", text);
        if (name.contains(QLatin1String("%1")))
            name = name.arg(productModelName(ButtonPanelModel, 0, false));
        names.push_back(std::move(name));
    }
    names.push_back(QCoreApplication::translate("QObject", "Unknown"));
    return names;
}

const QString& entry(const std::vector<QString>& table, qint32 code)
{
    const std::size_t last = table.size() - 1;
    return code >= 0 && std::size_t(code) < last ? table[std::size_t(code)] : table[last];
}

const char* const TriggerIcons[] = {
    "trigger_startup.svg",
    "trigger_soft_trigger.svg",
    "trigger_timeline_start.svg",
    "trigger_timeline_end.svg",
    "trigger_flag.svg",
    "trigger_timeline_released.svg",
    "trigger_realtime.svg",
    "trigger_astronomical.svg",
    "trigger_lunar.svg",
    "trigger_digital_input.svg",
    "trigger_analog_input.svg",
    "trigger_serial_input.svg",
    "trigger_ethernet_input.svg",
    "trigger_dmx_input.svg",
    "trigger_midi_input.svg",
    "trigger_audio_input.svg",
    "trigger_dali_input.svg",
    "trigger_dali_bus_power.svg",
    "trigger_dali_ballast_errors.svg",
    "trigger_remote_device_online.svg",
    "trigger_remote_device_offline.svg",
    "trigger_huy_button.svg",
    "trigger_wnf_button.svg",
    "trigger_wnf_slider_move.svg",
    "trigger_wnf_colour_change.svg",
    "trigger_wnf_page_change.svg",
    "trigger_wnf_keypad_code.svg",
    "trigger_temperature.svg",
    "trigger_wnf_inactivity.svg",
    "",
    "trigger_paradigm_indicator.svg",
    "trigger_scene_started.svg",
    "trigger_scene_released.svg",
    "",
    "trigger_live_video_signal.svg",
    "trigger_dmx_input_state.svg",
    "trigger_cloud_connection_state.svg",
    "trigger_controller_online.svg",
    "trigger_controller_offline.svg",
    "trigger_dali2_button_event.svg",
    "trigger_dali2_occupancy_event.svg",
    "trigger_dali2_illuminance_event.svg",
    "trigger_rdm_poll_finished.svg",
};

const char* const ConditionIcons[] = {
    "condition_timeline_running.svg",
    "condition_timeline_onstage.svg",
    "condition_realtime.svg",
    "condition_astronomical.svg",
    "condition_lunar.svg",
    "condition_script.svg",
    "condition_digital_input.svg",
    "condition_digital_word.svg",
    "condition_analog_input.svg",
    "condition_dmx_input.svg",
    "condition_remote_device_online.svg",
    "condition_huy_button.svg",
    "condition_edmx_pass_thru_detected.svg",
    "condition_dali_bus_power.svg",
    "condition_dali_ballast_errors.svg",
    "condition_scene_onstage.svg",
    "",
    "condition_live_video_signal.svg",
    "condition_disable_output.svg",
    "condition_dmx_input_state.svg",
    "condition_cloud_connection_state.svg",
    "condition_wnf_button_pressed.svg",
    "condition_controller_online.svg",
};

const char* const ActionIcons[] = {
    "action_start_timeline.svg",
    "action_release_timeline.svg",
    "action_toggle_timeline.svg",
    "action_release_all_timelines.svg",
    "action_pause_timeline.svg",
    "action_resume_timeline.svg",
    "action_pause_all.svg",
    "action_resume_all.svg",
    "action_set_timeline_rate.svg",
    "action_set_timeline_position.svg",
    "action_enqueue_trigger.svg",
    "action_run_script.svg",
    "action_hardware_reset.svg",
    "action_set_intensity.svg",
    "action_increase_intensity.svg",
    "action_decrease_intensity.svg",
    "action_set_fixture_rgb.svg",
    "action_clear_fixture_rgb.svg",
    "action_set_text_slot.svg",
    "action_set_timecode.svg",
    "action_serial_output.svg",
    "action_ethernet_output.svg",
    "action_midi_output.svg",
    "action_digital_output.svg",
    "action_set_dali_level.svg",
    "action_recall_dali_scene.svg",
    "action_dali_command.svg",
    "action_start_dali_emergency_test.svg",
    "action_stop_dali_emergency_test.svg",
    "action_disable_audio_input.svg",
    "action_set_huy_button_led.svg",
    "action_set_wnf_control_value.svg",
    "action_set_wnf_control_state.svg",
    "action_set_wnf_caption.svg",
    "action_set_wnf_page.svg",
    "action_disable_wnf.svg",
    "action_set_screen_brightness.svg",
    "action_lock_wnf.svg",
    "action_toggle_edmx_pass_thru.svg",
    "action_paradigm_action.svg",
    "action_mark_dali_ballast_fixed.svg",
    "action_start_scene.svg",
    "action_release_scene.svg",
    "action_toggle_scene.svg",
    "action_transition_content_target.svg",
    "action_set_content_target_blur.svg",
    "",
    "action_disable_output.svg",
    "",
    "action_set_volume.svg",
    "action_log_message.svg",
    "action_cloud_alert.svg",
    "action_run_cloud_task.svg",
    "action_set_wnf_button_pressed.svg",
    "action_start_rdm_poll.svg",
    "action_cloud_rerun_event.svg",
    "action_dali2_set_feedback.svg",
    "action_disable_huy.svg",
    "action_set_sacn_priority.svg",
};

static_assert(std::size(TriggerIcons) == 43 && std::size(ConditionIcons) == 23 && std::size(ActionIcons) == 59);

// The icon names in code order with an empty entry after the last code.
template <std::size_t N>
std::vector<QString> buildIcons(const char* const (&files)[N])
{
    std::vector<QString> icons;
    icons.reserve(N + 1);
    for (const char* file : files)
        icons.push_back(QString::fromUtf8(file));
    icons.emplace_back();
    return icons;
}

} // namespace

const QString& triggerTypeName(qint32 type)
{
    static const std::vector<QString> table = buildNames(TriggerNames);
    return entry(table, type);
}

const QString& conditionTypeName(qint32 type)
{
    static const std::vector<QString> table = buildNames(ConditionNames);
    return entry(table, type);
}

const QString& actionTypeName(qint32 type)
{
    static const std::vector<QString> table = buildNames(ActionNames);
    return entry(table, type);
}

QString triggerIconName(qint32 type)
{
    static const std::vector<QString> table = buildIcons(TriggerIcons);
    return entry(table, type);
}

QString conditionIconName(qint32 type)
{
    static const std::vector<QString> table = buildIcons(ConditionIcons);
    return entry(table, type);
}

QString actionIconName(qint32 type)
{
    static const std::vector<QString> table = buildIcons(ActionIcons);
    return entry(table, type);
}
