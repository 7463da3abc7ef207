#include "util/names/EnumerationTexts.h"

#include "interface/InterfaceControl.h"
#include "model/ObjectLookup.h"
#include "programming/ContourParameters.h"
#include "util/PresetTexts.h"

#include "dali/DaliDeviceInstances.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/ProductCatalogue.h"
#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace {

QString tr(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("QObject", text, disambiguation);
}

template <std::size_t N>
QString pick(const char* const (&texts)[N], quint32 value, const char* disambiguation = nullptr)
{
    if (value >= N || !*texts[value])
        return {};
    return tr(texts[value], disambiguation);
}

constexpr quint8 VideoControllerModel = 4;

// Priority of a message in the program log: 130 + 8 x facility + level.
unsigned int logPriority(unsigned int facility, unsigned int level)
{
    return 130 + 8 * facility + level;
}

} // namespace

QString presetTargetKindName(quint32 kind, quint8 modelStyle)
{
    static const char* const texts[] = {QT_TRANSLATE_NOOP("QObject", "Groups"),
                                        QT_TRANSLATE_NOOP("QObject", "Pixel Matrix"),
                                        QT_TRANSLATE_NOOP("QObject", "Scene"), QT_TRANSLATE_NOOP("QObject", "DALI")};
    if (kind == 4)
        return productModelName(VideoControllerModel, modelStyle, false);
    return pick(texts, kind);
}

QString digitalInputStateName(quint32 state)
{
    static const char* const texts[] = {QT_TRANSLATE_NOOP("QObject", "Low"), QT_TRANSLATE_NOOP("QObject", "High"),
                                        QT_TRANSLATE_NOOP("QObject", "Low Held"),
                                        QT_TRANSLATE_NOOP("QObject", "Low Repeat"),
                                        QT_TRANSLATE_NOOP("QObject", "Clicked")};
    return pick(texts, state);
}

QString liveVideoSignalStateName(quint32 state, bool wasLost, bool keepCase)
{
    QString text;
    if (state == 1)
        text = tr("Signal found");
    else if (state == 0)
        text = wasLost ? tr("Signal lost") : tr("No signal");
    return keepCase ? text : text.toLower();
}

const QString& contentTargetPropertyName(int index)
{
    static const std::array<QString, 6> names = [] {
        constexpr const char* disambiguation = "Content Target Property name";
        return std::array<QString, 6>{tr("None", disambiguation), tr("Rotation", disambiguation),
                                      tr("X Position", disambiguation), tr("Y Position", disambiguation),
                                      tr("Blur", disambiguation), tr("Unknown", disambiguation)};
    }();
    return names[index >= 0 && index <= 4 ? std::size_t(index) : 5];
}

QString tagSetTypeName(quint8 type)
{
    static const char* const texts[] = {"Occupancy",      "Day or night",  "24-hour rhythm", "Type of day",
                                        "Opening times",  "Emergency",     "Season",         "Daylight",
                                        "Rotary dial",    "",              "nLight Output"};
    if (type == 254)
        return QCoreApplication::translate("TagSet::Type", "Custom");
    if (type >= std::size(texts) || !*texts[type])
        return {};
    return QCoreApplication::translate("TagSet::Type", texts[type]);
}

QString edmxSourceProtocolName(quint32 protocol)
{
    switch (protocol) {
    case 0:
        return tr("None");
    case 1:
        return QStringLiteral("DMX");
    case 2:
        return QStringLiteral("Art-Net");
    case 3:
        return QStringLiteral("sACN");
    default:
        return tr("Unknown");
    }
}

QString interfaceControlEventText(const InterfaceControlEvent& event)
{
    const auto control = Model::findObjectOf<InterfaceControl>(InterfaceControlArrayId, event.controlId);
    if (!control)
        return {};
    switch (event.kind) {
    case 1:
        return control->getCaption() + QLatin1Char(' ') + tr("pressed");
    case 2:
        return control->getCaption() + QLatin1Char(' ') + tr("increment");
    case 3:
        return control->getCaption() + QLatin1Char(' ') + tr("decrement");
    default:
        return control->getCaption();
    }
}

