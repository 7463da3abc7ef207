#include "widgets/OutputLiveMaskWidget.h"

#include "appengine/UniverseSortFilterModel.h"
#include "archive/ArchiveAccess.h"
#include "models/ControllerModel.h"
#include "models/DaliModels.h"
#include "models/GroupModel.h"
#include "models/InterfacePickerModels.h"
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "util/names/PatchPointTexts.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int ObjectIdRole = Qt::UserRole + 1;
constexpr quint32 DaliProtocol = 512;

// Keeps the rows whose text contains the search text, ignoring case (a plain substring test: the
// list may hold 10,500 universes).
class SearchFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSearchText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (m_text.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        return index.data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
    }

private:
    QString m_text;
};
} // namespace

OutputLiveMaskProxyModel::OutputLiveMaskProxyModel(QAbstractItemModel* universes, QObject* parent)
    : QIdentityProxyModel(parent), m_groups(new GroupSortFilterModel(this)),
      m_universes(new UniverseSortFilterModel(this)), m_controllers(new ControllerSortFilterModel(this)),
      m_daliInterfaces(new DaliInterfaceSortFilterModel(this))
{
    m_groups->setSourceModel(GroupModel::instance());
    m_groups->setSortRole(Qt::UserRole + 2);
    m_groups->setDynamicSortFilter(true);
    m_groups->sort(0, Qt::AscendingOrder);

    m_universes->setSourceModel(universes);
    m_universes->setExcludedProtocols(DaliProtocol);
    m_universes->setSortRole(Qt::UserRole + 9);
    m_universes->setDynamicSortFilter(true);
    m_universes->sort(0, Qt::AscendingOrder);
    connect(m_universes, &QAbstractItemModel::modelReset, this, &OutputLiveMaskProxyModel::forgetUniverseTexts);
    connect(m_universes, &QAbstractItemModel::layoutChanged, this, &OutputLiveMaskProxyModel::forgetUniverseTexts);
    connect(m_universes, &QAbstractItemModel::dataChanged, this, &OutputLiveMaskProxyModel::forgetUniverseTexts);
    connect(m_universes, &QAbstractItemModel::rowsInserted, this, &OutputLiveMaskProxyModel::forgetUniverseTexts);
    connect(m_universes, &QAbstractItemModel::rowsRemoved, this, &OutputLiveMaskProxyModel::forgetUniverseTexts);

    m_controllers->setSourceModel(ControllerModel::instance());
    m_controllers->setSortRole(Qt::UserRole + 3);
    m_controllers->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_controllers->setDynamicSortFilter(true);
    m_controllers->sort(0, Qt::AscendingOrder);

    m_daliInterfaces->setDynamicSortFilter(true);
    m_daliInterfaces->sort(0, Qt::AscendingOrder);

    connect(&OutputLiveMask::instance(), &OutputLiveMask::maskChanged, this, &OutputLiveMaskProxyModel::maskChanged);
}

void OutputLiveMaskProxyModel::setKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_universeTexts.clear();
    QAbstractItemModel* source = nullptr;
    switch (kind) {
    case OutputLiveMask::GroupMask: source = m_groups; break;
    case OutputLiveMask::LayoutMask: source = LayoutModel::instance(); break;
    case OutputLiveMask::UniverseMask: source = m_universes; break;
    case OutputLiveMask::ControllerMask: source = m_controllers; break;
    case OutputLiveMask::DaliInterfaceMask: source = m_daliInterfaces; break;
    default: break;
    }
    setSourceModel(source);
}

Qt::ItemFlags OutputLiveMaskProxyModel::flags(const QModelIndex& index) const
{
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable;
}

QString OutputLiveMaskProxyModel::universeText(qint32 universeId, const QString& rowText)
{
    const Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, Archive::ObjectId(universeId)));
    if (!universe)
        return rowText;
    const qint32 controller = universe->getControllerId();
    const QString controllerName = controller >= 0 ? controllerDisplayName(quint32(controller), false, 6) : QString();
    return controllerName + u' ' + protocolName(universe->getKey().type) + u' ' + rowText;
}

QVariant OutputLiveMaskProxyModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole) {
        const QVariant id = index.data(ObjectIdRole);
        return OutputLiveMask::instance().isMasked(OutputLiveMask::MaskType(m_kind), id.toInt()) ? Qt::Checked
                                                                                                  : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole && m_kind == OutputLiveMask::UniverseMask) {
        const qint32 id = index.data(ObjectIdRole).toInt();
        auto text = m_universeTexts.constFind(id);
        if (text == m_universeTexts.constEnd())
            text = m_universeTexts.insert(id, universeText(id, QIdentityProxyModel::data(index, role).toString()));
        return *text;
    }
    return QIdentityProxyModel::data(index, role);
}

