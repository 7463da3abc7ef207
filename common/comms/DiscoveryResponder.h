#pragma once
// The node side of discovery: answers discovery queries with an announcement text. The
// workstation carries it (tests use it to stand in for a node) but does not start it. serve()
// blocks until receiving fails; stop() from another thread makes it return.

#include <QtCore/QByteArray>

#include <atomic>
#include <cstdint>

class DiscoveryResponder {
public:
    DiscoveryResponder() = default;
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    // Opens the socket on the discovery port, joined to the discovery group on the interface
    // (address in host order). A failing step prints its message and closes the socket.
    bool open(uint32_t interfaceAddress);
    void close();

    void setLocalSubnet(uint32_t address, uint32_t netmask);
    // Refused (false) when longer than 1015 bytes.
    bool setAnnouncement(const QByteArray& text);

    // Answers queries until receiving fails or stop() is called.
    void serve();
    void stop();

private:
    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_stopping{false};
    uint32_t m_subnet = 0;
    uint32_t m_netmask = 0xFFFFFFFF;
    QByteArray m_text;
};
