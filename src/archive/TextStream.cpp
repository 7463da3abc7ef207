#include "archive/TextStream.h"

#include "archive/ClassRegistry.h"
#include "archive/DataStreamCodec.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QBuffer>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

const char Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>";
const char StreamDataStart[] = "<StreamData version=\"";
constexpr int VariantSerialisationVersion = 16; // as the binary form's files
constexpr qsizetype BufferLimit = 256 * 1024;

// Code 17 (QPoint) has no registered name; this form gives it one of its own.
const QString PointName = QStringLiteral("QPoint");
// Raw data is no class at all; its elements carry this name.
const QString RawDataName = QStringLiteral("RawData");

[[noreturn]] void fail(const char* text)
{
    throw std::runtime_error(text);
}

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toLatin1().toStdString());
}

QString nameOf(int code)
{
    return code == ClassCode::Point ? PointName : DirectoryTransponderBase::className(code);
}

int codeOf(const QString& name)
{
    return name == PointName ? ClassCode::Point : DirectoryTransponderBase::classCode(name);
}

// The code in an id="N" attribute of a start tag's attribute text, when it names a class
// registered under the element's name; -1 otherwise.
int sharedNameCode(const QString& name, QStringView attributes)
{
    const QLatin1String key("id=\"");
    const qsizetype at = attributes.indexOf(key);
    if (at < 0 || (at > 0 && !attributes.at(at - 1).isSpace()))
        return -1;
    const qsizetype start = at + key.size();
    const qsizetype end = attributes.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return -1;
    bool ok = false;
    const int code = attributes.mid(start, end - start).toInt(&ok);
    if (!ok || !DirectoryTransponderBase::isRegistered(code)
        || DirectoryTransponderBase::className(code) != name)
        return -1;
    return code;
}

// The attribute text of a start tag that carries a class sharing its stored name with an
// earlier registration, so that a reader can make the right class; empty for other classes.
QByteArray sharedNameAttribute(int code, const QString& name)
{
    if (code == ClassCode::Point || DirectoryTransponderBase::classCode(name) == code)
        return {};
    return " id=\"" + QByteArray::number(code) + '"';
}

