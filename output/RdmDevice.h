#pragma once
// The RDM device identity and device information that the controllers report from RDM
// discovery, the device kind (variant) and the key under which a device kind's description
// texts are kept.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Rdm {

// The 48-bit RDM UID (manufacturer and device) with a sub-device number (0 = the root device).
struct DeviceId {
    uint16_t manufacturer = 0;
    uint16_t subDevice = 0;
    uint32_t device = 0;

    // Packed form: manufacturer in bits 0-15, sub-device in 16-31, device in 32-63. The fixtures'
    // UID lists hold this form.
    uint64_t packed() const { return uint64_t(manufacturer) | (uint64_t(subDevice) << 16) | (uint64_t(device) << 32); }
    static DeviceId fromPacked(uint64_t value)
    {
        return {uint16_t(value & 0xFFFF), uint16_t((value >> 16) & 0xFFFF), uint32_t(value >> 32)};
    }
    static std::vector<DeviceId> fromPacked(const std::vector<uint64_t>& values);
    static std::vector<uint64_t> toPacked(const std::vector<DeviceId>& ids);

    // The broadcast id of a manufacturer keeps the sub-device.
    void makeBroadcast(uint16_t forManufacturer)
    {
        manufacturer = forManufacturer;
        device = 0xFFFFFFFFu;
    }
    bool isBroadcast() const { return manufacturer == 0xFFFF && device == 0xFFFFFFFFu; }

    // "4d50:00012345", with ":7" for sub-device 7.
    QString toString() const;
    std::string text() const;
    // The first UID found anywhere in the text (controller and log texts): characters around
    // it are ignored, and a sub-device suffix is cut to its longest prefix in 0-512.
    static std::optional<DeviceId> fromString(const char* utf8);
    // A UID the user typed: the whole text (blanks around it allowed) must be one UID with an
    // optional sub-device 0-512.
    static std::optional<DeviceId> fromUserText(const QString& text);

    friend bool operator==(const DeviceId& a, const DeviceId& b) { return a.packed() == b.packed(); }
    // Devices order by device id first, then sub-device, then manufacturer.
    friend std::strong_ordering operator<=>(const DeviceId& a, const DeviceId& b) { return a.packed() <=> b.packed(); }
};

// Field order as the controllers send it; the fields from productCategory on are filled by
// controllers that report them and stay 0 otherwise.
struct DeviceInfo {
    DeviceId id;
    uint16_t protocolVersion = 0;
    uint8_t personality = 0;
    uint8_t personalityCount = 0;
    uint16_t modelId = 0;
    uint16_t footprint = 0;
    uint16_t startAddress = 0; // from 1; 0xFFFF = the device has none
    uint32_t softwareVersion = 0;
    uint16_t productCategory = 0;
    uint16_t subDeviceCount = 0;
    uint8_t sensorCount = 0;
    uint16_t flags = 0; // bit 0 proxy, bit 1 sub-devices, bit 3 proxied

    static constexpr uint16_t NoAddress = 0xFFFF;

    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

// A kind of device: manufacturer, model and software version.
struct DeviceVariant {
    uint16_t manufacturer = 0;
    uint16_t modelId = 0;
    uint32_t softwareVersion = 0;

    DeviceVariant() = default;
    DeviceVariant(uint16_t manufacturerId, uint16_t model, uint32_t software)
        : manufacturer(manufacturerId)
        , modelId(model)
        , softwareVersion(software)
    {
    }
    explicit DeviceVariant(const DeviceInfo& info)
        : DeviceVariant(info.id.manufacturer, info.modelId, info.softwareVersion)
    {
    }

    friend bool operator==(const DeviceVariant&, const DeviceVariant&) = default;
    friend auto operator<=>(const DeviceVariant&, const DeviceVariant&) = default;
};

// The key of one description text read from a device kind.
struct DescriptionKey {
    static constexpr uint32_t ModelDescription = 128;       // DEVICE_MODEL_DESCRIPTION
    static constexpr uint32_t PersonalityDescription = 225; // DMX_PERSONALITY_DESCRIPTION

    DeviceVariant variant;
    uint32_t parameter = 0;
    std::optional<uint8_t> index; // absent sorts before any present index

    DescriptionKey() = default;
    DescriptionKey(const DeviceVariant& v, uint32_t parameterId, std::optional<uint8_t> i = std::nullopt)
        : variant(v)
        , parameter(parameterId)
        , index(i)
    {
    }

    friend bool operator==(const DescriptionKey&, const DescriptionKey&) = default;
    friend auto operator<=>(const DescriptionKey&, const DescriptionKey&) = default;
};

// Registers DeviceId, DeviceInfo, DeviceVariant and DescriptionKey as meta types (once).
void registerRdmMetaTypes();

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::DeviceId)
Q_DECLARE_METATYPE(Rdm::DeviceInfo)
Q_DECLARE_METATYPE(Rdm::DeviceVariant)
Q_DECLARE_METATYPE(Rdm::DescriptionKey)
