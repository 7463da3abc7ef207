#include "widgets/BrevixBreadcrumbDelegate.h"

#include "painting/DpiScaled.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

BrevixBreadcrumbDelegate::BrevixBreadcrumbDelegate() : m_springTimer(std::make_unique<QTimer>())
{
    m_springTimer->setSingleShot(true);
}

BrevixBreadcrumbDelegate::~BrevixBreadcrumbDelegate() = default;

void BrevixBreadcrumbDelegate::install(BreadcrumbWidget* widget)
{
    if (!widget)
        return;
    widget->setDelegate(this);
    QPointer<BreadcrumbWidget> target(widget);
    QObject::connect(m_springTimer.get(), &QTimer::timeout, widget, [this, target] {
        const int index = m_springIndex;
        m_springIndex = -1;
        if (target && index >= 0)
            target->emitClick(index);
    });
    widget->setAcceptDrops(true);
}

void BrevixBreadcrumbDelegate::paintItem(QPainter* painter, const QRect& rect, const QString& text, const QIcon&,
                                         int position, int state, QWidget* widget)
{
    const auto* bar = qobject_cast<BreadcrumbWidget*>(widget);
    const bool highlighted = (state & (QStyle::State_MouseOver | QStyle::State_Sunken)) && position != 2
                             && bar && bar->count() > 1;
    painter->save();
    painter->setPen(widget->palette().color(highlighted ? QPalette::LinkVisited : QPalette::Link));
    painter->setFont(widget->font());
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

void BrevixBreadcrumbDelegate::paintSeparator(QPainter* painter, const QRect& rect, QWidget* widget)
{
    QStyleOption option;
    option.initFrom(widget);
    const int inset = dpiScaled(SeparatorInset);
    option.rect = rect.adjusted(inset, 0, -inset, 0);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &option, painter, widget);
}

QSize BrevixBreadcrumbDelegate::itemSize(const QString& text, const QIcon&, QWidget* widget)
{
    const QFontMetrics metrics(widget->font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QSize BrevixBreadcrumbDelegate::separatorSize(QWidget* widget)
{
    return {dpiScaled(SeparatorWidth), QFontMetrics(widget->font()).height()};
}

void BrevixBreadcrumbDelegate::dragHoverChanged(int index, int lastIndex)
{
    if (index == m_springIndex)
        return;
    if (index == -1 || index == lastIndex)
        m_springTimer->stop();
    else
        m_springTimer->start(SpringDelayMs);
    m_springIndex = index;
}

void BrevixBreadcrumbDelegate::dragLeft()
{
    m_springIndex = -1;
    m_springTimer->stop();
}

bool BrevixBreadcrumbDelegate::isSpringRunning() const
{
    return m_springTimer->isActive();
}
