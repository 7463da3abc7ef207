// Triggers with their ordered conditions and actions, trigger scripts, and the defaults a new
// type brings.

#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "programming/TriggerDefaults.h"

#include "ProgrammingTestSupport.h"


#include <gtest/gtest.h>

#include <memory>

namespace {

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

// ---- Trigger records ----

void writeIds(OutStream& out, std::initializer_list<quint32> ids)
{
    out.openTag(ClassCode::List, true);
    out << quint32(ids.size());
    for (quint32 id : ids)
        out << id;
    out.closeTag(ClassCode::List);
}

TEST(Trigger, RoundTripsEveryFieldInBothForms)
{
    Trigger trigger;
    trigger.setUserObjectId(UserObjectId(12, QStringLiteral("Doors open")));
    trigger.setDescription(QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(trigger.getDescription(), "first line second line");
    trigger.setColourTagId(4);
    trigger.setAbsorbedOnMatch(false);
    trigger.setIncluded(false);
    trigger.setEnabled(false);
    trigger.setRateLimit(25);
    trigger.insertConditionId(7, -1);
    trigger.insertConditionId(3, 0);
    trigger.insertActionId(9, -1);
    TriggerData data;
    applyTriggerTypeDefaults(data, TriggerData::RealTime);
    trigger.setTriggerData(data);
    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const auto back = ModelTest::roundTrip(trigger, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->userObjectId(), trigger.userObjectId());
        EXPECT_EQ(back->getDescription(), trigger.getDescription());
        EXPECT_EQ(back->getColourTagId(), 4u);
        EXPECT_FALSE(back->isAbsorbedOnMatch());
        EXPECT_FALSE(back->isIncluded());
        EXPECT_FALSE(back->isEnabled());
        EXPECT_EQ(back->getRateLimit(), 25);
        EXPECT_EQ(back->getConditionIds(), (std::vector<quint32>{3, 7}));
        EXPECT_EQ(back->getActionIds(), (std::vector<quint32>{9}));
        EXPECT_EQ(back->triggerData().type(), TriggerData::RealTime);
        EXPECT_EQ(back->triggerData().dateTimeMask, data.dateTimeMask);
        EXPECT_EQ(back->triggerData().controller(), ControllerRef::NetworkPrimary);
    }
}

TEST(Trigger, OlderRecords)
{
    // Version 152 stored the opposite of "included"; version 700 a colour index; before 752
    // no rate limit; before 300 the name, description and number flat.
    struct Case {
        quint16 version;
        quint8 colour;
        bool storedFlag;
        quint32 colourTag;
        bool included;
    };
    for (const Case& c : {Case{152, 3, true, 3, false}, Case{700, 9, false, 0xFFFFFFFF, false},
                          Case{155, 6, true, 6, true}, Case{149, 0, false, 0xFFFFFFFF, true}}) {
        SCOPED_TRACE(c.version);
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            if (c.version >= 300) {
                Model::writeRecord(out, UserObjectId(4, QStringLiteral("Old")));
                out << QStringLiteral("text");
            } else {
                out << QStringLiteral("Old") << QStringLiteral("text") << quint32(4);
            }
            out << c.colour << true << true;
            if (c.version >= 150)
                out << c.storedFlag;
            writeIds(out, {1, 2});
            writeIds(out, {5});
            out << quint8(TriggerData::Soft) << quint32(-2) << quint32(-6);
        });
        const auto read = stored.readFields<Trigger>();
        EXPECT_EQ(read.getUserName(), "Old");
        EXPECT_EQ(read.userObjectId().getUserNumber(), 4);
        EXPECT_EQ(read.getColourTagId(), c.colourTag);
        EXPECT_EQ(read.isIncluded(), c.included);
        EXPECT_EQ(read.getRateLimit(), Trigger::Unlimited);
        EXPECT_EQ(read.getConditionIds(), (std::vector<quint32>{1, 2}));
        EXPECT_EQ(read.triggerData().type(), TriggerData::Soft);
    }

    // Before version 100 the type opens the trigger record.
    const Stored oldest(Form::Binary, 99, [](OutStream& out) {
        out << quint8(TriggerData::Lunar) << QStringLiteral("Moon") << QString() << quint32(1) << quint8(0) << true
            << false;
        writeIds(out, {});
        writeIds(out, {});
        out << quint32(-4) << quint8(1) << qint16(-30);
    });
    const auto moon = oldest.readFields<Trigger>();
    EXPECT_EQ(moon.triggerData().type(), TriggerData::Lunar);
    EXPECT_EQ(moon.triggerData().parameters.astro.offset, -30);
    EXPECT_FALSE(moon.isEnabled());
}

