#pragma once
// The node controller's node-message sockets: bound to the first free port from 38008 on, and
// the group on which nodes receive node-message datagrams.

#include <QtNetwork/QHostAddress>

class QUdpSocket;

// Binds to the address on the first node-message port that is free (38008 to 38047 unless the
// settings say otherwise), without sharing the address with other sockets. False when every
// port is taken.
bool bindNodeUdpSocket(QUdpSocket& socket, const QHostAddress& address);

// 239.192.38.8 unless the settings say otherwise.
QHostAddress nodeMulticastGroup();