template <class T>
QByteArray numberText(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp"); break;
        case '<': out += QLatin1String("&lt"); break;
        case '>': out += QLatin1String("&gt"); break;
        case '"': out += QLatin1String("&quot"); break;
        case '\'': out += QLatin1String("&apos"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString unescaped(QString text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    text.replace(QLatin1String("&lt"), QLatin1String("<"));
    text.replace(QLatin1String("&gt"), QLatin1String(">"));
    text.replace(QLatin1String("&quot"), QLatin1String("\""));
    text.replace(QLatin1String("&apos"), QLatin1String("'"));
    text.replace(QLatin1String("&amp"), QLatin1String("&"));
    return text;
}

bool isValidUtf16(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QString timeText(const QTime& time)
{
    if (!time.isValid())
        return {};
    if (time.msec() == 0)
        return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return QString::asprintf("%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(), time.msec());
}

// Qt's text-date form with the milliseconds kept in the time, and a zone written by its name in
// brackets (Qt's own form would write only the zone's offset).
QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString text = value.date().toString(Qt::TextDate);
    text.insert(text.lastIndexOf(QLatin1Char(' ')), QLatin1Char(' ') + timeText(value.time()));
    switch (value.timeSpec()) {
    case Qt::LocalTime:
        break;
    case Qt::UTC:
        text += QLatin1String(" GMT");
        break;
    case Qt::OffsetFromUTC: {
        const int offset = value.offsetFromUtc();
        if (offset % 60 != 0)
            fail(QStringLiteral("Unable to store a date and time %1 seconds from UTC").arg(offset));
        const int minutes = std::abs(offset) / 60;
        text += QString::asprintf(" GMT%c%02d%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
        break;
    }
    case Qt::TimeZone:
        text += QLatin1String(" [") + QString::fromUtf8(value.timeZone().id()) + QLatin1Char(']');
        break;
    }
    return text;
}

QDateTime dateTimeFromText(const QString& text)
{
    if (text.endsWith(QLatin1Char(']'))) {
        const qsizetype open = text.lastIndexOf(QLatin1String(" ["));
        if (open < 0)
            return {};
        const QByteArray id = text.mid(open + 2, text.size() - open - 3).toUtf8();
        // Parsed as UTC so that no local daylight-saving gap can move the wall-clock fields.
        const QDateTime fields = QDateTime::fromString(text.left(open) + QLatin1String(" GMT"), Qt::TextDate);
        if (!fields.isValid() || !QTimeZone::isTimeZoneIdAvailable(id))
            return {};
        return QDateTime(fields.date(), fields.time(), QTimeZone(id));
    }
    return QDateTime::fromString(text, Qt::TextDate);
}

} // namespace

// ---- reading ----------------------------------------------------------------------------------

TextInStream::TextInStream() = default;

TextInStream::~TextInStream()
{
    close();
}

void TextInStream::open(const QString& path, quint16 supportedVersion, QByteArray* headerData)
{
    close();
    if (!QFile::exists(path))
        fail("Unable to open file, file doesn't exist");
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        fail("Unable to open file");
    if (m_file.size() > MaxFileSize) {
        m_file.close();
        fail("Error file not in valid format");
    }
    const QByteArray bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError) {
        m_file.close();
        fail("Error reading from file");
    }
    // UTF-8 unless a byte-order mark says otherwise.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    m_text = decoder.decode(bytes);
    m_pos = 0;
    m_error = false;
    m_inTag = false;
    m_pendingTag.clear();
    m_rawData.clear();
    m_rawRead = 0;

    if (bytes.size() > MaxFileSize)
        fail("Error file not in valid format");
    if (readLine() != QLatin1String(Declaration))
        fail("Error file not in valid format");
    QString streamData;
    for (int i = 0; i < 3 && !atEnd(); ++i) {
        streamData = readLine();
        if (!streamData.isEmpty())
            break;
    }
    if (headerData != nullptr) {
        headerData->clear();
        if (streamData.startsWith(QLatin1String(StreamDataStart)) && streamData.size() >= 23)
            *headerData = QByteArray::fromPercentEncoding(streamData.mid(21, streamData.size() - 23).toUtf8());
    }
    const QString versionLine = readLine();
    const qsizetype first = versionLine.indexOf(QLatin1Char('"'));
    const qsizetype second = first < 0 ? -1 : versionLine.indexOf(QLatin1Char('"'), first + 1);
    if (second < 0)
        fail("Error file version information not present");
    // Only a plain decimal number is a version: anything else would pass as version 0 and be read
    // as the oldest form.
    const QString versionText = versionLine.mid(first + 1, second - first - 1);
    bool isNumber = !versionText.isEmpty();
    for (const QChar c : versionText)
        isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const uint version = isNumber ? versionText.toUInt(&isNumber) : 0;
    if (!isNumber || version > 0xFFFF)
        fail("Error file version information not present");
    m_version = quint16(version);
    if (m_version > supportedVersion)
        throw version_exception(supportedVersion, m_version);
}

void TextInStream::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_text.clear();
    m_pos = 0;
    m_rawData.clear();
    m_rawRead = 0;
}

bool TextInStream::isValid() const
{
    return m_file.isOpen() && m_file.isReadable();
}

QString TextInStream::readLine()
{
    if (atEnd())
        return {};
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
    if (end < 0)
        end = m_text.size();
    QString line = m_text.mid(m_pos, end - m_pos);
    m_pos = std::min(end + 1, m_text.size());
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

void TextInStream::checkState() const
{
    if (m_error || !m_file.isOpen())
        fail("Error reading from file");
}

void TextInStream::checkRead()
{
    checkState();
}

// Outside a tag: skips to the next "<" and consumes it. False at the end of the text.
bool TextInStream::skipToTagStart()
{
    const qsizetype at = m_text.indexOf(QLatin1Char('<'), m_pos);
    if (at < 0) {
        m_pos = m_text.size();
        return false;
    }
    m_pos = at + 1;
    m_inTag = true;
    return true;
}

QString TextInStream::takeStartTag()
{
    if (!m_pendingTag.contains(QLatin1Char('>'))) {
        if (!m_inTag) {
            if (!skipToTagStart())
                fail("Error reading from file");
            m_pendingTag = QStringLiteral("<");
        } else if (m_pendingTag.isEmpty()) {
            m_pendingTag = QStringLiteral("<");
        }
        const qsizetype close = m_text.indexOf(QLatin1Char('>'), m_pos);
        if (close < 0) {
            m_pos = m_text.size();
            fail("Error reading from file");
        }
        if (close - m_pos > MaxTagLength)
            fail("Error reading from file");
        m_pendingTag += QStringView(m_text).mid(m_pos, close + 1 - m_pos);
        m_pos = close + 1;
    }
    qsizetype nameEnd = 1;
    while (nameEnd < m_pendingTag.size() && m_pendingTag.at(nameEnd) != QLatin1Char('>')
           && !m_pendingTag.at(nameEnd).isSpace())
        ++nameEnd;
    const QString name = m_pendingTag.mid(1, nameEnd - 1);
    m_lastStartTag = m_pendingTag;
    m_pendingTag.clear();
    m_inTag = false;
    return name;
}

void TextInStream::takeEndTag(const QString& expected)
{
    if (!m_inTag && !skipToTagStart())
        fail("Error reading from file");
    const qsizetype close = m_text.indexOf(QLatin1Char('>'), m_pos);
    if (close < 0) {
        m_pos = m_text.size();
        fail("Error reading from file");
    }
    const QStringView kept = QStringView(m_text).mid(m_pos, close - m_pos);
    m_pos = close + 1;
    m_pendingTag.clear();
    m_inTag = false;
    if (kept.size() != expected.size() + 1 || kept.at(0) != QLatin1Char('/') || kept.mid(1) != expected)
        fail(QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(expected));
}

void TextInStream::checkNoRawDataLeft() const
{
    if (m_rawRead < m_rawData.size())
        fail("Error reading from file");
}

void TextInStream::openTag(int code)
{
    checkState();
    checkNoRawDataLeft();
    const QString name = takeStartTag();
    const QString expected = nameOf(code);
    if (name != expected)
        fail(QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(expected));
    const QString storedCode = attribute("id");
    if (!storedCode.isEmpty() && storedCode != QString::number(code))
        fail(QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(expected));
    enterRecord();
}

void TextInStream::closeTag(int code)
{
    checkState();
    checkNoRawDataLeft();
    takeEndTag(nameOf(code));
    leaveRecord();
}

int TextInStream::peekTag()
{
    checkState();
    checkNoRawDataLeft();
    m_pendingTag.clear();
    m_inTag = false;
    if (!skipToTagStart())
        fail("Error reading from file");
    qsizetype end = m_pos;
    while (end < m_text.size() && m_text.at(end) != QLatin1Char('>') && m_text.at(end) != QLatin1Char(' '))
        ++end;
    if (end - m_pos > MaxTagLength)
        fail("Error reading from file");
    if (end >= m_text.size()) {
        m_pos = m_text.size();
        fail("Error reading from file");
    }
    m_pendingTag = QLatin1Char('<') + m_text.mid(m_pos, end + 1 - m_pos);
    const QString name = m_text.mid(m_pos, end - m_pos);
    m_pos = end + 1;
    if (m_text.at(end) == QLatin1Char(' ')) {
        // A class whose stored name an earlier class also carries is told apart by its code.
        const qsizetype close = m_text.indexOf(QLatin1Char('>'), m_pos);
        const int code = sharedNameCode(name, QStringView(m_text).mid(m_pos, close < 0 ? 0 : close - m_pos));
        if (code >= 0)
            return code;
    }
    return codeOf(name);
}

// Hands out the bytes of raw data elements in order. A damaged element (a count that is no
// number or disagrees with its text, text that is not base64) sets the error state and gives
// zeros; the count is checked against the text before anything is decoded, so a stated size
// never reserves memory that the file does not hold.
void TextInStream::readRawData(char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length && !m_error) {
        if (m_rawRead == m_rawData.size() && !nextRawData())
            break;
        const qint64 n = std::min<qint64>(length - done, m_rawData.size() - m_rawRead);
        std::memcpy(data + done, m_rawData.constData() + m_rawRead, size_t(n));
        m_rawRead += n;
        done += n;
    }
    if (done < length)
        std::memset(data + done, 0, size_t(length - done));
    if (m_rawRead == m_rawData.size()) {
        m_rawData.clear();
        m_rawRead = 0;
    }
}

bool TextInStream::nextRawData()
{
    m_rawData.clear();
    m_rawRead = 0;
    checkState();
    const QString name = takeStartTag();
    if (name.startsWith(QLatin1Char('/'))) {
        // The record ends before the bytes asked for: the data ran out, as a binary read past
        // its end.
        m_error = true;
        return false;
    }
    if (name != RawDataName)
        fail(QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(RawDataName));
    const QString countText = attribute("count");
    const QString text = elementText();
    takeEndTag(RawDataName);
    bool ok = !countText.isEmpty();
    for (const QChar c : countText)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qint64 count = ok ? countText.toLongLong(&ok) : 0;
    // Base64 of n bytes is 4 * ceil(n / 3) characters.
    if (!ok || count <= 0 || count > MaxFileSize || text.size() != (count + 2) / 3 * 4) {
        m_error = true;
        return false;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != count) {
        m_error = true;
        return false;
    }
    m_rawData = std::move(decoded.decoded);
    return true;
}

// The element's text up to the "<" of its end tag, which is consumed.
QString TextInStream::elementText()
{
    if (m_error)
        return {};
    const qsizetype at = m_text.indexOf(QLatin1Char('<'), m_pos);
    if (at < 0) {
        m_pos = m_text.size();
        m_error = true;
        return {};
    }
    QString text = m_text.mid(m_pos, at - m_pos);
    m_pos = at + 1;
    m_inTag = true;
    return text;
}

QString TextInStream::attribute(const char* name) const
{
    const QString key = QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"");
    const qsizetype at = m_lastStartTag.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = m_lastStartTag.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return {};
    return m_lastStartTag.mid(start, end - start);
}

