#include "nimbet_widgets/script/SourceCodeView.h"

#include "nimbet_widgets/script/SourceCodeViewSideBar.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

SourceCodeView::SourceCodeView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_indentWidth = 4;
    m_indentText = QString(m_indentWidth, QLatin1Char(' '));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::updateRequest, this, &SourceCodeView::updateSideBarArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SourceCodeView::updateExtraSelections);

    m_findBar = new FindTextToolBar(this);
    m_findBar->hide();
    m_findBar->findAsYouType = true;
    m_findBar->setBackgroundRole(QPalette::Window);
    m_findBar->setAutoFillBackground(true);
    m_findBar->installEventFilter(this);
    m_findBar->setFont(QApplication::font());
    m_findBar->setObjectName(QStringLiteral("sourceCodeFindToolbar"));
    connect(m_findBar, &FindTextToolBar::find, this, &SourceCodeView::findText);
    QAction* close = m_findBar->addAction(tr("Close"));
    close->setObjectName(QStringLiteral("scriptCloseFindAction"));
    connect(close, &QAction::triggered, m_findBar, &QWidget::hide);

    m_findAction = new QAction(tr("Find..."), this);
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_findAction->setShortcutContext(Qt::WindowShortcut);
    m_findAction->setObjectName(QStringLiteral("scriptFindAction"));
    connect(m_findAction, &QAction::triggered, this, &SourceCodeView::showFindBar);
    addAction(m_findAction);

    m_findHighlighter.setDocument(document());
    m_findHighlighter.setObjectName(QStringLiteral("sourceCodeFindHighlighter"));
    connect(&m_findHighlighter, &TextDocumentStringHighlighter::resultsChanged, this,
            &SourceCodeView::updateExtraSelections);

    updateExtraSelections();
}

SourceCodeView::~SourceCodeView()
{
    // The side bar is destroyed later, as a child: it must find no view to detach from.
    if (m_sideBar)
        m_sideBar->m_view = nullptr;
    m_sideBar = nullptr;
}

void SourceCodeView::setIndentWidth(int spaces)
{
    if (spaces < 1 || spaces == m_indentWidth)
        return;
    m_indentWidth = spaces;
    m_indentText = QString(spaces, QLatin1Char(' '));
}

void SourceCodeView::setHighlightCurrentLine(bool highlight)
{
    if (highlight == m_highlightCurrentLine)
        return;
    m_highlightCurrentLine = highlight;
    updateExtraSelections();
}

void SourceCodeView::setCurrentLineColour(const QColor& colour)
{
    if (colour == m_currentLineColour)
        return;
    m_currentLineColour = colour;
    if (m_highlightCurrentLine)
        updateExtraSelections();
}

void SourceCodeView::setSideBar(SourceCodeViewSideBar* sideBar)
{
    if (sideBar == m_sideBar)
        return;
    if (m_sideBar) {
        m_sideBar->m_view = nullptr;
        m_sideBar->deleteLater();
    }
    m_sideBar = sideBar;
    if (m_sideBar) {
        m_sideBar->setParent(this);
        m_sideBar->setFont(font());
        m_sideBar->m_view = this;
        m_sideBar->show();
    }
    updateLayout();
}

void SourceCodeView::setFindBarPosition(FindBarPosition position)
{
    if ((position != Top && position != Bottom) || position == m_findBarPosition)
        return;
    m_findBarPosition = position;
    if (!m_findBar->isHidden()) {
        updateLayout();
        ensureCursorVisible();
    }
}

int SourceCodeView::verticalScrollPosition() const
{
    return verticalScrollBar()->value();
}

void SourceCodeView::setVerticalScrollPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

void SourceCodeView::setCursorPosition(int position, int anchor)
{
    const int last = qMax(0, document()->characterCount() - 1);
    QTextCursor cursor(document());
    if (position != -1) {
        position = qBound(0, position, last);
        if (anchor != -1) {
            cursor.setPosition(qBound(0, anchor, last));
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(position);
        }
    }
    setTextCursor(cursor);
}

