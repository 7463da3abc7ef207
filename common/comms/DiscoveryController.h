#pragma once
// Finds nodes on the local networks: per network interface a socket bound to the interface's
// address (it sends the discovery query and receives direct replies) and a socket bound to the
// discovery group on the same port (it receives replies that nodes on other subnets send to the
// group). Every valid reply becomes a key/value table for the owner's handler.

#include "common/comms/DiscoveryDatagram.h"
#include "nimbet_core/net/Socket.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <map>

class QSocketNotifier;

class DiscoveryController : public QObject {
    Q_OBJECT
public:
    // (pairs, sender address, sender port, interface index)
    using Handler = std::function<void(const Discovery::Announcement&, const QHostAddress&, quint16, int)>;

    explicit DiscoveryController(QObject* parent = nullptr);
    ~DiscoveryController() override;

    // Installs the handler (replacing any earlier one) and sends one query at once.
    void start(Handler handler);
    // Sets up the socket pair of one interface; on any failure both sockets are closed and
    // nothing is recorded (false).
    bool addInterface(int interfaceIndex, const QHostAddress& interfaceAddress);
    // Drops the pair of one interface; an unknown index is ignored.
    void removeInterface(int interfaceIndex);
    // Sends the query to the discovery group through every recorded interface.
    void sendQuery();
    // Drops the handler and every interface.
    void reset();

    bool hasInterface(int interfaceIndex) const { return m_interfaces.count(interfaceIndex) != 0; }
    // The port the interface's sockets are bound to; 0 for an unknown index.
    quint16 interfacePort(int interfaceIndex) const;

private:
    struct Pair {
        Socket group;
        Socket interfaceSocket;
        QPointer<QSocketNotifier> groupNotifier;
        QPointer<QSocketNotifier> interfaceNotifier;
    };
    struct Entry {
        Socket socket;
        int interfaceIndex = -1;
    };

    void readSocket(int descriptor);
    static void dropNotifier(QPointer<QSocketNotifier>& notifier);

    Handler m_handler;
    std::map<int, Pair> m_interfaces; // by interface index
    std::map<int, Entry> m_sockets;   // by descriptor
};
