#include "nimbet_widgets/script/FindTextToolBar.h"
#include "nimbet_widgets/script/SourceCodeView.h"
#include "nimbet_widgets/script/SourceCodeViewSideBar.h"
#include "nimbet_widgets/script/TextDocumentStringHighlighter.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QTextBlock>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

void placeCursor(SourceCodeView& view, int line, int column)
{
    const QTextBlock block = view.document()->findBlockByNumber(line);
    view.setCursorPosition(block.position() + column);
}

// The view with the scroll area's layout readable.
class TestView : public SourceCodeView {
public:
    using QAbstractScrollArea::viewportMargins;
    using QPlainTextEdit::blockBoundingRect;
};

class RecordingDelegate : public SourceCodeViewSideBarDelegate {
public:
    void paintLine(QPainter*, int line, const QRect& rect) override
    {
        painted.append(line);
        rects.append(rect);
    }
    void lineClicked(int line) override { clicked.append(line); }

    QList<int> painted;
    QList<QRect> rects;
    QList<int> clicked;
};

} // namespace

TEST(SourceCodeView, SoftTabsAndBlockIndent)
{
    TestView view;
    view.setPlainText(QStringLiteral("abcdef"));
    placeCursor(view, 0, 6);
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abcdef  "));
    QTest::keyClick(&view, Qt::Key_Tab); // column 8
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abcdef      "));

    // From the middle of line 3 to the start of line 5: lines 3 to 5, one undo step.
    const QString original = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    view.setPlainText(original);
    const QTextBlock third = view.document()->findBlockByNumber(2);
    const QTextBlock fifth = view.document()->findBlockByNumber(4);
    view.setCursorPosition(fifth.position(), third.position() + 2);
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("one\ntwo\n    three\n    four\n    five\nsix"));
    view.document()->undo();
    EXPECT_EQ(view.toPlainText(), original);
    view.document()->redo();
    // Backtab over the same lines takes the indent off again.
    view.setCursorPosition(view.document()->findBlockByNumber(4).position(), view.document()->findBlockByNumber(2).position() + 1);
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(view.toPlainText(), original);

    struct Case {
        const char* text;
        int column;
        const char* expected;
        int expectedColumn;
    };
    const Case cases[] = {
        {"      x", 6, "    x", 4},   // six leading spaces: back to column 4
        {"  x", 2, "x", 0},           // two leading spaces: both go
        {"ab  x", 4, "abx", 2},       // two letters and two spaces
        {"ab", 1, "ab", 1},           // right after a letter: nothing
        {"  x", 0, "  x", 0},         // at the start of the line: nothing
        {"\t x", 2, "x", 0},          // tabs count as white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view.setPlainText(QString::fromUtf8(c.text));
        placeCursor(view, 0, c.column);
        QTest::keyClick(&view, Qt::Key_Backtab);
        EXPECT_EQ(view.toPlainText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(view.textCursor().positionInBlock(), c.expectedColumn);
    }

    // Widths below 1 are refused.
    view.setIndentWidth(0);
    view.setIndentWidth(-2);
    EXPECT_EQ(view.indentWidth(), 4);
    view.setIndentWidth(2);
    view.setPlainText(QStringLiteral("abc"));
    placeCursor(view, 0, 3);
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abc "));
}

