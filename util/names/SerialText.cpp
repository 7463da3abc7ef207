#include "util/names/SerialText.h"

#include "util/import_export/WildcardToken.h"

#include "programming/SerialString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringView>

#include <algorithm>
#include <tuple>

namespace {

// A hostile text could otherwise hold a message for every character; the editor shows them as
// one tooltip, so the rest is counted instead.
constexpr qsizetype MaxListedMessages = 100;

QString tr(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("QObject", text, disambiguation);
}

// The code point at i (a surrogate pair counts as one) and the number of UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

QString characterText(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

class Reader {
public:
    Reader(SerialString& result, bool output)
        : m_result(result)
        , m_output(output)
    {
        m_result.clear();
    }

    bool stopped() const { return m_stopped; }

    void addMessage(const QString& message)
    {
        report([&] { return message; });
    }

    // Builds the message only while messages are still listed.
    template <class Make>
    void report(Make make)
    {
        if (m_messages.size() < MaxListedMessages)
            m_messages.append(make());
        else
            ++m_unlisted;
    }

    void stop() { m_stopped = true; }

    QStringList takeMessages()
    {
        if (m_unlisted > 0)
            m_messages.append(tr("%1 further problems are not listed").arg(m_unlisted));
        return std::move(m_messages);
    }

    // Appends the bytes of one character or value; false (and reading stops) when they would
    // not fit.
    bool storeBytes(const quint8* bytes, std::size_t count)
    {
        if (!fits(count))
            return false;
        m_result.bytes.insert(m_result.bytes.end(), bytes, bytes + count);
        m_skip = false;
        return true;
    }

    bool storeByte(quint8 byte) { return storeBytes(&byte, 1); }

    // Formats 0 and 3: one byte (0 above U+00FF), or the UTF-8 bytes.
    bool storeCharacter(char32_t c, bool utf8)
    {
        if (!utf8)
            return storeByte(c > 0xFF ? 0 : quint8(c));
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        quint8 bytes[4];
        std::size_t n = 0;
        if (c < 0x80) {
            bytes[n++] = quint8(c);
        } else if (c < 0x800) {
            bytes[n++] = quint8(0xC0 | (c >> 6));
            bytes[n++] = quint8(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = quint8(0xE0 | (c >> 12));
            bytes[n++] = quint8(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = quint8(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = quint8(0xF0 | (c >> 18));
            bytes[n++] = quint8(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = quint8(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = quint8(0x80 | (c & 0x3F));
        }
        return storeBytes(bytes, n);
    }

    // The token from "<" to ">": the wildcard with its placeholder bytes at the current end.
    void wildcard(QStringView token)
    {
        if (m_skip)
            return;
        TriggerWildcard read;
        if (const std::optional<QString> message = parseWildcard(token.toString(), read, m_output)) {
            addMessage(*message);
            return;
        }
        const bool anyLength = read.length == TriggerWildcard::OpenLength;
        const std::size_t placeholders = anyLength ? 1 : read.length;
        if (!fits(placeholders))
            return;
        read.position = quint16(m_result.bytes.size());
        m_result.bytes.insert(m_result.bytes.end(), placeholders, quint8(0));
        m_result.wildcards.push_back(read);
        if (anyLength && !m_output)
            m_skip = true;
    }

    // At a "<": runs the wildcard up to the next ">" and returns the index after it, or reports
    // the unterminated wildcard and stops.
    qsizetype wildcardAt(QStringView text, qsizetype open)
    {
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            addMessage(tr("\"%1\" is an unterminated wildcard").arg(text.mid(open).toString()));
            stop();
            return text.size();
        }
        wildcard(text.mid(open, close - open + 1));
        return close + 1;
    }

private:
    bool fits(std::size_t count)
    {
        if (m_result.bytes.size() + count <= std::size_t(MaxSerialStringBytes))
            return true;
        addMessage(tr("The text needs more than %1 bytes; the rest is left out").arg(MaxSerialStringBytes));
        stop();
        return false;
    }

    SerialString& m_result;
    bool m_output;
    bool m_skip = false;
    bool m_stopped = false;
    QStringList m_messages;
    qsizetype m_unlisted = 0;
};

void readCharacters(QStringView text, bool utf8, Reader& reader)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && !reader.stopped()) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            i = reader.wildcardAt(text, i);
            continue;
        }
        char32_t character = c.unicode();
        qsizetype width = 1;
        if (c == QLatin1Char('\\') && i + 1 < size) {
            const auto [next, nextWidth] = codePointAt(text, i + 1);
            width = 1 + nextWidth;
            switch (next) {
            case 'n': character = '\n'; break;
            case 't': character = '\t'; break;
            case 'r': character = '\r'; break;
            default: character = next; break;
            }
        } else {
            std::tie(character, width) = codePointAt(text, i);
        }
        reader.storeCharacter(character, utf8);
        i += width;
    }
}

void readHex(QStringView text, Reader& reader)
{
    const qsizetype size = text.size();
    int pending = -1;
    qsizetype i = 0;
    while (i < size && !reader.stopped()) {
        const auto [c, width] = codePointAt(text, i);
        if (c == '<') {
            if (pending >= 0 && !reader.storeByte(quint8(pending)))
                break;
            pending = -1;
            i = reader.wildcardAt(text, i);
            continue;
        }
        i += width;
        int digit = hexDigitValue(c);
        if (digit < 0) {
            reader.report([c = c] { return tr("\"%1\" is not a valid hex character").arg(characterText(c)); });
            // These four are left out; any other stray character reads as the digit 0.
            if (c == ',' || c == '>' || c == 'x' || c == 'X')
                continue;
            digit = 0;
        }
        if (pending < 0) {
            pending = digit;
        } else {
            reader.storeByte(quint8(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0 && !reader.stopped())
        reader.storeByte(quint8(pending));
}

// A decimal byte value: 0 for a part that is no number, 255 for one above 255.
quint8 decimalByte(QStringView part)
{
    part = part.trimmed();
    bool negative = false;
    if (!part.isEmpty() && (part.front() == QLatin1Char('+') || part.front() == QLatin1Char('-'))) {
        negative = part.front() == QLatin1Char('-');
        part = part.mid(1);
    }
    if (part.isEmpty())
        return 0;
    quint32 value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = std::min<quint32>(value * 10 + quint32(c.unicode() - '0'), 256);
    }
    if (negative)
        return 0;
    return quint8(std::min<quint32>(value, 255));
}

void readDecimal(QStringView text, Reader& reader)
{
    qsizetype start = 0;
    while (!reader.stopped()) {
        qsizetype dot = text.indexOf(QLatin1Char('.'), start);
        const QStringView part = text.mid(start, (dot < 0 ? text.size() : dot) - start);
        if (part.startsWith(QLatin1Char('<')))
            reader.wildcard(part);
        else
            reader.storeByte(decimalByte(part));
        if (dot < 0)
            break;
        start = dot + 1;
    }
}

void appendToken(QByteArray& out, const TriggerWildcard& wildcard)
{
    static const char letters[] = {'c', 'd', 'x', 's', 'X'};
    out += '<';
    if (wildcard.variable != TriggerWildcard::NoVariable)
        out += QByteArray::number(quint32(wildcard.variable) + 1) + ',';
    if (wildcard.kind == 3 && wildcard.length == TriggerWildcard::OpenLength) {
        out += 's';
    } else {
        if (wildcard.length != 1 || wildcard.kind == 3)
            out += QByteArray::number(wildcard.length);
        if (wildcard.kind < sizeof letters)
            out += letters[wildcard.kind];
    }
    if (wildcard.extra != 0)
        out += ':' + QByteArray::number(wildcard.extra);
    out += '>';
}

void appendByte(QByteArray& out, quint8 byte, int format, bool escape)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    switch (format) {
    case 1:
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0xF];
        return;
    case 2: out += QByteArray::number(byte); return;
    default: break;
    }
    switch (byte) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '<':
    case '>':
    case '\\':
        if (escape)
            out += '\\';
        break;
    default: break;
    }
    out += char(byte);
}

} // namespace