// A number as a text stream reads one: leading whitespace, a sign, and "0x", "0b" or a leading "0"
// for hexadecimal, binary and octal. No number sets the error state.
quint64 TextInStream::readInteger()
{
    if (m_error)
        return 0;
    while (!atEnd() && m_text.at(m_pos).isSpace())
        ++m_pos;
    bool negative = false;
    if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('-') || m_text.at(m_pos) == QLatin1Char('+'))) {
        negative = m_text.at(m_pos) == QLatin1Char('-');
        ++m_pos;
    }
    int base = 10;
    int digits = 0;
    if (!atEnd() && m_text.at(m_pos) == QLatin1Char('0')) {
        ++m_pos;
        digits = 1;
        if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('x') || m_text.at(m_pos) == QLatin1Char('X'))) {
            base = 16;
            digits = 0;
            ++m_pos;
        } else if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('b') || m_text.at(m_pos) == QLatin1Char('B'))) {
            base = 2;
            digits = 0;
            ++m_pos;
        } else {
            base = 8;
        }
    }
    quint64 value = 0;
    while (!atEnd()) {
        const char16_t u = m_text.at(m_pos).unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = 10 + (u - 'a');
        else if (u >= 'A' && u <= 'F')
            digit = 10 + (u - 'A');
        if (digit < 0 || digit >= base)
            break;
        value = value * quint64(base) + quint64(digit);
        ++digits;
        ++m_pos;
    }
    if (digits == 0) {
        m_error = true;
        return 0;
    }
    return negative ? quint64(0) - value : value;
}

