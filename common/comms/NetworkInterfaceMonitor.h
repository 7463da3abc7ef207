#pragma once
// Watches the machine's IPv4 interfaces and tells its owner which come and go. One interface is
// taken into use per subnet; an interface whose address changes is reported gone in one poll
// and new in the next. The interface list is read through a replaceable function so that the
// logic can be driven without real interfaces.

#include <QtCore/QList>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <map>

class NetworkInterfaceMonitor {
public:
    enum InterfaceState { Added = 0, Changed = 1, Removed = 2 };

    struct AddressEntry {
        QHostAddress address;
        int prefixLength = -1; // -1 when the system gives none
    };
    struct InterfaceInfo {
        int index = 0;
        bool upAndMulticast = false;
        QList<AddressEntry> entries; // in the system's order
    };
    using InterfaceLister = std::function<QList<InterfaceInfo>()>;
    // Returns true when the owner took the interface into use.
    using Callback = std::function<bool(InterfaceState, int index, const QHostAddress& address, int prefixLength)>;

    explicit NetworkInterfaceMonitor(InterfaceLister lister = systemInterfaces);

    // Installs the callback (replacing any earlier one) and polls once.
    void start(Callback callback);
    // Compares the machine's interfaces with the known ones and reports the differences.
    void poll();
    // Forgets every known interface and drops the callback, without calling it.
    void stop();

    bool isKnown(int index) const { return m_known.count(index) != 0; }
    static QList<InterfaceInfo> systemInterfaces();

private:
    struct Known {
        QHostAddress address;
        int prefixLength = 0;
    };
    struct Subnet {
        uint32_t network = 0;
        int prefixLength = 0;
        bool operator==(const Subnet&) const = default;
    };

    InterfaceLister m_lister;
    Callback m_callback;
    std::map<int, Known> m_known;
    std::map<int, Subnet> m_subnets;
};
