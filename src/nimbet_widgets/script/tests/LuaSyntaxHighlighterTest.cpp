#include "nimbet_widgets/script/LuaSyntaxHighlighter.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

namespace {

// One letter per character: the colour the highlighter gave it.
//   T text, K keyword, S string, C comment, B bracket, E emphasis (with the bold font)
QString colourCodes(const QTextBlock& block, const LuaSyntaxHighlighter::Colours& colours)
{
    const QString text = block.text();
    QString codes(text.size(), QLatin1Char('?'));
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        const QColor colour = range.format.foreground().color();
        QChar code = QLatin1Char('?');
        if (colour == colours.text)
            code = QLatin1Char('T');
        else if (colour == colours.keyword)
            code = QLatin1Char('K');
        else if (colour == colours.string)
            code = QLatin1Char('S');
        else if (colour == colours.comment)
            code = QLatin1Char('C');
        else if (colour == colours.bracket)
            code = QLatin1Char('B');
        else if (colour == colours.emphasis && range.format.fontWeight() == QFont::Bold)
            code = QLatin1Char('E');
        for (int i = range.start; i < range.start + range.length && i < text.size(); ++i)
            codes[i] = code;
    }
    return codes;
}

} // namespace

TEST(LuaSyntaxHighlighter, ColoursLinesAsTheScannerSeesThem)
{
    struct Case {
        const char* name;
        QStringList lines;
        QStringList codes;     // one string of colour codes per line
        QList<int> states;     // block state each line leaves
    };
    const QList<Case> cases = {
        {"keyword and strings with their quotes",
         {"local x = \"a\"..'b'"},
         {"KKKKKTTTTTSSSTTSSS"},
         {LuaSyntaxHighlighter::Normal}},
        {"numbers keep the text colour", {"x = 3.14"}, {"TTTTTTTT"}, {0}},
        {"bracketed comment followed by code",
         {"--[[note]] end"},
         {"CCCCCCCCCCTKKK"},
         {LuaSyntaxHighlighter::Normal}},
        {"one bracket at the end leaves Normal",
         {"a --[", "end"},
         {"TTTTT", "KKK"},
         {LuaSyntaxHighlighter::Normal, LuaSyntaxHighlighter::Normal}},
        {"two brackets at the end carry the comment on",
         {"x --[[", "still", "done ]] end"},
         {"TTCCCC", "CCCCC", "CCCCCCCTKKK"},
         {LuaSyntaxHighlighter::LongComment, LuaSyntaxHighlighter::LongComment, LuaSyntaxHighlighter::Normal}},
        {"line comment", {"x = 1 -- end"}, {"TTTTTTCCCCCC"}, {0}},
        {"end before a bracket and before a minus sign",
         {"end)", "end-x"},
         {"KKKB", "TTTTT"},
         {0, 0}},
        {"a tab does not end a word", {"local\tx"}, {"TTTTTTT"}, {0}},
        {"goto is no keyword", {"goto done"}, {"TTTTTTTTT"}, {0}},
        {"brackets outside strings", {"f(a[1]) '(x)'"}, {"TBTBTBBTSSSSS"}, {0}},
        {"a word directly before a quote keeps the text colour", {"then\"x\""}, {"TTTTSSS"}, {0}},
        {"an open string ending in a backslash goes on",
         {"s = \"abc\\", "def\" end"},
         {"TTTTSSSSS", "SSSSTKKK"},
         {LuaSyntaxHighlighter::DoubleQuoted, LuaSyntaxHighlighter::Normal}},
        {"an open string without a backslash ends with its line",
         {"s = 'abc", "end"},
         {"TTTTSSSS", "KKK"},
         {LuaSyntaxHighlighter::Normal, LuaSyntaxHighlighter::Normal}},
        {"letters beyond ASCII form words", {"if été then"}, {"KKTTTTTKKKK"}, {0}},
        {"emphasis words", {"print(sudo.x)"}, {"EEEEEBEEEETTB"}, {0}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        LuaSyntaxHighlighter highlighter(&document);
        highlighter.setEmphasisWords({"print"}, {"sudo"});
        document.setPlainText(c.lines.join(QLatin1Char('\n')));
        highlighter.rehighlight(); // the first highlighting is otherwise left to the event loop
        QTextBlock block = document.firstBlock();
        for (int i = 0; i < c.lines.size(); ++i, block = block.next()) {
            ASSERT_TRUE(block.isValid());
            EXPECT_EQ(colourCodes(block, highlighter.colours()).toStdString(), c.codes.at(i).toStdString()) << "line " << i;
            EXPECT_EQ(block.userState(), c.states.at(i)) << "line " << i;
        }
    }
}

TEST(LuaSyntaxHighlighter, NewColoursRecolourTheDocument)
{
    QTextDocument document;
    LuaSyntaxHighlighter highlighter(&document);
    document.setPlainText("local s = 'x'");
    highlighter.rehighlight();
    EXPECT_EQ(highlighter.keywords().size(), 21);
    LuaSyntaxHighlighter::Colours colours = highlighter.colours();
    EXPECT_EQ(colours.text, QColor(Qt::black));
    EXPECT_EQ(colours.string, QColor("#cb4b16"));
    colours.text = QColor(Qt::white);
    colours.keyword = QColor(Qt::green);
    highlighter.setColours(colours);
    EXPECT_EQ(colourCodes(document.firstBlock(), colours), QStringLiteral("KKKKKTTTTTSSS"));
}
