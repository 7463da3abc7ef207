#include "widgets/ObjectManagementWidget.h"

#include "widgets/BrevixTabBarModel.h"
#include "widgets/ToolBarActions.h"

#include "nimbet_widgets/ToolTips.h"
#include "nimbet_widgets/containers/SmoothResizingContainer.h"
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "object_models/ArchiveObjectModel.h"
#include "painting/DpiScaled.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MarkerSize = 8;

QIcon markerIcon(qreal diameter, qreal offset, const QColor& colour)
{
    QPixmap pixmap(MarkerSize, MarkerSize);
    pixmap.fill(Qt::transparent);
    if (diameter > 0) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(offset, offset, diameter, diameter));
    }
    return QIcon(pixmap);
}

} // namespace

// ---- ObjectManagementProxyModel

ObjectManagementProxyModel::ObjectManagementProxyModel(QObject* parent)
    : QIdentityProxyModel(parent)
    , m_closed(markerIcon(0, 0, Qt::transparent))
    , m_open(markerIcon(4, 2, QColor(0x80, 0x80, 0x80)))
{
    rebuildCurrentMarker();
}

void ObjectManagementProxyModel::rebuildCurrentMarker()
{
    m_current = markerIcon(6, 1, QApplication::palette().color(QPalette::Link));
}

void ObjectManagementProxyModel::setTabModel(ArchiveTabBarModel* model)
{
    if (m_tabModel)
        disconnect(m_tabModel, nullptr, this, nullptr);
    m_tabModel = model;
    if (m_tabModel) {
        connect(m_tabModel, &BrevixTabBarModel::tabCountChanged, this, &ObjectManagementProxyModel::invalidate);
        // The current marker moves with the current tab.
        connect(m_tabModel, &BrevixTabBarModel::currentChanged, this, &ObjectManagementProxyModel::invalidate);
    }
    invalidate();
}

void ObjectManagementProxyModel::invalidate()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

QVariant ObjectManagementProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DecorationRole || !m_tabModel)
        return QIdentityProxyModel::data(index, role);
    const quint32 object = QIdentityProxyModel::data(index, ArchiveObjectModel::ObjectIdRole).toUInt();
    const int tab = m_tabModel->findData(QVariant::fromValue(object));
    if (tab < 0)
        return m_closed;
    return tab == m_tabModel->currentIndex() ? m_current : m_open;
}

// ---- ObjectManagementWidget

ObjectManagementWidget::ObjectManagementWidget(quint32 capacity, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_selected(capacity)
{
    // Tool bar: title, Open, separator, Delete, Duplicate.
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_title = new ActionGroupLabel(QString(), m_toolBar);
    m_toolBar->addWidget(m_title);
    m_open = m_toolBar->addAction(QString());
    m_open->setEnabled(false);
    m_open->setVisible(false);
    m_toolBar->addSeparator();
    m_delete = m_toolBar->addAction(QString());
    m_delete->setEnabled(false);
    m_duplicate = m_toolBar->addAction(QString());
    m_duplicate->setEnabled(false);
    m_toolBarLayout = new QVBoxLayout();
    m_toolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolBarLayout->addWidget(m_toolBar);

    m_search = new SearchField();
    m_list = new ShrinkWrappedListView();
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_list->setIconSize(QSize(int(dpiScaled(32)), int(dpiScaled(32))));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFocusProxy(m_search);

    m_proxy = new ObjectManagementProxyModel(this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_proxy);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterKeyColumn(0);
    m_filter->setFilterRole(Qt::DisplayRole);
    m_list->setModel(m_filter);

    m_listPanel = new QWidget();
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_searchRow = new QHBoxLayout();
    m_searchRow->addWidget(m_search);
    listLayout->addLayout(m_searchRow);
    listLayout->addWidget(m_list);

    m_separator = new QFrame();
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Plain);
    m_separator->setLineWidth(1);

    m_stack = new QStackedWidget();
    for (QLabel** label : {&m_noSelectionLabel, &m_multipleLabel}) {
        *label = new QLabel();
        (*label)->setAlignment(Qt::AlignCenter);
        QPalette p = (*label)->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Mid));
        (*label)->setPalette(p);
        m_stack->addWidget(*label);
    }

    m_infoPanel = new QWidget();
    auto* infoLayout = new QHBoxLayout(m_infoPanel);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(m_separator);
    infoLayout->addWidget(m_stack);
    m_infoPanel->hide();

    m_inner = new QWidget();
    auto* innerLayout = new QHBoxLayout(m_inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(m_listPanel);
    innerLayout->addWidget(m_infoPanel);
    m_container = new SmoothResizingContainer();
    m_container->setWidget(m_inner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_toolBarLayout);
    layout->addWidget(m_container);

    m_applyTimer = new QTimer(this);
    m_applyTimer->setSingleShot(true);
    m_applyTimer->setInterval(0);
    connect(m_applyTimer, &QTimer::timeout, this, &ObjectManagementWidget::applyNow);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ObjectManagementWidget::onSelectionChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { activateIndex(index); });
    connect(m_open, &QAction::triggered, this, &ObjectManagementWidget::openSelected);
    connect(m_delete, &QAction::triggered, this, &ObjectManagementWidget::deleteSelected);
    connect(m_duplicate, &QAction::triggered, this, [this] { duplicateObjects(m_selected); });
    connect(m_search, &QLineEdit::textChanged, this, &ObjectManagementWidget::onSearchTextChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &ObjectManagementWidget::openSelected);
    connect(m_search, &SearchField::upPressed, this, &ObjectManagementWidget::onUpPressed);
    connect(m_search, &SearchField::downPressed, this, &ObjectManagementWidget::onDownPressed);

    m_proxy->rebuildCurrentMarker();
    updateSeparatorColour();
}

