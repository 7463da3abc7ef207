#include "nimbet_widgets/display/BreadcrumbWidget.h"

#include "painting/DpiScaled.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

void BreadcrumbWidgetDelegate::paintSeparator(QPainter*, const QRect&, QWidget*) {}
QSize BreadcrumbWidgetDelegate::itemSize(const QString&, const QIcon&, QWidget*) { return QSize(-1, -1); }
QSize BreadcrumbWidgetDelegate::separatorSize(QWidget*) { return QSize(-1, -1); }
void BreadcrumbWidgetDelegate::dragHoverChanged(int, int) {}
void BreadcrumbWidgetDelegate::dragLeft() {}

namespace {

struct BreadcrumbItem {
    QString text;
    QIcon icon;
    QVariant data;
    QSize size;
    bool elided = false;
};

QPixmap iconPixmap(const QIcon& icon, int side)
{
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
}

} // namespace

struct BreadcrumbWidget::Private {
    QList<BreadcrumbItem> items;
    int pressedButton = Qt::NoButton;
    int hoverIndex = -1;
    int pressedIndex = -1;
    mutable QSize cachedMinimumSize = QSize(-1, -1);
    int totalWidth = 0;
    BreadcrumbWidget* widget = nullptr;
    BreadcrumbWidgetDelegate* delegate = nullptr;

    int separatorWidth() const
    {
        if (delegate) {
            const QSize size = delegate->separatorSize(widget);
            if (size.width() >= 0 && size.height() >= 0)
                return size.width();
        }
        return DefaultSeparatorWidth;
    }

    QSize measureItem(const QString& text, const QIcon& icon) const
    {
        if (delegate) {
            const QSize size = delegate->itemSize(text, icon, widget);
            if (size.width() >= 0 && size.height() >= 0)
                return size;
        }
        const QFontMetrics metrics = widget->fontMetrics();
        const int advance = metrics.horizontalAdvance(text);
        int width = advance;
        const QPixmap pixmap = iconPixmap(icon, dpiScaled(16));
        if (!pixmap.isNull())
            width += pixmap.width() + (advance > 0 ? dpiScaled(2) : 0);
        return QSize(width, metrics.height());
    }

    static int drawnWidth(const BreadcrumbItem& item) { return item.elided ? ElidedWidth : item.size.width(); }

    // Middle crumbs are elided from the second on, as far as the row needs, so that those
    // nearest the end stay readable and the elided ones form one run after the first.
    void updateElision(int available)
    {
        const int count = int(items.size());
        for (BreadcrumbItem& item : items)
            item.elided = false;
        if (count < 3)
            return;
        int need = items.first().size.width() + items.last().size.width() + ElidedWidth * (count - 2);
        bool eliding = false;
        for (int i = count - 2; i >= 1; --i) {
            need -= ElidedWidth;
            if (!eliding && need + items[i].size.width() <= available) {
                need += items[i].size.width();
            } else {
                eliding = true;
                items[i].elided = true;
            }
        }
    }

    int hitTest(const QPointF& position) const
    {
        const QPoint point = position.toPoint();
        if (point.y() < 0 || point.y() >= widget->height())
            return -1;
        const int gap = separatorWidth();
        int x0 = 0;
        for (int i = 0; i < items.size(); ++i) {
            const int w = drawnWidth(items[i]);
            if (point.x() >= x0 && point.x() < x0 + w)
                return i;
            x0 += w + gap;
        }
        return -1;
    }

    void changed()
    {
        cachedMinimumSize = QSize(-1, -1);
        updateElision(widget->width());
        widget->updateGeometry();
        widget->update();
    }

