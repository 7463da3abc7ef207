#include "nimbet_core/net/Socket.h"

#include "nimbet_core/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local int t_lastError = 0;

bool fail()
{
    t_lastError = errno;
    return false;
}

sockaddr_in toSockaddr(const SocketAddress& address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = address.networkPort();
    sa.sin_addr.s_addr = address.networkAddress();
    return sa;
}

SocketAddress fromSockaddr(const sockaddr_in& sa)
{
    SocketAddress result;
    result.assign(ntohl(sa.sin_addr.s_addr), 0);
    result.setPort(ntohs(sa.sin_port));
    return result;
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

template <typename T>
bool setOption(int fd, int level, int name, const T& value)
{
    if (::setsockopt(fd, level, name, &value, sizeof(value)) != 0)
        return fail();
    return true;
}

timeval millisecondsToTimeval(int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

int waitFor(std::vector<Socket>& sockets, int timeoutMs, short events)
{
    std::vector<pollfd> fds;
    fds.reserve(sockets.size());
    for (const Socket& s : sockets) {
        const int fd = s.descriptor();
        if (fd == -1)
            return -1;
        fds.push_back(pollfd{fd, events, 0});
    }
    const int timeout = timeoutMs == INT_MAX ? -1 : std::max(timeoutMs, 0);
    const int result = ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), timeout);
    if (result < 0) {
        t_lastError = errno;
        sockets.clear();
        return result;
    }
    // As with select, an error or hang-up counts as ready: the next call reports it.
    const short ready = short(events | POLLERR | POLLHUP | POLLNVAL);
    std::vector<Socket> kept;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents & ready)
            kept.push_back(sockets[i]);
    }
    sockets = std::move(kept);
    return result;
}

bool bindFdToInterface(int fd, int interfaceIndex)
{
    const QByteArray name = NetworkInterfaces::name(interfaceIndex);
    if (name.isEmpty())
        return true; // an interface the registry does not know: nothing to tie to
    if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) == 0)
        return true;
    // Without the privilege for SO_BINDTODEVICE, at least send multicast out of that interface.
    in_addr ifAddress{};
    ifAddress.s_addr = htonl(NetworkInterfaces::ipAddress(interfaceIndex));
    return setOption(fd, IPPROTO_IP, IP_MULTICAST_IF, ifAddress);
}

} // namespace

// --- SocketAddress -------------------------------------------------------------------------------

SocketAddress::SocketAddress(uint32_t address, uint16_t port)
    : m_port(port == NoPort ? 0 : port)
    , m_address(address)
{
}

SocketAddress SocketAddress::broadcast(uint16_t port)
{
    return SocketAddress(0xFFFFFFFFu, port);
}

void SocketAddress::assign(uint32_t address, uint16_t port)
{
    m_address = address;
    if (port != NoPort)
        m_port = port;
}

uint32_t SocketAddress::networkAddress() const
{
    return htonl(m_address);
}

uint16_t SocketAddress::networkPort() const
{
    return htons(m_port);
}

QByteArray SocketAddress::toString(bool withPort) const
{
    char buffer[32];
    int n = std::snprintf(buffer, sizeof(buffer), "%d.%d.%d.%d", int(m_address >> 24),
                          int((m_address >> 16) & 0xFF), int((m_address >> 8) & 0xFF),
                          int(m_address & 0xFF));
    if (withPort)
        n += std::snprintf(buffer + n, sizeof(buffer) - size_t(n), ":%d", int(m_port));
    return QByteArray(buffer, n);
}

// --- Socket --------------------------------------------------------------------------------------

Socket::Socket()
    : m_descriptor(std::make_shared<std::atomic<int>>(-1))
{
}

Socket::Socket(int descriptor)
    : m_descriptor(std::make_shared<std::atomic<int>>(descriptor))
{
}

bool Socket::create(bool stream, uint32_t options)
{
    const int fd = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (fd == -1)
        return fail();
    m_descriptor->store(fd);
    if (options != 0)
        setOptions(options, 1);
    return true;
}

bool Socket::setOptions(uint32_t options, int value)
{
    const int fd = descriptor();
    if ((options & Broadcast) && !setOption(fd, SOL_SOCKET, SO_BROADCAST, value))
        return false;
    if (options & NonBlocking) {
        int on = value;
        if (::ioctl(fd, FIONBIO, &on) != 0)
            return fail();
    }
    if ((options & ReuseAddress) && !setOption(fd, SOL_SOCKET, SO_REUSEADDR, value))
        return false;
    if ((options & MulticastTtl) && !setOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, value))
        return false;
    if ((options & MulticastLoop) && !setOption(fd, IPPROTO_IP, IP_MULTICAST_LOOP, value))
        return false;
    if ((options & SendTimeout) && !setOption(fd, SOL_SOCKET, SO_SNDTIMEO, millisecondsToTimeval(value)))
        return false;
    if ((options & ReceiveTimeout)
        && !setOption(fd, SOL_SOCKET, SO_RCVTIMEO, millisecondsToTimeval(value)))
        return false;
    if (options & KeepAlive) {
        // Linux refuses an idle time of 0; 0 only turns keep-alive off.
        if (value > 0 && !setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, value))
            return false;
        if (!setOption(fd, SOL_SOCKET, SO_KEEPALIVE, int(value != 0)))
            return false;
    }
    if ((options & ReceiveBuffer) && !setOption(fd, SOL_SOCKET, SO_RCVBUF, value))
        return false;
    return true;
}