ObjectManagementWidget::~ObjectManagementWidget()
{
    for (const QMetaObject::Connection& c : m_sourceConnections)
        disconnect(c);
    disconnect(m_tabConnection);
}

QListView* ObjectManagementWidget::listView() const { return m_list; }

QAbstractItemModel* ObjectManagementWidget::model() const { return m_proxy->sourceModel(); }

ArchiveTabBarModel* ObjectManagementWidget::tabModel() const { return m_tabModel; }

void ObjectManagementWidget::retranslate()
{
    m_title->setText(title());
    m_open->setText(tr("Open"));
    m_delete->setText(tr("Delete"));
    m_duplicate->setText(tr("Duplicate"));
    m_duplicate->setToolTip(QString());
    setToolTipWithShortcut(m_duplicate, QKeySequence(Qt::CTRL | Qt::Key_D), QString());
    m_noSelectionLabel->setText(m_noSelectionText.isEmpty() ? tr("No selection") : m_noSelectionText);
    m_multipleLabel->setText(m_multipleText.isEmpty() ? tr("Multiple selected") : m_multipleText);
}

void ObjectManagementWidget::setModel(QAbstractItemModel* model)
{
    retranslate();
    if (model == m_proxy->sourceModel())
        return;
    for (const QMetaObject::Connection& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_proxy->setSourceModel(model);
    m_source = model;
    if (model) {
        // Connected after the proxies (which set their source first), so a resync sees the rows
        // as the list already shows them.
        m_sourceConnections.push_back(connect(model, &QAbstractItemModel::rowsMoved, this, &ObjectManagementWidget::resync));
        m_sourceConnections.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, &ObjectManagementWidget::resync));
        m_sourceConnections.push_back(connect(model, &QAbstractItemModel::dataChanged, this, &ObjectManagementWidget::resync));
        // A reset drops the list's selection without a word; it is resynced like a removal, so
        // that objects no longer listed leave the selected set.
        m_sourceConnections.push_back(connect(model, &QAbstractItemModel::modelReset, this, &ObjectManagementWidget::resync));
    }
}

void ObjectManagementWidget::setTabModel(ArchiveTabBarModel* model)
{
    if (model == m_tabModel)
        return;
    disconnect(m_tabConnection);
    m_tabModel = model;
    m_proxy->setTabModel(model);
    m_open->setVisible(model != nullptr);
    if (model) {
        selectCurrentTabObject(model->currentIndex());
        m_tabConnection = connect(model, &BrevixTabBarModel::currentChanged, this, &ObjectManagementWidget::selectCurrentTabObject);
    }
}

void ObjectManagementWidget::setPropertiesWidget(QWidget* widget, const QString& noSelectionText, const QString& multipleText)
{
    if (widget == m_propertiesWidget)
        return;
    if (m_propertiesWidget)
        m_stack->removeWidget(m_propertiesWidget);
    m_noSelectionText = noSelectionText;
    m_multipleText = multipleText;
    m_noSelectionLabel->setText(noSelectionText.isEmpty() ? tr("No selection") : noSelectionText);
    m_multipleLabel->setText(multipleText.isEmpty() ? tr("Multiple selected") : multipleText);
    m_panelShowsMultiple = multipleText.isEmpty();
    m_propertiesWidget = widget;
    if (widget) {
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        m_stack->addWidget(widget);
        updatePropertiesPanel();
    }
    m_infoPanel->setVisible(widget != nullptr);
}

