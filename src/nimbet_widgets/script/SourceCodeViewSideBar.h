#pragma once
// The gutter along the left edge of a SourceCodeView: the number of every visible line, and
// delegates that draw their own marks per line and hear presses on a line (the script editor's
// breakpoints and paused line). It holds no line data: it asks its view.

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QPainter;
class SourceCodeView;

// Not owned by the side bar.
class SourceCodeViewSideBarDelegate {
public:
    // Draws the delegate's marks of a line (from 0) in a rectangle as wide as the side bar.
    virtual void paintLine(QPainter* painter, int line, const QRect& rect) = 0;
    // A press on the side bar fell on the line (from 0).
    virtual void lineClicked(int line) = 0;

protected:
    ~SourceCodeViewSideBarDelegate() = default;
};

class SourceCodeViewSideBar : public QWidget {
    Q_OBJECT

public:
    SourceCodeViewSideBar();
    ~SourceCodeViewSideBar() override;

    // The delegate added last paints and hears presses first; adding one again moves it to
    // the front.
    void addDelegate(SourceCodeViewSideBarDelegate* delegate);
    void removeDelegate(SourceCodeViewSideBarDelegate* delegate);
    const QList<SourceCodeViewSideBarDelegate*>& delegates() const { return m_delegates; }

    SourceCodeView* view() const { return m_view; }

    // Five digits of the side bar's font wide, whatever the number of lines.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class SourceCodeView;

    QList<SourceCodeViewSideBarDelegate*> m_delegates;
    SourceCodeView* m_view = nullptr;
    mutable QSize m_sizeHint{-1, -1};
};