double TextInStream::readReal()
{
    if (m_error)
        return 0;
    while (!atEnd() && m_text.at(m_pos).isSpace())
        ++m_pos;
    QByteArray text;
    auto take = [&](auto accept) {
        while (!atEnd() && m_text.at(m_pos).unicode() < 128 && accept(char(m_text.at(m_pos).unicode()))) {
            text += char(m_text.at(m_pos).unicode());
            ++m_pos;
        }
    };
    bool negative = false;
    if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('-') || m_text.at(m_pos) == QLatin1Char('+'))) {
        negative = m_text.at(m_pos) == QLatin1Char('-');
        ++m_pos;
    }
    const QStringView rest = QStringView(m_text).mid(m_pos, 3);
    if (rest.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) {
        m_pos += 3;
        // The sign of a NaN is kept, so that a value read back writes the same text again.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }
    if (rest.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0) {
        m_pos += 3;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    take(isDigit);
    if (!atEnd() && m_text.at(m_pos) == QLatin1Char('.')) {
        text += '.';
        ++m_pos;
        take(isDigit);
    }
    if (text.isEmpty() || text == ".") {
        m_error = true;
        return 0;
    }
    if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
        const qsizetype mark = m_pos;
        QByteArray exponent("e");
        ++m_pos;
        if (!atEnd() && (m_text.at(m_pos) == QLatin1Char('-') || m_text.at(m_pos) == QLatin1Char('+'))) {
            exponent += char(m_text.at(m_pos).unicode());
            ++m_pos;
        }
        const qsizetype before = text.size();
        take(isDigit);
        if (text.size() == before)
            m_pos = mark; // an "e" without digits is not part of the number
        else
            text.insert(before, exponent);
    }
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = text.contains("e-") ? 0.0 : std::numeric_limits<double>::infinity();
    else if (result.ec != std::errc())
        m_error = true;
    return negative ? -value : value;
}

