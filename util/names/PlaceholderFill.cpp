#include "util/names/PlaceholderFill.h"

#include <limits>

PlaceholderFill::PlaceholderFill(const QString& pattern)
{
    QString literal;
    const qsizetype size = pattern.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < size && pattern.at(i + 1).isDigit() && pattern.at(i + 1) != u'0') {
            int number = pattern.at(i + 1).digitValue();
            qsizetype end = i + 2;
            if (end < size && pattern.at(end).isDigit()) {
                number = number * 10 + pattern.at(end).digitValue();
                ++end;
            }
            if (!literal.isEmpty())
                m_pieces.push_back({literal, 0});
            literal.clear();
            m_pieces.push_back({QString(), number});
            i = end - 1;
            continue;
        }
        literal.append(c);
    }
    if (!literal.isEmpty())
        m_pieces.push_back({literal, 0});
}

PlaceholderFill& PlaceholderFill::fill(const QString& value)
{
    int lowest = std::numeric_limits<int>::max();
    for (const Piece& piece : m_pieces) {
        if (piece.number != 0 && piece.number < lowest)
            lowest = piece.number;
    }
    if (lowest == std::numeric_limits<int>::max())
        return *this;
    for (Piece& piece : m_pieces) {
        if (piece.number == lowest) {
            piece.text = value;
            piece.number = 0;
        }
    }
    return *this;
}

PlaceholderFill& PlaceholderFill::fill(std::initializer_list<QString> values)
{
    for (const QString& value : values)
        fill(value);
    return *this;
}

bool PlaceholderFill::hasOpenPlaceholder() const
{
    for (const Piece& piece : m_pieces) {
        if (piece.number != 0)
            return true;
    }
    return false;
}

QString PlaceholderFill::text() const
{
    QString result;
    for (const Piece& piece : m_pieces)
        result += piece.number != 0 ? QStringLiteral("???") : piece.text;
    return result;
}

QString fillPlaceholders(const QString& pattern, std::initializer_list<QString> values)
{
    return PlaceholderFill(pattern).fill(values).text();
}
