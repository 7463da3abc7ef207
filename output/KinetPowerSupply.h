#pragma once
// One KiNET power/data supply on the lighting network (array 21): its supply type from the KiNET
// supply library, its address, and its number and name. Its output ports are the KiNET
// universes whose key names this supply's object id.

#include "archive/ObjectBase.h"
#include "model/UserObjectId.h"

#include <QtCore/QString>

class KinetPowerSupply : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 200;
    static constexpr quint32 ArrayId = 21;
    static constexpr quint32 Capacity = 10500;

    // Older streams: one uint32 in place of the type fields (before 100), the identity as a bare
    // number and name (before 300).
    static constexpr quint16 TypeFieldsSince = 100;

    // The type is one value: the type change replaces all four fields at once.
    struct SupplyType {
        QString name;
        quint32 portCount = 0;
        quint8 typeByte = 0;
        bool flag = false;
        friend bool operator==(const SupplyType&, const SupplyType&) = default;
    };

    const SupplyType& getSupplyType() const { return m_type; }
    void setSupplyType(const SupplyType& type) { m_type = type; }
    const QString& getTypeName() const { return m_type.name; }
    quint32 getPortCount() const { return m_type.portCount; }

    quint32 getAddress() const { return m_address; }
    void setAddress(quint32 address) { m_address = address; }

    qint32 getUserNumber() const { return m_identity.getUserNumber(); }
    void setUserNumber(qint32 n) { m_identity.setUserNumber(n); }
    const QString& getUserName() const { return m_identity.getUserName(); }
    void setUserName(const QString& name) { m_identity.setUserName(name); }

    const QString& getSecondText() const { return m_secondText; }
    void setSecondText(const QString& text) { m_secondText = singleLineName(text); }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    KinetPowerSupply* clone() const override { return new KinetPowerSupply(*this); }

private:
    SupplyType m_type;
    quint32 m_address = 0x0A000000u; // 10.0.0.0
    UserObjectId m_identity;
    QString m_secondText;
};

// Whether two supply type names name the same library type: compared without case and without
// anything but letters and digits.
bool kinetSupplyTypeNamesMatch(const QString& a, const QString& b);
