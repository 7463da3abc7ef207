#include "widgets/ColourTagWidgets.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixAppEngine.h"
#include "appengine/ProjectListModels.h"
#include "appengine/SetPropertyCommand.h"
#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "commands/ColourTagCommands.h"
#include "model/ColourTag.h"
#include "models/PickerFilterModels.h"
#include "nimbet_widgets/popover/Popover.h"
#include "object_models/ArchiveObjectModel.h"
#include "painting/DpiScaled.h"
#include "widgets/BrevixPopoverWidgetDelegate.h"
#include "widgets/ColourButtonDelegate.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/ToolBarActions.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int ObjectIdRole = ArchiveObjectModel::ObjectIdRole;

quint32 colourTagArrayId()
{
    return ColourTagModel::ArrayId;
}

// The id in role 257 as the widgets report it: -1 for the no-tag row.
qint32 tagIdOf(const QModelIndex& index)
{
    return index.isValid() ? qint32(index.data(ObjectIdRole).toUInt()) : -1;
}

void pushOrDelete(ArchiveCommand* command)
{
    if (command->prepare())
        UndoController::instance().stack().push(command);
    else
        delete command;
}

// A project is open to receive the edit.
bool projectOpen()
{
    const int id = Archive::currentDatabaseId();
    return id > 0 && Archive::databaseExists(id);
}

} // namespace

// ---- ColourTagFilterSelectionWidget

ColourTagFilterSelectionWidget::ColourTagFilterSelectionWidget(ColourTagModel* model, QWidget* parent)
    : ShrinkWrappedListView(parent)
    , m_delegate(new ColourButtonDelegate(this))
    , m_proxy(new ColourTagSortFilterModel(model, this))
{
    m_proxy->setFilterFlag(ColourTagSortFilterModel::ShowNone, true);
    setModel(m_proxy);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);

    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    setGridSize(m_delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()) + QSize(margin, margin));

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Every button's border depends on whether anything is selected: with at most one item
        // left selected that may just have changed for all of them.
        if (selectionModel()->selectedIndexes().size() <= 1 && m_proxy->rowCount() > 0)
            dataChanged(m_proxy->index(0, 0), m_proxy->index(m_proxy->rowCount() - 1, 0), {Qt::DecorationRole});
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { viewport()->resize(-1, -1); });
}

ColourTagFilterSelectionWidget::~ColourTagFilterSelectionWidget() = default;

int ColourTagFilterSelectionWidget::colourTagId(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_proxy)
        return -1;
    return tagIdOf(index);
}

void ColourTagFilterSelectionWidget::resizeEvent(QResizeEvent* event)
{
    const int hinted = sizeHint().height();
    if (height() != hinted)
        setFixedHeight(hinted);
    ShrinkWrappedListView::resizeEvent(event);
}

// ---- ColourTagItemViewDelegate

ColourTagItemViewDelegate::~ColourTagItemViewDelegate() = default;

void ColourTagItemViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QIcon icon = item.icon;
    item.features = QStyleOptionViewItem::HasDecoration;
    item.decorationAlignment = Qt::AlignCenter;
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
    icon.paint(painter, item.rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    if (item.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = item.palette.color(
            QPalette::Normal, (item.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, item.widget);
    }
}

QSize ColourTagItemViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int side = style->pixelMetric(QStyle::PM_LargeIconSize, nullptr, option.widget);
    return {side, side};
}

// ---- ColourTagManagementWidget

ColourTagManagementWidget::ColourTagManagementWidget(BrevixAppEngine* engine)
    : ColourTagManagementWidget(engine->colourTagModel())
{
}

ColourTagManagementWidget::ColourTagManagementWidget(ColourTagModel* model)
    : m_new(new QAction(QCoreApplication::translate("ColourTagManagementWidget", "New"), this))
    , m_delete(new QAction(QCoreApplication::translate("ColourTagManagementWidget", "Delete"), this))
    , m_proxy(new ColourTagSortFilterModel(model, this))
    , m_list(new ShrinkWrappedListView(this))
    , m_picker(new ColourPickerWidget(this))
{
    auto* toolBar = new QToolBar(this);
    toolBar->addWidget(new ActionGroupLabel(
        QCoreApplication::translate("ColourTagManagementWidget", "Group Colours"), toolBar));
    toolBar->addAction(m_new);
    toolBar->addAction(m_delete);

    auto* delegate = new ColourTagItemViewDelegate(m_list);
    m_list->setModel(m_proxy);
    m_list->setItemDelegate(delegate);
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    const QSize item = delegate->sizeHint(option, QModelIndex());
    m_list->setIconSize(item);
    m_list->setGridSize(item);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QMargins margins = m_list->contentsMargins();
    m_list->setMaximumHeight(10 * item.height() + 9 * m_list->spacing() + margins.top() + margins.bottom()
                             + 2 * m_list->frameWidth());

    m_picker->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    auto* row = new QHBoxLayout();
    row->addWidget(m_list, 0);
    row->addWidget(m_picker, 1);
    layout->addLayout(row);
    layout->addStretch();

    setupConnects();
}

ColourTagManagementWidget::~ColourTagManagementWidget()
{
    // A pending edit is committed now, while the widget still exists.
    if (m_editor.isCommitPending())
        m_editor.commit();
    m_editor.setCallback(nullptr);
}

