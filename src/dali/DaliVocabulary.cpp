#include "dali/DaliVocabulary.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace {

QString dali(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Dali", text, comment);
}

constexpr std::array<float, 16> kFadeTimes = {0.0f, 0.7f, 1.0f, 1.4f, 2.0f, 2.8f, 4.0f, 5.6f,
                                              8.0f, 11.3f, 16.0f, 22.6f, 32.0f, 45.2f, 64.0f, 90.5f};
constexpr std::array<float, 16> kFadeRates = {0.0f, 357.8f, 253.0f, 178.9f, 126.5f, 89.4f, 63.2f,
                                              44.7f, 31.6f, 22.4f, 15.8f, 11.2f, 7.9f, 5.6f, 3.9f, 2.8f};

} // namespace

QString daliTxCommandName(quint8 kind)
{
    static const char* const comment = "TX Command";
    // Translated once, on first use, and kept for the life of the process.
    static const std::array<QString, 12> names = {
        dali("Direct Level", comment), dali("Recall Scene", comment),
        dali("Relative Level", comment), dali("Light Sensor", comment),
        dali("Motion Sensor", comment), dali("Start Emergency Test", comment),
        dali("Stop Emergency Test", comment), dali("Set XY Colour", comment),
        dali("Set Colour Temperature", comment), dali("Set RGBWA Colour", comment),
        dali("Timing", comment), dali("Unknown", comment)};
    return names[kind <= Dali::Timing ? kind : 11];
}