void TextInStream::skipSeparator()
{
    if (!m_error && !atEnd())
        ++m_pos;
}

template <class T>
static T narrowed(quint64 value)
{
    return static_cast<T>(value);
}

InStream& TextInStream::operator>>(qint64& value)
{
    openTag(ClassCode::Int64);
    value = narrowed<qint64>(readInteger());
    closeTag(ClassCode::Int64);
    return *this;
}

InStream& TextInStream::operator>>(qint32& value)
{
    openTag(ClassCode::Int32);
    value = narrowed<qint32>(readInteger());
    closeTag(ClassCode::Int32);
    return *this;
}

InStream& TextInStream::operator>>(qint16& value)
{
    openTag(ClassCode::Int16);
    value = narrowed<qint16>(readInteger());
    closeTag(ClassCode::Int16);
    return *this;
}

InStream& TextInStream::operator>>(qint8& value)
{
    openTag(ClassCode::Int8);
    value = narrowed<qint8>(readInteger());
    closeTag(ClassCode::Int8);
    return *this;
}

InStream& TextInStream::operator>>(quint64& value)
{
    openTag(ClassCode::UInt64);
    value = readInteger();
    closeTag(ClassCode::UInt64);
    return *this;
}

InStream& TextInStream::operator>>(quint32& value)
{
    openTag(ClassCode::UInt32);
    value = narrowed<quint32>(readInteger());
    closeTag(ClassCode::UInt32);
    return *this;
}

InStream& TextInStream::operator>>(quint16& value)
{
    openTag(ClassCode::UInt16);
    value = narrowed<quint16>(readInteger());
    closeTag(ClassCode::UInt16);
    return *this;
}

InStream& TextInStream::operator>>(quint8& value)
{
    openTag(ClassCode::UInt8);
    value = narrowed<quint8>(readInteger());
    closeTag(ClassCode::UInt8);
    return *this;
}

InStream& TextInStream::operator>>(float& value)
{
    openTag(ClassCode::Float);
    const double d = readReal();
    // Beyond the largest float plus half its last step the value rounds to infinity.
    value = std::isfinite(d) && std::abs(d) >= 3.4028235677973366e+38
                ? (d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity())
                : float(d);
    closeTag(ClassCode::Float);
    return *this;
}

InStream& TextInStream::operator>>(double& value)
{
    openTag(ClassCode::Double);
    value = readReal();
    closeTag(ClassCode::Double);
    return *this;
}

InStream& TextInStream::operator>>(bool& value)
{
    openTag(ClassCode::Bool);
    value = false;
    if (!m_error && atEnd()) {
        m_error = true;
    } else if (!m_error) {
        const QChar c = m_text.at(m_pos++);
        if (c == QLatin1Char('<'))
            m_inTag = true; // an empty element: that was its end tag
        value = c == QLatin1Char('1');
    }
    closeTag(ClassCode::Bool);
    return *this;
}

InStream& TextInStream::operator>>(QString& value)
{
    openTag(ClassCode::String);
    value = unescaped(elementText());
    closeTag(ClassCode::String);
    return *this;
}

