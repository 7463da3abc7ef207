#include "nimbet_widgets/popover/Popover.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Popover {
namespace {

WidgetDelegate& builtInDelegate()
{
    static WidgetDelegate delegate;
    return delegate;
}

WidgetDelegate* g_defaultDelegate = nullptr;

// Bottom first. Entries leave in the popover's hide event and destructor, so no entry ever
// refers to a hidden or deleted popover.
std::vector<PopoverWidget*>& stack()
{
    static std::vector<PopoverWidget*> popovers;
    return popovers;
}

void removeFromStack(PopoverWidget* popover)
{
    auto& popovers = stack();
    popovers.erase(std::remove(popovers.begin(), popovers.end(), popover), popovers.end());
}

int indexOf(PopoverWidget* popover)
{
    const auto& popovers = stack();
    const auto it = std::find(popovers.begin(), popovers.end(), popover);
    return it == popovers.end() ? -1 : int(it - popovers.begin());
}

// Closes every popover above index `keep - 1`, top first. Detaching takes a popover out of its
// window at once, where a plain close leaves it there until it is deleted.
void closeAbove(int keep, bool detach)
{
    keep = std::max(keep, 0);
    while (int(stack().size()) > keep) {
        PopoverWidget* popover = stack().back();
        popover->close();
        // Closing hides the popover, which leaves the stack; one that was never shown leaves here.
        removeFromStack(popover);
        if (detach)
            popover->setParent(nullptr);
    }
}

QPoint roundedGlobal(const QSinglePointEvent* event)
{
    const QPointF p = event->globalPosition();
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

} // namespace

WidgetDelegate::~WidgetDelegate() = default;

void WidgetDelegate::setArrowEdge(int) {}

QMargins WidgetDelegate::contentsMargins(bool) const
{
    return {};
}

bool WidgetDelegate::isOverCloseButton(const QRect&, const QPoint&) const
{
    return false;
}

void WidgetDelegate::paint(QPainter* painter, const QRect& frame, int, int, bool, bool) const
{
    painter->fillRect(frame, QPalette().brush(QPalette::Window));
}

Handle::Handle() = default;

Handle::Handle(PopoverWidget* popover) : m_record(std::make_unique<QPointer<PopoverWidget>>(popover)) {}

Handle::Handle(const Handle& other)
{
    if (other.m_record)
        m_record = std::make_unique<QPointer<PopoverWidget>>(*other.m_record);
}

Handle& Handle::operator=(const Handle& other)
{
    if (this == &other || !other.m_record)
        return *this;
    m_record = std::make_unique<QPointer<PopoverWidget>>(*other.m_record);
    return *this;
}

Handle::~Handle() = default;

PopoverWidget* Handle::popover() const
{
    return m_record ? m_record->data() : nullptr;
}

bool Handle::isOpen() const
{
    return popover() != nullptr;
}

QWidget* Handle::widget() const
{
    PopoverWidget* p = popover();
    return p ? p->content() : nullptr;
}

void Handle::close()
{
    PopoverWidget* p = popover();
    if (!p)
        return;
    closeFrom(p->content());
}

Handle show(QWidget* content, QWidget* anchor, const QRect& anchorRect, Qt::Edge edge, bool closeButton,
            WidgetDelegate* delegate)
{
    if (!content || !anchor || content->isVisible())
        return {};
    auto* popover = new PopoverWidget(delegate ? delegate : defaultDelegate(), anchor);
    popover->setCloseButtonVisible(closeButton);
    popover->setWidget(content);
    switch (edge) {
    case Qt::TopEdge: popover->setArrowEdge(Qt::BottomEdge); break;
    case Qt::BottomEdge: popover->setArrowEdge(Qt::TopEdge); break;
    case Qt::LeftEdge: popover->setArrowEdge(Qt::RightEdge); break;
    case Qt::RightEdge: popover->setArrowEdge(Qt::LeftEdge); break;
    }
    popover->adjustSize();
    QWidget* window = anchor->window();
    const QPoint topLeft = anchor->mapTo(window, anchorRect.topLeft());
    const QPoint bottomRight = anchor->mapTo(window, anchorRect.bottomRight());
    popover->setAnchorRect(QRect(topLeft, bottomRight));
    popover->show();
    popover->raise();
    return Handle(popover);
}

void closeFrom(QWidget* widget)
{
    int target = 0;
    if (widget) {
        const auto& popovers = stack();
        for (int i = int(popovers.size()) - 1; i >= 0; --i) {
            QWidget* content = popovers[size_t(i)]->content();
            if (content && (content == widget || content->isAncestorOf(widget))) {
                target = i;
                break;
            }
        }
    }
    closeAbove(target, true);
}

void closeAll()
{
    closeAbove(0, true);
}

void closeDownTo(PopoverWidget* popover)
{
    closeAbove(std::max(indexOf(popover), 0), false);
}

void setDefaultDelegate(WidgetDelegate* delegate)
{
    g_defaultDelegate = delegate;
}

WidgetDelegate* defaultDelegate()
{
    return g_defaultDelegate ? g_defaultDelegate : &builtInDelegate();
}

int openCount()
{
    return int(stack().size());
}

PopoverWidget* topPopover()
{
    return stack().empty() ? nullptr : stack().back();
}

bool filterApplicationEvent(QObject* receiver, QEvent* event)
{
    PopoverWidget* top = topPopover();
    if (!top)
        return false;
    // Events reach the application twice on their way in: first for the window system's window,
    // then for the widget. Only the widget delivery counts, so one press or key acts once.
    if (!receiver || !receiver->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (receiver == top) {
            if (top->isCloseButtonHovered())
                top->close();
            return false;
        }
        const QPoint global = roundedGlobal(static_cast<QMouseEvent*>(event));
        if (top->rect().contains(top->mapFromGlobal(global)))
            return false;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (popup->rect().contains(popup->mapFromGlobal(global)))
                return false;
        }
        QWidget* parent = top->parentWidget();
        const QRect anchorRect = top->anchorRect();
        top->close();
        return parent && anchorRect.contains(parent->mapFromGlobal(global));
    }
    case QEvent::MouseMove: {
        if (!top->isCloseButtonVisible())
            return false;
        bool hovered = false;
        if (receiver == top) {
            const QPointF p = static_cast<QMouseEvent*>(event)->position();
            hovered = top->isOverCloseButton(p);
        }
        top->setCloseButtonHovered(hovered);
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            top->close();
        return false;
    case QEvent::Resize:
    case QEvent::Close:
    case QEvent::NonClientAreaMouseButtonPress:
        if (receiver == top->window())
            closeAll();
        return false;
    case QEvent::Wheel: {
        const QPoint global = roundedGlobal(static_cast<QWheelEvent*>(event));
        return !top->rect().contains(top->mapFromGlobal(global));
    }
    default: return false;
    }
}

} // namespace Popover

