#include "widgets/PillListView.h"

#include "painting/DpiScaled.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

void PillDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect& r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_dragged.contains(index))
        painter->setOpacity(0.5);
    const QPalette::ColorGroup group = option.palette.currentColorGroup();
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.palette.color(group, QPalette::Link));
    painter->drawRoundedRect(QRectF(r.left() + 1, r.top() + 1, r.right() - r.left() - 1, dpiScaled(20)), dpiScaled(4),
                             dpiScaled(4), Qt::AbsoluteSize);
    painter->setPen(option.palette.color(group, QPalette::Window));
    painter->drawText(QRect(QPoint(r.left() + dpiScaled(5), r.top() + 1), QPoint(r.right() - dpiScaled(5), r.top() + dpiScaled(20))),
                      Qt::AlignCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize PillDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const double advance = QFontMetricsF(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return {int(advance) + dpiScaled(10), dpiScaled(22)};
}

PillListView::PillListView(QWidget* parent) : QListView(parent), m_delegate(new PillDelegate(this))
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setItemDelegate(m_delegate);
}

void PillListView::startDrag(Qt::DropActions supportedActions)
{
    setUpdatesEnabled(false);
    m_delegate->setDraggedIndexes(selectedIndexes());
    QListView::startDrag(supportedActions);
    m_delegate->setDraggedIndexes({});
    setUpdatesEnabled(true);
}
