#include "nimbet_widgets/script/LuaSyntaxHighlighter.h"

#include <QtGui/QTextCharFormat>

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return c.isLetterOrNumber();
}

bool isBracket(char16_t u)
{
    return u == '(' || u == ')' || u == '[' || u == ']' || u == '{' || u == '}';
}

} // namespace

LuaSyntaxHighlighter::LuaSyntaxHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
    , m_keywords({"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
                  "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"})
    , m_separators(QStringLiteral(" +-*/^=~<>(){}[];:,."))
{
    m_emphasisFont.setWeight(QFont::Bold);
    updateFormats();
}

void LuaSyntaxHighlighter::updateFormats()
{
    const auto coloured = [](const QColor& colour) {
        QTextCharFormat format;
        format.setForeground(colour);
        return format;
    };
    m_textFormat = coloured(m_colours.text);
    m_stringFormat = coloured(m_colours.string);
    m_commentFormat = coloured(m_colours.comment);
    m_keywordFormat = coloured(m_colours.keyword);
    m_bracketFormat = coloured(m_colours.bracket);
    m_emphasisFormat = coloured(m_colours.emphasis);
    m_emphasisFormat.setFont(m_emphasisFont, QTextCharFormat::FontPropertiesAll);
}

LuaSyntaxHighlighter::~LuaSyntaxHighlighter() = default;

void LuaSyntaxHighlighter::setColours(const Colours& colours)
{
    m_colours = colours;
    updateFormats();
    rehighlight();
}

void LuaSyntaxHighlighter::setEmphasisWords(const QStringList& first, const QStringList& second)
{
    m_emphasisFirst = first;
    m_emphasisSecond = second;
    rehighlight();
}

void LuaSyntaxHighlighter::formatWord(const QString& text, int& start, int end, int& state)
{
    const QStringView word = QStringView(text).mid(start, end - start);
    // Other words keep the text colour the whole line already has.
    if (m_keywords.contains(word))
        setFormat(start, end - start, m_keywordFormat);
    else if (m_emphasisFirst.contains(word) || m_emphasisSecond.contains(word))
        setFormat(start, end - start, m_emphasisFormat);
    start = end;
    state = Normal;
}

void LuaSyntaxHighlighter::highlightBlock(const QString& text)
{
    int state = previousBlockState();
    if (state != SingleQuoted && state != DoubleQuoted && state != LongComment)
        state = Normal;
    int start = 0;
    const int n = int(text.size());
    setFormat(0, n, m_textFormat);

    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (state) {
        case SingleQuoted:
        case DoubleQuoted:
            if (u == (state == SingleQuoted ? u'\'' : u'"')) {
                setFormat(start, i - start + 1, m_stringFormat);
                start = i + 1;
                state = Normal;
            }
            break;
        case LineComment:
            if (u == '[' && start == i - 2)
                state = CommentBracket;
            break;
        case CommentBracket:
            state = u == '[' ? LongComment : LineComment;
            break;
        case LongComment:
            if (i >= 1 && u == ']' && text.at(i - 1) == QLatin1Char(']')) {
                setFormat(start, i - start + 1, m_commentFormat);
                start = i + 1;
                state = Normal;
            }
            break;
        default: // Normal, Word, Dash
            if (u == '"') {
                state = DoubleQuoted;
                start = i;
                break;
            }
            if (u == '\'') {
                state = SingleQuoted;
                start = i;
                break;
            }
            if (u == '-') {
                if (state == Dash) {
                    state = LineComment; // start stays at the first minus sign
                    break;
                }
                state = Dash;
                start = i;
            } else if (state == Dash) {
                state = Normal;
            }
            // A word ends at a separator; one directly followed by a minus sign (now Dash) or a
            // quote keeps the text colour.
            if (state == Word && m_separators.contains(c))
                formatWord(text, start, i, state);
            if (isBracket(u)) {
                setFormat(i, 1, m_bracketFormat);
                start = i + 1;
                break;
            }
            if (state == Normal && isWordCharacter(c)) {
                state = Word;
                start = i;
            }
            break;
        }
    }

    switch (state) {
    case Word:
        formatWord(text, start, n, state);
        break;
    case SingleQuoted:
    case DoubleQuoted:
        setFormat(start, n - start, m_stringFormat);
        break;
    case LineComment:
    case LongComment:
        setFormat(start, n - start, m_commentFormat);
        break;
    default:
        break;
    }

    if ((state == SingleQuoted || state == DoubleQuoted) && text.endsWith(QLatin1Char('\\')))
        setCurrentBlockState(state); // the string goes on in the next line
    else if (state == LongComment)
        setCurrentBlockState(LongComment);
    else
        setCurrentBlockState(Normal);
}
