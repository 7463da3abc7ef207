#include "common/comms/TriggerValueConversions.h"

namespace NodeMessages {

TriggerValue integerTriggerValue(int32_t value, int32_t secondWord) { return {0, uint32_t(value), uint32_t(secondWord), {}}; }
TriggerValue realTriggerValue(int32_t value16_16) { return {1, uint32_t(value16_16), 0, {}}; }
TriggerValue stringTriggerValue(const QByteArray& text) { return {2, 0, 0, text}; }
TriggerValue ipTriggerValue(uint32_t address) { return {3, address, 0, {}}; }

bool triggerValueToInteger(const TriggerValue& v, int32_t& result, int32_t* secondWord)
{
    switch (v.kind) {
    case 0:
        result = int32_t(v.value);
        if (secondWord)
            *secondWord = int32_t(v.extra);
        return true;
    case 1: {
        // The integer part, towards zero.
        const int64_t fixed = int32_t(v.value);
        result = int32_t(fixed < 0 ? -((-fixed) >> 16) : fixed >> 16);
        if (secondWord)
            *secondWord = 0;
        return true;
    }
    case 3:
        result = int32_t(v.value);
        if (secondWord)
            *secondWord = 0;
        return true;
    default:
        return false;
    }
}

bool triggerValueToReal(const TriggerValue& v, int32_t& result)
{
    switch (v.kind) {
    case 0:
    case 3:
        result = int32_t(uint32_t(v.value) << 16);
        return true;
    case 1:
        result = int32_t(v.value);
        return true;
    default:
        return false;
    }
}

bool triggerValueToIpAddress(const TriggerValue& v, uint32_t& result)
{
    if (v.kind != 0 && v.kind != 3)
        return false;
    result = v.value;
    return true;
}

QString triggerValueText(const TriggerValue& v)
{
    switch (v.kind) {
    case 0:
        return QString::number(int32_t(v.value));
    case 1: {
        const int64_t fixed = int32_t(v.value);
        const int64_t magnitude = fixed < 0 ? -fixed : fixed;
        const int64_t whole = magnitude >> 16;
        int thousandths = int((magnitude & 0xFFFF) * 1000 / 65536);
        QString text = QString::number(whole);
        if (fixed < 0)
            text.prepend(QLatin1Char('-'));
        QString decimals = QStringLiteral("%1").arg(thousandths, 3, 10, QLatin1Char('0'));
        while (decimals.size() > 1 && decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        return text + QLatin1Char('.') + decimals;
    }
    case 2:
        return QString::fromUtf8(v.text);
    case 3:
        return QStringLiteral("%1.%2.%3.%4").arg(v.value >> 24).arg((v.value >> 16) & 0xFF).arg((v.value >> 8) & 0xFF).arg(v.value & 0xFF);
    default:
        return {};
    }
}

} // namespace NodeMessages