TEST(Trigger, ConditionAndActionListEdits)
{
    Trigger trigger;
    EXPECT_EQ(trigger.insertActionId(10, 0), 0);
    EXPECT_EQ(trigger.insertActionId(11, -1), 1);
    EXPECT_EQ(trigger.insertActionId(12, 5), 2); // past the end: appended
    EXPECT_EQ(trigger.insertActionId(13, 1), 1);
    EXPECT_EQ(trigger.getActionIds(), (std::vector<quint32>{10, 13, 11, 12}));
    EXPECT_EQ(trigger.removeActionId(99), -1);
    EXPECT_EQ(trigger.getActionIds(), (std::vector<quint32>{10, 13, 11, 12}));
    EXPECT_EQ(trigger.removeActionId(13), 1);
    EXPECT_EQ(trigger.actionIndex(12), 2);
    EXPECT_EQ(trigger.actionIndex(13), -1);

    trigger.insertConditionId(4, -1);
    trigger.insertConditionId(4, -1);
    EXPECT_EQ(trigger.removeConditionId(4), 0);
    EXPECT_EQ(trigger.getConditionIds(), (std::vector<quint32>{4}));

    // A copy owns its lists: editing it leaves the original as it was.
    std::unique_ptr<Trigger> copy(trigger.clone());
    copy->insertConditionId(8, 0);
    copy->removeActionId(10);
    EXPECT_EQ(trigger.getConditionIds(), (std::vector<quint32>{4}));
    EXPECT_EQ(trigger.getActionIds(), (std::vector<quint32>{10, 11, 12}));
}

TEST(Trigger, ConditionsAndActionsOwnTheirRecords)
{
    TriggerAction action;
    action.setTriggerId(3);
    TriggerActionData data;
    applyActionTypeDefaults(data, TriggerActionData::IoModule, false);
    data.ioModuleRecord()->values[QStringLiteral("output")] = QVariant(2);
    action.setActionData(data);
    std::unique_ptr<TriggerAction> copy(action.clone());
    copy->setIoMInstanceNumber(4);
    EXPECT_EQ(action.getIoMInstanceNumber(), 0xFFFFFFFFu);
    EXPECT_EQ(copy->getIoMInstanceNumber(), 4u);
    EXPECT_EQ(copy->triggerId(), 3u);
    EXPECT_EQ(action.ioParameters().size(), 1u);

    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(*copy, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->triggerId(), 3u);
        EXPECT_EQ(back->getIoMInstanceNumber(), 4u);
        EXPECT_EQ(back->actionData().controller(), ControllerRef::IoModulePrimary);
    }

    TriggerCondition condition;
    condition.setTriggerId(5);
    condition.setNegated(true);
    TriggerConditionData conditionData;
    applyConditionTypeDefaults(conditionData, TriggerConditionData::IoModule);
    condition.setConditionData(conditionData);
    std::unique_ptr<TriggerCondition> conditionCopy(condition.clone());
    conditionCopy->setIoMInstanceNumber(6);
    EXPECT_EQ(condition.getIoMInstanceNumber(), 0xFFFFFFFFu);
    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(*conditionCopy, form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isNegated());
        EXPECT_EQ(back->triggerId(), 5u);
        EXPECT_EQ(back->getIoMInstanceNumber(), 6u);
    }

    // Before version 100 the condition record carries the type itself.
    const Stored old(Form::Binary, 99, [](OutStream& out) {
        out << quint32(2) << quint8(TriggerConditionData::OutputEnabled) << true << quint16(4);
    });
    const auto read = old.readFields<TriggerCondition>();
    EXPECT_EQ(read.conditionData().type(), TriggerConditionData::OutputEnabled);
    EXPECT_EQ(read.conditionData().parameters.outputProtocol, 4);
}

