#pragma once
// The KiNET power supplies found on the network: one row per supply with its address, serial
// number, its type in the power-supply library (-1 when unknown) and whether the open project
// uses its serial number. Discovery adds rows; a project close clears the project marks.

#include "nimbet_core/ModelHelper.h"

#include <QtCore/QAbstractListModel>

#include <vector>

class KinetPowerSupplyLibrary;

class DiscoveredKinetPowerSupplies : public QAbstractListModel, public ModelHelper {
    Q_OBJECT
public:
    static constexpr int UsedByProjectRole = Qt::UserRole + 1;

    struct Supply {
        quint32 address = 0;
        quint32 serial = 0;
        quint16 typeSerial = 0;
        bool usedByProject = false;
    };

    explicit DiscoveredKinetPowerSupplies(KinetPowerSupplyLibrary* library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    KinetPowerSupplyLibrary* library() const { return m_library; }
    const std::vector<Supply>& supplies() const { return m_supplies; }
    // A supply found by discovery (replaces the row of the same address).
    void addSupply(const Supply& supply);
    void setUsedByProject(int row, bool used);
    // Clears every project mark and reports the rows whose mark changed, one dataChanged per run
    // of rows.
    void deactivateProject();

protected:
    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight, {});
    }

private:
    KinetPowerSupplyLibrary* m_library;
    std::vector<Supply> m_supplies;
};
