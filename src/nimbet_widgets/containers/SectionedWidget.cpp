#include "nimbet_widgets/containers/SectionedWidget.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdlib>

SectionedWidget::SectionedWidget(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_scrollAnimation(new QPropertyAnimation(verticalScrollBar(), "value", this))
{
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuint);
}

SectionedWidget::~SectionedWidget() = default;

void SectionedWidget::setScrollLastSectionToTop(bool scroll)
{
    if (scroll == m_scrollLastSectionToTop)
        return;
    m_scrollLastSectionToTop = scroll;
    updateScrollBars();
}

QWidget* SectionedWidget::header(int index) const
{
    return index >= 0 && index < m_headers.size() ? m_headers.at(index) : nullptr;
}

int SectionedWidget::headerHeight(int index) const
{
    const QWidget* widget = header(index);
    return widget ? widget->height() : 0;
}

void SectionedWidget::updateScrollBars()
{
    m_scrollAnimation->stop();
    const int vpW = viewport()->width();
    const int vpH = viewport()->height();
    const int cw = contentWidth();
    int ch = m_contentHeight;
    const int count = sectionCount();
    if (m_scrollLastSectionToTop && count > 0)
        ch += std::max(vpH - (sectionHeight(count - 1) + headerHeight(count - 1)), 0);
    horizontalScrollBar()->setPageStep(vpW);
    horizontalScrollBar()->setRange(0, std::max(cw - vpW, 0));
    verticalScrollBar()->setPageStep(vpH);
    verticalScrollBar()->setRange(0, std::max(ch - vpH, 0));
}

void SectionedWidget::updateContentHeight()
{
    int height = 0;
    const int count = sectionCount();
    for (int i = 0; i < count; ++i)
        height += headerHeight(i) + sectionHeight(i);
    if (height != m_contentHeight) {
        m_contentHeight = height;
        updateScrollBars();
    } else {
        m_scrollAnimation->stop();
    }
}

void SectionedWidget::layoutHeaders()
{
    int y = -verticalScrollBar()->value();
    const int count = sectionCount();
    for (int i = 0; i < count; ++i) {
        const int hh = headerHeight(i);
        const int bh = sectionHeight(i);
        if (QWidget* widget = header(i)) {
            int top = y;
            if (y < 0)
                top = y + bh < 0 ? y + bh : 0;
            widget->move(0, top);
        }
        y += hh + bh;
    }
}

void SectionedWidget::relayout()
{
    updateContentHeight();
    updateScrollBars();
    layoutHeaders();
    viewport()->update();
}

void SectionedWidget::insertHeader(int index)
{
    QWidget* widget = createHeader(index);
    if (widget) {
        widget->setParent(viewport());
        widget->show();
        widget->setFixedWidth(viewport()->width());
    }
    m_headers.insert(std::clamp(index, 0, int(m_headers.size())), widget);
}

void SectionedWidget::rebuildSections()
{
    const int n = sectionCount();
    while (m_headers.size() > n)
        delete m_headers.takeLast();
    const int m = int(m_headers.size());
    for (int i = 0; i < n; ++i) {
        if (i >= m) {
            insertHeader(i);
        } else if (!updateHeader(i, m_headers.at(i))) {
            delete m_headers.takeAt(i);
            insertHeader(i);
        }
    }
    relayout();
}

void SectionedWidget::sectionInserted(int index)
{
    // The subclass already counts the new section.
    if (index < 0 || index > m_headers.size())
        return;
    insertHeader(index);
    relayout();
}

void SectionedWidget::sectionRemoved(int index)
{
    if (index < 0 || index >= m_headers.size())
        return;
    delete m_headers.takeAt(index);
    relayout();
}

void SectionedWidget::sectionsChanged() { relayout(); }

void SectionedWidget::scrollToSection(int index, bool immediate)
{
    // A negative index counts every section.
    const int count = sectionCount();
    const int last = index < 0 ? count : std::min(index, count);
    int target = 0;
    for (int i = 0; i < last; ++i)
        target += headerHeight(i) + sectionHeight(i);
    QScrollBar* bar = verticalScrollBar();
    if (immediate) {
        m_scrollAnimation->stop();
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->stop();
    const int current = bar->value();
    m_scrollAnimation->setStartValue(current);
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->setDuration(std::abs(target - current) < viewport()->height() ? 100 : 500);
    m_scrollAnimation->start();
}

void SectionedWidget::paintSection(int, QPainter*, const QRect&) {}

void SectionedWidget::paintEmptyArea(QPainter*, const QRect&) {}

void SectionedWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    const int vpW = viewport()->width();
    const int vpH = viewport()->height();
    int y = -v;
    const int count = sectionCount();
    for (int i = 0; i < count; ++i) {
        const int bodyTop = y + headerHeight(i);
        if (bodyTop >= vpH)
            break;
        const int bodyBottom = bodyTop + sectionHeight(i);
        if (bodyBottom < 0) {
            y = bodyBottom;
            continue;
        }
        painter.translate(-h, bodyTop);
        const QRect visible(QPoint(h, std::max(-y, 0)), QPoint(h + vpW - 1, std::min(vpH, bodyBottom) - bodyTop - 1));
        paintSection(i, &painter, visible);
        painter.translate(h, -bodyTop);
        y = bodyBottom;
    }
    if (y < vpH - 1) {
        painter.translate(-h, y);
        paintEmptyArea(&painter, QRect(QPoint(h, 0), QPoint(h + vpW - 1, vpH - y - 1)));
        painter.translate(h, -y);
    }
}

bool SectionedWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            for (QWidget* widget : std::as_const(m_headers))
                if (widget)
                    widget->setFixedWidth(resize->size().width());
        updateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SectionedWidget::scrollContentsBy(int dx, int dy)
{
    layoutHeaders();
    QAbstractScrollArea::scrollContentsBy(dx, dy);
}