PopoverWidget::PopoverWidget(Popover::WidgetDelegate* delegate, QWidget* anchor)
    : QWidget(anchor ? anchor->window() : nullptr), m_anchor(anchor), m_anchorRect(0, 0, -1, -1),
      m_delegate(delegate ? delegate : Popover::defaultDelegate()), m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    changeArrowEdge(Qt::TopEdge);
    if (anchor) {
        anchor->installEventFilter(this);
        // A destroyed anchor closes its popover and those above it.
        QObject::connect(anchor, &QObject::destroyed, this, [this] {
            if (Popover::indexOf(this) >= 0)
                Popover::closeDownTo(this);
        });
    }
}

PopoverWidget::~PopoverWidget()
{
    Popover::removeFromStack(this);
    returnContent();
}

void PopoverWidget::applyMargins()
{
    m_layout->setContentsMargins(m_delegate->contentsMargins(m_closeButtonVisible));
}

void PopoverWidget::changeArrowEdge(int edge)
{
    m_arrowEdge = edge;
    m_delegate->setArrowEdge(edge);
    applyMargins();
}

void PopoverWidget::returnContent()
{
    if (m_content) {
        QWidget* content = m_content.data();
        m_layout->removeWidget(content);
        content->setParent(m_contentParent.data());
    }
    m_content.clear();
    m_contentParent.clear();
}

void PopoverWidget::setWidget(QWidget* content)
{
    if (m_content)
        returnContent();
    m_content = content;
    m_contentParent = content->parentWidget();
    m_layout->addWidget(content);
    content->show();
}

void PopoverWidget::setCloseButtonVisible(bool visible)
{
    if (visible == m_closeButtonVisible)
        return;
    m_closeButtonVisible = visible;
    applyMargins();
    setAttribute(Qt::WA_MouseTracking, visible);
    update();
}

void PopoverWidget::setCloseButtonHovered(bool hovered)
{
    if (hovered == m_closeButtonHovered)
        return;
    m_closeButtonHovered = hovered;
    update();
}

bool PopoverWidget::isOverCloseButton(const QPointF& position) const
{
    const QPoint p(int(std::lround(position.x())), int(std::lround(position.y())));
    return m_delegate->isOverCloseButton(QRect(0, 0, width(), height()), p);
}