InStream& TextInStream::operator>>(QPoint& value)
{
    openTag(ClassCode::Point);
    const int x = narrowed<int>(readInteger());
    skipSeparator();
    const int y = narrowed<int>(readInteger());
    value = QPoint(x, y);
    closeTag(ClassCode::Point);
    return *this;
}

InStream& TextInStream::operator>>(QPointF& value)
{
    openTag(ClassCode::PointF);
    const double x = readReal();
    skipSeparator();
    const double y = readReal();
    value = QPointF(x, y);
    closeTag(ClassCode::PointF);
    return *this;
}

InStream& TextInStream::operator>>(QByteArray& value)
{
    openTag(ClassCode::ByteArray);
    const QString text = elementText();
    if (attribute("encoding") == QLatin1String("base64")) {
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            value = *decoded;
        else
            m_error = true;
    } else {
        value = text.toUtf8();
    }
    closeTag(ClassCode::ByteArray);
    return *this;
}

InStream& TextInStream::operator>>(QUuid& value)
{
    openTag(ClassCode::Uuid);
    value = QUuid::fromString(elementText());
    closeTag(ClassCode::Uuid);
    return *this;
}

InStream& TextInStream::operator>>(QDateTime& value)
{
    openTag(ClassCode::DateTime);
    value = dateTimeFromText(elementText());
    closeTag(ClassCode::DateTime);
    return *this;
}

// A date element is closed by the date-and-time code: stored files carry that pairing.
InStream& TextInStream::operator>>(QDate& value)
{
    openTag(ClassCode::Date);
    value = QDate::fromString(elementText(), Qt::TextDate);
    closeTag(ClassCode::DateTime);
    return *this;
}

InStream& TextInStream::operator>>(QTime& value)
{
    openTag(ClassCode::Time);
    value = QTime::fromString(elementText(), Qt::TextDate);
    closeTag(ClassCode::Time);
    return *this;
}

InStream& TextInStream::operator>>(QRect& value)
{
    openTag(ClassCode::Rect);
    int v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            skipSeparator();
        v[i] = narrowed<int>(readInteger());
    }
    value = QRect(v[0], v[1], v[2], v[3]);
    closeTag(ClassCode::Rect);
    return *this;
}

InStream& TextInStream::operator>>(QRectF& value)
{
    openTag(ClassCode::RectF);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            skipSeparator();
        v[i] = readReal();
    }
    value = QRectF(v[0], v[1], v[2], v[3]);
    closeTag(ClassCode::RectF);
    return *this;
}

InStream& TextInStream::operator>>(QSize& value)
{
    openTag(ClassCode::Size);
    const int w = narrowed<int>(readInteger());
    skipSeparator();
    const int h = narrowed<int>(readInteger());
    value = QSize(w, h);
    closeTag(ClassCode::Size);
    return *this;
}

InStream& TextInStream::operator>>(QSizeF& value)
{
    openTag(ClassCode::SizeF);
    const double w = readReal();
    skipSeparator();
    const double h = readReal();
    value = QSizeF(w, h);
    closeTag(ClassCode::SizeF);
    return *this;
}

// An element without an encoding is of the older writing, which stored nothing: the target keeps
// its value.
InStream& TextInStream::operator>>(QVariant& value)
{
    openTag(ClassCode::Variant);
    if (attribute("encoding") == QLatin1String("base64")) {
        auto decoded = QByteArray::fromBase64Encoding(elementText().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            m_error = true;
        } else {
            QBuffer buffer(&*decoded);
            buffer.open(QIODevice::ReadOnly);
            QDataStream stream(&buffer);
            stream.setVersion(VariantSerialisationVersion);
            QVariant read;
            DataStreamCodec::readVariant(stream, read);
            if (stream.status() != QDataStream::Ok || !buffer.atEnd())
                m_error = true;
            else
                value = read;
        }
    }
    closeTag(ClassCode::Variant);
    return *this;
}

// Like variants, an element without a count is of the older writing and leaves the target as it was.
InStream& TextInStream::operator>>(QStringList& value)
{
    openTag(ClassCode::StringList);
    const QString countText = attribute("count");
    if (!countText.isNull()) {
        bool ok = false;
        const uint count = countText.toUInt(&ok);
        if (!ok)
            m_error = true;
        QStringList list;
        for (uint i = 0; ok && i < count; ++i) {
            QString s;
            *this >> s;
            list.append(s);
        }
        if (!m_error)
            value = list;
    }
    closeTag(ClassCode::StringList);
    return *this;
}

