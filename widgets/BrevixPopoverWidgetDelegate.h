#pragma once
// The application's look of every popover: a themed nine-patch border, an arrow image on the side
// that points at the anchor, and a close icon in the top right corner of closable popovers.

#include "nimbet_widgets/popover/Popover.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class BrevixPopoverWidgetDelegate : public Popover::WidgetDelegate {
public:
    static constexpr int ArrowMargin = 10;
    static constexpr int BorderInset = 13;
    static constexpr int CloseButtonSize = 12;
    static constexpr int BorderPixmapMargin = 19;

    BrevixPopoverWidgetDelegate();
    ~BrevixPopoverWidgetDelegate() override;

    // (Re)loads the images from the current theme tree; the main GUI calls it when its look changes.
    void loadImages();

    void setArrowEdge(int edge) override;
    QMargins contentsMargins(bool closeButton) const override;
    bool isOverCloseButton(const QRect& frame, const QPoint& position) const override;
    void paint(QPainter* painter, const QRect& frame, int arrowEdge, int arrowOffset, bool closeButton,
               bool closeButtonHovered) const override;

    // The margins on the four sides left for the arrow: 10 on the arrow's side, else 0.
    QMargins arrowMargins() const { return m_arrowMargins; }

    // Writes a trace line per frame drawn while non-zero.
    static int traceEnabled;

private:
    static QMargins arrowMarginsFor(int edge);

    QPixmap m_upArrow;
    QPixmap m_downArrow;
    QPixmap m_leftArrow;
    QPixmap m_rightArrow;
    QPixmap m_border;
    QIcon m_closeIcon;
    QMargins m_arrowMargins;
};
