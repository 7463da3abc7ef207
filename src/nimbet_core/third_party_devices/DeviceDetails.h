#pragma once
// What discovery reports about one device of another manufacturer. The device family's own
// details derive from this and extend the comparison with their own fields.

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace ThirdPartyDevices {

class DeviceDetails {
public:
    DeviceDetails() = default;
    DeviceDetails(QString model, QString name, uint32_t firmware, uint32_t address)
        : model(std::move(model))
        , name(std::move(name))
        , firmware(firmware)
        , address(address)
    {
    }
    virtual ~DeviceDetails() = default;

    // Three-way comparison (0 = equal): details that compare equal describe an unchanged device.
    // The base compares the model, the name, the firmware number, the address and the security
    // flag; a derived
    // class compares these first (through this function) and then its own fields, and orders
    // details of different classes apart.
    virtual int compare(const DeviceDetails& other) const;

    QString model;
    QString name;
    uint32_t firmware = 0;
    uint32_t address = 0; // IPv4, host order
    // The device asks for a login before it takes requests.
    bool securityEnabled = false;

protected:
    DeviceDetails(const DeviceDetails&) = default;
    DeviceDetails& operator=(const DeviceDetails&) = default;
};

using DeviceDetailsPtr = std::shared_ptr<const DeviceDetails>;

} // namespace ThirdPartyDevices

Q_DECLARE_METATYPE(ThirdPartyDevices::DeviceDetailsPtr)
