#pragma once
// The project's KiNET power supplies (array 21) as a list model of four columns ("Number",
// "Type", "Name", "IP Address"), with each supply's universe set: bit n is set when a universe
// with user number n is patched to one of the supply's ports. The patch views filter supplies by
// universe through a row's set under UniverseSetRole. Sets start at 40 bits and grow with the
// numbers they hold, up to 65,536 bits: a universe numbered beyond that is not in any set.

#include "appengine/BitVector.h"
#include "object_models/ArchiveObjectModel.h"

#include <map>

using UniverseSet = bitvector;

class KinetPowerSupplyMapperInterface {
public:
    virtual ~KinetPowerSupplyMapperInterface() = default;
    // The row of the supply (column 0); invalid when it has none.
    virtual QModelIndex indexForPowerSupply(quint32 supplyId) const = 0;
};

class KinetPowerSupplyModel : public ArchiveObjectModel, public KinetPowerSupplyMapperInterface {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 2;          // 258
    static constexpr int UniverseSetRole = Qt::UserRole + 3; // 259
    static constexpr int ColumnCount = 4;
    static constexpr std::size_t InitialUniverseBits = 40;
    static constexpr std::size_t MaxUniverseBits = 65536;

    explicit KinetPowerSupplyModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The edit role only: hands the value to the column's hook. The hooks of this class refuse,
    // so the model never changes data itself; editing proxies make edits through undo commands.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QModelIndex indexForPowerSupply(quint32 supplyId) const override;

    // The universe set of the supply, null when it has no row.
    const UniverseSet* universesOfSupply(quint32 supplyId) const;

    // Fills the rows and controller sets from the current project (rows already there stay).
    void activateProject();
    // Empties the rows.
    void deactivateProject();
    // Follows added, removed and edited supplies.
    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Follows KiNET universes patched to a supply, unpatched, moved between ports or supplies and
    // renumbered.
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);

protected:
    virtual bool setAddress(const QModelIndex& index, uint address);
    virtual bool setName(const QModelIndex& index, const QString& name);
    virtual bool setType(const QModelIndex& index, const QString& type);
    virtual bool setNumber(const QModelIndex& index, uint number);

private:
    // Builds the set again; true when it changed.
    bool refreshSupplyUniverses(quint32 supplyId);

    std::map<quint32, UniverseSet> m_supplyUniverses;
};