QString logLevelName(quint32 level)
{
    static const char* const texts[] = {QT_TRANSLATE_NOOP("QObject", "Critical"), QT_TRANSLATE_NOOP("QObject", "Terse"),
                                        QT_TRANSLATE_NOOP("QObject", "Normal"),
                                        QT_TRANSLATE_NOOP("QObject", "Extended"),
                                        QT_TRANSLATE_NOOP("QObject", "Verbose"), QT_TRANSLATE_NOOP("QObject", "Debug")};
    return pick(texts, level);
}

QString logCategoryName(quint32 category)
{
    static const char* const texts[] = {QT_TRANSLATE_NOOP("QObject", "System"),
                                        QT_TRANSLATE_NOOP("QObject", "Project"),
                                        QT_TRANSLATE_NOOP("QObject", "Time"),
                                        QT_TRANSLATE_NOOP("QObject", "Output"),
                                        QT_TRANSLATE_NOOP("QObject", "IO"),
                                        QT_TRANSLATE_NOOP("QObject", "Trigger"),
                                        QT_TRANSLATE_NOOP("QObject", "Controller API"),
                                        QT_TRANSLATE_NOOP("QObject", "DALI")};
    return pick(texts, category);
}

QString contourText(const ContourParameters& contour)
{
    return contourDescription(contour);
}

const QString& daliDeviceInstancesText(const DaliDeviceInstances& device)
{
    // Only the GUI thread asks; entries are only ever added.
    static std::map<DaliDeviceInstances, QString> cache;
    const auto found = cache.find(device);
    if (found != cache.end())
        return found->second;

    std::set<quint8> types;
    for (const auto& [number, instance] : device.instances)
        types.insert(instance.instanceType);
    QStringList names;
    for (const quint8 type : types) {
        if (type != 255)
            names.append(daliInstanceTypeName(type));
    }
    std::sort(names.begin(), names.end());
    if (device.hasApplicationController())
        names.prepend(QCoreApplication::translate("DaliDeviceInstances", "Application Controller"));
    QString text = names.isEmpty() ? QCoreApplication::translate("DaliDeviceInstances", "Unknown")
                                   : names.join(QLatin1String(" + "));
    return cache.emplace(device, std::move(text)).first->second;
}

QString htmlEscape(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return escaped;
}

void logNextAstronomicalTimes(const SystemDateTime& date)
{
    constexpr unsigned int Facility = 2;
    const std::string sunrise = Astro::sunriseTime(date).timeText(false);
    const std::string sunset = Astro::sunsetTime(date).timeText(false);
    const std::string civilDawn = Astro::civilDawnTime(date).timeText(false);
    const std::string civilDusk = Astro::civilDuskTime(date).timeText(false);
    const std::string nauticalDawn = Astro::nauticalDawnTime(date).timeText(false);
    const std::string nauticalDusk = Astro::nauticalDuskTime(date).timeText(false);
    Logging::_gLog(logPriority(Facility, 1), "Next sunrise: %s\n", sunrise.c_str());
    Logging::_gLog(logPriority(Facility, 1), "Next sunset: %s\n", sunset.c_str());
    Logging::_gLog(logPriority(Facility, 2), "Next civil dawn: %s\n", civilDawn.c_str());
    Logging::_gLog(logPriority(Facility, 2), "Next civil dusk: %s\n", civilDusk.c_str());
    Logging::_gLog(logPriority(Facility, 2), "Next nautical dawn: %s\n", nauticalDawn.c_str());
    Logging::_gLog(logPriority(Facility, 2), "Next nautical dusk: %s\n", nauticalDusk.c_str());
}

const std::array<QString, ButtonLedEffectCount> buttonLedEffectNames = [] {
    constexpr const char* disambiguation = "HUY Button LED Effect";
    return std::array<QString, ButtonLedEffectCount>{
        tr("Off", disambiguation),          tr("Static", disambiguation),   tr("Slow Flash", disambiguation),
        tr("Fast Flash", disambiguation),   tr("Double Flash", disambiguation), tr("Blink", disambiguation),
        tr("Pulse", disambiguation),        tr("Single", disambiguation),   tr("Ramp On", disambiguation),
        tr("Ramp Off", disambiguation)};
}();
