#include "widgets/RecentFilesDelegate.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QPainter>

namespace {

constexpr int Inset = 5;

QString pathOf(const QModelIndex& index)
{
    return index.data(RecentFilesDelegate::PathRole).toString();
}

} // namespace

RecentFilesDelegate::~RecentFilesDelegate() = default;

void RecentFilesDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_MouseOver)
        option->backgroundBrush = option->palette.brush(QPalette::Highlight);
}

QSize RecentFilesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (pathOf(index).isEmpty())
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(200, 3 * option.fontMetrics.height() + 10);
}

QStringList RecentFilesDelegate::cardLines(const QString& path)
{
    const QFileInfo info(path);
    // A file that no longer exists has no modification time, which formats as an empty text.
    return {info.completeBaseName(), path,
            tr("Last modified: ") + QLocale::system().toString(info.lastModified(), QLocale::ShortFormat)};
}

void RecentFilesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString path = pathOf(index);
    if (path.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->save();
    painter->fillRect(opt.rect, opt.backgroundBrush);

    const QRect text = opt.rect.adjusted(Inset, Inset, -Inset, -Inset);
    const QStringList lines = cardLines(path);
    QFont bold = opt.font;
    bold.setWeight(QFont::Bold);
    const int lineHeight = opt.fontMetrics.height();
    for (int i = 0; i < 3; ++i) {
        const QFont& font = i == 0 ? bold : opt.font;
        painter->setFont(font);
        painter->setPen(opt.palette.color(i == 0 ? QPalette::Text : QPalette::WindowText));
        const QRect line(text.left(), text.top() + i * lineHeight, text.width(), lineHeight);
        const QString elided = QFontMetrics(font).elidedText(lines.at(i), Qt::ElideMiddle, text.width());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
    painter->setPen(opt.palette.color(QPalette::WindowText));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}
