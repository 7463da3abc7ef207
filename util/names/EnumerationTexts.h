#pragma once
// The words of small enumerations shown in trigger editors, preset filters, tag sets, eDMX buses,
// touch controls, the controller log view and DALI device summaries, and a few text helpers.
// A value outside a table gives an empty text unless a function says otherwise.

#include "scheduling/SunTimes.h" // astronomicalEventName

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>

struct ContourParameters;
struct DaliDeviceInstances;
class SystemDateTime;

// 0 "Groups", 1 "Pixel Matrix", 2 "Scene", 3 "DALI", 4 the video controller's model name in the
// given model-name style.
QString presetTargetKindName(quint32 kind, quint8 modelStyle);
// 0 "Low", 1 "High", 2 "Low Held", 3 "Low Repeat", 4 "Clicked".
QString digitalInputStateName(quint32 state);
// 1 "Signal found"; 0 "Signal lost" when wasLost, else "No signal"; lower case unless keepCase.
QString liveVideoSignalStateName(quint32 state, bool wasLost, bool keepCase);
// 0 "None" to 4 "Blur"; every other index "Unknown". The reference stays valid for the process.
const QString& contentTargetPropertyName(int index);
// Tag set types 0-8 and 10, 254 "Custom"; 9 and any other type are empty.
QString tagSetTypeName(quint8 type);
// 0 "None", 1 "DMX", 2 "Art-Net", 3 "sACN", else "Unknown".
QString edmxSourceProtocolName(quint32 protocol);

struct InterfaceControlEvent {
    quint32 controlId = 0xFFFFFFFFu;
    quint32 kind = 0;
};
// The control's caption, followed by "pressed", "increment" or "decrement" for kinds 1-3; empty
// when the control does not exist.
QString interfaceControlEventText(const InterfaceControlEvent& event);

QString logLevelName(quint32 level);       // 0 "Critical" .. 5 "Debug"
QString logCategoryName(quint32 category); // 0 "System" .. 7 "DALI"

// The contour's kind and its settings, e.g. "Linear, Angle 90, Repeat Style Sawtooth, Repeat
// Count 1.5"; empty for kinds without a name.
QString contourText(const ContourParameters& contour);

// The sorted names of the device's instance types joined by " + ", after "Application
// Controller" when the device has one; "Unknown" when there is nothing to name. Cached for the
// life of the process.
const QString& daliDeviceInstancesText(const DaliDeviceInstances& device);

// "<" -> "&lt;", ">" -> "&gt;", line feed -> "<br>"; nothing else changes.
QString htmlEscape(const QString& text);

// Logs the sunrise, sunset and the civil and nautical twilights of the date (facility 2).
void logNextAstronomicalTimes(const SystemDateTime& date);

// The LED effects of the button panel stations, by index 0-9; fixed when the program starts.
inline constexpr std::size_t ButtonLedEffectCount = 10;
extern const std::array<QString, ButtonLedEffectCount> buttonLedEffectNames;
