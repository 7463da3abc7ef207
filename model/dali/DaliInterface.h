#pragma once
// One DALI bus of the project (array 12): its user number and name, the DALI groups of each frame
// type (control gear 16, control devices 24, eDALI 25), the part 103 records of the control
// devices found on it, and the emergency-test settings that may replace the project default.
// Which controller or device drives the bus is kept by the usage index, not here.

#include "model/DaliTestSchedule.h"
#include "model/UserObjectId.h"

#include "archive/ObjectBase.h"
#include "dali/DaliDeviceInstances.h"

#include <map>

struct DaliGroup {
    static constexpr quint32 ArchiveTypeId = 132;

    QString name;
    quint64 members = 0; // bit n: short address n

    void setName(const QString& text);
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const DaliGroup&, const DaliGroup&) = default;
};

class DaliInterface : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 134;
    static constexpr quint32 ArrayId = 12;
    static constexpr quint32 Capacity = 500;
    static constexpr quint8 ControlGear = 16;
    static constexpr quint8 ControlDevices = 24;
    static constexpr quint8 EDali = 25;
    static constexpr quint32 AnyNumber = 0xFFFFFFFFu;

    using GroupMap = std::map<quint32, DaliGroup>;

    // Holds the 32 empty control-device groups.
    DaliInterface();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DaliInterface* clone() const override { return new DaliInterface(*this); }

    const UserObjectId& userObjectId() const { return m_userId; }
    qint32 getUserNumber() const { return m_userId.getUserNumber(); }
    void setUserNumber(qint32 number) { m_userId.setUserNumber(number); }
    const QString& getUserName() const { return m_userId.getUserName(); }
    void setUserName(const QString& name) { m_userId.setUserName(name); }

    // Groups of one frame type; an empty map when the type has none.
    const GroupMap& membersOf(quint8 frameType) const;
    bool hasGroup(quint8 frameType, quint32 number) const;
    quint32 groupCount(quint8 frameType) const;
    bool canCreateGroup(quint8 frameType, quint32 number) const;
    // The number stored (the lowest free one for AnyNumber); AnyNumber when there is no room.
    quint32 createGroup(quint8 frameType, quint32 number);
    void setGroup(quint8 frameType, quint32 number, const DaliGroup& group);
    DaliGroup takeGroup(quint8 frameType, quint32 number);

    // Device records by short address; an empty record when absent.
    const DaliDeviceInstances& deviceInstances(quint8 address) const;
    void setDeviceInstances(quint8 address, const DaliDeviceInstances& record);
    const std::map<quint8, DaliDeviceInstances>& devices() const { return m_devices; }

    bool overridesTests = false;
    DaliTestSettings testSettings;

    friend bool operator==(const DaliInterface& a, const DaliInterface& b)
    {
        return a.m_userId == b.m_userId && a.m_groups == b.m_groups && a.m_devices == b.m_devices
               && a.overridesTests == b.overridesTests && a.testSettings == b.testSettings;
    }

private:
    UserObjectId m_userId;
    std::map<quint8, GroupMap> m_groups;
    std::map<quint8, DaliDeviceInstances> m_devices;
};
