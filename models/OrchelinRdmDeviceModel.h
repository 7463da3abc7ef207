#pragma once
// The RDM discovery table of one universe as the discovery view shows it: the identify state as
// an icon in the first column, rows dragged (by any other cell) onto the patch sheets and the
// plan as the fixtures to create or patch, and a chosen type offered to the like devices.

#include "output/RdmDeviceModel.h"

#include <QtCore/QMimeData>
#include <QtGui/QPixmap>

#include <memory>
#include <vector>

// The in-process drag of discovered devices; drop targets know it by its type. It carries
// copies of what it needs, so it stays valid when the table changes during the drag.
class RdmDeviceMimeData : public QMimeData {
    Q_OBJECT
public:
    RdmDeviceMimeData(qint32 universeId, std::vector<RdmDeviceModel::PatchEntry> devices,
                      std::shared_ptr<RdmUniverseCommsInterface> comms);
    qint32 universeId() const { return m_universeId; }
    // The fixtures to create or patch, one entry per patchable dragged device.
    const std::vector<RdmDeviceModel::PatchEntry>& devices() const { return m_devices; }
    const std::shared_ptr<RdmUniverseCommsInterface>& comms() const { return m_comms; }

private:
    qint32 m_universeId;
    std::vector<RdmDeviceModel::PatchEntry> m_devices;
    std::shared_ptr<RdmUniverseCommsInterface> m_comms;
};

class OrchelinRdmDeviceModel : public RdmDeviceModel {
    Q_OBJECT
public:
    // The universe (array 30) the table was made for and its RDM address.
    OrchelinRdmDeviceModel(qint32 universeId, const Rdm::UniverseKey& key, Rdm::NodeLink* link, Lookups lookups = {},
                           QObject* parent = nullptr);
    ~OrchelinRdmDeviceModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    // After a type is chosen, asks once whether the unpatched devices of the same RDM type
    // (with another type) take it too.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The drag of the devices in the given order (unknown ones skipped); null when none of them
    // can be patched.
    RdmDeviceMimeData* startDrag(const std::vector<Rdm::DeviceId>& devices) const;
    qint32 universeId() const { return m_universeId; }

    // "RdmKey" and "FixtureModelKey" as Qt meta-types (with their comparisons).
    static void registerMetaTypes();

private:
    qint32 m_universeId;
    QPixmap m_identifyOff;
    QPixmap m_identifyOn;
};
