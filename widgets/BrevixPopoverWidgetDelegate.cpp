#include "widgets/BrevixPopoverWidgetDelegate.h"

#include "nimbet_core/Logging.h"
#include "painting/DpiScaled.h"
#include "widgets/AppWidgetImages.h"

#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/qdrawutil.h>

int BrevixPopoverWidgetDelegate::traceEnabled = 0;

BrevixPopoverWidgetDelegate::BrevixPopoverWidgetDelegate()
{
    loadImages();
}

BrevixPopoverWidgetDelegate::~BrevixPopoverWidgetDelegate() = default;

void BrevixPopoverWidgetDelegate::loadImages()
{
    initialiseAppWidgetImages();
    m_upArrow = QPixmap(QStringLiteral("vlmr:/popover/up_arrow.png"));
    m_downArrow = QPixmap(QStringLiteral("vlmr:/popover/down_arrow.png"));
    m_leftArrow = QPixmap(QStringLiteral("vlmr:/popover/left_arrow.png"));
    m_rightArrow = QPixmap(QStringLiteral("vlmr:/popover/right_arrow.png"));
    m_border = QPixmap(QStringLiteral("vlmr:/popover/border.png"));
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_normal.svg"), QSize(), QIcon::Normal, QIcon::Off);
    m_closeIcon.addFile(QStringLiteral("vlmr:/theme/images/close_tab_hover.svg"), QSize(), QIcon::Active, QIcon::Off);
}

QMargins BrevixPopoverWidgetDelegate::arrowMarginsFor(int edge)
{
    const int margin = dpiScaled(ArrowMargin);
    switch (edge) {
    case Qt::TopEdge: return {0, margin, 0, 0};
    case Qt::LeftEdge: return {margin, 0, 0, 0};
    case Qt::RightEdge: return {0, 0, margin, 0};
    case Qt::BottomEdge: return {0, 0, 0, margin};
    default: return {};
    }
}

void BrevixPopoverWidgetDelegate::setArrowEdge(int edge)
{
    m_arrowMargins = arrowMarginsFor(edge);
}

QMargins BrevixPopoverWidgetDelegate::contentsMargins(bool closeButton) const
{
    const int inset = dpiScaled(BorderInset);
    const int close = closeButton ? dpiScaled(CloseButtonSize) : 0;
    return {m_arrowMargins.left() + inset, m_arrowMargins.top() + inset + close, m_arrowMargins.right() + inset,
            m_arrowMargins.bottom() + inset};
}

bool BrevixPopoverWidgetDelegate::isOverCloseButton(const QRect& frame, const QPoint& position) const
{
    const int inset = dpiScaled(BorderInset);
    const int size = dpiScaled(CloseButtonSize);
    const QRect square(frame.width() - m_arrowMargins.right() - inset - size, m_arrowMargins.top() + inset, size,
                       size);
    return square.contains(position);
}

void BrevixPopoverWidgetDelegate::paint(QPainter* painter, const QRect& frame, int arrowEdge, int arrowOffset,
                                        bool closeButton, bool closeButtonHovered) const
{
    // One delegate serves every open popover, so the frame follows the edge it is painted for
    // rather than the edge told last.
    const QMargins margins = arrowMarginsFor(arrowEdge);
    const int w = frame.width();
    const int h = frame.height();
    const QPixmap* arrow = nullptr;
    QPoint arrowPos;
    switch (arrowEdge) {
    case Qt::TopEdge:
        arrow = &m_upArrow;
        arrowPos = QPoint(arrowOffset + (w - arrow->width()) / 2, 0);
        break;
    case Qt::LeftEdge:
        arrow = &m_leftArrow;
        arrowPos = QPoint(0, arrowOffset + (h - arrow->height()) / 2);
        break;
    case Qt::RightEdge:
        arrow = &m_rightArrow;
        arrowPos = QPoint(w - arrow->width(), arrowOffset + (h - arrow->height()) / 2);
        break;
    case Qt::BottomEdge:
        arrow = &m_downArrow;
        arrowPos = QPoint(arrowOffset + (w - arrow->width()) / 2, h - arrow->height());
        break;
    default: break;
    }

    painter->save();
    const bool hasArrow = arrow && !arrow->isNull();
    if (hasArrow)
        painter->setClipRegion(QRegion(frame).subtracted(QRegion(QRect(arrowPos, arrow->size()))));

    const QRect border = frame.marginsRemoved(margins);
    if (traceEnabled)
        _gDebugTrace(0, "BrevixPopoverWidgetDelegate::qDrawBorderPixmap: (%d, %d) (%d x %d)\n", border.x(),
                     border.y(), border.width(), border.height());
    if (!m_border.isNull()) {
        const int m = dpiScaled(BorderPixmapMargin);
        const QMargins pixmapMargins(m, m, m, m);
        qDrawBorderPixmap(painter, border, pixmapMargins, m_border, m_border.rect(), pixmapMargins);
    }

    painter->setClipping(false);
    if (hasArrow)
        painter->drawPixmap(arrowPos, *arrow);

    if (closeButton) {
        const int inset = dpiScaled(BorderInset);
        const int size = dpiScaled(CloseButtonSize);
        const QPixmap icon =
            m_closeIcon.pixmap(QSize(size, size), closeButtonHovered ? QIcon::Active : QIcon::Normal, QIcon::Off);
        painter->drawPixmap(QPoint(border.right() + 1 - inset - size, border.top() + inset), icon);
    }
    painter->restore();
}