void SourceCodeView::goToLine(int line, int column)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void SourceCodeView::forEachVisibleLine(const QRect& rect, const LineFunction& function) const
{
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    qreal bottom = top + blockBoundingRect(block).height();
    while (block.isValid() && top <= rect.bottom()) {
        if (block.isVisible() && bottom >= rect.top())
            function(number, top, bottom);
        block = block.next();
        top = bottom;
        bottom = top + blockBoundingRect(block).height();
        ++number;
    }
}

int SourceCodeView::lineAt(int y) const
{
    int found = -1;
    forEachVisibleLine(QRect(0, y, 1, 1), [&](int line, qreal top, qreal bottom) {
        if (found < 0 && y >= top && y < bottom)
            found = line;
    });
    return found;
}

void SourceCodeView::findText(const QString& text, FindTextToolBar::Flags flags)
{
    if (text.isEmpty()) {
        m_findHighlighter.setSearch(QString(), {});
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            cursor.setPosition(cursor.selectionStart());
            setTextCursor(cursor);
        }
        return;
    }

    QTextCursor start = textCursor();
    if (flags.testFlag(FindTextToolBar::Incremental) && start.hasSelection())
        start.setPosition(start.selectionStart());

    QTextDocument::FindFlags options;
    if (flags.testFlag(FindTextToolBar::MatchCase))
        options |= QTextDocument::FindCaseSensitively;
    if (flags.testFlag(FindTextToolBar::WholeWord))
        options |= QTextDocument::FindWholeWords;
    const bool backward = flags.testFlag(FindTextToolBar::Backward);
    if (backward)
        options |= QTextDocument::FindBackward;

    const bool regular = flags.testFlag(FindTextToolBar::RegularExpression);
    const QRegularExpression expression(regular ? text : QString());
    const int characters = document()->characterCount();
    const auto search = [&](const QTextCursor& from) {
        QTextCursor found = regular ? document()->find(expression, from, options) : document()->find(text, from, options);
        // A pattern that matches empty text would find the same empty place again and again:
        // such matches are passed over, one character at a time.
        for (int guard = characters; !found.isNull() && !found.hasSelection() && guard > 0; --guard) {
            const int next = found.position() + (backward ? -1 : 1);
            if (next < 0 || next >= characters)
                return QTextCursor();
            QTextCursor from2(document());
            from2.setPosition(next);
            found = document()->find(expression, from2, options);
        }
        return found.hasSelection() ? found : QTextCursor();
    };

    QTextCursor found = search(start);
    if (found.isNull()) {
        QTextCursor wrap(document());
        wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = search(wrap);
    }

    if (!found.isNull()) {
        const QRect rect = cursorRect(found);
        setTextCursor(found);
        if (rect.top() < 0 || rect.bottom() >= viewport()->height())
            centerCursor();
        // The highlighter always looks for the text literally.
        m_findHighlighter.setSearch(text, options);
    } else {
        m_findHighlighter.setSearch(QString(), {});
    }
    m_findBar->setNotFound(found.isNull());
}

void SourceCodeView::showFindBar()
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        m_findBar->setText(cursor.selectedText());
    if (!m_findBar->isHidden()) {
        m_findBar->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_findBar->show();
    updateLayout();
    ensureCursorVisible();
}

void SourceCodeView::updateExtraSelections()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (m_highlightCurrentLine && !isReadOnly()) {
        QTextEdit::ExtraSelection line;
        const QColor colour = m_currentLineColour.isValid() ? m_currentLineColour
                                                            : palette().color(QPalette::AlternateBase);
        line.format.setBackground(QBrush(colour, Qt::SolidPattern));
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = textCursor();
        line.cursor.clearSelection();
        selections.append(line);
    }
    // The matches of the current search, behind the text.
    const QList<QTextCursor>& matches = m_findHighlighter.results();
    if (!matches.isEmpty()) {
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(72);
        QTextCharFormat format;
        format.setBackground(colour);
        const qsizetype drawn = qMin<qsizetype>(matches.size(), MaxDrawnMatches);
        for (qsizetype i = 0; i < drawn; ++i)
            selections.append({matches.at(i), format});
    }
    setExtraSelections(selections);
}