    void paintItem(QPainter* painter, QRect rect, const QString& text, const QIcon& icon, int position, int state)
    {
        if (delegate) {
            delegate->paintItem(painter, rect, text, icon, position, state, widget);
            return;
        }
        const QPalette& palette = widget->palette();
        painter->fillRect(rect, palette.color(QPalette::Button));
        painter->setPen(palette.color(QPalette::Text));
        const QPixmap pixmap = iconPixmap(icon, 16);
        if (!pixmap.isNull()) {
            painter->drawPixmap(rect.left(), rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
            rect.setLeft(rect.left() + pixmap.width() + dpiScaled(2));
        }
        painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
};

BreadcrumbWidget::BreadcrumbWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->widget = this;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
}

BreadcrumbWidget::~BreadcrumbWidget() = default;

void BreadcrumbWidget::setDelegate(BreadcrumbWidgetDelegate* delegate)
{
    if (delegate == d->delegate)
        return;
    d->delegate = delegate;
    update();
}

BreadcrumbWidgetDelegate* BreadcrumbWidget::delegate() const { return d->delegate; }

void BreadcrumbWidget::push(const QString& text, const QIcon& icon, const QVariant& data)
{
    BreadcrumbItem item{text, icon, data, d->measureItem(text, icon), false};
    d->items.append(item);
    d->totalWidth += item.size.width();
    if (d->items.size() >= 2)
        d->totalWidth += d->separatorWidth();
    d->changed();
}

void BreadcrumbWidget::push(const QString& text, const QVariant& data) { push(text, QIcon(), data); }

void BreadcrumbWidget::popBack()
{
    if (d->items.isEmpty())
        return;
    d->totalWidth -= d->items.last().size.width();
    d->items.removeLast();
    if (!d->items.isEmpty())
        d->totalWidth -= d->separatorWidth();
    d->changed();
}

void BreadcrumbWidget::clear()
{
    d->items.clear();
    d->totalWidth = 0;
    d->cachedMinimumSize = QSize(-1, -1);
    updateGeometry();
    update();
}

void BreadcrumbWidget::emitClick(int index) { emit breadcrumbClicked(index); }

int BreadcrumbWidget::count() const { return int(d->items.size()); }
bool BreadcrumbWidget::isEmpty() const { return d->items.isEmpty(); }

QVariant BreadcrumbWidget::itemData(int index) const
{
    return index >= 0 && index < d->items.size() ? d->items[index].data : QVariant();
}

void BreadcrumbWidget::setItemData(int index, const QVariant& data)
{
    if (index >= 0 && index < d->items.size())
        d->items[index].data = data;
}

bool BreadcrumbWidget::isElided(int index) const
{
    return index >= 0 && index < d->items.size() && d->items[index].elided;
}

int BreadcrumbWidget::indexAt(const QPoint& point) const { return d->hitTest(point); }

QSize BreadcrumbWidget::sizeHint() const { return QSize(d->totalWidth, minimumSizeHint().height()); }

QSize BreadcrumbWidget::minimumSizeHint() const
{
    if (!d->cachedMinimumSize.isValid()) {
        const int count = int(d->items.size());
        int width = 0;
        int height = 0;
        if (count > 0) {
            width = d->items.first().size.width();
            if (count > 1)
                width += d->items.last().size.width() + ElidedWidth * (count - 2);
            for (const BreadcrumbItem& item : d->items)
                height = std::max(height, item.size.height());
        }
        d->cachedMinimumSize = QSize(width, height);
    }
    return d->cachedMinimumSize;
}

void BreadcrumbWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() != event->button())
        return;
    d->pressedButton = event->button();
    if (event->button() == Qt::LeftButton) {
        d->pressedIndex = d->hitTest(event->position());
        update();
    }
}

void BreadcrumbWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int index = d->hitTest(event->position());
    if (index != d->hoverIndex) {
        d->hoverIndex = index;
        update();
    }
}

void BreadcrumbWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (int(event->button()) != d->pressedButton)
        return;
    const int index = d->hitTest(event->position());
    if (index != -1 && index == d->pressedIndex)
        emit breadcrumbClicked(index);
    d->pressedIndex = -1;
    d->pressedButton = Qt::NoButton;
    update();
}

void BreadcrumbWidget::leaveEvent(QEvent* event)
{
    if (d->hoverIndex != -1) {
        d->hoverIndex = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void BreadcrumbWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int count = int(d->items.size());
    const int gap = d->separatorWidth();
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const BreadcrumbItem& item = d->items[i];
        const int w = Private::drawnWidth(item);
        const int position = i == 0 ? 0 : (i == count - 1 ? 2 : 1);
        int state = QStyle::State_None;
        if (i == d->pressedIndex && i == d->hoverIndex)
            state = QStyle::State_Sunken;
        else if (i == d->hoverIndex && d->pressedIndex == -1)
            state = QStyle::State_MouseOver;
        d->paintItem(&painter, QRect(x, 0, w, height()), item.elided ? QStringLiteral("...") : item.text,
                     item.elided ? QIcon() : item.icon, position, state);
        if (i < count - 1 && d->delegate)
            d->delegate->paintSeparator(&painter, QRect(x + w, 0, gap, height()), this);
        x += w + gap;
    }
}

void BreadcrumbWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->updateElision(width());
}

void BreadcrumbWidget::dragEnterEvent(QDragEnterEvent* event)
{
    bool accepted = false;
    if (acceptDrops() && d->delegate && event->mimeData()) {
        const QStringList formats = event->mimeData()->formats();
        for (const QString& format : formats) {
            if (d->delegate->acceptedMimeTypes.contains(format, Qt::CaseSensitive)) {
                accepted = true;
                break;
            }
        }
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void BreadcrumbWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = d->hitTest(event->position());
    if (index == -1 || !d->delegate)
        return;
    // The current location (the last crumb) is no target.
    if (index == count() - 1)
        event->ignore();
    else
        event->acceptProposedAction();
    d->delegate->dragHoverChanged(index, count() - 1);
}

void BreadcrumbWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (d->delegate)
        d->delegate->dragLeft();
    QWidget::dragLeaveEvent(event);
}
