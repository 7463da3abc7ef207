#include "nimbet_widgets/input/ShowMoreComboBox.h"

#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

ShowMoreComboBoxFilterModel::ShowMoreComboBoxFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void ShowMoreComboBoxFilterModel::setFilterFunction(FilterFunction function)
{
    if (function == m_filterFunction)
        return;
    m_filterFunction = function;
    if (!m_showAll)
        invalidateFilter();
}

void ShowMoreComboBoxFilterModel::setShowAll(bool showAll)
{
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    invalidateFilter();
}

bool ShowMoreComboBoxFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    if (!index.isValid())
        return false;
    if (m_showAll)
        return true;
    return m_filterFunction && m_filterFunction(index);
}

ShowMoreComboBoxPopup::ShowMoreComboBoxPopup(QComboBox* comboBox)
    : QFrame(comboBox, Qt::Popup), m_listView(new ShrinkWrappedListView(this)), m_layout(new QVBoxLayout(this)),
      m_moreButton(new QToolButton(this)), m_comboBox(comboBox)
{
    m_listView->setFrameStyle(0);
    m_listView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->installEventFilter(this);
    m_listView->viewport()->installEventFilter(this);
    m_listView->viewport()->setMouseTracking(true);

    m_moreButton->setText(tr("More..."));
    m_moreButton->setAutoRaise(true);
    connect(m_moreButton, &QToolButton::clicked, this, &ShowMoreComboBoxPopup::showAll);

    QStyleOptionComboBox option;
    option.initFrom(comboBox);
    setFrameStyle(comboBox->style()->styleHint(QStyle::SH_ComboBox_PopupFrameStyle, &option, comboBox));
    setLineWidth(1);

    // A minimum of its own keeps the layout from imposing one, so the popup can be cut at the
    // bottom of the screen (the list then scrolls).
    setMinimumSize(1, 1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_listView, 1);
    m_layout->addWidget(m_moreButton, 0, Qt::AlignHCenter);
}

void ShowMoreComboBoxPopup::setModel(ShowMoreComboBoxFilterModel* model)
{
    m_model = model;
    m_listView->setModel(model);
}

void ShowMoreComboBoxPopup::setCurrentSourceIndex(const QModelIndex& sourceIndex, QAbstractItemView::ScrollHint hint)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->mapFromSource(sourceIndex);
    if (!index.isValid())
        return;
    m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_listView->scrollTo(index, hint);
}

void ShowMoreComboBoxPopup::showAll()
{
    m_moreButton->hide();
    if (m_model) {
        m_model->setShowAll(true);
        updatePopupGeometry();
    }
}

void ShowMoreComboBoxPopup::hideEvent(QHideEvent* event)
{
    m_moreButton->show();
    if (m_model)
        m_model->setShowAll(false);
    QFrame::hideEvent(event);
}

void ShowMoreComboBoxPopup::updatePopupGeometry()
{
    m_layout->activate();
    const QPoint topLeft = m_comboBox->mapToGlobal(QPoint(0, m_comboBox->height()));
    const QSize layoutHint = m_layout->sizeHint();
    const QMargins popupMargins = contentsMargins();
    const QMargins listMargins = m_listView->contentsMargins();
    QRect geometry(topLeft, QSize(layoutHint.width(), layoutHint.height() + popupMargins.top() +
                                                          popupMargins.bottom() + listMargins.top() +
                                                          listMargins.bottom()));
    if (const QScreen* screen = m_comboBox->screen()) {
        const QRect available = screen->availableGeometry();
        if (geometry.right() > available.right())
            geometry.moveRight(available.right());
        if (geometry.bottom() > available.bottom())
            geometry.setBottom(available.bottom());
    }
    setGeometry(geometry);
}

bool ShowMoreComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_listView->viewport() && watched != m_listView)
        return QFrame::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched != m_listView->viewport())
            break;
        if (m_model) {
            const QModelIndex source = m_model->mapToSource(m_listView->currentIndex());
            const Qt::ItemFlags flags = source.flags();
            if (source.isValid() && flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable)) {
                m_comboBox->hidePopup();
                emit itemSelected(source);
            }
        }
        return true;
    case QEvent::MouseMove:
        if (watched == m_listView->viewport() && isVisible()) {
            const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = m_listView->indexAt(position);
            if (index.isValid())
                m_listView->setCurrentIndex(index);
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex current = m_listView->currentIndex();
            if (m_model && current.isValid() && current.flags().testFlag(Qt::ItemIsEnabled)) {
                const QModelIndex source = m_model->mapToSource(current);
                m_comboBox->hidePopup();
                emit itemSelected(source);
            }
            return true;
        }
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4 ||
            key->matches(QKeySequence::Cancel)) {
            m_comboBox->hidePopup();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

ShowMoreComboBox::ShowMoreComboBox(QWidget* parent)
    : QComboBox(parent), m_filterModel(new ShowMoreComboBoxFilterModel(this))
{
}

void ShowMoreComboBox::setFilterFunction(ShowMoreComboBoxFilterModel::FilterFunction function)
{
    m_filterModel->setFilterFunction(function);
}

ShowMoreComboBoxPopup* ShowMoreComboBox::createPopup()
{
    return new ShowMoreComboBoxPopup(this);
}

void ShowMoreComboBox::showPopup()
{
    if (count() == 0)
        return;
    if (!m_popup) {
        m_popup = createPopup();
        m_popup->setModel(m_filterModel);
        connect(m_popup, &ShowMoreComboBoxPopup::itemSelected, this, &ShowMoreComboBox::onItemSelected);
    }
    m_filterModel->setSourceModel(model());

    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QAbstractItemView::ScrollHint hint = style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this)
                                                   ? QAbstractItemView::PositionAtCenter
                                                   : QAbstractItemView::EnsureVisible;
    m_popup->setCurrentSourceIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()), hint);
    m_popup->updatePopupGeometry();
    m_popup->show();
    m_popup->listView()->setFocus(Qt::PopupFocusReason);
}

void ShowMoreComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void ShowMoreComboBox::onItemSelected(const QModelIndex& index)
{
    if (index.row() != currentIndex())
        QComboBox::setCurrentIndex(index.row());
    if (index.isValid())
        emit activated(index.row());
}
