// Serial-port and digital-output conflicts on a real project database: owners are distinct IO
// modules, IO module instances and the built-in triggers, conditions and actions taken together.

#include "appengine/issues/ResourceConflicts.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "io_modules/IoMInstance.h"
#include "model/RemoteDevice.h"
#include "programming/Trigger.h"

#include <gtest/gtest.h>

namespace {

using namespace ResourceConflicts;

constexpr RemoteDeviceRef Device{RemoteDevice::Ext, 3};

class ResourceConflictsTest : public UsageTest::UsageDatabase {
protected:
    quint32 addTrigger(int type, RemoteDeviceRef device)
    {
        Trigger t;
        TriggerData data;
        data.setType(type);
        data.device.type = device.deviceType;
        data.device.number = device.deviceNumber;
        t.setTriggerData(data);
        return add(Trigger::ArrayId, t);
    }
    quint32 addOutputAction(RemoteDeviceRef device, quint8 output)
    {
        TriggerAction a;
        TriggerActionData data;
        data.setType(TriggerActionData::OutputDigital);
        data.device.type = device.deviceType;
        data.device.number = device.deviceNumber;
        data.parameters.output.output = output;
        a.setActionData(data);
        return add(TriggerAction::ArrayId, a);
    }
    quint32 addInstance(const QString& name, const QVariant& resource)
    {
        IoMInstance instance;
        instance.userObjectId().setUserName(name);
        instance.setPropertyValues({{QStringLiteral("port"), resource}});
        return add(41, instance);
    }
    ResourceUsersIndex index;
};

TEST_F(ResourceConflictsTest, BuiltInUsersAreOneOwnerAndInstancesAreTheirOwn)
{
    const quint32 first = addTrigger(TriggerData::SerialInput, Device);
    addTrigger(TriggerData::SerialInput, Device);
    index.rebuild();
    EXPECT_TRUE(index.messages(16, first).isEmpty());

    const quint32 action = addOutputAction(Device, 2);
    const quint32 instance = addInstance(QStringLiteral("Relay box"), QVariant::fromValue(DigitalOutputResource(Device, 2)));
    index.rebuild();
    const QString line = QStringLiteral("Output 3 on %1 has multiple users: Relay box; built-in triggers, conditions and actions")
                             .arg(deviceReferenceText(Device));
    EXPECT_EQ(index.messages(18, action), QStringList{line});
    EXPECT_EQ(index.messages(41, instance), QStringList{line});
    // Another output of the same device is not shared.
    EXPECT_TRUE(outputConflicts(index, DigitalOutputResource(Device, 1)).isEmpty());

    // The serial port gains an instance owner; a resource of device number 0 (any device of the
    // type) takes the plural text.
    addInstance(QStringLiteral("Serial bridge"), QVariant::fromValue(SerialResource(Device)));
    index.rebuild();
    EXPECT_EQ(index.messages(16, first),
              QStringList{QStringLiteral("Serial port on %1 has multiple users: Serial bridge; built-in triggers, conditions and actions")
                              .arg(deviceReferenceText(Device))});
    const RemoteDeviceRef anyOfType{RemoteDevice::Ext, 0};
    EXPECT_EQ(serialConflicts(index, SerialResource(anyOfType)),
              QStringList{QStringLiteral("Serial ports on %1 have multiple users: Serial bridge; built-in triggers, conditions and actions")
                              .arg(deviceReferenceText(anyOfType))});
}

TEST_F(ResourceConflictsTest, OwnersWithoutInstanceOrObjectDoNotCount)
{
    // An IO-module action without an instance number is no owner.
    TriggerAction io;
    TriggerActionData data;
    data.setType(TriggerActionData::IoModule);
    // setType makes an empty record: no instance number.
    io.setActionData(data);
    const quint32 ioAction = add(TriggerAction::ArrayId, io);
    const ResourceUserSet none = distinctUsers({{18, ioAction}});
    EXPECT_TRUE(none.empty());

    // Index entries naming objects deleted since the rebuild add no owner.
    const quint32 action = addOutputAction(Device, 0);
    const quint32 instance = addInstance(QStringLiteral("Lamp"), QVariant::fromValue(DigitalOutputResource(Device, 0)));
    index.rebuild();
    EXPECT_EQ(outputConflicts(index, DigitalOutputResource(Device, 0)).size(), 1);
    edit([&] { Archive::removeObject(41, Archive::editObject(41, instance)); });
    index.startPass(); // owners are worked out once per pass
    EXPECT_TRUE(outputConflicts(index, DigitalOutputResource(Device, 0)).isEmpty());
    EXPECT_TRUE(index.messages(41, instance).isEmpty());
    EXPECT_TRUE(index.messages(18, action).isEmpty());
    EXPECT_TRUE(index.messages(19, action).isEmpty());

    // Names: unknown kinds read "ERROR"; the ordered set puts modules, instances, then built-in.
    EXPECT_EQ(resourceUserName({7, Archive::ObjectTag(0, 99, 1)}), QStringLiteral("ERROR"));
    ResourceUserSet order{{ResourceUser::BuiltInOwner, Archive::ObjectTag()},
                          {ResourceUser::IoModuleInstanceOwner, Archive::ObjectTag(0, 41, 2)},
                          {ResourceUser::IoModuleOwner, Archive::ObjectTag(0, 40, 9)}};
    std::vector<quint32> kinds;
    for (const ResourceUser& u : order)
        kinds.push_back(u.kind);
    EXPECT_EQ(kinds, (std::vector<quint32>{0, 1, 2}));
}

} // namespace