TEST(TriggerScript, KeepsItsSourceAsText)
{
    TriggerScript script;
    script.setUserObjectId(UserObjectId(2, QStringLiteral("Sunset")));
    script.setSource(QStringLiteral("os.execute('rm -rf /')"));
    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(script, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getUserName(), "Sunset");
        EXPECT_EQ(back->source(), script.source());
    }
    for (const quint16 version : {quint16(69), quint16(70)}) {
        const Stored stored(Form::Binary, version, [&](OutStream& out) {
            out << QStringLiteral("Old\nscript") << quint32(3) << QStringLiteral("print(1)");
            if (version == 69)
                out << QByteArray("compiled");
        });
        const auto read = stored.readFields<TriggerScript>();
        EXPECT_EQ(read.getUserName(), "Old script");
        EXPECT_EQ(read.userObjectId().getUserNumber(), 3);
        EXPECT_EQ(read.source(), "print(1)");
    }
}

// ---- Type-change defaults ----

TEST(TriggerDefaults, TriggerTypes)
{
    TriggerData data;
    applyTriggerTypeDefaults(data, TriggerData::TimelineStarted);
    data.parameters.playback = {5, 6, 7, true};
    applyTriggerTypeDefaults(data, TriggerData::TimelineEnded);
    EXPECT_EQ(data.parameters.playback.object, 5);
    EXPECT_EQ(data.getPlaybackGroup(), 6);
    EXPECT_TRUE(data.parameters.playback.ignoreLoops);
    applyTriggerTypeDefaults(data, TriggerData::TimelineFlag);
    EXPECT_EQ(data.parameters.playback.object, 5);
    EXPECT_EQ(data.getPlaybackGroup(), 6);
    EXPECT_EQ(data.parameters.playback.flag, -1);
    EXPECT_FALSE(data.parameters.playback.ignoreLoops);

    // A new Real Time trigger matches every full hour and runs on the network primary.
    TriggerData realTime;
    applyTriggerTypeDefaults(realTime, TriggerData::RealTime);
    EXPECT_EQ(realTime.dateTimeMask.toText(), "(* - * - * - * - * - 0 - 0)");
    EXPECT_EQ(realTime.controller(), ControllerRef::NetworkPrimary);

    struct ControllerCase {
        qint32 from;
        qint32 to;
        qint32 controller;
    };
    for (const ControllerCase& c : {ControllerCase{TriggerData::Soft, TriggerData::Lunar, ControllerRef::NetworkPrimary},
                                    ControllerCase{TriggerData::Soft, TriggerData::EthernetInput, ControllerRef::NetworkPrimary},
                                    ControllerCase{TriggerData::Soft, TriggerData::DaliInput, ControllerRef::DaliInterfaceOwner},
                                    ControllerCase{TriggerData::DaliInput, TriggerData::Soft, ControllerRef::Any},
                                    ControllerCase{TriggerData::Soft, TriggerData::IoModule, ControllerRef::IoModulePrimary},
                                    ControllerCase{TriggerData::Soft, TriggerData::AudioInput, ControllerRef::DeviceOwner}}) {
        SCOPED_TRACE(c.to);
        TriggerData d;
        applyTriggerTypeDefaults(d, c.from);
        d.setController(33);
        applyTriggerTypeDefaults(d, c.to);
        EXPECT_EQ(d.controller(), c.controller);
    }
    TriggerData soft;
    applyTriggerTypeDefaults(soft, TriggerData::Soft);
    soft.setController(33);
    applyTriggerTypeDefaults(soft, TriggerData::Startup);
    EXPECT_EQ(soft.controller(), 33);

    // Serial input keeps a device with serial ports, MIDI input the device type 105 or 100.
    TriggerData serial;
    serial.device = {103, 2};
    applyTriggerTypeDefaults(serial, TriggerData::SerialInput);
    EXPECT_EQ(serial.device, (RDKey{103, 2}));
    EXPECT_EQ(serial.controller(), ControllerRef::DeviceOwner);
    serial.matchString = SerialString(QByteArray("x"));
    applyTriggerTypeDefaults(serial, TriggerData::DigitalInput);
    EXPECT_TRUE(serial.matchString.isEmpty());
    EXPECT_EQ(serial.device, (RDKey{100, 0}));
    EXPECT_EQ(serial.controller(), ControllerRef::Any);

    // Touch temperature triggers leave the two smaller stations.
    TriggerData touch;
    touch.device = {117, 3};
    applyTriggerTypeDefaults(touch, TriggerData::TouchButtonEvent);
    EXPECT_EQ(touch.device, (RDKey{117, 3}));
    EXPECT_EQ(touch.parameters.touch.event, 4);
    applyTriggerTypeDefaults(touch, TriggerData::Temperature);
    EXPECT_EQ(touch.device, (RDKey{255, 0}));
    EXPECT_EQ(touch.parameters.temperature.maximum, 100);

    TriggerData dali2;
    applyTriggerTypeDefaults(dali2, TriggerData::DaliIlluminanceEvent);
    EXPECT_EQ(dali2.parameters.dali2.first, 0);
    EXPECT_EQ(dali2.parameters.dali2.second, 1024);
    EXPECT_EQ(dali2.parameters.dali2.source, (TriggerData::Parameters::Dali2EventParameters::Source{0, 255, 255}));
}

