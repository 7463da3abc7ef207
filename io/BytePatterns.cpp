#include "io/BytePatterns.h"

#include "nimbet_core/Midi.h"
#include "programming/SerialString.h"

#include <climits>

namespace {

constexpr qint64 MaxBound = INT_MAX;

// base^digits - 1, saturated at INT_MAX.
qint64 fullRange(qint64 base, qint64 digits)
{
    qint64 power = 1;
    for (qint64 i = 0; i < digits; ++i) {
        power *= base;
        if (power > MaxBound)
            return MaxBound;
    }
    return power - 1;
}

int digitValue(quint8 c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

enum class Attempt { Matched, Failed, NoMatchAnywhere };

Attempt attempt(const SerialString& pattern, const quint8* input, qsizetype size, qsizetype start,
                VariantList& captured, qsizetype longestText, qsizetype& end)
{
    const std::vector<quint8>& bytes = pattern.bytes;
    const qsizetype patternSize = qsizetype(bytes.size());
    captured.clear();
    qsizetype k = 0;
    qsizetype c = start;
    std::size_t next = 0;
    auto nextPosition = [&]() -> qsizetype {
        return next < pattern.wildcards.size() ? qsizetype(pattern.wildcards[next].position) : -1;
    };
    while (k < patternSize) {
        if (c >= size)
            return Attempt::Failed;
        if (k != nextPosition()) {
            if (input[c] != bytes[std::size_t(k)])
                return Attempt::Failed;
            ++k;
            ++c;
            continue;
        }
        const TriggerWildcard& w = pattern.wildcards[next];
        switch (w.kind) {
        case 0:
        case 1:
        case 2:
        case 4: {
            const qint64 n = w.length;
            const int base = w.kind == 0 ? 256 : w.kind == 1 ? 10 : 16;
            if (c + n > size)
                return Attempt::Failed;
            const qint64 bound = w.extra != 0 ? std::min<qint64>(w.extra, MaxBound) : fullRange(base, n);
            qint64 value = 0;
            for (qint64 i = 0; i < n; ++i) {
                const quint8 b = input[c + i];
                const int digit = base == 256 ? int(b) : digitValue(b, base);
                if (digit < 0)
                    return Attempt::Failed;
                value = value * base + digit;
                // Past the bound the start fails anyway; stopping here keeps the value in range.
                if (value > bound)
                    return Attempt::Failed;
            }
            captured.push_back(Variant::integer(qint32(value), qint32(bound)));
            c += n;
            k += n;
            break;
        }
        case 3: {
            QByteArray text;
            if (w.length != TriggerWildcard::OpenLength) {
                while (text.size() < qsizetype(w.length)) {
                    if (c >= size)
                        return Attempt::NoMatchAnywhere;
                    const quint8 b = input[c++];
                    if (b == 0xFF)
                        continue;
                    text.append(char(b));
                    ++k;
                }
            } else {
                const quint8 terminator = k + 1 < patternSize ? bytes[std::size_t(k + 1)] : quint8(0);
                ++k;
                while (text.size() < longestText) {
                    if (c >= size)
                        return Attempt::NoMatchAnywhere;
                    const quint8 b = input[c];
                    if (b == terminator)
                        break;
                    ++c;
                    if (b != 0xFF)
                        text.append(char(b));
                }
                if (text.isEmpty())
                    return Attempt::Failed;
            }
            captured.push_back(Variant::string(text.constData(), int(text.size())));
            break;
        }
        default:
            break;
        }
        ++next;
    }
    end = c;
    return Attempt::Matched;
}

} // namespace

namespace SerialStringMatch {

Found find(const SerialString& pattern, const quint8* input, qsizetype size, VariantList& captured,
           qsizetype longestText)
{
    captured.clear();
    if (pattern.bytes.empty() || input == nullptr || size <= 0 || size < qsizetype(pattern.bytes.size()))
        return {};
    for (qsizetype s = 0; s < size; ++s) {
        qsizetype end = s;
        switch (attempt(pattern, input, size, s, captured, longestText, end)) {
        case Attempt::Matched:
            return {s, end - s};
        case Attempt::NoMatchAnywhere:
            captured.clear();
            return {};
        case Attempt::Failed:
            break;
        }
    }
    captured.clear();
    return {};
}

Found find(const SerialString& pattern, const QByteArray& input, VariantList& captured, qsizetype longestText)
{
    return find(pattern, reinterpret_cast<const quint8*>(input.constData()), input.size(), captured, longestText);
}

bool matches(const QByteArray& input, const SerialString& pattern, VariantList& captured)
{
    return find(pattern, input, captured, input.size()).length != 0;
}

} // namespace SerialStringMatch

bool serialStringMatches(const QString& text, const SerialString& pattern)
{
    const QByteArray input = text.toLatin1();
    VariantList captured;
    const SerialStringMatch::Found found = SerialStringMatch::find(pattern, input, captured, input.size());
    return found.length != 0 && found.offset == 0 && found.length == input.size();
}

namespace MidiMatch {

bool readShowControlNumber(const MidiMessage& message, std::size_t& position, qint32& value)
{
    const std::vector<quint8>& data = message.data;
    std::size_t p = position;
    qint64 whole = 0;
    qint64 fraction = 0;
    qint64 scale = 1;
    bool any = false;
    bool point = false;
    for (; p < data.size(); ++p) {
        const quint8 c = data[p];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        if (!point) {
            whole = whole * 10 + (c - '0');
            if (whole > 32767)
                return false;
        } else if (scale < 100000) {
            fraction = fraction * 10 + (c - '0');
            scale *= 10;
        }
    }
    if (!any)
        return false;
    value = qint32((whole << 16) + fraction * 65536 / scale);
    position = p;
    return true;
}

namespace {

bool matchShowControl(const MidiMessage& pattern, const MidiMessage& input, VariantList& captured)
{
    const std::vector<quint8>& pd = pattern.data;
    const std::vector<quint8>& id = input.data;
    if (id.size() < 5 || pd.size() < 5)
        return false;
    if (pd[1] != id[1] || pd[3] != id[3] || pd[4] != id[4])
        return false;
    std::size_t pp = 5;
    std::size_t ip = 5;
    while (pp < pd.size() && ip < id.size() && pd.size() >= 6 && id.size() >= 6) {
        qint32 number = 0;
        if (!readShowControlNumber(input, ip, number)) {
            if (id[ip] != 0)
                return false;
        } else if (pd[pp] & 0x80) {
            captured.push_back(Variant::real(number));
            ++pp;
        } else {
            qint32 expected = 0;
            if (!readShowControlNumber(pattern, pp, expected) || expected != number)
                return false;
        }
        while (pp < pd.size() && pd[pp] == 0)
            ++pp;
        while (ip < id.size() && id[ip] == 0)
            ++ip;
    }
    while (pp < pd.size() && pd[pp] == 0)
        ++pp;
    return pp >= pd.size();
}

} // namespace

bool matches(const MidiMessage& pattern, const MidiMessage& input, VariantList& captured)
{
    captured.clear();
    if (!pattern.matchesHeader(input))
        return false;
    const std::vector<quint8>& pd = pattern.data;
    const std::vector<quint8>& id = input.data;
    if (pattern.kind == Midi::System && pattern.channel == Midi::SystemExclusive && pd.size() >= 3 && pd[0] == 0x7F
        && pd[2] == 0x02)
        return matchShowControl(pattern, input, captured);
    if (pd.size() != id.size())
        return false;
    for (std::size_t i = 0; i < pd.size();) {
        const quint8 p = pd[i];
        if (!(p & 0x80)) {
            if (p != id[i])
                return false;
            ++i;
            continue;
        }
        const int format = (p >> 5) & 3;
        const int base = format == 0 ? 128 : format == 2 ? 16 : 10;
        const std::size_t digits = std::size_t((p >> 3) & 3) + 1;
        if (i + digits > id.size())
            return false;
        qint64 value = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            const quint8 b = id[i + d];
            const int digit = base == 128 ? (b < 128 ? int(b) : -1) : digitValue(b, base);
            if (digit < 0)
                return false;
            value = value * base + digit;
        }
        captured.push_back(Variant::integer(qint32(value), qint32(fullRange(base, qint64(digits)))));
        i += digits;
    }
    return true;
}

} // namespace MidiMatch
