#pragma once
// Colours Lua source line by line: keywords, strings with their quotes, one-line and bracketed
// comments, brackets, and the words of two emphasis lists. A small scanner, not a Lua lexer:
// strings have no escapes within a line and numbers have no colour of their own.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>
#include <QtCore/QStringList>

class LuaSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    struct Colours {
        QColor text = Qt::black; // owners replace it with the palette's text colour
        QColor string = QColor(0xcb, 0x4b, 0x16);
        QColor comment = QColor(0x85, 0x99, 0x00);
        QColor keyword = QColor(0x26, 0x8b, 0xd2);
        QColor emphasis = QColor(0x6c, 0x71, 0xc4);
        QColor bracket = QColor(0xdc, 0x32, 0x2f);
    };

    // The state a line leaves for the next (Normal, SingleQuoted, DoubleQuoted or LongComment),
    // and the scan states within a line.
    enum ScanState {
        Normal = 0,
        Word = 1,
        SingleQuoted = 2,
        DoubleQuoted = 3,
        Dash = 4,
        LineComment = 5,
        CommentBracket = 6,
        LongComment = 7,
    };

    explicit LuaSyntaxHighlighter(QTextDocument* document);
    ~LuaSyntaxHighlighter() override;

    Colours colours() const { return m_colours; }
    // Stores the colours and highlights the whole document again.
    void setColours(const Colours& colours);

    QStringList keywords() const { return m_keywords; }
    // Words shown in the emphasis colour and font; the first list is looked at first.
    void setEmphasisWords(const QStringList& first, const QStringList& second);

protected:
    void highlightBlock(const QString& text) override;

private:
    void updateFormats();
    void formatWord(const QString& text, int& start, int end, int& state);

    QStringList m_keywords;
    QStringList m_emphasisFirst;
    QStringList m_emphasisSecond;
    QString m_separators;
    Colours m_colours;
    QFont m_emphasisFont;
    // The colours as formats, made once: a format made per word would cost an allocation each.
    QTextCharFormat m_textFormat;
    QTextCharFormat m_stringFormat;
    QTextCharFormat m_commentFormat;
    QTextCharFormat m_keywordFormat;
    QTextCharFormat m_emphasisFormat;
    QTextCharFormat m_bracketFormat;
};
