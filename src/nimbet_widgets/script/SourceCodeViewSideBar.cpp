#include "nimbet_widgets/script/SourceCodeViewSideBar.h"

#include "nimbet_widgets/script/SourceCodeView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

SourceCodeViewSideBar::SourceCodeViewSideBar()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
}

SourceCodeViewSideBar::~SourceCodeViewSideBar()
{
    if (m_view)
        m_view->setSideBar(nullptr);
    m_delegates.clear();
}

void SourceCodeViewSideBar::addDelegate(SourceCodeViewSideBarDelegate* delegate)
{
    if (!delegate)
        return;
    m_delegates.removeAll(delegate);
    m_delegates.prepend(delegate);
}

void SourceCodeViewSideBar::removeDelegate(SourceCodeViewSideBarDelegate* delegate)
{
    m_delegates.removeAll(delegate);
}

QSize SourceCodeViewSideBar::sizeHint() const
{
    if (m_sizeHint.width() < 0 || m_sizeHint.height() < 0)
        m_sizeHint = QSize(fontMetrics().horizontalAdvance(QStringLiteral("00000")), 0);
    return m_sizeHint;
}

void SourceCodeViewSideBar::mousePressEvent(QMouseEvent* event)
{
    if (!m_view)
        return;
    const int line = m_view->lineAt(qRound(event->position().y()));
    if (line < 0)
        return;
    // A delegate may remove itself when it hears the press.
    const QList<SourceCodeViewSideBarDelegate*> delegates = m_delegates;
    for (SourceCodeViewSideBarDelegate* delegate : delegates)
        delegate->lineClicked(line);
}

void SourceCodeViewSideBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().brush(QPalette::Window));
    if (!m_view)
        return;
    const int zeroWidth = painter.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int lineHeight = fontMetrics().height();
    const int right = width() - 1 - zeroWidth / 2;
    painter.setPen(Qt::darkGray);
    m_view->forEachVisibleLine(event->rect(), [&](int line, qreal top, qreal bottom) {
        const int y = qRound(top);
        painter.drawText(QRect(QPoint(0, y), QPoint(right, y + lineHeight - 1)), Qt::AlignRight, QString::number(line + 1));
        const QRect rect(0, y, width(), qRound(bottom) - y);
        for (SourceCodeViewSideBarDelegate* delegate : std::as_const(m_delegates))
            delegate->paintLine(&painter, line, rect);
    });
}

void SourceCodeViewSideBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_sizeHint = QSize(-1, -1);
        updateGeometry();
        if (m_view)
            m_view->updateLayout();
    }
}
