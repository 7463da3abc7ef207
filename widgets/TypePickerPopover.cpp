#include "widgets/TypePickerPopover.h"

#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "painting/DpiScaled.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QVBoxLayout>

TypePickerDelegate::~TypePickerDelegate() = default;

void TypePickerDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_MouseOver)
        option->backgroundBrush = option->palette.brush(option->palette.currentColorGroup(), QPalette::Highlight);
}

TypePickerPopover::TypePickerPopover(QAbstractItemModel* model, bool searchable, int valueRole)
    : m_valueRole(valueRole)
{
    if (searchable) {
        m_search = new SearchField(this);
        m_filter = new QSortFilterProxyModel(this);
        m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_filter->setFilterRole(Qt::DisplayRole);
        m_filter->setSourceModel(model);
        connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
        connect(m_search, &SearchField::upPressed, this, [this] { step(true); });
        connect(m_search, &SearchField::downPressed, this, [this] { step(false); });
        connect(m_search, &QLineEdit::returnPressed, this, &TypePickerPopover::activateCurrent);
    }

    m_list = new ShrinkWrappedListView(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(dpiScaled(16), dpiScaled(16)));
    m_list->setSpacing(dpiScaled(2));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setModel(searchable ? static_cast<QAbstractItemModel*>(m_filter) : model);
    m_list->setItemDelegate(new TypePickerDelegate(m_list));
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_list, &QAbstractItemView::pressed, this, &TypePickerPopover::activate);

    auto* layout = new QVBoxLayout(this);
    if (m_search)
        layout->addWidget(m_search);
    layout->addWidget(m_list);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

TypePickerPopover::~TypePickerPopover() = default;

QAbstractItemModel* TypePickerPopover::listModel() const
{
    return m_list->model();
}

void TypePickerPopover::showEvent(QShowEvent* event)
{
    if (m_search) {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    }
    QWidget::showEvent(event);
}

void TypePickerPopover::hideEvent(QHideEvent* event)
{
    if (QItemSelectionModel* selection = m_list->selectionModel()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
    QWidget::hideEvent(event);
}

void TypePickerPopover::activate(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // toInt reports 0 for data that does not convert, which is what receivers get then.
    const int value = index.data(m_valueRole).toInt();
    const QPersistentModelIndex kept(index);
    // Closed first: receivers often open the next popover from their slot.
    Popover::closeFrom(this);
    emit activated(value);
    emit indexActivated(kept);
}

void TypePickerPopover::activateCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        activate(current);
}

void TypePickerPopover::step(bool up)
{
    QAbstractItemModel* model = m_list->model();
    const int rows = model ? model->rowCount(m_list->rootIndex()) : 0;
    if (rows == 0)
        return;
    const QModelIndex current = m_list->currentIndex();
    int row;
    if (!current.isValid())
        row = up ? rows - 1 : 0;
    else if (up)
        row = current.row() > 0 ? current.row() - 1 : -1;
    else
        row = current.row() < rows - 1 ? current.row() + 1 : -1;
    if (row < 0)
        return;
    m_list->selectionModel()->setCurrentIndex(model->index(row, 0, m_list->rootIndex()),
                                              QItemSelectionModel::ClearAndSelect);
}
