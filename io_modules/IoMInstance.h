#pragma once
// One configured use of an IO module (array 41; the object id is the instance number that
// IO-module triggers, conditions and actions name): its module, its property values and the
// user number and name it is shown under.

#include "io_modules/IoModule.h"
#include "model/UserObjectId.h"

class IoMInstance : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 281;
    static constexpr quint32 ArrayId = 41;
    static constexpr quint32 NoModule = 0xFFFFFFFF;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    IoMInstance* clone() const override { return new IoMInstance(*this); }

    quint32 moduleNumber() const { return m_moduleNumber; }
    void setModuleNumber(quint32 module) { m_moduleNumber = module; }
    // Kept and written back as read; nothing gives it a meaning.
    qint32 reservedValue() const { return m_reservedValue; }
    void setReservedValue(qint32 value) { m_reservedValue = value; }
    const UserObjectId& userObjectId() const { return m_userObjectId; }
    UserObjectId& userObjectId() { return m_userObjectId; }

    QVariant propertyValue(const QString& name) const;
    void setPropertyValue(const QString& name, const QString& text);
    void setPropertyValues(const IoMPropertyValues& values);
    const IoMPropertyValues& propertyValues() const { return m_propertyValues; }

    friend bool operator==(const IoMInstance& a, const IoMInstance& b)
    {
        return a.m_moduleNumber == b.m_moduleNumber && a.m_reservedValue == b.m_reservedValue
               && a.m_propertyValues == b.m_propertyValues && a.m_userObjectId == b.m_userObjectId;
    }

private:
    quint32 m_moduleNumber = NoModule;
    qint32 m_reservedValue = -4;
    IoMPropertyValues m_propertyValues;
    UserObjectId m_userObjectId;
};