void ObjectManagementWidget::insertToolAction(QAction* action)
{
    m_toolBar->insertAction(m_delete, action);
    QWidget* open = m_toolBar->widgetForAction(m_open);
    QWidget* inserted = m_toolBar->widgetForAction(action);
    QWidget* remove = m_toolBar->widgetForAction(m_delete);
    if (!open || !inserted || !remove)
        return;
    for (QWidget* button : {open, inserted, remove})
        button->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(open, inserted);
    setTabOrder(inserted, remove);
}

void ObjectManagementWidget::setActionFlags(quint32 mask, bool on)
{
    const quint32 before = m_actionFlags;
    m_actionFlags = on ? (m_actionFlags | mask) : (m_actionFlags & ~mask);
    if ((before ^ m_actionFlags) & DuplicateOffered)
        m_duplicate->setVisible((m_actionFlags & DuplicateOffered) != 0);
}

void ObjectManagementWidget::clearSelection()
{
    if (m_selected.none())
        return;
    m_selected.reset();
    m_order.clear();
    applyNow();
}

void ObjectManagementWidget::selectObject(quint32 object)
{
    const QModelIndex index = modelIndexForObject(m_filter, object);
    if (index.isValid())
        selectIndex(index);
}

void ObjectManagementWidget::selectIndex(const QModelIndex& listIndex)
{
    m_list->selectionModel()->setCurrentIndex(listIndex, QItemSelectionModel::ClearAndSelect);
}

QModelIndexList ObjectManagementWidget::selectedSourceIndexes() const
{
    QModelIndexList out;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) {
        const QModelIndex source = m_proxy->mapToSource(m_filter->mapToSource(index));
        if (source.isValid())
            out.push_back(source);
    }
    return out;
}

QModelIndex ObjectManagementWidget::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return m_filter->mapFromSource(m_proxy->mapFromSource(sourceIndex));
}

void ObjectManagementWidget::editCurrent()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        m_list->edit(selected.first());
}

void ObjectManagementWidget::setViewMode(QListView::ViewMode mode)
{
    m_list->setViewMode(mode);
    if (mode == QListView::ListMode) {
        m_list->setGridSize(QSize());
        m_list->setWrapping(false);
        m_list->setFlow(QListView::TopToBottom);
    } else {
        m_list->setGridSize(QSize(int(dpiScaled(70)), int(dpiScaled(50))));
        m_list->setWrapping(true);
        m_list->setFlow(QListView::LeftToRight);
    }
    m_list->updateGeometry();
}

void ObjectManagementWidget::setEditTriggers(QAbstractItemView::EditTriggers triggers) { m_list->setEditTriggers(triggers); }

void ObjectManagementWidget::setListFont(const QFont& font) { m_list->setFont(font); }

void ObjectManagementWidget::addListAction(QAction* action) { m_list->addAction(action); }

void ObjectManagementWidget::bindDeleteShortcut()
{
    m_delete->setShortcut(QKeySequence::Delete);
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_list->addAction(m_delete);
}

void ObjectManagementWidget::setSearchFocusProxyDisabled(bool disabled) { m_list->setFocusProxy(disabled ? nullptr : m_search); }

void ObjectManagementWidget::addWidgetBelowToolBar(QWidget* widget) { m_toolBarLayout->addWidget(widget); }

void ObjectManagementWidget::addWidgetBesideSearch(QWidget* widget) { m_searchRow->addWidget(widget); }

void ObjectManagementWidget::selectCurrentTabObject(int tabIndex)
{
    if (!m_tabModel)
        return;
    const QVariant data = m_tabModel->tabData(tabIndex);
    bool ok = false;
    const uint object = data.isValid() ? data.toUInt(&ok) : 0;
    if (ok)
        selectObject(object);
}

void ObjectManagementWidget::scheduleApply()
{
    if (!m_applyTimer->isActive())
        m_applyTimer->start();
}

void ObjectManagementWidget::applyPendingSelection()
{
    if (m_applyTimer->isActive())
        applyNow();
}

void ObjectManagementWidget::updatePropertiesPanel()
{
    if (!m_propertiesWidget)
        return;
    const std::size_t count = m_selected.count();
    if (count == 0)
        m_stack->setCurrentWidget(m_noSelectionLabel);
    else if (m_panelShowsMultiple || count == 1)
        m_stack->setCurrentWidget(m_propertiesWidget);
    else
        m_stack->setCurrentWidget(m_multipleLabel);
}

void ObjectManagementWidget::updateActions()
{
    const int n = int(m_list->selectionModel()->selectedIndexes().size());
    m_delete->setEnabled(n > 0 && canDelete());
    m_duplicate->setEnabled(canDuplicate() && (n == 1 || (n > 1 && canDuplicateMultiple())));
    m_open->setEnabled(n > 0);
}

