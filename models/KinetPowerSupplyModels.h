#pragma once
// The patch view's KiNET power supplies: the editable table in front of the supply list (every
// edit becomes an undo command on the application's stack; the table never writes the archive),
// the filter that keeps the supplies carrying one universe, and the selection bridge that keeps
// a view's selection of supplies and the project's in step.

#include "appengine/KinetPowerSupplyModel.h"

#include "object_models/ArchiveObjectSelectionModel.h"

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

class BrevixSelectionManager;
class KinetPowerSupplyLibrary;

class BrevixKinetPowerSupplyModel : public QIdentityProxyModel, public KinetPowerSupplyMapperInterface {
    Q_OBJECT
public:
    // The library that type names are looked up in; not owned.
    explicit BrevixKinetPowerSupplyModel(const KinetPowerSupplyLibrary* library);
    ~BrevixKinetPowerSupplyModel() override;

    // The list stays the source whatever is passed.
    void setSourceModel(QAbstractItemModel* model) override;
    // Columns 0 number, 1 type, 2 name, 3 address: pushes the matching command; the result of
    // its prepare, false when nothing was pushed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QModelIndex indexForPowerSupply(quint32 supplyId) const override;

    KinetPowerSupplyModel* supplyList() const { return m_list; }

    void activateProject();
    void deactivateProject();
    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    const KinetPowerSupplyLibrary* m_library;
    KinetPowerSupplyModel* m_list;
};

// The supplies with a universe of one user number on a port (-1: every supply).
class KinetPowerSupplySortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setUniverseNumber(int number);
    int universeNumber() const { return m_universe; }
    // The supply's row here; -1 when it has none, is filtered out or the source cannot tell.
    int rowForPowerSupply(quint32 supplyId) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_universe = -1;
};

// Supplies selected in a view are selected in the project (kind 21) and the other way round;
// rows about to be removed from the watched model are deselected first. Ids past the 10,500
// supplies a project can hold take no part in the batches.
class KinetPowerSupplySelectionModel : public ArchiveObjectSelectionModel {
    Q_OBJECT
public:
    static constexpr std::size_t SupplyCapacity = 10500;

    KinetPowerSupplySelectionModel(QAbstractItemModel* model, BrevixSelectionManager& manager, QObject* parent = nullptr);

    void watchModel(QAbstractItemModel* model);
    void deselectRows(const QModelIndex& parent, int first, int last);

protected:
    void selectIndex(const QModelIndex& index, SelectionManager::Flags flags) override;
    void applyPending(const SelectionManager::Flags& flags) override;

private:
    BrevixSelectionManager& m_supplies;
    QPointer<QAbstractItemModel> m_watched;
};
