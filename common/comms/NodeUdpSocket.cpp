#include "common/comms/NodeUdpSocket.h"

#include "common/comms/NodeNetworkSettings.h"

#include <QtNetwork/QUdpSocket>

bool bindNodeUdpSocket(QUdpSocket& socket, const QHostAddress& address)
{
    const NodeNetworkSettings net = NodeNetworkSettings::current();
    for (int i = 0; i < net.nodePortCount && int(net.firstNodePort) + i <= 65535; ++i) {
        if (socket.bind(address, quint16(net.firstNodePort + i), QAbstractSocket::DontShareAddress))
            return true;
    }
    return false;
}

QHostAddress nodeMulticastGroup() { return QHostAddress(NodeNetworkSettings::current().nodeGroup); }
