#pragma once
// A thin layer over POSIX IPv4 sockets. Addresses are 32-bit values in host byte order (the first
// octet of a dotted address is the most significant byte); network order appears only inside the
// socket structures. No operation throws: failures are reported by results, and the errno of the
// failing call is kept per thread for log texts (lastSocketError).

#include <QtCore/QByteArray>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SocketAddress {
public:
    // A port argument of 0xFFFF means "no port": constructors store 0, assign() keeps the old port.
    static constexpr uint16_t NoPort = 0xFFFF;

    SocketAddress() = default;
    SocketAddress(uint32_t address, uint16_t port);

    // 255.255.255.255 with the given port.
    static SocketAddress broadcast(uint16_t port);

    void assign(uint32_t address, uint16_t port = NoPort);

    uint32_t address() const { return m_address; }
    uint16_t port() const { return m_port; }
    uint32_t networkAddress() const; // for socket structures
    uint16_t networkPort() const;
    void setPort(uint16_t port) { m_port = port == NoPort ? 0 : port; }
    void clearAddress() { m_address = 0; }
    void clearPort() { m_port = 0; }

    bool isMulticast() const { return (m_address & 0xF0000000u) == 0xE0000000u; }
    bool isBroadcast() const { return (m_address & 0xFFu) == 0xFFu; }
    bool isLoopback() const { return (m_address >> 24) == 127u; }

    // "a.b.c.d", followed by ":port" when withPort is set.
    QByteArray toString(bool withPort = false) const;

    bool operator==(const SocketAddress&) const = default;

private:
    uint16_t m_port = 0;
    uint32_t m_address = 0;
};

enum SocketOption : uint32_t {
    NonBlocking = 0x001,
    Broadcast = 0x002,
    ReuseAddress = 0x004,
    MulticastTtl = 0x008,
    MulticastLoop = 0x010,
    SendTimeout = 0x020,    // value in milliseconds
    ReceiveTimeout = 0x040, // value in milliseconds
    KeepAlive = 0x100,      // value = idle seconds before probing; 0 turns keep-alive off
    ReceiveBuffer = 0x200,  // value in bytes
};

// A shared handle to one descriptor. Copies refer to the same descriptor, and closing through one
// copy closes it for all. The descriptor is held atomically, so a copy may be closed on one thread
// while another thread is using it; destroying the last copy does not close the descriptor.
class Socket {
public:
    Socket();
    explicit Socket(int descriptor);

    // socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM); then applies the option bits with value 1
    // (their result is not reported). True when the descriptor was created.
    bool create(bool stream, uint32_t options = 0);
    // Applies the requested SocketOption bits with one value, stopping at the first failure.
    bool setOptions(uint32_t options, int value);

    bool bind(const SocketAddress& address);
    bool listen(int backlog = -1); // -1 means 128
    // 1 connected, 0 when a non-blocking connect is under way, -1 on failure.
    int connect(const SocketAddress& address);
    // A new Socket for the accepted descriptor; an invalid Socket on failure (peer untouched).
    Socket accept(SocketAddress* peer = nullptr);

    // Bytes sent; 0 when the call would block; -1 on any other error.
    long send(const void* data, size_t length);
    long sendTo(const void* data, size_t length, const SocketAddress& address);
    // Bytes received; 0 with *wouldBlock set when the call would block; -1 on any other error.
    long receive(void* buffer, size_t size, bool* wouldBlock = nullptr);
    // Bytes received and the sender; 0 when the call would block; -1 on any other error.
    long receiveFrom(void* buffer, size_t size, SocketAddress* sender);

    bool isValid() const { return descriptor() != -1; }
    int descriptor() const { return m_descriptor->load(); }

    SocketAddress localAddress() const;
    SocketAddress peerAddress() const;

    // how: 0 read side, 1 write side, anything else both. True also when already closed.
    bool shutdown(int how);
    // Marks the shared descriptor closed first, then closes the old value; exactly one caller
    // closes it even when several copies race. True also when already closed.
    bool close();

    // Ties the socket to one interface: SO_BINDTODEVICE where permitted, else the interface's
    // address as multicast interface. True also for an interface the registry does not know.
    bool bindToInterface(int interfaceIndex);
    bool joinGroup(uint32_t group, int interfaceIndex, bool join);
    bool setMulticastInterface(uint32_t address);

private:
    std::shared_ptr<std::atomic<int>> m_descriptor;
};

// Ties a bare descriptor to an interface as Socket::bindToInterface does; true on success.
bool bindDescriptorToInterface(int descriptor, int interfaceIndex);

// errno of the last failing socket call on this thread.
int lastSocketError();

// Waits until at least one socket is readable (or writable). Returns the number of ready
// sockets, 0 on time-out, negative on error; -1 at once when any socket is closed. Sockets that
// are not ready are removed from the list (order kept); on error the list is emptied. A time-out
// of 0x7FFFFFFF waits without limit.
int waitReadable(std::vector<Socket>& sockets, int timeoutMs);
int waitWritable(std::vector<Socket>& sockets, int timeoutMs);
int waitReadable(const Socket& socket, int timeoutMs);
int waitWritable(const Socket& socket, int timeoutMs);