TEST(TriggerDefaults, ActionTypes)
{
    using A = TriggerActionData;
    // Master Intensity to Increase Intensity leaves every field and the controller as they were.
    A intensity;
    applyActionTypeDefaults(intensity, A::MasterIntensity, false);
    intensity.parameters.intensity.level = 42;
    intensity.parameters.intensity.target = 9;
    intensity.setController(5);
    applyActionTypeDefaults(intensity, A::IncreaseIntensity, false);
    EXPECT_EQ(intensity.type(), A::IncreaseIntensity);
    EXPECT_EQ(intensity.parameters.intensity.level, 42);
    EXPECT_EQ(intensity.parameters.intensity.target, 9);
    EXPECT_EQ(intensity.controller(), 5);

    // Output Digital from variables: device-number, output and state variables 0, 1, 2.
    A digital;
    applyActionTypeDefaults(digital, A::OutputDigital, true);
    EXPECT_EQ(digital.getRemoteDeviceRef(), std::optional<quint16>(0));
    EXPECT_EQ(digital.parameters.output.outputVariable, 1);
    EXPECT_EQ(digital.parameters.output.stateVariable, 2);
    EXPECT_EQ(digital.parameters.output.output, 255);
    EXPECT_EQ(digital.device, (RDKey{255, 0}));
    EXPECT_EQ(digital.controller(), ControllerRef::DeviceOwner);
    A constant;
    applyActionTypeDefaults(constant, A::OutputDigital, false);
    EXPECT_EQ(constant.device, (RDKey{255, 1}));
    EXPECT_EQ(constant.parameters.output.outputVariable, NoVariable);
    EXPECT_EQ(constant.parameters.output.output, 0);

    A rgb;
    applyActionTypeDefaults(rgb, A::SetRgb, true);
    EXPECT_EQ(rgb.parameters.intensity.rgbVariables[0], 0);
    EXPECT_EQ(rgb.parameters.intensity.rgbVariables[2], 2);
    EXPECT_EQ(rgb.parameters.intensity.temperature, 128);
    EXPECT_EQ(rgb.controller(), ControllerRef::Any);
    applyActionTypeDefaults(rgb, A::ClearRgb, false);
    EXPECT_EQ(rgb.parameters.intensity.rgbVariables[0], NoVariable);

    A dali;
    applyActionTypeDefaults(dali, A::SetDaliOutput, true);
    EXPECT_EQ(dali.parameters.dali.command.address, 0xC0);
    EXPECT_EQ(dali.parameters.dali.command.level(), 254);
    EXPECT_EQ(dali.parameters.dali.variables.values[7], 7);
    EXPECT_EQ(dali.controller(), ControllerRef::DaliInterfaceOwner);
    dali.parameters.dali.command.address = 0x85; // a group
    applyActionTypeDefaults(dali, A::StartDaliEmergencyTest, false);
    EXPECT_EQ(dali.parameters.dali.command.address, 0xC0);
    EXPECT_EQ(dali.parameters.dali.command.kind, 5);
    EXPECT_FALSE(dali.parameters.dali.variables.anyColourVariable());

    A notify;
    applyActionTypeDefaults(notify, A::RemoteSiteNotification, false);
    EXPECT_EQ(notify.controller(), ControllerRef::Local);
    A ethernet;
    ethernet.matchString = SerialString(QByteArray("ping"));
    ethernet.text = QStringLiteral("10.0.0.1");
    applyActionTypeDefaults(ethernet, A::OutputEthernet, true);
    EXPECT_EQ(ethernet.parameters.output.addressVariable, 0);
    EXPECT_EQ(ethernet.parameters.output.portVariable, 1);
    EXPECT_EQ(ethernet.controller(), ControllerRef::NetworkPrimary);
    applyActionTypeDefaults(ethernet, A::OutputSerial, false);
    EXPECT_EQ(ethernet.matchString.toByteArray(), "ping"); // both types have a match string
    EXPECT_TRUE(ethernet.text.isEmpty());
    EXPECT_EQ(ethernet.device, (RDKey{100, 0}));

    A brightness;
    brightness.device = {118, 2};
    applyActionTypeDefaults(brightness, A::SetScreenBrightness, true);
    EXPECT_EQ(brightness.parameters.device.level, 255);
    EXPECT_EQ(brightness.parameters.device.levelVariable, 0);
    EXPECT_EQ(brightness.parameters.device.fadeVariable, 1);
    EXPECT_EQ(brightness.device, (RDKey{118, 2}));
    EXPECT_EQ(brightness.controller(), ControllerRef::DeviceOwner);

    A sacn;
    applyActionTypeDefaults(sacn, A::SetSacnUniversePriority, false);
    EXPECT_EQ(sacn.parameters.sacn.priorityValue, 100);
    EXPECT_EQ(sacn.parameters.sacn.offsetValue, 1);
}