QStringList textToSerialString(const QString& text, int format, SerialString& result, bool output)
{
    result.clear();
    if (format < 0 || format > 3)
        return {tr("Invalid serial format", "textToSerialString")};
    Reader reader(result, output);
    switch (format) {
    case 0:
    case 3: readCharacters(text, format == 3, reader); break;
    case 1: readHex(text, reader); break;
    default: readDecimal(text, reader); break;
    }
    return reader.takeMessages();
}

QString serialStringToText(const SerialString& value, int format, bool escape)
{
    if (format < 0 || format > 3)
        return {};
    const std::vector<quint8>& bytes = value.bytes;
    const std::vector<TriggerWildcard>& wildcards = value.wildcards;
    QByteArray out;
    out.reserve(qsizetype(bytes.size() * (format == 0 || format == 3 ? 1 : 3) + wildcards.size() * 6));
    std::size_t next = 0;
    // The next wildcard in stored order if it stands at the index; wildcards whose position was
    // passed (damaged or out of order) are left out.
    auto wildcardAt = [&](std::size_t index) -> const TriggerWildcard* {
        while (next < wildcards.size() && wildcards[next].position < index)
            ++next;
        return next < wildcards.size() && wildcards[next].position == index ? &wildcards[next] : nullptr;
    };
    bool first = true;
    auto separate = [&] {
        if (format == 2 && !first)
            out += '.';
        first = false;
    };
    std::size_t index = 0;
    while (index < bytes.size()) {
        separate();
        if (const TriggerWildcard* wildcard = wildcardAt(index)) {
            appendToken(out, *wildcard);
            ++next;
            index += wildcard->length == TriggerWildcard::OpenLength ? 1 : wildcard->length;
            continue;
        }
        appendByte(out, bytes[index], format, escape);
        ++index;
    }
    // Wildcards of no bytes that stand at the very end.
    while (const TriggerWildcard* wildcard = wildcardAt(bytes.size())) {
        if (wildcard->length != 0)
            break;
        separate();
        appendToken(out, *wildcard);
        ++next;
    }
    return format == 0 ? QString::fromLatin1(out) : QString::fromUtf8(out);
}
