#include "nimbet_widgets/display/ElidedLabel.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>

#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QFrame(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred, QSizePolicy::Label));
    updateElidedText();
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateElidedText();
    invalidateSizeHint();
    update();
}

void ElidedLabel::clear()
{
    if (m_text.isEmpty())
        return;
    setText(QString());
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    const bool minimumChanges = mode == Qt::ElideNone || m_elideMode == Qt::ElideNone;
    m_elideMode = mode;
    if (minimumChanges)
        updateGeometry();
    updateElidedText();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void ElidedLabel::refresh()
{
    updateElidedText();
    invalidateSizeHint();
    update();
}

void ElidedLabel::invalidateSizeHint()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
}

void ElidedLabel::updateSizePolicy()
{
    setSizePolicy(QSizePolicy(m_elideMode == Qt::ElideNone ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                              QSizePolicy::Preferred, QSizePolicy::Label));
}

void ElidedLabel::updateElidedText()
{
    m_elidedText = fontMetrics().elidedText(m_text, m_elideMode, contentsRect().width());
    m_elided = m_elidedText != m_text;
}

QSize ElidedLabel::sizeHint() const
{
    if (!m_cachedSizeHint.isValid()) {
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        m_cachedSizeHint = QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + margins.left() + margins.right(),
                                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
    }
    return m_cachedSizeHint;
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_elideMode == Qt::ElideNone)
        return sizeHint();
    return QSize(0, int(std::ceil(QFontMetricsF(font()).height())));
}

bool ElidedLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
        refresh();
        break;
    case QEvent::ToolTip:
        if (m_elided) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_text, this, rect());
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    style()->drawItemText(&painter, contentsRect(), int(m_alignment), palette(), isEnabled(), m_elidedText,
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (width() < sizeHint().width() || m_elided)
        updateElidedText();
}