// ---- writing ----------------------------------------------------------------------------------

TextOutStream::TextOutStream(quint16 version)
    : OutStream(version)
{
}

TextOutStream::~TextOutStream()
{
    try {
        close();
    } catch (const std::exception&) {
        _gDebugPrint("TextOutStream: the file was not written completely");
    }
}

void TextOutStream::open(const QString& path, const QByteArray* headerData)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("Unable to open file");
    m_writeFailed = false;
    m_buffer.clear();
    m_structuredDepths.clear();
    m_buffer += Declaration;
    m_buffer += "\n\n";
    m_buffer += StreamDataStart;
    if (headerData != nullptr)
        m_buffer += headerData->toPercentEncoding();
    m_buffer += "\">\n<ArchiveStream version=\"";
    m_buffer += QByteArray::number(m_version);
    m_buffer += "\">\n";
    m_depth = 1;
}

void TextOutStream::close()
{
    if (!m_file.isOpen())
        return;
    m_buffer += "</ArchiveStream>\n";
    m_depth = 0;
    flushBuffer(true);
    if (m_writeFailed)
        fail("Error writing to file");
    if (!m_file.flush()) {
        _gDebugPrint("TextOutStream file flush failed");
        m_file.close();
        fail("Error writing to file");
    }
    m_file.close();
}

bool TextOutStream::isValid() const
{
    return m_file.isOpen() && m_file.isWritable();
}

void TextOutStream::flushBuffer(bool always)
{
    if (m_buffer.isEmpty() || (!always && m_buffer.size() < BufferLimit))
        return;
    if (m_file.isOpen() && m_file.write(m_buffer) != m_buffer.size())
        m_writeFailed = true;
    m_buffer.clear();
}

void TextOutStream::indent(int depth)
{
    if (depth > 0)
        m_buffer.append(qsizetype(depth) * 4, ' ');
}

void TextOutStream::startTag(int code, bool structured, const char* attributes)
{
    const QByteArray name = nameOf(code).toUtf8();
    indent(m_depth);
    m_buffer += '<';
    m_buffer += name;
    if (attributes != nullptr)
        m_buffer += attributes;
    m_buffer += '>';
    if (structured) {
        m_buffer += '\n';
        m_structuredDepths.push_back(m_depth);
    }
    ++m_depth;
}

void TextOutStream::openTag(int code, bool structured)
{
    const QByteArray attributes = sharedNameAttribute(code, nameOf(code));
    startTag(code, structured, attributes.isEmpty() ? nullptr : attributes.constData());
}

void TextOutStream::closeTag(int code)
{
    const QByteArray name = nameOf(code).toUtf8();
    const int before = m_depth;
    --m_depth;
    if (!m_structuredDepths.empty() && m_structuredDepths.back() + 1 == before) {
        indent(m_depth);
        m_structuredDepths.pop_back();
    }
    m_buffer += "</";
    m_buffer += name;
    m_buffer += ">\n";
    flushBuffer(false);
}

void TextOutStream::element(int code, const QByteArray& text, const char* attributes)
{
    startTag(code, false, attributes);
    m_buffer += text;
    closeTag(code);
}

void TextOutStream::writeRawData(const char* data, qint64 length)
{
    if (length <= 0)
        return;
    indent(m_depth);
    m_buffer += '<';
    m_buffer += RawDataName.toLatin1();
    m_buffer += " count=\"" + QByteArray::number(length) + "\">";
    // In pieces of whole base64 groups, so that large data never sits in the buffer twice.
    constexpr qint64 piece = 48 * 1024;
    for (qint64 done = 0; done < length; done += piece) {
        const qint64 n = std::min(piece, length - done);
        m_buffer += QByteArray::fromRawData(data + done, qsizetype(n)).toBase64();
        flushBuffer(false);
    }
    m_buffer += "</";
    m_buffer += RawDataName.toLatin1();
    m_buffer += ">\n";
    flushBuffer(false);
}

