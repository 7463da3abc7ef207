#pragma once
// The table of the devices that RDM discovery found on one universe: identify, start address
// and personality go to the devices through the universe's comms interface; address ranges
// that use a channel more than once are shown as clashes.

#include "output/RdmUniverseCommsInterface.h"

#include <QtCore/QAbstractTableModel>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RdmDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Identify, Device, Fixture, Manufacturer, Model, Personality, Type, Footprint, StartAddress, Flags, ColumnCount };
    enum Role { DeviceIdRole = 257, FixtureIdRole, SortRole };

    // What the table reads of the project and the fixture library.
    struct Lookups {
        std::function<int(const Rdm::DeviceId&)> fixtureWithUid;           // -1 none
        std::function<QString(int fixtureId)> fixtureDisplayName;
        std::function<QString(const Rdm::DeviceInfo&)> manufacturerName;    // empty when unknown
    };

    RdmDeviceModel(const Rdm::UniverseKey& universe, Rdm::NodeLink* link, Lookups lookups = {}, QObject* parent = nullptr);
    ~RdmDeviceModel() override;

    RdmUniverseCommsInterface* interface() const { return m_interface.get(); }
    void setNode(const NodeKey& key) { m_interface->setNodeKey(key); }
    void addDevice(const Rdm::DeviceInfo& info);
    void clear();
    std::optional<int> findRow(const Rdm::DeviceId& device) const;
    bool isIdentifying(const Rdm::DeviceId& device) const { return m_identifyOn && m_identify == device; }
    // Whether some channel of the row's range is used by more than one device.
    bool clashes(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        Rdm::DeviceInfo info;
        int fixtureId = -1;
        QString manufacturer;
        QString fixtureName;
    };
    void rebuildUsage();
    void markUsage(const Rdm::DeviceInfo& info);
    void onStartAddressChanged(const Rdm::DeviceId& device, uint16_t address);
    void onPersonalityChanged(const Rdm::DeviceId& device, uint8_t personality);
    void setIdentify(const Rdm::DeviceId& device, bool on);

    std::shared_ptr<RdmUniverseCommsInterface> m_interface;
    Lookups m_lookups;
    std::vector<Row> m_rows;
    std::array<uint16_t, 512> m_usage{};
    Rdm::DeviceId m_identify;
    bool m_identifyOn = false;
};