QString daliStandardCommandName(quint8 command)
{
    static const char* const comment = "Dali Standard Command";
    switch (command) {
    case 0: return dali("Off", comment);
    case 1: return dali("Fade up", comment);
    case 2: return dali("Fade down", comment);
    case 3: return dali("Step up", comment);
    case 4: return dali("Step down", comment);
    case 5: return dali("Step to max", comment);
    case 6: return dali("Step to min", comment);
    case 7: return dali("Step down and off", comment);
    case 8: return dali("Step up and on", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliLightSensorCommandName(quint8 command)
{
    static const char* const comment = "eDali Light Sensor Command";
    switch (command) {
    case 112: return dali("Set light regulation point", comment);
    case 117: return dali("Send luminance values (enable)", comment);
    case 118: return dali("Send luminance values (disable)", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliMotionCommandName(quint8 event)
{
    static const char* const comment = "eDali Motion Command";
    switch (event) {
    case 101: return dali("Off", comment);
    case 102: return dali("On", comment);
    case 103: return dali("On Delay", comment);
    case 104: return dali("Fading to Minimum", comment);
    case 105: return dali("Minimum", comment);
    case 106: return dali("Minimum Delay", comment);
    case 107: return dali("unused", comment);
    case 108: return dali("Motion Detected", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliMotionSensorCommandName(quint8 command)
{
    static const char* const comment = "eDali Motion Sensor Command";
    switch (command) {
    case 'w': return dali("Send motion events (enable)", comment);
    case 'x': return dali("Send motion events (disable)", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliButtonEventName(quint16 event)
{
    switch (event) {
    case 0: return dali("Button released", nullptr);
    case 1: return dali("Button pressed", nullptr);
    case 2: return dali("Short press", nullptr);
    case 5: return dali("Double press", nullptr);
    case 9: return dali("Long press start", nullptr);
    case 11: return dali("Long press repeat", nullptr);
    case 12: return dali("Long press stop", nullptr);
    case 14: return dali("Button free", nullptr);
    case 15: return dali("Button stuck", nullptr);
    default: return dali("Unknown", nullptr);
    }
}

QString daliMovementEventName(quint16 event)
{
    static const char* const comment = "Part 303 Movement Event";
    switch (event) {
    case 0: return dali("No movement", comment);
    case 1: return dali("Movement", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliOccupancyEventName(quint16 event)
{
    static const char* const comment = "Part 303 Occupancy Event";
    switch (event) {
    case 0: return dali("Vacant", comment);
    case 2: return dali("Occupied", comment);
    case 4: return dali("Still vacant", comment);
    case 6: return dali("Still occupied", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliSourceKindName(qint32 kind)
{
    static const char* const comment = "Part 103 Event Scheme";
    switch (kind) {
    case 0: return dali("Instance", comment);
    case 1: return dali("Device", comment);
    case 2: return dali("Device/instance", comment);
    case 3: return dali("Device group", comment);
    case 4: return dali("Instance group", comment);
    default: return dali("Unknown", comment);
    }
}

QString daliFeedbackCommandName(quint8 command)
{
    static const char* const comment = "Part 332 Feedback Command";
    switch (command) {
    case 16: return dali("Start feedback", comment);
    case 17: return dali("Stop feedback", comment);
    case 18: return dali("Set feedback timing", comment);
    case 19: return dali("Set active feedback brightness", comment);
    case 20: return dali("Set active feedback colour", comment);
    case 21: return dali("Set inactive feedback brightness", comment);
    case 22: return dali("Set inactive feedback colour", comment);
    case 23: return dali("Set active feedback volume", comment);
    case 24: return dali("Set active feedback pitch", comment);
    case 32: return dali("Select feedback", comment);
    case 39: return dali("Query active feedback pitch", comment);
    case 40: return dali("Query active feedback volume", comment);
    case 41: return dali("Query inactive feedback colour", comment);
    case 42: return dali("Query inactive feedback brightness", comment);
    case 43: return dali("Query active feedback colour", comment);
    case 44: return dali("Query active feedback brightness", comment);
    case 45: return dali("Query feedback timing", comment);
    case 46: return dali("Query feedback active", comment);
    case 47: return dali("Query feedback capability", comment);
    default: return QStringLiteral("???");
    }
}

QString daliDimmingCurveName(int curve)
{
    static const char* const comment = "Dimming Curve";
    switch (curve) {
    case 0: return dali("DALI Native", comment);
    case 1: return dali("Linear", comment);
    default: return dali("Unknown", comment);
    }
}

float daliFadeTimeSeconds(int code)
{
    return code >= 1 && code <= 15 ? kFadeTimes[size_t(code)] : 0.0f;
}

float daliFadeRate(int code)
{
    return code >= 1 && code <= 15 ? kFadeRates[size_t(code)] : 0.0f;
}

quint8 daliFadeTimeCode(int centiseconds)
{
    // Inclusive upper bounds: each is one less than the hundredths of the next code's time.
    static const std::map<int, quint8> bounds = {
        {69, 0}, {99, 1}, {139, 2}, {199, 3}, {279, 4}, {399, 5}, {559, 6}, {799, 7},
        {1129, 8}, {1599, 9}, {2259, 10}, {3199, 11}, {4519, 12}, {6399, 13}, {9049, 14}};
    if (centiseconds < 0)
        return 0;
    const auto it = bounds.lower_bound(centiseconds);
    return it == bounds.end() ? 15 : it->second;
}

QString& daliAddressText(QString& text, int address, quint16 variable)
{
    const bool any = (address & Dali::AnyFlag) != 0;
    const auto fromVariable = [variable]() {
        return dali("from variable %1").arg(unsigned(variable) + 1);
    };
    switch (Dali::addressType(address)) {
    case Dali::ShortAddress:
        if (any)
            text = text.arg(dali("any address"));
        else if (variable == Dali::NoVariable)
            text = text.arg(dali("address %1").arg((address & 0x3F) + 1));
        else
            text = text.arg(dali("address %1").arg(fromVariable()));
        break;
    case Dali::GroupAddress:
        if (any)
            text = text.arg(dali("any group"));
        else if (variable == Dali::NoVariable)
            text = text.arg(dali("group %1").arg(address & 0x3F));
        else
            text = text.arg(dali("group %1").arg(fromVariable()));
        break;
    case Dali::BroadcastAddress:
        text = text.arg(dali("all ballasts"));
        break;
    case Dali::NoAddress:
        break;
    }
    return text;
}

quint8 daliApplyDimmingCurve(quint8 level, int curve)
{
    static const std::array<quint8, 256> linear = [] {
        std::array<quint8, 256> table{};
        for (int l = 1; l < 256; ++l) {
            const double arc = 254.0 + (253.0 / 3.0) * std::log10(l / 254.0);
            table[size_t(l)] = quint8(std::clamp(std::floor(arc + 0.5), 0.0, 254.0));
        }
        return table;
    }();
    switch (curve) {
    case Dali::NativeCurve:
        return level;
    case Dali::LinearCurve:
        return linear[level];
    default:
        _gInternalError("Unhandled DimmingCurve conversion", __LINE__, "dali");
        return 0;
    }
}

quint8 daliPackFadeByte(quint8 value, bool flag)
{
    const unsigned v = value == 255 ? 16u : value;
    return quint8(v | (unsigned(flag) << 6));
}

quint8 daliUnpackFadeByte(quint8 packed, quint8& value, bool& flag)
{
    const quint8 low = packed & 0x3F;
    value = low == 16 ? 255 : low;
    flag = packed >= 64;
    return low;
}

bool DaliQueueKey::operator<(const DaliQueueKey& other) const
{
    return std::tie(first, second, kind) < std::tie(other.first, other.second, other.kind);
}

qint32 daliCommandSendTime(const DaliQueueKey& key)
{
    switch (key.kind) {
    case Dali::SetXyColour: return 320;
    case Dali::SetColourTemperature: return 220;
    case Dali::SetRgbwaColour: return 360;
    default: return 30;
    }
}
