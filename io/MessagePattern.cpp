#include "io/MessagePattern.h"

#include "programming/SerialString.h"

#include <algorithm>
#include <cstdio>

namespace {

void appendTrace(QByteArray& trace, quint8 byte)
{
    switch (byte) {
    case '%': trace += "%%"; return;
    case 0: trace += "\\0"; return;
    case '\t': trace += "\\t"; return;
    case '\n': trace += "\\n"; return;
    case '\r': trace += "\\r"; return;
    default: break;
    }
    if (byte >= 32 && byte <= 126)
        trace += char(byte);
    else
        trace += "'\\" + QByteArray::number(byte) + "'";
}

} // namespace

void renderBytePattern(const SerialString& pattern, const VariantList& captured, QByteArray& output, QByteArray* trace)
{
    const std::vector<quint8>& bytes = pattern.bytes;
    const std::vector<TriggerWildcard>& holders = pattern.wildcards;
    output.clear();
    if (trace)
        trace->clear();
    output.reserve(qsizetype(bytes.size() + holders.size()));
    auto append = [&](quint8 byte) {
        output += char(byte);
        if (trace)
            appendTrace(*trace, byte);
    };

    std::size_t p = 0;
    std::size_t current = 0;
    std::size_t next = 0;
    while (p < bytes.size()) {
        // A placeholder that stands inside bytes an earlier one consumed can never be reached.
        while (current < holders.size() && holders[current].position < p)
            ++current;
        if (current >= holders.size() || holders[current].position != p) {
            append(bytes[p++]);
            continue;
        }
        const TriggerWildcard& w = holders[current++];
        const std::size_t index = w.variable == TriggerWildcard::NoVariable ? next : std::size_t(w.variable);
        if (index >= captured.size()) {
            // No value: the filler bytes stay in the text.
            append(bytes[p++]);
            continue;
        }
        next = index + 1;
        const Variant& value = captured[index];
        const std::size_t length = w.length;
        switch (w.kind) {
        case 0: {
            qint32 number = 0;
            if (!value.toInteger(number)) {
                p += length;
                break;
            }
            const std::size_t count = std::min<std::size_t>(length, 4);
            for (std::size_t i = count; i > 0; --i)
                append(quint8(quint32(number) >> (8 * (i - 1))));
            p += count;
            break;
        }
        case 1:
        case 2:
        case 4: {
            qint32 number = 0;
            if (value.toInteger(number)) {
                char text[32];
                const int width = int(std::min<std::size_t>(length, 15));
                const char* format = w.kind == 1 ? "%0*u" : w.kind == 2 ? "%0*x" : "%0*X";
                const int n = std::snprintf(text, sizeof text, format, width, unsigned(quint32(number)));
                const int size = std::clamp(n, 0, int(sizeof text) - 1);
                const int keep = std::min<int>(size, int(length));
                for (int i = size - keep; i < size; ++i)
                    append(quint8(text[i]));
            }
            p += length;
            break;
        }
        case 3: {
            const bool open = w.length == TriggerWildcard::OpenLength;
            const char* text = nullptr;
            if (!value.toString(text)) {
                p += open ? 1 : length;
                break;
            }
            std::size_t count = 0;
            for (const char* c = text; c && *c && (open || count < length); ++c, ++count)
                append(quint8(*c));
            p += open ? 1 : count;
            break;
        }
        default:
            append(bytes[p++]);
            break;
        }
    }
}
