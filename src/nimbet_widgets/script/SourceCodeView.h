#pragma once
// The plain-text editor for script source: no wrapping, soft tabs with block indent and
// unindent, a highlight of the cursor's line, a find bar along the top or bottom edge with
// incremental, wrapping search, a find highlighter that keeps every match of the current search,
// and room for a line-number side bar along the left edge. Syntax colouring is its owner's: it
// puts a LuaSyntaxHighlighter on the view's document.

#include "nimbet_widgets/script/FindTextToolBar.h"
#include "nimbet_widgets/script/TextDocumentStringHighlighter.h"

#include <QtGui/QColor>
#include <QtWidgets/QPlainTextEdit>

#include <functional>

class QAction;
class SourceCodeViewSideBar;

class SourceCodeView : public QPlainTextEdit {
    Q_OBJECT

public:
    enum FindBarPosition { Top = 1, Bottom = 4 };

    // Called for each visible line with its number (from 0) and its top and bottom in viewport
    // coordinates.
    using LineFunction = std::function<void(int line, qreal top, qreal bottom)>;

    explicit SourceCodeView(QWidget* parent = nullptr);
    ~SourceCodeView() override;

    int indentWidth() const { return m_indentWidth; }
    // A width below 1 is refused: the soft-tab arithmetic needs a positive width.
    void setIndentWidth(int spaces);

    bool highlightCurrentLine() const { return m_highlightCurrentLine; }
    void setHighlightCurrentLine(bool highlight);
    QColor currentLineColour() const { return m_currentLineColour; }
    // An invalid colour stands for the palette's alternate-base colour.
    void setCurrentLineColour(const QColor& colour);

    SourceCodeViewSideBar* sideBar() const { return m_sideBar; }
    // Attaches a side bar (which becomes a child of the view); the one before it is deleted later.
    void setSideBar(SourceCodeViewSideBar* sideBar);

    FindBarPosition findBarPosition() const { return m_findBarPosition; }
    void setFindBarPosition(FindBarPosition position);
    FindTextToolBar* findBar() const { return m_findBar; }
    QAction* findAction() const { return m_findAction; }
    TextDocumentStringHighlighter& findHighlighter() { return m_findHighlighter; }

    int verticalScrollPosition() const;
    void setVerticalScrollPosition(int position);
    // Puts the text cursor at the position, selecting from the anchor when it is not -1; a
    // position of -1 means the document's start.
    void setCursorPosition(int position, int anchor = -1);
    void goToLine(int line, int column = 0);

    void forEachVisibleLine(const QRect& rect, const LineFunction& function) const;
    // The line (from 0) at the vertical viewport position, -1 when there is none.
    int lineAt(int y) const;

    // Matches of the current search drawn as extra selections, at most this many.
    static constexpr int MaxDrawnMatches = 2000;

public slots:
    void findText(const QString& text, FindTextToolBar::Flags flags);
    void showFindBar();
    void updateExtraSelections();
    void updateSideBarArea(const QRect& rect, int dy);

signals:
    void focusLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class SourceCodeViewSideBar;

    void updateLayout();
    void indentLines(int position, int lines, bool indent);
    void insertSoftTab();
    void unindentAtCursor();

    int m_indentWidth = 4;
    QString m_indentText;
    bool m_highlightCurrentLine = true;
    QColor m_currentLineColour;
    SourceCodeViewSideBar* m_sideBar = nullptr;
    QAction* m_findAction = nullptr;
    FindTextToolBar* m_findBar = nullptr;
    FindBarPosition m_findBarPosition = Top;
    TextDocumentStringHighlighter m_findHighlighter;
};
