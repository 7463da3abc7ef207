#pragma once
// The KiNET power supplies found on the network, for the dialog that adds them to the project or
// takes their addresses. The KiNET discovery runs on a worker thread, one step per local
// interface address; every record it reports is posted to this model and applied on the GUI
// thread: a supply record adds a row (typed through the power-supply library by its serial
// prefix), port records add ports and count on them. Columns: "Type", "Name", "IP Address",
// "MAC Address", then one "Port n" column per port number seen so far over all rows.
//
// Records come from equipment on the network: port numbers outside 1 to MaxPort are ignored (so
// a hostile port number cannot make billions of columns), and records for an address without a
// row change nothing. Supplies whose address the project already uses are listed greyed out and
// cannot be selected.

#include "nimbet_core/ModelHelper.h"
#include "nimbet_core/net/KiNETAPI.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QEvent>
#include <QtCore/QString>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class KinetPowerSupplyLibrary;
class Thread;

namespace Archive {
struct ArrayChangeSignal;
}

// A copy of one discovery record on its way to the GUI thread.
class KinetDiscoveryEvent : public QEvent {
public:
    explicit KinetDiscoveryEvent(const KinetDiscoveryRecord& record)
        : QEvent(type())
        , record(record)
    {
    }
    static QEvent::Type type();
    KinetDiscoveryRecord record;
};

// The search of one address has ended.
class KinetDiscoveryStepComplete : public QEvent {
public:
    KinetDiscoveryStepComplete()
        : QEvent(type())
    {
    }
    static QEvent::Type type();
};

struct DiscoveredKinetPowerSupply {
    quint32 address = 0;
    std::array<quint8, 6> mac{};
    quint64 serial = 0;
    QString manufacturer;
    QString device;
    QString number;
    QString revision;
    QString name;
    QString typeName;
    quint8 protocolVersion = 0;
    bool chromasic = false;
    std::map<quint32, quint32> ports; // port number -> count
    bool inProject = false;
};

class DiscoveredKinetPowerSupplies : public QAbstractTableModel, public ModelHelper {
    Q_OBJECT
public:
    enum Role {
        TypeRole = Qt::UserRole + 1, // 257
        HighestPortRole,             // 258
        ProtocolVersionRole,         // 259
        ChromasicRole,               // 260
        AddressRole,                 // 261
        SortRole,                    // 262
    };
    static constexpr int FixedColumns = 4;
    // The highest port number a supply may report (port lists carry one byte per port).
    static constexpr quint32 MaxPort = 255;

    explicit DiscoveredKinetPowerSupplies(KinetPowerSupplyLibrary* library, QObject* parent = nullptr);
    ~DiscoveredKinetPowerSupplies() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool event(QEvent* event) override;

    KinetPowerSupplyLibrary* library() const { return m_library; }
    const std::vector<DiscoveredKinetPowerSupply>& supplies() const { return m_rows; }
    quint32 portColumns() const { return m_portColumns; }

    // Searches the interface of each local IPv4 address (first octet most significant), one step
    // each. A search still running is stopped first; the table starts empty.
    void startDiscovery(quint32 localAddress);
    void startDiscovery(const std::vector<quint32>& localAddresses);
    // The same on given endpoints (tests use loopback ones).
    void startDiscovery(const std::vector<KiNETAPI::Endpoint>& endpoints);
    void stopDiscovery();
    bool isRunning() const;
    // The options of every step (tests shorten the 15-second search).
    void setDiscoveryOptions(const KiNETAPI::DiscoveryOptions& options) { m_options = options; }

    // Applies one record as the worker's events do.
    void addRecord(const KinetDiscoveryRecord& record);

    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal);
    void clearInProjectFlags();
    // Whether the open project has a supply with that address; replaceable for tests.
    void setAddressTest(std::function<bool(quint32)> test) { m_addressTest = std::move(test); }

signals:
    void progress(int current, int total);

protected:
    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight, {});
    }

private:
    struct Shared;
    static void discoveryThreadMain(void* model);

    bool addressInProject(quint32 address) const;
    int rowOfAddress(quint32 address) const;
    void countOnPort(int row, quint32 port, quint32 amount, quint32& largest);
    void growPortColumns(quint32 largest);
    void waitForThread();

    KinetPowerSupplyLibrary* m_library;
    std::vector<DiscoveredKinetPowerSupply> m_rows;
    std::multimap<quint32, int> m_byAddress; // equal addresses keep arrival order
    quint32 m_portColumns = 0;
    int m_completedSteps = 0;
    int m_stepCount = 0;
    std::unique_ptr<Thread> m_thread;
    std::shared_ptr<Shared> m_shared;
    KiNETAPI::DiscoveryOptions m_options;
    std::function<bool(quint32)> m_addressTest;
};