quint32 ObjectManagementWidget::objectIndex(const QModelIndex&) const { return NoObject; }

void ObjectManagementWidget::applySelection(const ObjectSet&) {}

quint32 ObjectManagementWidget::listedObject(const QModelIndex& index) const
{
    const quint32 object = objectIndex(index);
    return object < m_selected.size() ? object : NoObject;
}

void ObjectManagementWidget::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_resyncing)
        return;
    bool changed = false;
    ObjectSet removed(m_selected.size());
    for (const QModelIndex& index : deselected.indexes()) {
        const quint32 object = listedObject(index);
        if (object == NoObject) {
            if (objectIndex(index) == NoObject && rowAffectsSelection(index))
                changed = true;
            continue;
        }
        if (m_selected.test(object)) {
            m_selected.reset(object);
            removed.set(object);
            changed = true;
        }
    }
    if (removed.any())
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](quint32 o) { return removed.test(o); }),
                      m_order.end());
    QModelIndexList added = selected.indexes();
    std::sort(added.begin(), added.end());
    for (const QModelIndex& index : added) {
        const quint32 object = listedObject(index);
        if (object == NoObject) {
            if (objectIndex(index) == NoObject && rowAffectsSelection(index))
                changed = true;
            continue;
        }
        if (!m_selected.test(object)) {
            m_selected.set(object);
            m_order.push_back(object);
            changed = true;
        }
    }
    if (changed)
        scheduleApply();
}

void ObjectManagementWidget::applyNow()
{
    m_applyTimer->stop();
    applySelection(m_selected);
    updatePropertiesPanel();
    updateActions();
}

void ObjectManagementWidget::resync()
{
    m_resyncing = true;
    ObjectSet remembered(m_selected.size());
    remembered.swap(m_selected);
    QItemSelection rows;
    const int count = m_filter->rowCount();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_filter->index(row, 0);
        const quint32 object = listedObject(index);
        if (object != NoObject && remembered.test(object)) {
            rows.select(index, index);
            m_selected.set(object);
            remembered.reset(object);
        }
    }
    if (remembered.any())
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](quint32 o) { return remembered.test(o); }),
                      m_order.end());
    m_list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    scheduleApply();
    m_resyncing = false;
}

void ObjectManagementWidget::openSelected()
{
    if (!m_tabModel || m_order.empty())
        return;
    Popover::closeFrom(this);
    const std::vector<quint32> order = m_order;
    const bool hadTabs = m_tabModel->count() > 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Popovers closing or the tab model going away must not leave a dangling model.
        if (!m_tabModel)
            return;
        if (i == 0 && hadTabs)
            m_tabModel->setCurrentObject(order[i]);
        else
            m_tabModel->addObject(order[i]);
    }
}

void ObjectManagementWidget::deleteSelected()
{
    const int scroll = m_list->verticalScrollBar()->value();
    deleteObjects(m_selected);
    m_list->verticalScrollBar()->setValue(scroll);
}

void ObjectManagementWidget::makeCurrentAndSelected(int row)
{
    m_list->selectionModel()->setCurrentIndex(m_filter->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void ObjectManagementWidget::onSearchTextChanged(const QString& text)
{
    m_filter->setFilterFixedString(text);
    if (m_filter->rowCount() == 1)
        makeCurrentAndSelected(0);
}

void ObjectManagementWidget::onUpPressed()
{
    const int rows = m_filter->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid())
        makeCurrentAndSelected(rows - 1);
    else if (current.row() > 0)
        makeCurrentAndSelected(current.row() - 1);
}

void ObjectManagementWidget::onDownPressed()
{
    const int rows = m_filter->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid())
        makeCurrentAndSelected(0);
    else if (current.row() < rows - 1)
        makeCurrentAndSelected(current.row() + 1);
}

void ObjectManagementWidget::updateSeparatorColour()
{
    QPalette p = m_separator->palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::AlternateBase));
    m_separator->setPalette(p);
}

bool ObjectManagementWidget::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateSeparatorColour();
        return true;
    }
    if (event->type() == QEvent::StyleChange) {
        m_proxy->rebuildCurrentMarker();
        m_proxy->invalidate();
        return true;
    }
    return TranslatableWidget<QWidget>::event(event);
}

void ObjectManagementWidget::showEvent(QShowEvent* event)
{
    TranslatableWidget<QWidget>::showEvent(event);
    if (m_tabModel)
        selectCurrentTabObject(m_tabModel->currentIndex());
    updateActions();
    m_search->setFocus(Qt::OtherFocusReason);
}
