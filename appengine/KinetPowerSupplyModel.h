#pragma once
// The project's KiNET power supplies (array 21) as a list model of four columns ("Number",
// "Type", "Name", "IP Address"), with each supply's controller set: the controllers that output
// a universe patched to one of the supply's ports (bit n for controller id n). The patch views
// read a row's set under ControllerSetRole; a supply none of whose ports carries a universe has
// no set and answers that role with no value.

#include "appengine/BitVector.h"
#include "object_models/ArchiveObjectModel.h"

#include <map>

using ControllerSet = bitvector;

class KinetPowerSupplyMapperInterface {
public:
    virtual ~KinetPowerSupplyMapperInterface() = default;
    // The row of the supply (column 0); invalid when it has none.
    virtual QModelIndex indexOfObject(quint32 supplyId) const = 0;
    // The controller set of the supply, null when it has none.
    virtual const ControllerSet* controllersOfSupply(quint32 supplyId) const = 0;
};

class KinetPowerSupplyModel : public ArchiveObjectModel, public KinetPowerSupplyMapperInterface {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 2;          // 258
    static constexpr int ControllerSetRole = Qt::UserRole + 3; // 259
    static constexpr int ColumnCount = 4;
    static constexpr std::size_t ControllerBits = 40;

    explicit KinetPowerSupplyModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The edit role only: hands the value to the column's hook. The hooks of this class refuse,
    // so the model never changes data itself; editing proxies make edits through undo commands.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QModelIndex indexOfObject(quint32 supplyId) const override;

    const ControllerSet* controllersOfSupply(quint32 supplyId) const override;
    const std::map<quint32, ControllerSet>& supplyControllers() const { return m_supplyControllers; }

    // Fills the rows and controller sets from the current project (rows already there stay).
    void activateProject();
    // Empties the rows.
    void deactivateProject();
    // Follows added, removed and edited supplies.
    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Follows KiNET universes that move to another controller.
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);

protected:
    virtual bool setAddress(const QModelIndex& index, uint address);
    virtual bool setName(const QModelIndex& index, const QString& name);
    virtual bool setType(const QModelIndex& index, const QString& type);
    virtual bool setNumber(const QModelIndex& index, uint number);

private:
    void refreshSupplyControllers(quint32 supplyId);

    std::map<quint32, ControllerSet> m_supplyControllers;
};

