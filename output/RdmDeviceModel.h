#pragma once
// The table of the devices that RDM discovery found on one universe: identify, start address
// and personality go to the devices through the universe's comms interface; address ranges
// that use a channel more than once are shown as clashes.

#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/FixtureModelKey.h"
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
    enum Role { DeviceIdRole = 257, FixtureIdRole, SortRole, RdmKeyRole, TypeRole };
    enum Problem { TypeUnknown = 1, TypeMismatch = 2, FootprintMismatch = 4 };
    static constexpr int NoPatchPoint = 256;

    // A fixture type as the library describes it: a type it does not know has no name, no patch
    // point and footprint 0.
    struct TypeDetails {
        QString name;
        int patchPoint = NoPatchPoint; // the model's only patch point
        int footprint = 0;             // channels of that patch point, duplicates counted
    };
    // The project fixture that carries a device's UID.
    struct FixtureDetails {
        FixtureModelKey modelKey;
        QString modelName;
        QString displayName;
        int footprint = 0; // channels of the model over all patch points, duplicates counted
    };

    // What the table reads of the project and the fixture library.
    struct Lookups {
        std::function<int(const Rdm::DeviceId&)> fixtureWithUid;           // -1 none
        std::function<QString(int fixtureId)> fixtureDisplayName;
        std::function<QString(const Rdm::DeviceInfo&)> manufacturerName;    // empty when unknown
        std::function<FixtureDetails(int fixtureId)> fixtureDetails;        // the display name from it when set
        std::function<FixtureModelKey(const RdmKey&)> libraryType;          // invalid when unknown
        std::function<TypeDetails(FixtureModelKey)> typeDetails;
    };

    // One patch entry that would patch a listed device: its fixture (fixtureId not -1) or a new
    // fixture of the type and patch point carrying the device's UID, at the start address from 0.
    struct PatchEntry {
        int fixtureId = -1;
        FixtureModelKey type;
        int patchPoint = NoPatchPoint;
        quint16 startAddress = 0;
        Rdm::DeviceId uid;
        friend bool operator==(const PatchEntry&, const PatchEntry&) = default;
    };

    RdmDeviceModel(const Rdm::UniverseKey& universe, Rdm::NodeLink* link, Lookups lookups = {}, QObject* parent = nullptr);
    ~RdmDeviceModel() override;

    RdmUniverseCommsInterface* interface() const { return m_interface.get(); }
    // The communication handle, for what must outlive the table (a drag of its devices).
    std::shared_ptr<RdmUniverseCommsInterface> sharedInterface() const { return m_interface; }
    void setNode(const NodeKey& key) { m_interface->setNodeKey(key); }
    void addDevice(const Rdm::DeviceInfo& info);
    void clear();
    std::optional<int> findRow(const Rdm::DeviceId& device) const;
    bool isIdentifying(const Rdm::DeviceId& device) const { return m_identifyOn && m_identify == device; }
    // Whether some channel of the row's range is used by more than one device.
    bool clashes(int row) const;
    // The problem flags of a row (Problem bits); 0 for a row that does not exist.
    int problems(int row) const;
    bool hasProblems() const;
    // Looks every row's fixture up again and refreshes what the rows show of it.
    void refreshFixtures();
    std::vector<PatchEntry> patchEntries() const;
    // Rows without a fixture whose device has the key and whose type is not the given one.
    int countSameDevicesWithOtherType(const RdmKey& key, FixtureModelKey type) const;
    void applyTypeToSameDevices(const RdmKey& key, FixtureModelKey type);
    static RdmKey rdmKeyOf(const Rdm::DeviceInfo& info);
    // The types users chose for devices, by RDM identity, for the whole run of the program.
    static std::optional<FixtureModelKey> rememberedType(const RdmKey& key);
    static void forgetRememberedTypes(); // tests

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
        FixtureDetails fixture;
        FixtureModelKey type;
        bool typeFromLibrary = false;
        TypeDetails typeDetails;
        int problems = 0;
    };
    void readFixture(Row& row) const;
    void setType(Row& row, FixtureModelKey type);
    static void computeProblems(Row& row);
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

Q_DECLARE_METATYPE(RdmKey)