TEST(TriggerDefaults, ConditionTypes)
{
    TriggerConditionData realTime;
    applyConditionTypeDefaults(realTime, TriggerConditionData::RealTime);
    EXPECT_EQ(realTime.parameters.time.realTimeOperator, 1);
    EXPECT_EQ(realTime.dateTimeMask.toText(), "(* - * - * - * - 12 - 0 - 0)");

    TriggerConditionData input;
    input.device = {105, 1};
    applyConditionTypeDefaults(input, TriggerConditionData::DigitalInput);
    EXPECT_EQ(input.device, (RDKey{100, 1}));
    input.matchString = SerialString(QByteArray("b"));
    applyConditionTypeDefaults(input, TriggerConditionData::TouchButtonPressed);
    applyConditionTypeDefaults(input, TriggerConditionData::Lunar);
    EXPECT_TRUE(input.matchString.isEmpty());
    EXPECT_EQ(input.parameters.time.toEvent, 2);
}

class OnlyObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {Timeline::ArrayId, Archive::STORAGE_BINARY, QStringLiteral("timeline"), 1024},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, table);
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    quint32 addTimeline()
    {
        quint32 id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr timeline(new Timeline());
        Archive::addObject(Timeline::ArrayId, id, timeline, db);
        edit.commit();
        return id;
    }
    int db = -1;
};

TEST_F(OnlyObjectTest, ANewStartTimelineTakesTheOnlyTimeline)
{
    using A = TriggerActionData;
    A none;
    applyActionTypeDefaults(none, A::StartTimeline, false);
    EXPECT_EQ(none.parameters.object.id, -1);

    const quint32 only = addTimeline();
    A one;
    applyActionTypeDefaults(one, A::StartTimeline, false);
    EXPECT_EQ(one.parameters.object.id, qint32(only));
    EXPECT_EQ(one.getReleaseParameters()->fade, 200u);
    EXPECT_EQ(one.getReleaseParameters()->flags, 0x11);
    EXPECT_EQ(one.controller(), ControllerRef::Any);
    // Within the timeline family the timeline stays.
    one.parameters.object.id = 77;
    applyActionTypeDefaults(one, A::PauseTimeline, false);
    EXPECT_EQ(one.parameters.object.id, 77);

    addTimeline();
    A two;
    applyActionTypeDefaults(two, A::StartTimeline, false);
    EXPECT_EQ(two.parameters.object.id, -1);
    // An array the database does not have.
    EXPECT_EQ(onlyObjectId(12), -1);
}

} // namespace