bool OutputLiveMaskProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return false;
    bool ok = false;
    const qint32 id = index.data(ObjectIdRole).toInt(&ok);
    if (ok) {
        m_updating = true;
        OutputLiveMask::instance().setMasked(OutputLiveMask::MaskType(m_kind), id,
                                             Qt::CheckState(value.toInt()) == Qt::Checked);
        m_updating = false;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

void OutputLiveMaskProxyModel::maskChanged()
{
    if (m_updating || rowCount() == 0)
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
}

OutputLiveMaskWidget::OutputLiveMaskWidget(QAbstractItemModel* universes, QWidget* parent)
    : QWidget(parent), m_kinds(new QComboBox(this)), m_search(new SearchField(this)),
      m_checks(new OutputLiveMaskProxyModel(universes, this)), m_textFilter(new SearchFilter(this)),
      m_list(new ShrinkWrappedListView(this)), m_selectAll(new QCheckBox(tr("Select All"), this)),
      m_inactivePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored), m_activePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred)
{
    m_inactivePolicy.setRetainSizeWhenHidden(true);
    auto* description = new QLabel(tr("Set a filter to only output to specific fixtures."), this);
    description->setWordWrap(true);
    m_kinds->addItem(tr("None"), int(OutputLiveMask::None));
    m_kinds->addItem(tr("By group"), int(OutputLiveMask::GroupMask));
    m_kinds->addItem(tr("By layout"), int(OutputLiveMask::LayoutMask));
    m_kinds->addItem(tr("By universe"), int(OutputLiveMask::UniverseMask));
    m_kinds->addItem(tr("By controller"), int(OutputLiveMask::ControllerMask));

    m_textFilter->setSourceModel(m_checks);
    m_list->setModel(m_textFilter);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setShrinkWrapDirections(Qt::Vertical);
    // Rows of one height: the view lays out and measures long lists from one row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusProxy(m_search);
    m_list->setSizePolicy(m_inactivePolicy);
    m_selectAll->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter"), this));
    filterRow->addWidget(m_kinds);
    filterRow->addStretch();
    layout->addLayout(filterRow);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_selectAll, 0, Qt::AlignLeft);

    OutputLiveMask& mask = OutputLiveMask::instance();
    connect(m_kinds, &QComboBox::activated, this, [this](int index) {
        OutputLiveMask::instance().setMaskType(OutputLiveMask::MaskType(m_kinds->itemData(index).toInt()));
    });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { static_cast<SearchFilter*>(m_textFilter)->setSearchText(text); });
    connect(m_selectAll, &QCheckBox::stateChanged, this, [this](int state) {
        m_selectAll->setTristate(false);
        OutputLiveMask& mask = OutputLiveMask::instance();
        if (state != Qt::Unchecked)
            mask.selectAll(mask.maskType());
        else
            mask.clearAll();
    });
    connect(&mask, &OutputLiveMask::maskTypeChanged, this, [this](OutputLiveMask::MaskType type) { showKind(type); });
    connect(&mask, &OutputLiveMask::maskChanged, this, &OutputLiveMaskWidget::showSelectAllState);
    showKind(OutputLiveMask::None);
}

void OutputLiveMaskWidget::showKind(int kind)
{
    const bool active = kind != OutputLiveMask::None;
    m_search->setEnabled(active);
    m_selectAll->setEnabled(active);
    {
        const QSignalBlocker blocker(m_kinds);
        m_kinds->setCurrentIndex(m_kinds->findData(kind));
    }
    m_checks->setKind(kind);
    m_list->setSizePolicy(active ? m_activePolicy : m_inactivePolicy);
    m_search->setVisible(active);
    m_list->setVisible(active);
    m_selectAll->setVisible(active);
    m_search->clear();
}

void OutputLiveMaskWidget::showSelectAllState()
{
    OutputLiveMask& mask = OutputLiveMask::instance();
    const int state = mask.checkState(mask.maskType());
    const QSignalBlocker blocker(m_selectAll);
    if (state == 1) {
        m_selectAll->setTristate(true);
        m_selectAll->setCheckState(Qt::PartiallyChecked);
    } else {
        m_selectAll->setCheckState(state == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

void OutputLiveMaskWidget::refreshDaliFilter(bool present)
{
    const int entry = m_kinds->findData(int(OutputLiveMask::DaliInterfaceMask));
    if (present && entry < 0) {
        m_kinds->addItem(tr("By DALI interface"), int(OutputLiveMask::DaliInterfaceMask));
    } else if (!present && entry >= 0) {
        if (m_kinds->currentIndex() == entry)
            OutputLiveMask::instance().setMaskType(OutputLiveMask::None);
        m_kinds->removeItem(entry);
    }
}

void OutputLiveMaskWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_search->setFocus(Qt::OtherFocusReason);
}
