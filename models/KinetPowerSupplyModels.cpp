#include "models/KinetPowerSupplyModels.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/GenericCommands.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/SetKinetPowerSupplyAddressCommand.h"
#include "commands/KinetPowerSupplyCommands.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace {

quint32 powerSupplyIdOfIndex(const QModelIndex& index)
{
    bool ok = false;
    const quint32 id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    return ok ? id : 0;
}

quint32 supplyArrayId()
{
    return KinetPowerSupply::ArrayId;
}

ArchiveCommand* nameCommand(quint32 supplyId, const QString& name)
{
    return new SetPropertyCommand<KinetPowerSupply, QString, const QString&>(
        supplyId, name, &KinetPowerSupply::getUserName, &KinetPowerSupply::setUserName,
        QCoreApplication::translate("QIdentityProxyModel", "Set Power Supply Name"), &supplyArrayId, false, -1);
}

} // namespace

BrevixKinetPowerSupplyModel::BrevixKinetPowerSupplyModel(const KinetPowerSupplyLibrary* library)
    : m_library(library)
    , m_list(new KinetPowerSupplyModel())
{
    QIdentityProxyModel::setSourceModel(m_list);
}

BrevixKinetPowerSupplyModel::~BrevixKinetPowerSupplyModel()
{
    QIdentityProxyModel::setSourceModel(nullptr);
    delete m_list;
}

void BrevixKinetPowerSupplyModel::setSourceModel(QAbstractItemModel*)
{
}

bool BrevixKinetPowerSupplyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const quint32 id = powerSupplyIdOfIndex(index);
    std::unique_ptr<ArchiveCommand> command;
    switch (index.column()) {
    case 0:
        command = std::make_unique<SetKinetPowerSupplyNumberCommand>(id, value.toUInt());
        break;
    case 1: {
        const QString text = value.toString();
        const QModelIndex found = m_library ? m_library->indexOf(text) : QModelIndex();
        if (!found.isValid())
            return false;
        KinetPowerSupplyType type;
        type.name = text; // as typed, not as the library spells it
        type.portCount = found.data(KinetPowerSupplyLibrary::PortCountRole).toUInt();
        type.typeByte = quint8(found.data(KinetPowerSupplyLibrary::ProtocolVersionRole).toUInt());
        type.flag = found.data(KinetPowerSupplyLibrary::ChromasicRole).toBool();
        command = std::make_unique<SetKinetPowerSupplyTypeCommand>(id, type);
        break;
    }
    case 2:
        command.reset(nameCommand(id, value.toString()));
        break;
    case 3:
        command = std::make_unique<SetKinetPowerSupplyAddressCommand>(id, value.toUInt());
        break;
    default:
        return false;
    }
    // Prepared, then pushed (the push runs the edit), or deleted when refused. An edit that
    // fails on the stack reports false rather than the prepared true.
    return UndoController::instance().push(command.release());
}

QModelIndex BrevixKinetPowerSupplyModel::indexForPowerSupply(quint32 supplyId) const
{
    return mapFromSource(m_list->indexForPowerSupply(supplyId));
}

void BrevixKinetPowerSupplyModel::activateProject()
{
    m_list->activateProject();
}

void BrevixKinetPowerSupplyModel::deactivateProject()
{
    m_list->deactivateProject();
}

void BrevixKinetPowerSupplyModel::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_list->onKinetPowerSupplyArrayChanged(signal);
}

void BrevixKinetPowerSupplyModel::onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_list->onUniverseArrayChanged(signal);
}

void KinetPowerSupplySortFilterModel::setUniverseNumber(int number)
{
    if (number == m_universe)
        return;
    m_universe = number;
    invalidateFilter();
}

int KinetPowerSupplySortFilterModel::rowForPowerSupply(quint32 supplyId) const
{
    const auto* mapper = dynamic_cast<const KinetPowerSupplyMapperInterface*>(sourceModel());
    if (!mapper)
        return -1;
    const QModelIndex index = mapFromSource(mapper->indexForPowerSupply(supplyId));
    return index.isValid() ? index.row() : -1;
}

bool KinetPowerSupplySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_universe == -1)
        return true;
    if (m_universe < 0)
        return false;
    const auto bit = std::size_t(m_universe);
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    // Over the supply table the set is read in place; any other source answers role 259.
    if (const auto* table = dynamic_cast<const BrevixKinetPowerSupplyModel*>(sourceModel())) {
        const UniverseSet* set = table->supplyList()->universesOfSupply(powerSupplyIdOfIndex(row));
        return set && bit < set->size() && set->test(bit);
    }
    const QVariant value = row.data(KinetPowerSupplyModel::UniverseSetRole);
    const UniverseSet set = value.canConvert<UniverseSet>() ? value.value<UniverseSet>() : UniverseSet();
    return bit < set.size() && set.test(bit);
}

KinetPowerSupplySelectionModel::KinetPowerSupplySelectionModel(QAbstractItemModel* model,
                                                               BrevixSelectionManager& manager, QObject* parent)
    : ArchiveObjectSelectionModel(model, manager, KinetPowerSupply::ArrayId, SupplyCapacity, parent)
    , m_supplies(manager)
{
    connect(this, &QItemSelectionModel::modelChanged, this, &KinetPowerSupplySelectionModel::watchModel);
    watchModel(model);
}

void KinetPowerSupplySelectionModel::watchModel(QAbstractItemModel* model)
{
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = model;
    if (model)
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &KinetPowerSupplySelectionModel::deselectRows);
}

void KinetPowerSupplySelectionModel::deselectRows(const QModelIndex& parent, int first, int last)
{
    if (!m_watched)
        return;
    for (int row = first; row <= last; ++row)
        selectIndex(m_watched->index(row, 0, parent), SelectionManager::Deselect);
}

void KinetPowerSupplySelectionModel::selectIndex(const QModelIndex& index, SelectionManager::Flags flags)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    m_supplies.selectKinetPowerSupply(powerSupplyIdOfIndex(index), flags);
}

void KinetPowerSupplySelectionModel::applyPending(const SelectionManager::Flags& flags)
{
    m_supplies.selectKinetPowerSupplies(pending(), flags);
}
