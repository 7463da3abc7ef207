#include "nimbet_widgets/containers/ShrinkWrappedStackedWidget.h"

#include <QtCore/QEvent>

#include <algorithm>

namespace {

// The smallest size a layout would give the page in one dimension.
int smallestExtent(int explicitMinimum, int minimumHint, int hint, int maximum, QSizePolicy::Policy policy)
{
    int extent = 0;
    if (explicitMinimum > 0)
        extent = explicitMinimum;
    else if (policy == QSizePolicy::Ignored)
        extent = 0;
    else
        extent = (policy & QSizePolicy::ShrinkFlag) ? minimumHint : std::max(minimumHint, hint);
    return std::max(std::min(extent, maximum), 0);
}

QSize smallestSize(const QWidget* page)
{
    const QSize minimum = page->minimumSize();
    const QSize minimumHint = page->minimumSizeHint();
    const QSize hint = page->sizeHint();
    const QSize maximum = page->maximumSize();
    const QSizePolicy policy = page->sizePolicy();
    return QSize(smallestExtent(minimum.width(), minimumHint.width(), hint.width(), maximum.width(),
                                policy.horizontalPolicy()),
                 smallestExtent(minimum.height(), minimumHint.height(), hint.height(), maximum.height(),
                                policy.verticalPolicy()));
}

} // namespace

ShrinkWrappedStackedWidget::ShrinkWrappedStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

void ShrinkWrappedStackedWidget::setFullSizeOrientations(Qt::Orientations orientations)
{
    if (orientations == m_fullSizeOrientations)
        return;
    m_fullSizeOrientations = orientations;
    updateGeometry();
}

QSize ShrinkWrappedStackedWidget::sizeHint() const
{
    const QWidget* page = currentWidget();
    QSize size = page ? page->sizeHint() : QSize(0, 0);
    if (m_fullSizeOrientations) {
        const QSize full = QFrame::sizeHint();
        if (m_fullSizeOrientations & Qt::Horizontal)
            size.setWidth(full.width());
        if (m_fullSizeOrientations & Qt::Vertical)
            size.setHeight(full.height());
    }
    return size;
}

QSize ShrinkWrappedStackedWidget::minimumSizeHint() const
{
    const QWidget* page = currentWidget();
    QSize size = page ? smallestSize(page) : QSize(0, 0);
    if (m_fullSizeOrientations) {
        const QSize full = QWidget::minimumSizeHint();
        if (m_fullSizeOrientations & Qt::Horizontal)
            size.setWidth(full.width());
        if (m_fullSizeOrientations & Qt::Vertical)
            size.setHeight(full.height());
    }
    return size;
}

bool ShrinkWrappedStackedWidget::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QStackedWidget::event(event);
}
