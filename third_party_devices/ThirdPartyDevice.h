#pragma once
// A device of another maker in the project (array 58, at most 1,024): its user name, its type (1
// to 5 are Advatek PixLite devices), device number, controller, serial number per project replication,
// output protocol and device configuration. Its stored form comes with the device properties.

#include "third_party_devices/advatek/PixLiteConfig.h"

#include "archive/ObjectBase.h"

#include <QtCore/QString>

#include <map>
#include <variant>

class ThirdPartyDevice : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 752;
    static constexpr quint32 ArrayId = 58;
    static constexpr quint32 Capacity = 1024;

    using Configuration = std::variant<std::monostate, Advatek::PixLiteConfig>;

    quint32 typeId() const override { return ArchiveTypeId; }
    ThirdPartyDevice* clone() const override { return new ThirdPartyDevice(*this); }

    // The user's name for the device; empty when unnamed.
    const QString& name() const { return userName; }
    bool isPixLite() const { return type >= 1 && type <= 5; }
    // The replication's serial number; empty when it has none.
    QString serialNumber(qint32 replication) const
    {
        const auto it = serialNumbers.find(replication);
        return it == serialNumbers.end() ? QString() : it->second;
    }
    // The PixLite alternative of the configuration, null for another.
    const Advatek::PixLiteConfig* pixLiteConfig() const { return std::get_if<Advatek::PixLiteConfig>(&configuration); }

    QString userName;
    quint16 type = 1;
    quint8 deviceNumber = 0;
    qint32 controllerId = -1;
    std::map<qint32, QString> serialNumbers;
    quint8 outputProtocol = 0; // 0 sACN, 1 Art-Net
    Configuration configuration;
};

// The model name of a device type: "A4-S Mk3" and the other PixLite models for types 1 to 5,
// with "PixLite " in front unless the short form is asked for; "???" for any other type.
QString thirdPartyModelName(quint16 type, bool shortForm);
