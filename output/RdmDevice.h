#pragma once
// The RDM device identity and device information that the controllers report from RDM
// discovery.

#include <cstdint>

namespace Rdm {

struct DeviceId {
    uint16_t manufacturer = 0;
    uint16_t extra = 0;
    uint32_t device = 0;

    friend bool operator==(const DeviceId&, const DeviceId&) = default;
};

// Field order as the controllers send it.
struct DeviceInfo {
    DeviceId id;
    uint16_t protocolVersion = 0;
    uint8_t personality = 0;
    uint8_t personalityCount = 0;
    uint16_t modelId = 0;
    uint16_t footprint = 0;
    uint16_t startAddress = 0;
    uint32_t softwareVersion = 0;

    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

} // namespace Rdm