void PopoverWidget::setArrowEdge(int edge)
{
    if (edge == m_arrowEdge)
        return;
    changeArrowEdge(edge);
}

void PopoverWidget::setAnchorRect(const QRect& rect)
{
    m_anchorRect = rect;
    updatePlacement();
}

void PopoverWidget::updatePlacement()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        if (m_arrowEdge != 0)
            changeArrowEdge(0);
        move(0, 0);
        resize(sizeHint());
        return;
    }
    const int pw = parent->width();
    const int ph = parent->height();
    const QRect& a = m_anchorRect;
    const QSize pref = sizeHint();
    const QSize min = minimumSizeHint();
    const int w = width();
    const int h = height();

    int x = 0;
    int y = 0;
    int W = w;
    int H = h;
    int edge = m_arrowEdge;
    int offset = 0;

    // Keeps a position along the free axis inside the parent and records how far it was pushed.
    const auto clampAlong = [&offset](int& position, int length, int room) {
        if (position < 0) {
            offset = position;
            position = 0;
        } else if (position + length >= room) {
            offset = position + length - room;
            position = room - length;
        } else {
            offset = 0;
        }
    };

    if (m_arrowEdge == Qt::TopEdge || m_arrowEdge == Qt::BottomEdge) {
        const int T = a.top();
        const int B = ph + 1 - a.bottom();
        if (T < min.height() && B < min.height()) {
            edge = 0;
        } else {
            bool above;
            if (m_arrowEdge == Qt::TopEdge)
                above = B < min.height() || (B < pref.height() && T > B);
            else
                above = !(T < min.height()) && (T >= pref.height() || T >= B);
            W = std::max(std::min(w, pw), min.width());
            if (above) {
                H = std::min(h, T);
                y = std::max(T - h, 0);
                edge = Qt::BottomEdge;
            } else {
                y = a.bottom() + 1;
                H = std::min(h, B - 2);
                edge = Qt::TopEdge;
            }
            x = (a.left() + a.right()) / 2 - W / 2;
            clampAlong(x, W, pw);
        }
    } else if (m_arrowEdge == Qt::LeftEdge || m_arrowEdge == Qt::RightEdge) {
        const int L = a.left();
        const int R = pw + 1 - a.right();
        if (L < min.width() && R < min.width()) {
            edge = 0;
        } else {
            bool left;
            if (m_arrowEdge == Qt::LeftEdge)
                left = R < min.width() || (R < pref.width() && L > R);
            else
                left = !(L < min.width()) && (L >= pref.width() || L >= R);
            H = std::max(std::min(h, ph), min.height());
            if (left) {
                W = std::min(w, L);
                x = std::max(L - w, 0);
                edge = Qt::RightEdge;
            } else {
                x = a.right() + 1;
                W = std::min(w, R - 2);
                edge = Qt::LeftEdge;
            }
            y = (a.top() + a.bottom()) / 2 - H / 2;
            clampAlong(y, H, ph);
        }
    } else {
        m_arrowOffset = 0;
        move(0, 0);
        return;
    }
    if (edge == 0) {
        // No side leaves room for the minimum size: top-left corner, no arrow.
        offset = 0;
        x = 0;
        y = 0;
        W = w;
        H = h;
    }
    m_arrowOffset = offset;
    if (edge != m_arrowEdge)
        changeArrowEdge(edge);
    move(x, y);
    resize(W, H);
}

bool PopoverWidget::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        const QSize before = size();
        adjustSize();
        if (size() != before)
            updatePlacement();
        return true;
    }
    return QWidget::event(event);
}

bool PopoverWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only while open: a closed popover is off the stack, where closeDownTo would close them all.
    if (watched == m_anchor && event->type() == QEvent::Hide && Popover::indexOf(this) >= 0)
        Popover::closeDownTo(this);
    return QWidget::eventFilter(watched, event);
}

void PopoverWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (Popover::indexOf(this) < 0)
        Popover::stack().push_back(this);
    if (m_content && m_content->focusPolicy() != Qt::NoFocus)
        m_content->setFocus(Qt::OtherFocusReason);
}

void PopoverWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden other than by closing (with its window, or directly): it would come back empty, so it
    // closes for good once control returns to the event loop.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    // Its own entry, wherever it is: a popover in another window can hide while one above it stays.
    Popover::removeFromStack(this);
    returnContent();
}

void PopoverWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_delegate->paint(&painter, QRect(0, 0, width(), height()), m_arrowEdge, m_arrowOffset, m_closeButtonVisible,
                      m_closeButtonHovered);
}
