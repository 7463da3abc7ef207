#include "appengine/issues/IssuesDelegate.h"

#include "appengine/issues/IssuesModel.h"

#include <QtGui/QPainter>

IssuesDelegate::IssuesDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void IssuesDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (option->state & QStyle::State_MouseOver)
        option->backgroundBrush = option->palette.highlight();
}

QSize IssuesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, TitleHeight);
}

void IssuesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    const QRect band(option.rect.left(), option.rect.top(), option.rect.width(), TitleHeight);
    // Plain text: titles name objects the user or a peer named, never markup.
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(IssuesModel::TitleRole).toString());
    painter->restore();
    QStyleOptionViewItem rest(option);
    rest.rect.setTop(option.rect.top() + TitleHeight);
    QStyledItemDelegate::paint(painter, rest, index);
}