void SourceCodeView::updateSideBarArea(const QRect& rect, int dy)
{
    if (!m_sideBar)
        return;
    if (dy != 0)
        m_sideBar->scroll(0, dy);
    else
        m_sideBar->update(0, rect.y(), m_sideBar->sizeHint().width(), rect.height());
}

void SourceCodeView::updateLayout()
{
    const QRect r = contentsRect();
    int topMargin = 0;
    int bottomMargin = 0;
    if (!m_findBar->isHidden()) {
        const int h = m_findBar->sizeHint().height();
        const int w = verticalScrollBar()->sizeHint().width();
        if (m_findBarPosition == Top) {
            m_findBar->setGeometry(QRect(QPoint(r.left(), r.top()), QPoint(r.right() - w, r.top() + h - 1)));
            topMargin = h;
        } else {
            m_findBar->setGeometry(QRect(QPoint(r.left(), r.bottom() - h), QPoint(r.right() - w, r.bottom() - 1)));
            bottomMargin = h;
        }
    }
    int left = 0;
    if (m_sideBar) {
        left = m_sideBar->sizeHint().width();
        m_sideBar->setGeometry(QRect(QPoint(r.left(), r.top() + topMargin),
                                     QPoint(r.left() + left - 1, r.bottom() - bottomMargin)));
    }
    setViewportMargins(left, topMargin, 0, bottomMargin);
}

void SourceCodeView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        if (!m_findBar->isHidden()) {
            m_findBar->hide();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            const QTextBlock first = document()->findBlock(cursor.selectionStart());
            const QTextBlock last = document()->findBlock(cursor.selectionEnd());
            if (first != last) {
                indentLines(cursor.selectionStart(), last.blockNumber() - first.blockNumber() + 1, key == Qt::Key_Tab);
                event->accept();
                return;
            }
        }
        if (key == Qt::Key_Tab)
            insertSoftTab();
        else
            unindentAtCursor();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SourceCodeView::indentLines(int position, int lines, bool indent)
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.beginEditBlock();
    for (int i = 0; i < lines; ++i) {
        if (indent) {
            cursor.insertText(m_indentText);
        } else {
            const QString text = cursor.block().text();
            int spaces = 0;
            while (spaces < m_indentWidth && spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
                ++spaces;
            if (spaces > 0) {
                cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, spaces);
                cursor.removeSelectedText();
            }
        }
        if (!cursor.movePosition(QTextCursor::NextBlock))
            break;
    }
    cursor.endEditBlock();
}

void SourceCodeView::insertSoftTab()
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int column = cursor.positionInBlock();
    cursor.insertText(QString(m_indentWidth - column % m_indentWidth, QLatin1Char(' ')));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void SourceCodeView::unindentAtCursor()
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int blockStart = cursor.block().position();
    if (start <= blockStart)
        return;
    int count = 0;
    for (int p = start - 1; p >= blockStart; --p) {
        if (!document()->characterAt(p).isSpace())
            break;
        ++count;
        if ((p - blockStart) % m_indentWidth == 0)
            break;
    }
    if (count == 0)
        return;
    const int position = cursor.position();
    const int anchor = cursor.anchor();
    QTextCursor edit(document());
    edit.beginEditBlock();
    edit.setPosition(start - count);
    edit.setPosition(start, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
    QTextCursor moved(document());
    moved.setPosition(anchor - count);
    moved.setPosition(position - count, QTextCursor::KeepAnchor);
    setTextCursor(moved);
}

void SourceCodeView::focusOutEvent(QFocusEvent* event)
{
    emit focusLost();
    QPlainTextEdit::focusOutEvent(event);
}

void SourceCodeView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
}

void SourceCodeView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateLayout();
}

void SourceCodeView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    menu->addAction(m_findAction);
    menu->exec(event->globalPos());
    delete menu;
}

void SourceCodeView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        updateExtraSelections();
    } else if (event->type() == QEvent::FontChange && m_sideBar) {
        m_sideBar->setFont(font());
        updateLayout();
    }
}

bool SourceCodeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findBar && event->type() == QEvent::HideToParent) {
        m_findHighlighter.setSearch(QString(), {});
        updateLayout();
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

bool SourceCodeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateLayout();
    return QPlainTextEdit::viewportEvent(event);
}
