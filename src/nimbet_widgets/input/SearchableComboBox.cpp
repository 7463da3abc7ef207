#include "nimbet_widgets/input/SearchableComboBox.h"

#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {
// The fixed-string filter on column 0's display text, compared as plain text: a regular
// expression match per row costs more than the list's layout on long lists.
class FixedStringFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setFilterFixedString(text);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (m_text.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent);
        return index.data(filterRole()).toString().contains(m_text, filterCaseSensitivity());
    }

private:
    QString m_text;
};
} // namespace

SearchableComboBoxPopup::SearchableComboBoxPopup(QComboBox* comboBox)
    : QWidget(comboBox, Qt::Popup), m_searchField(new SearchField(this)), m_listView(new ShrinkWrappedListView(this)),
      m_filter(new FixedStringFilterModel(this)), m_comboBox(comboBox)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchField);
    layout->addWidget(m_listView);

    m_listView->setShrinkWrapDirections({});
    m_listView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setIconSize(comboBox->iconSize());
    // Combo box items are single lines of one height: the list lays out long item lists at the
    // cost of one row instead of one size hint per row at each keystroke.
    m_listView->setUniformItemSizes(true);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterKeyColumn(0);
    m_filter->setFilterRole(Qt::DisplayRole);
    m_listView->setModel(m_filter);
    m_listView->setFocusProxy(m_searchField);
    m_listView->viewport()->setMouseTracking(true);

    m_listView->installEventFilter(this);
    m_listView->viewport()->installEventFilter(this);
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::textChanged, this, &SearchableComboBoxPopup::setFilterText);
}

void SearchableComboBoxPopup::setShrinkWrapList(bool shrinkWrap)
{
    m_listView->setShrinkWrapDirections(shrinkWrap ? Qt::Vertical : Qt::Orientations());
}

void SearchableComboBoxPopup::setListSpacing(int spacing)
{
    m_listView->setSpacing(spacing);
}

void SearchableComboBoxPopup::setFilterText(const QString& text)
{
    static_cast<FixedStringFilterModel*>(m_filter)->setText(text);
}

void SearchableComboBoxPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_searchField->setFocus(Qt::PopupFocusReason);
}

void SearchableComboBoxPopup::hideEvent(QHideEvent* event)
{
    m_searchField->clear();
    QWidget::hideEvent(event);
}

void SearchableComboBoxPopup::chooseCurrent(bool requireSelectable)
{
    const QModelIndex source = m_filter->mapToSource(m_listView->currentIndex());
    const Qt::ItemFlags flags = source.flags();
    if (!source.isValid() || !flags.testFlag(Qt::ItemIsEnabled) ||
        (requireSelectable && !flags.testFlag(Qt::ItemIsSelectable)))
        return;
    m_comboBox->hidePopup();
    emit itemSelected(source);
}

bool SearchableComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listView->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            chooseCurrent(true);
            return true;
        }
        if (event->type() == QEvent::MouseMove && isVisible()) {
            const QModelIndex index =
                m_listView->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index.isValid())
                m_listView->setCurrentIndex(index);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_searchField)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        m_searchField->selectAll();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    const int rows = m_filter->rowCount();
    const int current = m_listView->currentIndex().isValid() ? m_listView->currentIndex().row() : -1;
    switch (key->key()) {
    case Qt::Key_Escape:
        m_comboBox->hidePopup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        chooseCurrent(false);
        return true;
    case Qt::Key_Up:
        if (rows == 0 || current == 0)
            break;
        m_listView->selectionModel()->setCurrentIndex(m_filter->index(current < 0 ? rows - 1 : current - 1, 0),
                                                      QItemSelectionModel::ClearAndSelect);
        return true;
    case Qt::Key_Down:
        if (rows == 0 || current == rows - 1)
            break;
        m_listView->selectionModel()->setCurrentIndex(m_filter->index(current < 0 ? 0 : current + 1, 0),
                                                      QItemSelectionModel::ClearAndSelect);
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

SearchableComboBox::SearchableComboBox(QWidget* parent) : QComboBox(parent) {}

void SearchableComboBox::showPopup()
{
    bool created = false;
    if (!m_popup) {
        m_popup = new SearchableComboBoxPopup(this);
        m_popup->setShrinkWrapList(m_shrinkWrapPopupList);
        m_popup->setListSpacing(m_popupListSpacing);
        connect(m_popup, &SearchableComboBoxPopup::itemSelected, this, &SearchableComboBox::itemSelected);
        created = true;
    }
    QSortFilterProxyModel* filter = m_popup->filterModel();
    if (filter->sourceModel() != model())
        filter->setSourceModel(model());

    const QModelIndex current = filter->mapFromSource(model()->index(currentIndex(), 0, rootModelIndex()));
    ShrinkWrappedListView* list = m_popup->listView();
    list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    list->scrollTo(current, style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this)
                                ? QAbstractItemView::PositionAtCenter
                                : QAbstractItemView::EnsureVisible);

    m_popup->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    int height = m_popup->height();
    if (const QScreen* screen = this->screen())
        height = std::min(height, screen->availableGeometry().bottom() + 1 - topLeft.y());
    m_popup->setGeometry(QRect(topLeft, QSize(std::max(width(), m_popup->width()), std::max(0, height))));
    m_popup->show();

    if (created) {
        // The first layout happens on show: open once more with the final size.
        m_popup->hide();
        showPopup();
    }
}

void SearchableComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void SearchableComboBox::itemSelected(const QModelIndex& index)
{
    if (index.row() != currentIndex())
        setCurrentIndex(index.row());
    if (index.isValid())
        emit activated(index.row());
}