void ColourTagManagementWidget::setupConnects()
{
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ColourTagManagementWidget::refreshPicker);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &ColourTagManagementWidget::refreshPicker);
    connect(m_picker, &ColourPickerWidget::colourChanged, this,
            [this](const RGBData& colour) { onColourChanged(QVariant::fromValue(colour)); });
    connect(m_new, &QAction::triggered, this, [] { pushOrDelete(new AddColourTagCommand()); });
    connect(m_delete, &QAction::triggered, this,
            [this] { pushOrDelete(new DeleteColourTagCommand(selectedColourTagId())); });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int) {
        const QModelIndex index = m_proxy->index(first, 0, parent);
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    });
    m_editor.setCallback([this](const GatedProperty& property, const GatedValue& value, quint32 sequence) {
        commit(property, value, sequence);
    });
}

void ColourTagManagementWidget::selectColourTag(qint32 tagId)
{
    if (tagId == -1) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    const int row = proxyRowForObject(m_proxy, quint32(tagId));
    if (row < 0)
        m_list->selectionModel()->clearSelection();
    else
        m_list->setCurrentIndex(m_proxy->index(row, 0));
}

qint32 ColourTagManagementWidget::selectedColourTagId() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : tagIdOf(selected.first());
}

void ColourTagManagementWidget::refreshPicker()
{
    const qint32 id = selectedColourTagId();
    m_picker->setEnabled(id != -1);
    if (id == -1)
        return;
    const Archive::ConstObjectPtr<ColourTag> tag(Archive::getObject(ColourTagModel::ArrayId, quint32(id)));
    if (!tag)
        return;
    // Showing the tag's colour is not an edit of it.
    const QSignalBlocker block(m_picker);
    m_picker->setColour(RGBData::fromArgb(tag->getColour()));
}

void ColourTagManagementWidget::onColourChanged(const QVariant& colour)
{
    m_editor.setValue(Colour, GatedValue{selectedColourTagId(), colour});
}

void ColourTagManagementWidget::commit(const GatedProperty& property, const GatedValue& value, quint32 sequence)
{
    // The tag may have been deleted, or the project closed, since the edit began: a command over
    // a missing object is never built.
    if (property != Colour || value.colourTagId == -1 || !projectOpen())
        return;
    const RGBData colour = value.value.canConvert<RGBData>() ? value.value.value<RGBData>()
                                                             : RGBData(0, 0, 0, 255, RGBData::NoColour);
    pushOrDelete(new SetPropertyCommand<ColourTag, unsigned int, unsigned int>(
        value.colourTagId, colour.toArgb(), &ColourTag::getColour, &ColourTag::setColour,
        QCoreApplication::translate("ColourTagManagementWidget", "Set Colour Tag Colour"), &colourTagArrayId, 1,
        int(sequence)));
}

// ---- ColourTagPicker

ColourTagPicker::ColourTagPicker(QWidget* parent)
    : QWidget(parent)
{
}

ColourTagPicker::~ColourTagPicker()
{
    if (m_manager)
        Popover::closeFrom(m_manager.get());
}

void ColourTagPicker::setup(BrevixAppEngine* engine)
{
    setup(engine->colourTagModel());
}

void ColourTagPicker::setup(ColourTagModel* model)
{
    auto* combo = new QComboBox(this);
    auto* manage = new QToolButton(this);
    manage->setText(tr("Manage..."));
    manage->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    layout->addWidget(manage);
    setup(combo, manage, model);
}

void ColourTagPicker::setup(QComboBox* combo, QToolButton* manageButton, ColourTagModel* model)
{
    m_model = model;
    m_combo = combo;
    m_manage = manageButton;
    if (!m_proxy) {
        m_proxy = new ColourTagSortFilterModel(model, this);
        m_proxy->setFilterFlag(ColourTagSortFilterModel::ShowNone, true);
    }
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setModel(m_proxy);
    connect(m_combo, &QComboBox::activated, this, [this](int row) {
        emit colourTagChanged(Archive::ObjectId(tagIdOf(m_proxy->index(row, 0))));
    });
    connect(m_manage, &QToolButton::clicked, this, &ColourTagPicker::showManager);
}

void ColourTagPicker::setColourTagId(qint32 tagId)
{
    if (!m_combo)
        return;
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(proxyRowForObject(m_proxy, quint32(tagId)));
}

void ColourTagPicker::setColourTag(qint32 tagId, int state)
{
    if (!m_combo)
        return;
    if (state == 2)
        setColourTagId(tagId);
    else if (state == 0)
        setColourTagId(-1);
    else {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(-1);
    }
}

void ColourTagPicker::showManager()
{
    if (!m_model || !m_manage)
        return;
    if (!m_manager)
        m_manager = std::make_unique<ColourTagManagementWidget>(m_model);
    if (m_manager->isVisible())
        return;
    if (!m_popoverDelegate)
        m_popoverDelegate = std::make_unique<BrevixPopoverWidgetDelegate>();
    m_popoverDelegate->loadImages();
    m_manager->selectColourTag(m_combo ? tagIdOf(m_proxy->index(m_combo->currentIndex(), 0)) : -1);
    Popover::show(m_manager.get(), this, m_manage->geometry(), Qt::BottomEdge, true, m_popoverDelegate.get());
}