TEST(SourceCodeView, SearchWrapsBothWaysAndReportsFailure)
{
    TestView view;
    view.setPlainText(QStringLiteral("abc one\nx abc two\nabc three"));
    const auto selection = [&] { return std::make_pair(view.textCursor().selectionStart(), view.textCursor().selectionEnd()); };

    view.setCursorPosition(view.document()->characterCount() - 1); // the end
    view.findText(QStringLiteral("abc"), {});
    EXPECT_EQ(selection(), std::make_pair(0, 3)); // wrapped to the first
    view.findText(QStringLiteral("abc"), {});
    EXPECT_EQ(selection(), std::make_pair(10, 13));
    view.setCursorPosition(0);
    view.findText(QStringLiteral("abc"), FindTextToolBar::Backward);
    EXPECT_EQ(selection(), std::make_pair(18, 21)); // wrapped to the last
    EXPECT_EQ(view.findHighlighter().results().size(), 3); // all of them, whichever way
    EXPECT_NE(view.findBar()->findField()->palette().color(QPalette::Text), QColor(Qt::red));

    view.findText(QStringLiteral("nowhere"), {});
    EXPECT_EQ(selection(), std::make_pair(18, 21)); // the cursor stays
    EXPECT_EQ(view.findBar()->findField()->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(view.findHighlighter().results().isEmpty());

    // A regular expression finds abc, while the highlighter collects the literal text.
    view.setPlainText(QStringLiteral("abc a.c"));
    view.setCursorPosition(0);
    view.findText(QStringLiteral("a.c"), FindTextToolBar::RegularExpression);
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    ASSERT_EQ(view.findHighlighter().results().size(), 1);
    EXPECT_EQ(view.findHighlighter().results().first().selectionStart(), 4);

    // Patterns that match empty text neither stall nor report an empty match.
    view.setPlainText(QStringLiteral("ab x cd"));
    view.setCursorPosition(0);
    view.findText(QStringLiteral("x*"), FindTextToolBar::RegularExpression);
    EXPECT_EQ(selection(), std::make_pair(3, 4));
    view.findText(QStringLiteral("x*"), FindTextToolBar::RegularExpression);
    EXPECT_EQ(selection(), std::make_pair(3, 4)); // wrapped round to the only x
    view.findText(QStringLiteral("x*"), FindTextToolBar::RegularExpression | FindTextToolBar::Backward);
    EXPECT_EQ(selection(), std::make_pair(3, 4));
    view.findText(QStringLiteral("^"), FindTextToolBar::RegularExpression);
    EXPECT_EQ(view.findBar()->findField()->palette().color(QPalette::Text), QColor(Qt::red));

    // An empty search drops the selection and the highlights.
    view.findText(QString(), {});
    EXPECT_FALSE(view.textCursor().hasSelection());
    EXPECT_EQ(view.textCursor().position(), 3);
}

TEST(SourceCodeView, FindBarTypingExtendsTheMatchAndScrollsOnlyWhenNeeded)
{
    TestView view;
    view.resize(400, 300);
    view.setPlainText(QStringLiteral("abc abd\n") + numberedLines(200) + QStringLiteral("\nmarker"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.findAction()->trigger();
    ASSERT_FALSE(view.findBar()->isHidden());
    EXPECT_GT(view.viewportMargins().top(), 0);
    QLineEdit* field = view.findBar()->findField()->lineEdit();
    QTest::keyClicks(field, QStringLiteral("a"));
    EXPECT_EQ(view.textCursor().selectionStart(), 0);
    QTest::keyClicks(field, QStringLiteral("b"));
    EXPECT_EQ(view.textCursor().selectionStart(), 0); // extended in place
    QTest::keyClicks(field, QStringLiteral("d"));
    EXPECT_EQ(view.textCursor().selectionStart(), 4);
    EXPECT_EQ(view.verticalScrollPosition(), 0); // inside the viewport: no scrolling

    view.findText(QStringLiteral("marker"), {});
    EXPECT_GT(view.verticalScrollPosition(), 0);
    const QRect cursor = view.cursorRect();
    EXPECT_GT(cursor.top(), 0);
    EXPECT_LT(cursor.bottom(), view.viewport()->height());

    // Escape hides the bar, clears the highlights and gives the room back.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.findBar()->isHidden());
    EXPECT_TRUE(view.findHighlighter().results().isEmpty());
    EXPECT_EQ(view.viewportMargins().top(), 0);

    view.setFindBarPosition(SourceCodeView::Bottom);
    view.showFindBar();
    EXPECT_EQ(view.viewportMargins().top(), 0);
    EXPECT_GT(view.viewportMargins().bottom(), 0);
}

TEST(SourceCodeView, CursorLinesAndTheFindAction)
{
    TestView view;
    view.resize(300, 200);
    view.setPlainText(numberedLines(50));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.setCursorPosition(7, 2);
    EXPECT_EQ(view.textCursor().anchor(), 2);
    EXPECT_EQ(view.textCursor().position(), 7);
    view.setCursorPosition(-1, 4);
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_FALSE(view.textCursor().hasSelection());
    view.setCursorPosition(100000); // past the end: the end
    EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);

    view.goToLine(40, 3);
    EXPECT_EQ(view.textCursor().blockNumber(), 40);
    EXPECT_EQ(view.textCursor().positionInBlock(), 3);
    const QRect cursor = view.cursorRect();
    EXPECT_EQ(view.lineAt(cursor.center().y()), 40);
    EXPECT_EQ(view.lineAt(-50), -1);
    view.goToLine(500); // no such line: nothing
    EXPECT_EQ(view.textCursor().blockNumber(), 40);

    // "Find..." with a selection fills the bar with it.
    view.setCursorPosition(view.document()->findBlockByNumber(2).position() + 5,
                           view.document()->findBlockByNumber(2).position());
    view.findAction()->trigger();
    EXPECT_EQ(view.findBar()->text(), QStringLiteral("line "));
    EXPECT_EQ(view.findAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

    QSignalSpy lost(&view, &SourceCodeView::focusLost);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&view, &focusOut);
    EXPECT_EQ(lost.count(), 1);
}

TEST(SourceCodeView, CurrentLineHighlight)
{
    TestView view;
    view.setPlainText(QStringLiteral("a\nb"));
    ASSERT_EQ(view.extraSelections().size(), 1);
    EXPECT_TRUE(view.extraSelections().first().format.property(QTextFormat::FullWidthSelection).toBool());
    EXPECT_EQ(view.extraSelections().first().format.background().color(), view.palette().color(QPalette::AlternateBase));
    view.setCurrentLineColour(Qt::yellow);
    EXPECT_EQ(view.extraSelections().first().format.background().color(), QColor(Qt::yellow));
    view.setReadOnly(true);
    view.setCursorPosition(2);
    EXPECT_TRUE(view.extraSelections().isEmpty());
}

TEST(FindTextToolBar, KeysAndOptions)
{
    FindTextToolBar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy find(&bar, &FindTextToolBar::find);
    QLineEdit* field = bar.findField()->lineEdit();

    QTest::keyClicks(field, QStringLiteral("ab")); // find-as-you-type is off
    EXPECT_EQ(find.count(), 0);
    bar.wholeWordAction()->toggle();
    ASSERT_EQ(find.count(), 1);
    EXPECT_EQ(find.takeFirst().at(1).value<FindTextToolBar::Flags>(), FindTextToolBar::WholeWord | FindTextToolBar::Incremental);

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(find.count(), 1);
    EXPECT_EQ(find.first().at(0).toString(), QStringLiteral("ab"));
    EXPECT_EQ(find.takeFirst().at(1).value<FindTextToolBar::Flags>(), FindTextToolBar::Flags(FindTextToolBar::WholeWord));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(find.count(), 1);
    EXPECT_EQ(find.takeFirst().at(1).value<FindTextToolBar::Flags>(), FindTextToolBar::WholeWord | FindTextToolBar::Backward);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(find.count(), 1);
    find.clear();
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(find.count(), 0);

    bar.findAsYouType = true;
    QTest::keyClicks(field, QStringLiteral("c"));
    ASSERT_EQ(find.count(), 1);
    EXPECT_EQ(find.first().at(0).toString(), QStringLiteral("abc"));

    const QColor normal = bar.findField()->palette().color(QPalette::Text);
    bar.setNotFound(true);
    EXPECT_EQ(bar.findField()->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(bar.findField()->palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::red));
    bar.setNotFound(false);
    EXPECT_EQ(bar.findField()->palette().color(QPalette::Text), normal);
}

TEST(TextDocumentStringHighlighter, KeepsTheMatchesOfTheDocument)
{
    QTextDocument document(QStringLiteral("ab x ab y ab"));
    TextDocumentStringHighlighter highlighter;
    QSignalSpy changed(&highlighter, &TextDocumentStringHighlighter::resultsChanged);
    highlighter.setSearch(QString(), {});
    EXPECT_EQ(changed.count(), 0);
    highlighter.setSearch(QStringLiteral("ab"), {});
    EXPECT_EQ(changed.count(), 0); // no document yet
    highlighter.setDocument(&document);
    highlighter.update();
    ASSERT_EQ(highlighter.results().size(), 3);
    EXPECT_EQ(highlighter.results().at(0).selectionStart(), 0);
    EXPECT_EQ(highlighter.results().at(1).selectionStart(), 5);
    EXPECT_EQ(highlighter.results().at(2).selectionStart(), 10);
    changed.clear();

    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" ab"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(highlighter.results().size(), 4);

    highlighter.setSearch(QStringLiteral("ab"), QTextDocument::FindCaseSensitively);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(highlighter.options(), QTextDocument::FindFlags());

    highlighter.setSearch(QString(), {});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(highlighter.results().isEmpty());
}

TEST(TextDocumentStringHighlighter, FindsWhatTheDocumentSearchFinds)
{
    QTextDocument document(QStringLiteral("Abc abc\nxabc ABC abc_\n\nabc\u00a0abc.abc\nabcabc"));
    TextDocumentStringHighlighter highlighter;
    highlighter.setDocument(&document);
    const QTextDocument::FindFlags optionSets[] = {
        {}, QTextDocument::FindCaseSensitively, QTextDocument::FindWholeWords,
        QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively};
    for (const QTextDocument::FindFlags options : optionSets) {
        SCOPED_TRACE(int(options));
        QList<std::pair<int, int>> expected;
        for (QTextCursor match = document.find(QStringLiteral("abc"), 0, options); !match.isNull();
             match = document.find(QStringLiteral("abc"), match, options))
            expected.append({match.selectionStart(), match.selectionEnd()});
        highlighter.setSearch(QString(), {});
        highlighter.setSearch(QStringLiteral("abc"), options);
        QList<std::pair<int, int>> found;
        for (const QTextCursor& match : highlighter.results())
            found.append({match.selectionStart(), match.selectionEnd()});
        EXPECT_EQ(found, expected);
        EXPECT_FALSE(found.isEmpty());
    }
}

TEST(SourceCodeViewSideBar, PaintsTheVisibleLinesAndHearsPresses)
{
    TestView view;
    view.setPlainText(numberedLines(120));
    auto* sideBar = new SourceCodeViewSideBar;
    view.setSideBar(sideBar);
    EXPECT_EQ(sideBar->parent(), &view);
    EXPECT_EQ(sideBar->view(), &view);
    RecordingDelegate first;
    RecordingDelegate second;
    sideBar->addDelegate(&first);
    sideBar->addDelegate(&second);
    sideBar->addDelegate(&first);
    ASSERT_EQ(sideBar->delegates().size(), 2);
    EXPECT_EQ(sideBar->delegates().first(), &first);

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(sideBar->width(), sideBar->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    EXPECT_EQ(view.viewportMargins().left(), sideBar->width());

    // Exactly 41 lines high, scrolled to line 40.
    const QTextBlock block = view.document()->firstBlock();
    const int lineHeight = qRound(view.blockBoundingRect(block).height());
    view.resize(300, view.height() - view.viewport()->height() + 41 * lineHeight);
    view.setVerticalScrollPosition(39);
    QCoreApplication::processEvents();
    first.painted.clear();
    sideBar->repaint();
    ASSERT_FALSE(first.painted.isEmpty());
    EXPECT_EQ(first.painted.first(), 39);
    EXPECT_EQ(first.painted.last(), 79);
    EXPECT_EQ(first.painted.size(), 41);
    EXPECT_EQ(first.rects.first().width(), sideBar->width());

    // A press on a line reaches every delegate.
    const QRect line42 = first.rects.at(2);
    QTest::mousePress(sideBar, Qt::LeftButton, {}, line42.center());
    EXPECT_EQ(first.clicked, QList<int>({41}));
    EXPECT_EQ(second.clicked, QList<int>({41}));

    // Below the last line of a short document: no delegate hears it.
    view.setPlainText(QStringLiteral("one\ntwo"));
    QCoreApplication::processEvents();
    QTest::mousePress(sideBar, Qt::LeftButton, {}, QPoint(5, sideBar->height() - 2));
    EXPECT_EQ(first.clicked.size(), 1);

    // A new font: five digits of it.
    QFont font = view.font();
    font.setPointSize(font.pointSize() * 2);
    view.setFont(font);
    EXPECT_EQ(sideBar->sizeHint().width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("00000")));
    EXPECT_EQ(view.viewportMargins().left(), sideBar->sizeHint().width());

    // Destroying the side bar gives the room back.
    delete sideBar;
    EXPECT_EQ(view.sideBar(), nullptr);
    EXPECT_EQ(view.viewportMargins().left(), 0);
}
