#include "widgets/ProgressCell.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

#include <algorithm>

QStyleOptionProgressBar progressCellOption(const ProgressVariant& progress, const QStyleOptionViewItem& option)
{
    QStyleOptionProgressBar bar;
    bar.QStyleOption::operator=(option);
    const int fontHeight = option.fontMetrics.height();
    const QRect& cell = option.rect;
    bar.rect = QRect(cell.left() + 4, cell.top() + (cell.height() - 1 - fontHeight - 7) / 2, cell.width() - 8,
                     fontHeight + 8);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.textVisible = true;
    bar.state |= QStyle::State_Horizontal;
    bar.text = progress.text.isEmpty() ? QString() : progress.text + QLatin1Char(' ');
    if (progress.total != 0) {
        // Done can run past the total (a resent block): the bar stays full, the text says so.
        const qint64 percent = progress.progress * 100 / progress.total;
        bar.text += QString::number(percent) + QLatin1Char('%');
        bar.progress = int(std::clamp<qint64>(percent, 0, 100));
    } else {
        bar.progress = -1;
    }
    return bar;
}

void paintProgressCell(const ProgressVariant& progress, QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex&)
{
    const QStyleOptionProgressBar bar = progressCellOption(progress, option);
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}
