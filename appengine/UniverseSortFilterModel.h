#pragma once
// The universes the patch views may show, filtered and sorted over the universe list model
// (roles 257 universe id, 260 controller id, 261 protocol type, 263 Art-Net sub-net index,
// 264 power-supply or node id, 265 sort key). Filters: a controller (-1 any), a protocol mask
// (0 any), protocols never accepted, Art-Net sub-nets, KiNET power supplies and FOV nodes (a set
// of size zero or without a set bit restricts nothing), and "show all", which lets the KiNET and
// FOV universes of other controllers through. Each setter re-filters only when its value changes.

#include "appengine/BitVector.h"

#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

class Universe;
class UniverseModel;

class UniverseSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum SourceRole {
        UniverseIdRole = Qt::UserRole + 1,     // 257
        ControllerIdRole = Qt::UserRole + 4,   // 260
        ProtocolRole = Qt::UserRole + 5,       // 261
        SubNetIndexRole = Qt::UserRole + 7,    // 263
        SupplyOrNodeRole = Qt::UserRole + 8,   // 264
        SortKeyRole = Qt::UserRole + 9,        // 265
    };

    explicit UniverseSortFilterModel(QObject* parent = nullptr);

    qint32 controller() const { return m_controller; }
    quint32 protocolFilter() const { return m_protocols; }
    quint32 excludedProtocols() const { return m_excluded; }
    const bitvector& artNetSubNetFilter() const { return m_subNets; }
    bool showAll() const { return m_showAll; }

    void setController(qint32 controller);
    void setProtocolFilter(quint32 mask);
    void setExcludedProtocols(quint32 mask);
    void setArtNetSubNetFilter(const bitvector& subNets);
    void setKinetPowerSupplyFilter(const bitvector& supplies);
    void setRemoteDeviceFilter(const bitvector& nodes);
    void setShowAll(bool showAll);

    void setSourceModel(QAbstractItemModel* sourceModel) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // What the filter reads of a row.
    struct RowValues {
        quint32 universeId = 0;
        quint32 protocol = 0;
        qint32 controller = 0;
        quint32 subNet = 0;
        quint32 node = 0;
        const Universe* universe = nullptr; // when the source is a universe model
    };
    RowValues rowValues(int sourceRow, const QModelIndex& sourceParent) const;
    bool passesPortCheck(const RowValues& row) const;

    // The source when it is the universe list model: its rows are read directly.
    QPointer<UniverseModel> m_universes;
    qint32 m_controller = -1;
    quint32 m_protocols = 0;
    quint32 m_excluded = 0;
    bitvector m_subNets;
    bitvector m_supplies;
    bitvector m_nodes;
    bool m_showAll = true;
};
