#pragma once
// Where discovery and node messages go: the discovery group and port, the node group, the first
// node-message port and the broadcast destination. One process-wide record, read from the
// settings at start-up; tests point every destination at the loopback network.

#include <cstdint>

class QSettings;

struct NodeNetworkSettings {
    uint32_t discoveryGroup = 0xEFC02607;  // 239.192.38.7
    uint16_t discoveryPort = 38007;
    uint32_t nodeGroup = 0xEFC02608;       // 239.192.38.8
    uint16_t firstNodePort = 38008;
    int nodePortCount = 40;                // 38008 to 38047
    uint32_t broadcastAddress = 0xFFFFFFFF;

    // Reads the group "Network/Nodes": DiscoveryGroup, DiscoveryPort, NodeGroup, FirstNodePort,
    // NodePortCount and BroadcastAddress (addresses as dotted text). Missing or unreadable values
    // keep the defaults above.
    static NodeNetworkSettings fromSettings(QSettings& settings);

    static NodeNetworkSettings current();
    static void setCurrent(const NodeNetworkSettings& settings);

    friend bool operator==(const NodeNetworkSettings&, const NodeNetworkSettings&) = default;
};
