#include "widgets/ContentAwareSemiScrollArea.h"

#include <QtWidgets/QScrollBar>

QSize ContentAwareSemiScrollArea::sizeHint() const
{
    QSize hint = minimumSizeHint();
    if (QWidget* inner = widget()) {
        const QSize content = inner->sizeHint();
        if (orientation() == Qt::Vertical)
            hint.setHeight(content.height() + 2 * frameWidth());
        else
            hint.setWidth(content.width() + 2 * frameWidth());
    }
    return hint;
}

QSize ContentAwareSemiScrollArea::minimumSizeHint() const
{
    const QSize semi = SemiScrollArea::minimumSizeHint();
    const QSize plain = QAbstractScrollArea::minimumSizeHint();
    return orientation() == Qt::Vertical ? QSize(semi.width(), plain.height()) : QSize(plain.width(), semi.height());
}

void ContentAwareSemiScrollArea::showEvent(QShowEvent* event)
{
    SemiScrollArea::showEvent(event);
    QScrollBar* bar = orientation() == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    bar->setValue(bar->minimum());
}
