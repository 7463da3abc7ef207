#include "nimbet_widgets/containers/SmoothResizingContainer.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QtEvents>

#include <algorithm>
#include <cstdlib>

SmoothResizingContainer::SmoothResizingContainer(QWidget* parent)
    : QFrame(parent)
    , m_sizeAnimation(new QPropertyAnimation(this, "currentSizeHint", this))
{
    m_sizeAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_sizeAnimation, &QVariantAnimation::valueChanged, this, [this] { updateGeometry(); });
}

SmoothResizingContainer::~SmoothResizingContainer() = default;

QSize SmoothResizingContainer::sizeHint() const { return m_currentSizeHint; }

void SmoothResizingContainer::setCurrentSizeHint(const QSize& size)
{
    if (size == m_currentSizeHint)
        return;
    m_currentSizeHint = size;
    updateGeometry();
}

void SmoothResizingContainer::setAnimationDuration(int milliseconds) { m_animationDuration = milliseconds; }

void SmoothResizingContainer::setEasingCurve(QEasingCurve::Type type) { m_sizeAnimation->setEasingCurve(type); }

void SmoothResizingContainer::forgetWidget()
{
    disconnect(m_widget, nullptr, this, nullptr);
    m_widget = nullptr;
    updateGeometry();
}

void SmoothResizingContainer::clearWidget()
{
    if (m_widget)
        forgetWidget();
}

void SmoothResizingContainer::setWidget(QWidget* widget)
{
    if (widget == m_widget)
        return;
    if (m_widget)
        forgetWidget();
    m_widget = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
        updateTargetSize(true);
    }
}

void SmoothResizingContainer::fitWidget(const QSize& hint)
{
    const QSize minimum = m_widget->minimumSizeHint();
    const int w = std::min(std::max(hint.width(), width()), std::max(minimum.width(), width()));
    const int h = std::min(std::max(hint.height(), height()), std::max(minimum.height(), height()));
    m_widget->resize(w, h);
}

void SmoothResizingContainer::updateTargetSize(bool smooth)
{
    const QSize target = m_widget && m_widget->isVisibleTo(this) ? m_widget->sizeHint() : QSize(0, 0);
    if (m_widget)
        fitWidget(m_widget->sizeHint());
    if (target == m_targetSizeHint)
        return;
    const QSize previous = m_targetSizeHint;
    m_targetSizeHint = target;
    m_sizeAnimation->stop();
    const int change = std::max(std::abs(target.width() - previous.width()),
                                std::abs(target.height() - previous.height()));
    if (isVisible() && smooth && change >= 6) {
        m_sizeAnimation->setStartValue(sizeHint());
        m_sizeAnimation->setEndValue(target);
        m_sizeAnimation->setDuration(m_animationDuration);
        m_sizeAnimation->start();
        return;
    }
    if (m_currentSizeHint != target) {
        m_currentSizeHint = target;
        updateGeometry();
    }
}

bool SmoothResizingContainer::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        updateTargetSize(true);
        break;
    case QEvent::Show:
        updateTargetSize(false);
        break;
    case QEvent::Resize:
        if (m_widget)
            fitWidget(m_widget->sizeHint());
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void SmoothResizingContainer::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    if (event->type() == QEvent::ChildRemoved && m_widget && event->child() == m_widget)
        forgetWidget();
}

void SmoothResizingContainer::setVisible(bool visible)
{
    if (visible && !isVisible())
        updateTargetSize(true);
    QFrame::setVisible(visible);
}
