#include "nimbet_core/NaturalCompare.h"

#include <algorithm>

namespace {

// A position past the end reads as 0, as if the text were zero-terminated.
char16_t at(const QString& s, qsizetype i)
{
    return i < s.size() ? s.at(i).unicode() : u'\0';
}

bool isWhite(char16_t c)
{
    if ((c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0)
        return true;
    return c > 127 && QChar(c).isSpace();
}

bool isDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return true;
    return c > 127 && QChar(c).category() == QChar::Number_DecimalDigit;
}

bool modeLess(char16_t a, char16_t b, int mode)
{
    switch (mode) {
    case NaturalCaseInsensitive:
        return QChar::toUpper(a) < QChar::toUpper(b);
    case NaturalCaseInsensitiveThenCase: {
        const char32_t ua = QChar::toUpper(a), ub = QChar::toUpper(b);
        return ua < ub || (ua == ub && a < b);
    }
    default:
        return a < b;
    }
}

} // namespace

int naturalCompareWithMode(const QString& a, const QString& b, int mode)
{
    qsizetype p = 0, q = 0;
    for (;;) {
        bool skippedWhite = false;
        while (isWhite(at(a, p)) && isWhite(at(b, q))) {
            ++p;
            ++q;
            skippedWhite = true;
        }
        // After shared white space, more white space on one side sorts after anything else.
        const auto less = [mode, skippedWhite](char16_t x, char16_t y) {
            if (skippedWhite) {
                const bool wx = isWhite(x), wy = isWhite(y);
                if (wx != wy)
                    return wy;
            }
            return modeLess(x, y, mode);
        };

        if (isDigit(at(a, p)) && isDigit(at(b, q))) {
            if (at(a, p) == u'0' || at(b, q) == u'0') {
                // Leading zero: the runs compare as fractions, digit by digit from the left.
                while (isDigit(at(a, p)) && isDigit(at(b, q))) {
                    if (at(a, p) < at(b, q))
                        return -1;
                    if (at(b, q) < at(a, p))
                        return 1;
                    ++p;
                    ++q;
                }
                if (isDigit(at(a, p)))
                    return 1;
                if (isDigit(at(b, q)))
                    return -1;
            } else {
                // Whole numbers: the longer run is larger, else the first difference decides.
                int bias = 0;
                for (;;) {
                    const bool da = isDigit(at(a, p)), db = isDigit(at(b, q));
                    if (!da && !db) {
                        if (bias != 0)
                            return bias;
                        break;
                    }
                    if (!da)
                        return -1;
                    if (!db)
                        return 1;
                    if (bias == 0) {
                        if (at(a, p) < at(b, q))
                            bias = -1;
                        else if (at(b, q) < at(a, p))
                            bias = 1;
                    }
                    ++p;
                    ++q;
                }
            }
        }

        const char16_t ca = at(a, p), cb = at(b, q);
        if (ca == 0 && cb == 0)
            return 0;
        if (less(ca, cb))
            return -1;
        if (less(cb, ca))
            return 1;
        ++p;
        ++q;
    }
}

int naturalCompare(const QString& a, const QString& b)
{
    return naturalCompareWithMode(a, b, NaturalCaseSensitive);
}

int naturalCompareNoCase(const QString& a, const QString& b)
{
    return naturalCompareWithMode(a, b, NaturalCaseInsensitive);
}

int naturalCompareNoCaseFirst(const QString& a, const QString& b)
{
    return naturalCompareWithMode(a, b, NaturalCaseInsensitiveThenCase);
}

namespace {

bool readNumber(const QString& text, quint16& number)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 65535)
        return false;
    number = quint16(value);
    return true;
}

} // namespace

NumberRangeList parseNumberRanges(const QString& text, bool* ok)
{
    NumberRangeList ranges;
    bool good = true;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!part.contains(QLatin1Char('-'))) {
            quint16 n = 0;
            if (!readNumber(part, n)) {
                good = false;
                break;
            }
            ranges.emplace_back(n, n);
            continue;
        }
        const QStringList ends = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        quint16 first = 0, second = 0;
        if (ends.size() != 2 || !readNumber(ends[0], first) || !readNumber(ends[1], second)) {
            good = false;
            break;
        }
        ranges.emplace_back(std::min(first, second), std::max(first, second));
    }
    if (ok)
        *ok = good;
    return ranges;
}

NumberSet expandNumberRanges(const NumberRangeList& ranges)
{
    NumberSet numbers;
    for (const NumberRange& range : ranges) {
        for (unsigned n = range.first; n <= range.second; ++n)
            numbers.insert(quint16(n));
    }
    return numbers;
}

QString numberRangesText(const NumberSet& numbers)
{
    if (numbers.empty())
        return {};
    auto it = numbers.begin();
    QString text = QString::number(*it);
    unsigned previous = *it;
    bool inRun = false;
    for (++it; it != numbers.end(); ++it) {
        if (*it == previous + 1) {
            inRun = true;
        } else {
            if (inRun)
                text += QLatin1Char('-') + QString::number(previous);
            inRun = false;
            text += QStringLiteral(", ") + QString::number(*it);
        }
        previous = *it;
    }
    if (inRun)
        text += QLatin1Char('-') + QString::number(previous);
    return text;
}
