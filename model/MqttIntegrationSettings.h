#pragma once
// The archive record of a project's MQTT integration settings. Nothing in the program uses its
// values yet; a project that holds one reads, keeps, copies and writes it again unchanged.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QString>

class MqttIntegrationSettings : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 756;

    bool firstSwitch = false;
    QString firstText;
    quint16 port = 1883; // the registered port of unencrypted MQTT
    bool secondSwitch = false;
    QString secondText;
    QString thirdText;
    QString fourthText;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    MqttIntegrationSettings* clone() const override { return new MqttIntegrationSettings(*this); }
    friend bool operator==(const MqttIntegrationSettings& a, const MqttIntegrationSettings& b)
    {
        return a.firstSwitch == b.firstSwitch && a.firstText == b.firstText && a.port == b.port
               && a.secondSwitch == b.secondSwitch && a.secondText == b.secondText && a.thirdText == b.thirdText
               && a.fourthText == b.fourthText;
    }
};
