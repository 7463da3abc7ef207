#include "appengine/issues/IssuesWidgetBase.h"

#include "appengine/issues/AbstractIssueTracker.h"
#include "appengine/issues/IssuesDelegate.h"
#include "object_models/ArchiveObjectEvent.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

IssuesListView::IssuesListView(QWidget* parent)
    : QListView(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void IssuesListView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    QListView::setModel(model);
    if (!model)
        return;
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, &IssuesListView::invalidateSizeHint)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, &IssuesListView::invalidateSizeHint)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, &IssuesListView::invalidateSizeHint);
    invalidateSizeHint();
}

QSize IssuesListView::sizeHint() const
{
    if (m_cachedHint.width() > 0 && m_cachedHint.height() > 0)
        return m_cachedHint;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int width = 0;
    int height = 0;
    if (QAbstractItemModel* m = model()) {
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            if (!index.isValid())
                continue;
            height += visualRect(index).height() + 2 * spacing();
            width = std::max(width, sizeHintForIndex(index).width());
        }
    }
    m_cachedHint = QSize(width + 2 * spacing() + scrollBar, height);
    return m_cachedHint;
}

void IssuesListView::invalidateSizeHint()
{
    if (isVisible()) {
        m_stale = true; // keep the size the user is looking at
        return;
    }
    m_cachedHint = QSize(-1, -1);
    updateGeometry();
}

void IssuesListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    if (m_stale) {
        m_cachedHint = QSize(-1, -1);
        updateGeometry();
        m_stale = false;
    }
}

IssuesWidgetBase::IssuesWidgetBase(AbstractIssueTracker* tracker)
    : QWidget(nullptr)
    , m_tracker(tracker)
{
    auto* intro = new QLabel(tr("There are issues that may need resolving to ensure correct behaviour."));
    intro->setWordWrap(true);
    auto* hint = new QLabel(tr("Double-click on an issue to navigate to the affected object."));
    hint->setWordWrap(true);

    m_list = new IssuesListView(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setWordWrap(true);
    m_list->setSpacing(2);
    m_list->setModel(tracker->model());
    m_list->setItemDelegate(new IssuesDelegate(this));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &IssuesWidgetBase::onIssueDoubleClicked);

    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(intro);
    contentLayout->addWidget(hint);
    contentLayout->addWidget(m_list);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_content);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    connect(tracker, &AbstractIssueTracker::issuesChanged, this, &IssuesWidgetBase::onIssuesChanged);
    updateVisibility();
}

void IssuesWidgetBase::addWidget(QWidget* widget, int stretch)
{
    m_layout->addWidget(widget, stretch);
}

void IssuesWidgetBase::updateVisibility()
{
    m_content->setVisible(!m_tracker->issues().empty());
}

void IssuesWidgetBase::onIssuesChanged()
{
    updateVisibility();
    updateContents();
}

void IssuesWidgetBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateVisibility();
    updateContents();
}

void IssuesWidgetBase::onIssueDoubleClicked(const QModelIndex& index)
{
    const QVariant value = index.data(IssuesModel::TargetRole);
    const Archive::ObjectTag tag = value.canConvert<Archive::ObjectTag>() ? value.value<Archive::ObjectTag>() : Archive::ObjectTag();
    constexpr quint32 None = 0xFFFFFFFFu;
    if (tag.databaseId == None || tag.arrayId == None || tag.objectId == None)
        return;
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::postEvent(QCoreApplication::instance(), new ObjectEditRequestEvent(tag.arrayId, tag.objectId),
                                Qt::NormalEventPriority);
}