OutStream& TextOutStream::operator<<(const qint64& value)
{
    element(ClassCode::Int64, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const qint32& value)
{
    element(ClassCode::Int32, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const qint16& value)
{
    element(ClassCode::Int16, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const qint8& value)
{
    element(ClassCode::Int8, numberText(int(value)));
    return *this;
}

OutStream& TextOutStream::operator<<(const quint64& value)
{
    element(ClassCode::UInt64, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const quint32& value)
{
    element(ClassCode::UInt32, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const quint16& value)
{
    element(ClassCode::UInt16, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const quint8& value)
{
    element(ClassCode::UInt8, numberText(unsigned(value)));
    return *this;
}

// Reals are written with the fewest digits that read back to the same value.
OutStream& TextOutStream::operator<<(const float& value)
{
    element(ClassCode::Float, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const double& value)
{
    element(ClassCode::Double, numberText(value));
    return *this;
}

OutStream& TextOutStream::operator<<(const bool& value)
{
    element(ClassCode::Bool, value ? "1" : "0");
    return *this;
}

OutStream& TextOutStream::operator<<(const QString& value)
{
    // Unpaired surrogates have no UTF-8 form and would come back as replacement characters.
    if (!isValidUtf16(value))
        fail("Unable to store a text that is not valid UTF-16");
    element(ClassCode::String, escaped(value).toUtf8());
    return *this;
}

OutStream& TextOutStream::operator<<(const QPoint& value)
{
    element(ClassCode::Point, numberText(value.x()) + ',' + numberText(value.y()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QPointF& value)
{
    element(ClassCode::PointF, numberText(value.x()) + ',' + numberText(value.y()));
    return *this;
}

// Bytes that are plain UTF-8 text without "<" are written as that text, as this form always did;
// any other bytes in base64, marked by an attribute.
OutStream& TextOutStream::operator<<(const QByteArray& value)
{
    const bool plain = !value.contains('<') && QString::fromUtf8(value).toUtf8() == value;
    if (plain)
        element(ClassCode::ByteArray, value);
    else
        element(ClassCode::ByteArray, value.toBase64(), " encoding=\"base64\"");
    return *this;
}

OutStream& TextOutStream::operator<<(const QUuid& value)
{
    element(ClassCode::Uuid, value.toByteArray());
    return *this;
}

OutStream& TextOutStream::operator<<(const QDateTime& value)
{
    element(ClassCode::DateTime, dateTimeText(value).toUtf8());
    return *this;
}

OutStream& TextOutStream::operator<<(const QDate& value)
{
    startTag(ClassCode::Date, false, nullptr);
    m_buffer += value.toString(Qt::TextDate).toUtf8();
    closeTag(ClassCode::DateTime);
    return *this;
}

OutStream& TextOutStream::operator<<(const QTime& value)
{
    element(ClassCode::Time, timeText(value).toUtf8());
    return *this;
}

OutStream& TextOutStream::operator<<(const QRect& value)
{
    element(ClassCode::Rect, numberText(value.x()) + ',' + numberText(value.y()) + ','
                                 + numberText(value.width()) + ',' + numberText(value.height()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QRectF& value)
{
    element(ClassCode::RectF, numberText(value.x()) + ',' + numberText(value.y()) + ','
                                  + numberText(value.width()) + ',' + numberText(value.height()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QSize& value)
{
    element(ClassCode::Size, numberText(value.width()) + ',' + numberText(value.height()));
    return *this;
}

OutStream& TextOutStream::operator<<(const QSizeF& value)
{
    element(ClassCode::SizeF, numberText(value.width()) + ',' + numberText(value.height()));
    return *this;
}

// The variant in the binary form's encoding, in base64.
OutStream& TextOutStream::operator<<(const QVariant& value)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(VariantSerialisationVersion);
        DataStreamCodec::writeVariant(stream, value);
    }
    element(ClassCode::Variant, bytes.toBase64(), " encoding=\"base64\"");
    return *this;
}

OutStream& TextOutStream::operator<<(const QStringList& value)
{
    const QByteArray attributes = " count=\"" + QByteArray::number(value.size()) + '"';
    startTag(ClassCode::StringList, !value.isEmpty(), attributes.constData());
    for (const QString& s : value)
        *this << s;
    closeTag(ClassCode::StringList);
    return *this;
}
