#pragma once
// Popovers: small floating panels with an arrow pointing at the control they were opened from.
// A popover is a child of the anchor's window laid over its other children, shows one content
// widget the caller owns, and closes on a press elsewhere, Escape, a change of its window, or when
// its anchor is hidden or destroyed. All open popovers form one stack; closing runs from the top.
//
// The application routes every event through Popover::filterApplicationEvent from its notify
// override and does not deliver an event for which it returns true.

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <memory>

class QPainter;
class QVBoxLayout;
class PopoverWidget;

namespace Popover {

// Paints the frame and arrow and decides the margins around the content. One delegate serves
// every popover using it; popovers never own it. This base is the built-in look: the frame filled
// with the palette's window colour, no margins, no close button.
class WidgetDelegate {
public:
    virtual ~WidgetDelegate();
    // Told each new arrow edge (a Qt::Edge value, 0 for none) before the margins are asked.
    virtual void setArrowEdge(int edge);
    virtual QMargins contentsMargins(bool closeButton) const;
    // position in popover coordinates.
    virtual bool isOverCloseButton(const QRect& frame, const QPoint& position) const;
    virtual void paint(QPainter* painter, const QRect& frame, int arrowEdge, int arrowOffset, bool closeButton,
                       bool closeButtonHovered) const;
};

// What show returns: a copyable guard through which the caller finds, tests or closes its popover.
// A handle may outlive its popover; it then reports no popover and no widget.
class Handle {
public:
    Handle();
    explicit Handle(PopoverWidget* popover);
    Handle(const Handle& other);
    // An empty source, or the handle itself, leaves the target unchanged.
    Handle& operator=(const Handle& other);
    ~Handle();

    bool isEmpty() const { return !m_record; }
    bool isOpen() const;
    QWidget* widget() const;
    PopoverWidget* popover() const;
    void close();

private:
    std::unique_ptr<QPointer<PopoverWidget>> m_record;
};

// edge is the side of the anchor on which the popover opens (any value but the four edges opens
// below); anchorRect is in the anchor's coordinates. Opens nothing and returns an empty handle when
// the content widget is visible. A null delegate means the default delegate.
Handle show(QWidget* content, QWidget* anchor, const QRect& anchorRect, Qt::Edge edge, bool closeButton,
            WidgetDelegate* delegate = nullptr);
// Closes from the top down to and including the first popover holding the widget (its content or
// an ancestor of it); every popover when the widget is null or in none.
void closeFrom(QWidget* widget);
void closeAll();
// From the top down to and including the popover; all of them when it is not open.
void closeDownTo(PopoverWidget* popover);
// Null restores the built-in delegate.
void setDefaultDelegate(WidgetDelegate* delegate);
WidgetDelegate* defaultDelegate();
bool filterApplicationEvent(QObject* receiver, QEvent* event);

int openCount();
PopoverWidget* topPopover();

} // namespace Popover

// The floating frame.
class PopoverWidget : public QWidget {
public:
    PopoverWidget(Popover::WidgetDelegate* delegate, QWidget* anchor);
    ~PopoverWidget() override;

    void setWidget(QWidget* content);
    QWidget* content() const { return m_content.data(); }
    QWidget* anchor() const { return m_anchor.data(); }
    void setCloseButtonVisible(bool visible);
    bool isCloseButtonVisible() const { return m_closeButtonVisible; }
    bool isCloseButtonHovered() const { return m_closeButtonHovered; }
    void setCloseButtonHovered(bool hovered);
    bool isOverCloseButton(const QPointF& position) const;
    void setArrowEdge(int edge);
    int arrowEdge() const { return m_arrowEdge; }
    int arrowOffset() const { return m_arrowOffset; }
    // In the coordinates of the popover's parent, the anchor's window.
    void setAnchorRect(const QRect& rect);
    QRect anchorRect() const { return m_anchorRect; }
    void updatePlacement();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMargins();
    void changeArrowEdge(int edge);
    void returnContent();

    bool m_closeButtonVisible = false;
    bool m_closeButtonHovered = false;
    // Guarded: an anchor destroyed while the popover is open closes it.
    QPointer<QWidget> m_anchor;
    QRect m_anchorRect;
    int m_arrowEdge = 0;
    int m_arrowOffset = 0;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentParent;
    Popover::WidgetDelegate* m_delegate;
    QVBoxLayout* m_layout;
};