bool Socket::bind(const SocketAddress& address)
{
    const sockaddr_in sa = toSockaddr(address);
    if (::bind(descriptor(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0)
        return fail();
    return true;
}

bool Socket::listen(int backlog)
{
    if (::listen(descriptor(), backlog == -1 ? 128 : backlog) != 0)
        return fail();
    return true;
}

int Socket::connect(const SocketAddress& address)
{
    const sockaddr_in sa = toSockaddr(address);
    if (::connect(descriptor(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0)
        return 1;
    t_lastError = errno;
    return errno == EINPROGRESS ? 0 : -1;
}

Socket Socket::accept(SocketAddress* peer)
{
    sockaddr_in sa{};
    socklen_t length = sizeof(sa);
    const int fd = ::accept4(descriptor(), reinterpret_cast<sockaddr*>(&sa), &length, SOCK_CLOEXEC);
    if (fd == -1) {
        fail();
        return Socket();
    }
    if (peer)
        *peer = fromSockaddr(sa);
    return Socket(fd);
}

long Socket::send(const void* data, size_t length)
{
    const ssize_t n = ::send(descriptor(), data, length, MSG_NOSIGNAL);
    if (n >= 0)
        return long(n);
    t_lastError = errno;
    return wouldBlock(errno) ? 0 : -1;
}

long Socket::sendTo(const void* data, size_t length, const SocketAddress& address)
{
    const sockaddr_in sa = toSockaddr(address);
    const ssize_t n = ::sendto(descriptor(), data, length, MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    if (n >= 0)
        return long(n);
    t_lastError = errno;
    return wouldBlock(errno) ? 0 : -1;
}

long Socket::receive(void* buffer, size_t size, bool* blocked)
{
    if (blocked)
        *blocked = false;
    const ssize_t n = ::recv(descriptor(), buffer, size, 0);
    if (n >= 0)
        return long(n);
    t_lastError = errno;
    if (wouldBlock(errno)) {
        if (blocked)
            *blocked = true;
        return 0;
    }
    return -1;
}

long Socket::receiveFrom(void* buffer, size_t size, SocketAddress* sender)
{
    sockaddr_in sa{};
    socklen_t length = sizeof(sa);
    const ssize_t n = ::recvfrom(descriptor(), buffer, size, 0, reinterpret_cast<sockaddr*>(&sa), &length);
    if (n >= 0) {
        if (sender)
            *sender = fromSockaddr(sa);
        return long(n);
    }
    t_lastError = errno;
    return wouldBlock(errno) ? 0 : -1;
}

SocketAddress Socket::localAddress() const
{
    sockaddr_in sa{};
    socklen_t length = sizeof(sa);
    if (::getsockname(descriptor(), reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
        fail();
        return SocketAddress();
    }
    return fromSockaddr(sa);
}

SocketAddress Socket::peerAddress() const
{
    sockaddr_in sa{};
    socklen_t length = sizeof(sa);
    if (::getpeername(descriptor(), reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
        fail();
        return SocketAddress();
    }
    return fromSockaddr(sa);
}

bool Socket::shutdown(int how)
{
    const int fd = descriptor();
    if (fd == -1)
        return true;
    const int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(fd, mode) != 0)
        return fail();
    return true;
}

bool Socket::close()
{
    const int fd = m_descriptor->exchange(-1);
    if (fd == -1)
        return true;
    if (::close(fd) != 0)
        return fail();
    return true;
}

bool Socket::bindToInterface(int interfaceIndex)
{
    return bindFdToInterface(descriptor(), interfaceIndex);
}

bool Socket::joinGroup(uint32_t group, int interfaceIndex, bool join)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(NetworkInterfaces::ipAddress(interfaceIndex));
    return setOption(descriptor(), IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, request);
}

bool Socket::setMulticastInterface(uint32_t address)
{
    in_addr ifAddress{};
    ifAddress.s_addr = htonl(address);
    return setOption(descriptor(), IPPROTO_IP, IP_MULTICAST_IF, ifAddress);
}

bool bindDescriptorToInterface(int descriptor, int interfaceIndex)
{
    if (NetworkInterfaces::name(interfaceIndex).isEmpty())
        return false;
    return bindFdToInterface(descriptor, interfaceIndex);
}

int lastSocketError()
{
    return t_lastError;
}

int waitReadable(std::vector<Socket>& sockets, int timeoutMs)
{
    return waitFor(sockets, timeoutMs, POLLIN);
}

int waitWritable(std::vector<Socket>& sockets, int timeoutMs)
{
    return waitFor(sockets, timeoutMs, POLLOUT);
}

int waitReadable(const Socket& socket, int timeoutMs)
{
    std::vector<Socket> list{socket};
    return waitReadable(list, timeoutMs);
}

int waitWritable(const Socket& socket, int timeoutMs)
{
    std::vector<Socket> list{socket};
    return waitWritable(list, timeoutMs);
}
