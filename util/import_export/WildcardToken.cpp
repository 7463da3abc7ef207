#include "util/import_export/WildcardToken.h"

#include "programming/SerialString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <algorithm>

namespace {

constexpr quint64 Beyond32Bits = quint64(0xFFFFFFFFu) + 1;

QString tr(const char* text)
{
    return QCoreApplication::translate("parseWildcard", text);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a run of ASCII digits, held at Beyond32Bits once it passes 32 bits, so that a
// run of any length reads in one pass.
quint64 boundedValue(QStringView digits)
{
    quint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + quint64(c.unicode() - '0');
        if (value >= Beyond32Bits)
            return Beyond32Bits;
    }
    return value;
}

// The low 16 bits of the number the digits write, exact for a run of any length.
quint16 low16Value(QStringView digits)
{
    quint32 value = 0;
    for (const QChar c : digits)
        value = (value * 10 + quint32(c.unicode() - '0')) & 0xFFFFu;
    return quint16(value);
}

struct Letter {
    quint8 type;
    quint16 defaultCount;
    quint16 largestCount;
};

std::optional<Letter> letterOf(QChar c, bool output)
{
    switch (c.unicode()) {
    case 'c':
    case 'C': return Letter{0, 1, 4};
    case 'd':
    case 'D': return Letter{1, 1, 10};
    case 'x': return Letter{2, 1, 8};
    case 'X': return Letter{quint8(output ? 4 : 2), 1, 8};
    case 's':
    case 'S': return Letter{3, TriggerWildcard::OpenLength, TriggerWildcard::OpenLength};
    default: return std::nullopt;
    }
}

// The parts of a token of the form <[variable,][count]letter[:range]>; null when it has
// another form. The grammar is deterministic (the letters are not digits, and a variable is
// digits followed by ","), so one left-to-right pass decides it.
struct TokenParts {
    QStringView variable; // empty: no prefix
    bool hasVariable = false;
    QStringView count;
    QChar letter;
    QStringView range;
    bool hasRange = false;
};

std::optional<TokenParts> splitToken(QStringView token)
{
    const qsizetype size = token.size();
    if (size < 3 || token.front() != QLatin1Char('<') || token.back() != QLatin1Char('>'))
        return std::nullopt;
    const qsizetype end = size - 1; // the ">"
    qsizetype i = 1;
    auto digitsFrom = [&](qsizetype from) {
        qsizetype j = from;
        while (j < end && isDigit(token[j]))
            ++j;
        return j;
    };
    TokenParts parts;
    qsizetype j = digitsFrom(i);
    if (j < end && token[j] == QLatin1Char(',')) {
        if (j == i)
            return std::nullopt;
        parts.hasVariable = true;
        parts.variable = token.mid(i, j - i);
        i = j + 1;
        j = digitsFrom(i);
    }
    parts.count = token.mid(i, j - i);
    i = j;
    if (i >= end || !letterOf(token[i], false))
        return std::nullopt;
    parts.letter = token[i];
    ++i;
    if (i < end) {
        if (token[i] != QLatin1Char(':'))
            return std::nullopt;
        ++i;
        j = digitsFrom(i);
        if (j == i || j != end)
            return std::nullopt;
        parts.hasRange = true;
        parts.range = token.mid(i, j - i);
    }
    return parts;
}

// Why a token that is not a wildcard fails: the first of the four cases that fits.
QString malformedMessage(const QString& token)
{
    static const QRegularExpression otherLetter(
        QStringLiteral("^<(([0-9]+),)?([0-9]*)(.)(:([0-9]+))?>$"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression repeatedLetters(QStringLiteral("[cCdDxXsS]{2,}"));
    static const QRegularExpression otherCharacters(QStringLiteral("^<[^cCdDxXsS,:0-9]+>$"));

    const QRegularExpressionMatch other = otherLetter.match(token);
    if (other.hasMatch())
        return tr("\"%1\" from \"%2\" not a valid wildcard type [cCdDxXsS]").arg(other.captured(4), token);
    if (repeatedLetters.match(token).hasMatch())
        return tr("\"%1\" contains extra wildcard types").arg(token);
    if (otherCharacters.match(token).hasMatch())
        return tr("\"%1\" from \"%2\" not a valid wildcard character").arg(token.mid(1, token.size() - 2), token);
    return tr("\"%1\" is an incorrectly formatted wildcard").arg(token);
}

} // namespace

std::optional<QString> parseWildcard(const QString& token, TriggerWildcard& wildcard, bool output)
{
    if (token == QLatin1String("<s>")) {
        wildcard.kind = 3;
        wildcard.length = TriggerWildcard::OpenLength;
        wildcard.variable = TriggerWildcard::NoVariable;
        wildcard.extra = 0;
        return std::nullopt;
    }
    const std::optional<TokenParts> parts = splitToken(token);
    if (!parts)
        return malformedMessage(token);

    TriggerWildcard read = wildcard;
    read.variable = TriggerWildcard::NoVariable;
    if (output && parts->hasVariable) {
        const quint64 variable = boundedValue(parts->variable);
        if (variable == 0 || variable >= Beyond32Bits) {
            return tr("\"%1\" from \"%2\" is an invalid variable index")
                .arg(parts->variable.trimmed().toString(), token.trimmed());
        }
        read.variable = quint16(variable - 1);
    }
    const Letter letter = *letterOf(parts->letter, output);
    read.kind = letter.type;
    read.length = parts->count.isEmpty() ? letter.defaultCount
                                         : std::min(low16Value(parts->count), letter.largestCount);
    read.extra = 0;
    if (parts->hasRange) {
        const quint64 range = boundedValue(parts->range);
        if (range == 0 || range >= Beyond32Bits)
            return tr("\"%1\" is an invalid range value").arg(parts->range.trimmed().toString());
        read.extra = quint32(range);
    }
    wildcard = read;
    return std::nullopt;
}
