// Trigger, condition and action data: every type keeps its parameters through both stream
// forms, older layouts read into the current one, and codes beyond the tables carry nothing.

#include "programming/Trigger.h"
#include "programming/TriggerActionData.h"
#include "programming/TriggerConditionData.h"
#include "programming/TriggerData.h"

#include "model/CueMacro.h"
#include "model/LegacyStreamedData.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <QtCore/QMetaEnum>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

template <class Data>
QByteArray bytesOf(const Data& data, quint16 version = CurrentStreamVersion)
{
    return ModelTest::emitted(version, [&](OutStream& out) { data.write(out); });
}

// Distinct non-default values in every parameter, so that a field lost or swapped shows.
void fill(TriggerData& d)
{
    d.setController(7);
    d.setConditionController(9);
    d.dateTimeMask.setTime(8, 30, 15);
    d.dateTimeMask.setDate(2030, 4, 12);
    d.dateTimeMask.setWorkingWeek();
    d.matchString = SerialString(QByteArray("GO\r", 3));
    d.matchString.wildcards = {{1, 2, 3, 4, 5}};
    d.keypadCode = QStringLiteral("4711");
    MidiMessage note;
    const quint8 bytes[] = {60, 100};
    note.set(1, 3, bytes, 2);
    d.midiMessages = {note, note};
    d.device = {102, 4};
    auto& p = d.parameters;
    p.playback = {11, 12, 13, true};
    p.astro = {3, -45};
    p.input.number = 21;
    p.input.state = 2;
    p.input.channel = 511;
    p.input.band = 6;
    p.input.audioChannel = 1;
    p.input.peak = true;
    p.input.minimum = 22;
    p.input.maximum = 222;
    p.input.behaviour = 1;
    p.input.port = 3;
    p.serial = {5, 77};
    p.dali = {66, 3, 300, 40, 50};
    p.touch = {3, true, 123456};
    p.temperature = {1, -20, 120, 0};
    p.verezizi.command = 0x4000;
    p.verezizi.values[0] = 101;
    p.verezizi.values[1] = 102;
    p.verezizi.values[2] = 2;
    p.dali2.interface = 88;
    p.dali2.source = {2, 17, 9};
    p.dali2.first = 301;
    p.dali2.second = 302;
}

TEST(TriggerData, EveryTypeKeepsItsParametersInBothForms)
{
    for (qint32 type = 0; type <= 44; ++type) {
        SCOPED_TRACE(type);
        TriggerData data;
        fill(data);
        data.setType(type);
        if (IoModuleRecord* record = data.ioModuleRecord())
            *record = {4, 17, {{QStringLiteral("port"), QVariant(3)}, {QStringLiteral("text"), QVariant(QStringLiteral("é"))}}};
        // DALI inputs always run on the owner of their interface.
        if (type >= TriggerData::DaliInput && type <= TriggerData::DaliBallastErrors)
            data.setController(ControllerRef::DaliInterfaceOwner);
        const QByteArray stored = bytesOf(data);
        for (const Form form : BothForms) {
            SCOPED_TRACE(ModelTest::formName(form));
            const Stored written(form, CurrentStreamVersion, [&](OutStream& out) { data.write(out); });
            const TriggerData back = written.readFields<TriggerData>();
            EXPECT_EQ(back.type(), type);
            EXPECT_EQ(bytesOf(back), stored);
        }
    }
}

TEST(TriggerData, CodesBeyondTheTableCarryNoParameters)
{
    for (qint32 type : {43, 44, 200, 255}) {
        TriggerData data;
        fill(data);
        data.setType(type);
        EXPECT_EQ(bytesOf(data).size(), 9) << type; // type, controller, condition controller
        EXPECT_EQ(data.ioModuleRecord(), nullptr);
    }
    // A stored code beyond the table reads the header and nothing more.
    const Stored stored(Form::Binary, CurrentStreamVersion,
                        [](OutStream& out) { out << quint8(99) << quint32(1) << quint32(2); });
    const TriggerData read = stored.readFields<TriggerData>();
    EXPECT_EQ(read.type(), 99);
    EXPECT_EQ(read.controller(), 1);
    EXPECT_EQ(read.conditionController(), 2);
}

TEST(TriggerData, OlderLayouts)
{
    // Scene Started of version 651: no playback group; the reader goes on with the next record.
    const Stored scene(Form::Binary, 651, [](OutStream& out) {
        out << quint8(TriggerData::SceneStarted) << quint32(-2) << quint32(-6) << quint32(5);
    });
    TriggerData read = scene.readFields<TriggerData>();
    EXPECT_EQ(read.parameters.playback.object, 5);
    EXPECT_EQ(read.getPlaybackGroup(), -1);

    // DALI Input: one address byte up to 443, two from 444; the controller is the interface owner.
    for (const quint16 version : {quint16(443), quint16(444)}) {
        SCOPED_TRACE(version);
        const Stored dali(Form::Binary, version, [&](OutStream& out) {
            out << quint8(TriggerData::DaliInput) << quint32(3) << quint32(-6) << quint32(2) << quint8(1);
            if (version <= 443)
                out << quint8(0x41);
            else
                out << quint16(0x141);
            out << quint8(7);
        });
        read = dali.readFields<TriggerData>();
        EXPECT_EQ(read.getDaliInterfaceId(), 2);
        EXPECT_EQ(read.getDaliAddress(), version <= 443 ? 0x41 : 0x141);
        EXPECT_EQ(read.parameters.dali.first, 7);
        EXPECT_EQ(read.controller(), ControllerRef::DaliInterfaceOwner);
    }

    // Controller Online before 581: a 16-bit controller number. Condition controller before 140:
    // the local controller. Type before 100: from the trigger record.
    const Stored online(Form::Binary, 139, [](OutStream& out) {
        out << quint8(TriggerData::ControllerOnline) << quint32(4) << quint16(12);
    });
    read = online.readFields<TriggerData>();
    EXPECT_EQ(read.parameters.touch.controller, 12u);
    EXPECT_EQ(read.conditionController(), ControllerRef::Local);

    // DMX Input before 774 has no device (the controller's own inputs), before 780 no port.
    const Stored dmx(Form::Binary, 773, [](OutStream& out) {
        out << quint8(TriggerData::DmxInput) << quint32(-3) << quint32(-6) << quint16(40) << quint8(1)
            << quint8(200) << quint8(1);
    });
    read = dmx.readFields<TriggerData>();
    EXPECT_EQ(read.device, (RDKey{100, 0}));
    EXPECT_EQ(read.parameters.input.channel, 40);
    EXPECT_EQ(read.parameters.input.port, 0);

    // Touch types before 618 and temperatures before 621 keep the default device.
    const Stored touch(Form::Binary, 617, [](OutStream& out) {
        out << quint8(TriggerData::TouchPageChange) << quint32(-2) << quint32(-6);
        Model::writeRecord(out, SerialString(QByteArray("Home")));
        out << true;
    });
    read = touch.readFields<TriggerData>();
    EXPECT_EQ(read.device, RDKey());
    EXPECT_TRUE(read.parameters.touch.flag);
    EXPECT_EQ(read.matchString.toByteArray(), "Home");

    // An IO Module trigger of version 141 runs on the network primary as IO modules see it.
    const Stored io(Form::Binary, 141, [](OutStream& out) {
        out << quint8(TriggerData::IoModule) << quint32(5) << quint32(-6);
        IoModuleRecord{2, 3, {}}.write(out);
    });
    read = io.readFields<TriggerData>();
    EXPECT_EQ(read.controller(), ControllerRef::IoModulePrimary);
    ASSERT_NE(read.ioModuleRecord(), nullptr);
    EXPECT_EQ(read.ioModuleRecord()->instanceNumber, 3u);
}

TEST(TriggerData, BallastErrorsOfEveryLayout)
{
    struct Case {
        quint16 version;
        std::function<void(OutStream&)> address;
        qint32 interface;
        quint16 addressRead;
    };
    const Case cases[] = {
        // A macro record up to 443: its interface and address byte.
        {300,
         [](OutStream& out) {
             out.openTag(403, true);
             out << quint8(4) << quint8(255) << quint8(255) << quint8(0x12);
             out.closeTag(403);
         },
         4, 0x12},
        // One-byte interface (255 none) and 16-bit address up to 777; both bits 6 and 7 of an
        // address up to version 444 mean the broadcast address 320.
        {444, [](OutStream& out) { out << quint8(255) << quint16(0xC3); }, -1, 320},
        {445, [](OutStream& out) { out << quint8(6) << quint16(0xC3); }, 6, 0xC3},
        {778, [](OutStream& out) { out << quint32(70000) << quint16(0x105); }, 70000, 0x105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << quint8(TriggerData::DaliBallastErrors) << quint32(-2) << quint32(-6);
            c.address(out);
            out << quint8(16) << true;
        });
        const TriggerData read = stored.readFields<TriggerData>();
        EXPECT_EQ(read.getDaliInterfaceId(), c.interface);
        EXPECT_EQ(read.getDaliAddress(), c.addressRead);
        EXPECT_EQ(read.parameters.dali.first, 16);
        EXPECT_EQ(read.parameters.dali.second, 1);
        EXPECT_EQ(read.controller(), ControllerRef::DaliInterfaceOwner);
    }
}

TEST(TriggerData, CopiesOwnTheirIoModuleRecord)
{
    TriggerData data;
    data.setType(TriggerData::IoModule);
    ASSERT_NE(data.ioModuleRecord(), nullptr);
    EXPECT_EQ(data.ioModuleRecord()->typeIndex, 0xFFFF);
    EXPECT_EQ(data.ioModuleRecord()->instanceNumber, 0xFFFFFFFFu);
    data.ioModuleRecord()->instanceNumber = 5;

    Trigger first;
    first.setTriggerData(data);
    std::unique_ptr<Trigger> copy(first.clone());
    copy->setIoMInstanceNumber(9);
    EXPECT_EQ(first.getIoMInstanceNumber(), 5u);
    EXPECT_EQ(copy->getIoMInstanceNumber(), 9u);
    data.ioModuleRecord()->instanceNumber = 6;
    EXPECT_EQ(first.getIoMInstanceNumber(), 5u);

    data.setType(TriggerData::TimelineStarted);
    EXPECT_EQ(data.ioModuleRecord(), nullptr);
    data.setType(TriggerData::IoModule);
    EXPECT_EQ(data.ioModuleRecord()->instanceNumber, 0xFFFFFFFFu);

    // Choosing IoModule over IoModule also starts from a fresh record.
    data.ioModuleRecord()->typeIndex = 2;
    data.ioModuleRecord()->instanceNumber = 7;
    data.ioModuleRecord()->values[QStringLiteral("level")] = 4;
    data.setType(TriggerData::IoModule);
    ASSERT_NE(data.ioModuleRecord(), nullptr);
    EXPECT_EQ(*data.ioModuleRecord(), IoModuleRecord());
    Trigger none;
    EXPECT_EQ(none.getIoMTypeIndex(), 0xFFFF);
    none.setIoMInstanceNumber(3);
    EXPECT_EQ(none.getIoMInstanceNumber(), 0xFFFFFFFFu);
}

// ---- Actions ----

void fill(TriggerActionData& d)
{
    d.setController(3);
    d.matchString = SerialString(QByteArray("slot"));
    d.matchString.wildcards = {{0, 1, 2, 0, 3}};
    d.text = QStringLiteral("return 1 -- kept as text");
    MidiMessage message;
    const quint8 bytes[] = {1, 2, 3};
    message.set(2, 5, bytes, 3);
    d.midiMessages = {message};
    d.device = {117, 2};
    auto& p = d.parameters;
    p.object.id = 41;
    p.object.variable = 1;
    p.object.release = {350, 0x15, 8};
    p.object.releaseOthers = true;
    p.object.rate = 0x18000;
    p.object.rateVariable = 2;
    p.object.position = TriggerActionData::TimelinePosition::constant(TriggerActionData::TimelinePosition::Flag, 77);
    p.object.flags[0] = p.object.flags[2] = true;
    auto& li = p.intensity;
    li = {5, 6, 2, 17, 7, 128, 8, 1500, 9, 250, 10, 3, {10, 20, 30}, {11, 12, 13}, 99, 14, 200, 15, 0x07};
    auto& o = p.output;
    o.nameVariable = 21;
    o.valueVariable = 22;
    o.timeSource = 3;
    o.timecodeFormat = 2;
    o.time = 123456;
    o.format = 2;
    o.address = 0xC0A80001;
    o.port = 8080;
    o.addressVariable = 23;
    o.portVariable = 24;
    o.protocol = 1;
    o.persistBus = 3;
    o.output = 6;
    o.state = 1;
    o.outputVariable = 25;
    o.stateVariable = 26;
    o.audioDevice = 2;
    o.enabled = true;
    o.protocolId = 5;
    o.level = 3;
    auto& dali = p.dali;
    dali.command.interface = 3;
    dali.command.address = 0x85;
    dali.command.kind = 0;
    dali.command.fade = 4;
    dali.command.setLevel(200);
    dali.addressVariable = 31;
    for (std::size_t i = 0; i < 8; ++i)
        dali.variables.values[i] = quint16(40 + i);
    dali.levelMask = 3;
    dali.fadeVariable = 32;
    auto& dev = p.device;
    dev = {51, 4, 52, 180, 53, 2, 100, true, 3, 54, -7, 55, true, 9, 56, 4, 1500, 57};
    auto& bus = p.bus;
    bus.bus = 7;
    bus.busVariable = 61;
    bus.command = 0x8003;
    bus.values[0] = 1001;
    bus.values[1] = 1002;
    bus.values[2] = 77;
    bus.values[3] = 1004;
    bus.variables[0] = 62;
    bus.variables[1] = 63;
    bus.variables[2] = 64;
    bus.variables[3] = 65;
    auto& ct = p.contentTarget;
    ct.number = 12;
    ct.numberVariable = 71;
    ct.targetType = 2;
    ct.transition = {2, -300, 72, 45, 73, 4, 74, 2000, 75, 100, 76, true};
    ct.radius = 9;
    ct.radiusVariable = 77;
    ct.fade = 900;
    ct.fadeVariable = 78;
    ct.delay = 50;
    ct.delayVariable = 79;
    p.daliFeedback = {12, 2, 5, 81, 0xFE, 3, 82, 0x11};
    p.sacn = {TriggerActionData::SetSacnPriorityOperation::Lower, 33, 91, 150, 92, 7, 93};
}

TEST(TriggerActionData, EveryTypeKeepsItsConstantsAndVariablesInBothForms)
{
    for (qint32 type = 0; type <= 60; ++type) {
        SCOPED_TRACE(type);
        if (type == TriggerActionData::OldTransition)
            continue; // read as a Transition Target, never written
        TriggerActionData data;
        fill(data);
        data.setType(type);
        if (IoModuleRecord* record = data.ioModuleRecord())
            *record = {1, 2, {{QStringLiteral("level"), QVariant(0.5)}}};
        if (TriggerActionData::isDaliType(type) && type != TriggerActionData::SetDaliFeedbackState)
            data.setController(ControllerRef::DaliInterfaceOwner);
        const QByteArray stored = bytesOf(data);
        for (const Form form : BothForms) {
            SCOPED_TRACE(ModelTest::formName(form));
            const Stored written(form, CurrentStreamVersion, [&](OutStream& out) { data.write(out); });
            const TriggerActionData back = written.readFields<TriggerActionData>();
            EXPECT_EQ(back.type(), type);
            EXPECT_EQ(bytesOf(back), stored);
        }
    }
}

TEST(TriggerActionData, TimelinePositionFromAVariableStoresItsPlaceholder)
{
    using P = TriggerActionData::TimelinePosition;
    for (const auto& [kind, placeholder] : {std::pair{P::Time, 0x7FFFFFFF}, std::pair{P::Relative, 0xFFFF}}) {
        TriggerActionData data;
        data.setType(TriggerActionData::SetTimelinePosition);
        data.parameters.object.position = P::constant(kind, 1234);
        data.parameters.object.position.variable = 4; // set by an editor after the constant
        const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { data.write(out); });
        const TriggerActionData back = stored.readFields<TriggerActionData>();
        EXPECT_EQ(back.parameters.object.position.variable, 4);
        EXPECT_EQ(back.parameters.object.position.value, placeholder);
        EXPECT_EQ(back.parameters.object.position, P::fromVariable(kind, 4));
        EXPECT_EQ(P::fromVariable(kind, 4).getTime(), 0x7FFFFFFF);
        EXPECT_EQ(P::fromVariable(kind, 4).getRelative(), 0xFFFF);
    }
    EXPECT_EQ(P::constant(P::Time, 500).getTime(), 500);
    EXPECT_EQ(P::constant(P::Relative, 500).getRelative(), 500);
    EXPECT_FALSE(P::constant(P::Flag, 1) == P::constant(P::Flag, 2));
}

// One legacy record: the version, what follows the type byte and controller, and a check.
struct LegacyAction {
    const char* name;
    quint16 version;
    qint32 type;
    std::function<void(OutStream&)> body;
    std::function<void(const TriggerActionData&)> check;
};

TEST(TriggerActionData, OlderLayouts)
{
    using A = TriggerActionData;
    const LegacyAction cases[] = {
        {"Start Timeline before release blocks", 460, A::StartTimeline,
         [](OutStream& out) { out << quint32(3) << quint16(0xFFFF); },
         [](const A& a) {
             EXPECT_EQ(a.parameters.object.id, 3);
             EXPECT_EQ(a.getReleaseParameters()->fade, 200u);
             EXPECT_EQ(a.getReleaseParameters()->flags, 0x11);
             EXPECT_EQ(a.getReleaseParameters()->group, -1);
             EXPECT_FALSE(a.parameters.object.releaseOthers);
         }},
        {"Start Scene before release blocks skips its old word", 460, A::StartScene,
         [](OutStream& out) { out << quint32(4) << quint16(2) << quint32(0xDEADBEEF); },
         [](const A& a) {
             EXPECT_EQ(a.parameters.object.id, 4);
             EXPECT_EQ(a.parameters.object.variable, 2);
             EXPECT_EQ(a.getReleaseParameters()->flags, 0x12);
             EXPECT_EQ(a.getReleaseParameters()->fade, 200u);
         }},
        {"Release All without flags", 8, A::ReleaseAll, [](OutStream& out) { out << quint32(50); },
         [](const A& a) {
             EXPECT_EQ(a.getReleaseParameters()->fade, 50u);
             EXPECT_EQ(a.getReleaseParameters()->flags, 1);
             EXPECT_EQ(a.getReleaseParameters()->group, -1);
         }},
        {"Release All group flags of 130 select both", 130, A::ReleaseAll,
         [](OutStream& out) { out << quint32(50) << quint8(0x04) << quint32(6); },
         [](const A& a) {
             EXPECT_EQ(a.getReleaseParameters()->flags, 0x07);
             EXPECT_EQ(a.getReleaseParameters()->group, 6);
         }},
        {"Release All flags of 131 stay", 131, A::ReleaseAll,
         [](OutStream& out) { out << quint32(50) << quint8(0x04) << quint32(6); },
         [](const A& a) { EXPECT_EQ(a.getReleaseParameters()->flags, 0x04); }},
        {"Set Timeline Position before kinds", 584, A::SetTimelinePosition,
         [](OutStream& out) { out << quint32(1) << quint16(0xFFFF) << quint32(300) << quint16(0xFFFF); },
         [](const A& a) { EXPECT_EQ(a.parameters.object.position.getRelative(), 300); }},
        {"Enqueue Trigger with an old reference and no append flags", 532, A::EnqueueTrigger,
         [](OutStream& out) { out << quint16(17) << quint16(0xFFFF) << true; },
         [](const A& a) {
             EXPECT_EQ(a.parameters.object.id, -1);
             EXPECT_TRUE(a.parameters.object.flags[0]);
             EXPECT_FALSE(a.parameters.object.flags[1]);
         }},
        {"Master Intensity of 200 skips two words", 200, A::MasterIntensity,
         [](OutStream& out) {
             out << quint16(1) << quint16(2) << quint8(0) << quint32(5) << quint16(0xFFFF) << quint8(80)
                 << quint16(0xFFFF) << qint32(100) << quint16(0xFFFF) << qint32(0) << quint16(0xFFFF);
         },
         [](const A& a) {
             EXPECT_EQ(a.controller(), ControllerRef::Any);
             EXPECT_EQ(a.parameters.intensity.target, 5);
             EXPECT_EQ(a.parameters.intensity.level, 80);
             EXPECT_EQ(a.parameters.intensity.fade, 100);
         }},
        {"Set RGB of version 15: no composition, path, temperature", 15, A::SetRgb,
         [](OutStream& out) {
             out << quint8(3) << quint32(2) << quint16(0xFFFF) << qint32(10) << quint16(0xFFFF) << quint8(1)
                 << quint8(2) << quint8(3) << quint16(0xFFFF) << quint16(0xFFFF) << quint16(0xFFFF) << quint8(90)
                 << quint16(0xFFFF) << quint8(0x0F);
         },
         [](const A& a) {
             EXPECT_EQ(a.parameters.intensity.composition, 0);
             EXPECT_EQ(a.parameters.intensity.path, 0);
             EXPECT_EQ(a.parameters.intensity.rgb[2], 3);
             EXPECT_EQ(a.parameters.intensity.intensity, 90);
             EXPECT_EQ(a.parameters.intensity.temperature, 0);
             EXPECT_EQ(a.parameters.intensity.componentMask, 0x0F);
         }},
        {"Output Digital of 150: bool state, device 0 becomes 1, no variables", 150, A::OutputDigital,
         [](OutStream& out) {
             Model::writeRecord(out, RDKey{101, 0});
             out << quint8(3) << true;
         },
         [](const A& a) {
             EXPECT_EQ(a.device, (RDKey{101, 1}));
             EXPECT_EQ(a.parameters.output.state, 1);
             EXPECT_EQ(a.parameters.output.outputVariable, NoVariable);
             EXPECT_EQ(a.getRemoteDeviceRef(), std::optional<quint16>(NoVariable));
         }},
        {"Set DALI Output of 251: one value variable, no mask or fade variable", 251, A::SetDaliOutput,
         [](OutStream& out) {
             out << quint32(0) << quint64(0) << quint16(3) << quint16(4);
         },
         [](const A& a) {
             EXPECT_EQ(a.controller(), ControllerRef::DaliInterfaceOwner);
             EXPECT_EQ(a.parameters.dali.addressVariable, 3);
             EXPECT_EQ(a.parameters.dali.variables.values[0], 4);
             EXPECT_EQ(a.parameters.dali.variables.values[1], NoVariable);
             EXPECT_EQ(a.parameters.dali.levelMask, 8);
             EXPECT_EQ(a.parameters.dali.fadeVariable, NoVariable);
         }},
        {"Recall DALI Scene of 658: six value variables", 658, A::RecallDaliScene,
         [](OutStream& out) {
             // The DALI record of that version: one-byte interface, kind, fade, address, curve, scene.
             out.openTag(403, true);
             out << quint8(2) << quint8(1) << quint8(0) << quint8(0x10) << quint8(0) << quint8(0);
             out.closeTag(403);
             out << quint16(1);
             for (quint16 i = 0; i < 6; ++i)
                 out << quint16(10 + i);
             out << quint8(5) << quint16(9);
         },
         [](const A& a) {
             EXPECT_EQ(a.getDaliInterfaceId(), 2);
             EXPECT_EQ(a.parameters.dali.variables.values[5], 15);
             EXPECT_EQ(a.parameters.dali.variables.values[6], NoVariable);
             EXPECT_EQ(a.parameters.dali.levelMask, 5);
             EXPECT_EQ(a.parameters.dali.fadeVariable, 9);
             EXPECT_EQ(a.controller(), ControllerRef::DaliInterfaceOwner);
         }},
        {"Touch control value before devices", 617, A::SetTouchControlValue,
         [](OutStream& out) {
             Model::writeRecord(out, SerialString(QByteArray("Fader")));
             out << quint8(1) << quint16(0xFFFF) << qint32(40) << quint16(0xFFFF) << true;
         },
         [](const A& a) {
             EXPECT_EQ(a.parameters.device.value, 40);
             EXPECT_TRUE(a.parameters.device.executeChangeTriggers);
             EXPECT_EQ(a.parameters.device.deviceVariable, NoVariable);
         }},
        {"Set Touch Page of 149: no transition", 149, A::SetTouchPage,
         [](OutStream& out) { out << quint16(4) << quint16(0xFFFF); },
         [](const A& a) {
             EXPECT_EQ(a.parameters.device.page, 4);
             EXPECT_EQ(a.parameters.device.transition, 2);
         }},
        {"eDMX pass-through of 702: one bus byte", 702, A::ToggleEdmxPassThrough,
         [](OutStream& out) { out << true << quint8(3); },
         [](const A& a) {
             EXPECT_EQ(a.parameters.bus.bus, 3u);
             EXPECT_EQ(a.parameters.bus.busVariable, NoVariable);
         }},
        {"Old transition reads as Transition Target", 100, A::OldTransition,
         [](OutStream& out) {
             out << quint8(7) << quint16(0xFFFF) << quint16(1) << qint32(90) << quint16(0xFFFF) << quint16(2)
                 << quint16(0xFFFF) << qint32(1000) << quint16(0xFFFF) << qint32(0) << quint16(0xFFFF) << false;
         },
         [](const A& a) {
             EXPECT_EQ(a.type(), A::TransitionTarget);
             EXPECT_EQ(a.parameters.contentTarget.number, 7);
             EXPECT_EQ(a.parameters.contentTarget.targetType, 0xFD);
             EXPECT_EQ(a.parameters.contentTarget.transition.angle, 90);
             EXPECT_EQ(a.parameters.contentTarget.transition.count, 2);
             EXPECT_EQ(a.parameters.contentTarget.transition.period, 1000);
         }},
        {"Transition Target of 70 skips two words and has no count", 70, A::TransitionTarget,
         [](OutStream& out) {
             out << quint32(99) << quint16(0xFFFF) << quint8(1) << quint16(0) << quint16(8) << quint16(9)
                 << qint32(500) << quint16(0xFFFF) << qint32(0) << quint16(0xFFFF) << true;
         },
         [](const A& a) {
             EXPECT_EQ(a.parameters.contentTarget.number, 0);
             EXPECT_EQ(a.parameters.contentTarget.transition.count, 1);
             EXPECT_EQ(a.parameters.contentTarget.transition.period, 500);
             EXPECT_TRUE(a.parameters.contentTarget.transition.shortestPath);
         }},
        {"IO Module of 141", 141, A::IoModule, [](OutStream& out) { IoModuleRecord{7, 8, {}}.write(out); },
         [](const A& a) {
             EXPECT_EQ(a.controller(), ControllerRef::IoModulePrimary);
             EXPECT_EQ(a.ioModuleRecord()->typeIndex, 7);
         }},
        {"Log Message of 753 is Latin-1", 753, A::LogMessage,
         [](OutStream& out) {
             Model::writeRecord(out, SerialString(QByteArray("\xe9t\xe9", 3)));
             out << quint16(0xFFFF) << quint8(2);
         },
         [](const A& a) { EXPECT_EQ(a.matchString.toByteArray(), QByteArray("\xc3\xa9t\xc3\xa9")); }},
        {"Log Message of 754 is UTF-8 already", 754, A::LogMessage,
         [](OutStream& out) {
             Model::writeRecord(out, SerialString(QByteArray("\xc3\xa9", 2)));
             out << quint16(0xFFFF) << quint8(2);
         },
         [](const A& a) { EXPECT_EQ(a.matchString.toByteArray(), QByteArray("\xc3\xa9")); }},
        {"Remote Site Notification of 754 is Latin-1", 754, A::RemoteSiteNotification,
         [](OutStream& out) {
             Model::writeRecord(out, SerialString(QByteArray("\xb0", 1)));
             out << quint8(1) << quint16(0xFFFF);
         },
         [](const A& a) { EXPECT_EQ(a.matchString.toByteArray(), QByteArray("\xc2\xb0")); }},
        {"Release Scene before 61 runs on any controller", 60, A::ReleaseScene,
         [](OutStream& out) { out << quint32(2) << quint16(0xFFFF) << quint32(100); },
         [](const A& a) { EXPECT_EQ(a.controller(), ControllerRef::Any); }},
    };
    for (const LegacyAction& c : cases) {
        SCOPED_TRACE(c.name);
        const Stored stored(Form::Binary, c.version, [&](OutStream& out) {
            out << quint8(c.type) << quint32(42);
            c.body(out);
        });
        c.check(stored.readFields<A>());
    }
}

TEST(TriggerActionData, OldReferencesGoToTheLoadFixUps)
{
    auto legacy = std::make_shared<LegacyStreamedData>();
    const QList<QVariant> context{QVariant(quint32(12)), QVariant(), legacyStreamedDataValue(legacy)};
    const Stored stored(Form::Binary, 58, [](OutStream& out) {
        out << quint8(TriggerActionData::SetTouchPage) << quint32(-2) << quint32(0x00050003) << quint16(0xFFFF);
    });
    const TriggerActionData read = stored.readFields<TriggerActionData>(context);
    EXPECT_EQ(read.parameters.device.page, 0);
    EXPECT_EQ(legacy->actionPageReferences, (std::map<quint32, quint32>{{12, 0x00050003}}));
}

TEST(TriggerActionData, RegisteredWithTheMetaObjectSystem)
{
    TriggerActionData data;
    data.setType(TriggerActionData::SetSacnUniversePriority);
    data.parameters.sacn.priorityValue = 120;
    const QVariant held = QVariant::fromValue(data);
    EXPECT_EQ(held.value<TriggerActionData>().parameters.sacn.priorityValue, 120);
    const QMetaEnum operations = QMetaEnum::fromType<TriggerActionData::SetSacnPriorityOperation>();
    EXPECT_STREQ(operations.valueToKey(2), "Lower");
    EXPECT_EQ(operations.keyCount(), 4);
}

// ---- Conditions ----

TEST(TriggerConditionData, EveryTypeKeepsItsParametersInBothForms)
{
    for (qint32 type = 0; type <= 24; ++type) {
        SCOPED_TRACE(type);
        TriggerConditionData data;
        data.setType(type);
        data.dateTimeMask.setTime(12, 0, 0);
        data.device = {101, 3};
        data.matchString = SerialString(QByteArray("Button 1"));
        data.text = QStringLiteral("return true");
        auto& p = data.parameters;
        p.object = {5, 6, true, true, 70000, 4};
        p.time.realTimeOperator = 2;
        p.time.fromEvent = type == TriggerConditionData::Astronomical ? 2 : 1;
        p.time.toEvent = 4;
        p.time.hour[0] = 7;
        p.time.minute[0] = 30;
        p.time.offset[1] = -15;
        p.input = {3, 1, 0x55, 0x0F, 0xF0, 10, 90, 300, 2};
        p.dali.interface = 9;
        p.dali.powerState = 1;
        p.dali.address.interface = 2;
        p.dali.address.address = 0x22;
        p.dali.addressVariable = 3;
        p.dali.errors = 5;
        p.dali.emergency = false;
        p.outputProtocol = 6;
        if (IoModuleRecord* record = data.ioModuleRecord())
            record->typeIndex = 3;
        const QByteArray bytes = bytesOf(data);
        for (const Form form : BothForms) {
            const Stored written(form, CurrentStreamVersion, [&](OutStream& out) { data.write(out); });
            const TriggerConditionData back = written.readFields<TriggerConditionData>();
            EXPECT_EQ(back.type(), type);
            EXPECT_EQ(bytesOf(back), bytes);
        }
    }
}

TEST(TriggerConditionData, OlderLayouts)
{
    // Scene Onstage: no playback group in 652, one in 654.
    for (const quint16 version : {quint16(652), quint16(654)}) {
        const Stored stored(Form::Binary, version, [&](OutStream& out) {
            out << quint8(TriggerConditionData::SceneOnstage) << quint32(8);
            if (version == 654)
                out << quint32(2);
        });
        const auto read = stored.readFields<TriggerConditionData>();
        EXPECT_EQ(read.getPlaybackGroup(), version == 654 ? 2 : -1);
    }
    // DMX Input of 774: its device is the controller's own inputs, whatever it stored.
    const Stored dmx(Form::Binary, 774, [](OutStream& out) {
        out << quint8(TriggerConditionData::DmxInput);
        Model::writeRecord(out, RDKey{109, 2});
        out << quint16(4) << quint8(0) << quint8(10);
    });
    EXPECT_EQ(dmx.readFields<TriggerConditionData>().device, (RDKey{100, 0}));
    // Versions 136-139 skip four bytes after the type.
    const Stored skipped(Form::Binary, 137, [](OutStream& out) {
        out << quint8(TriggerConditionData::OutputEnabled) << quint32(0xABCDEF01) << quint16(3);
    });
    EXPECT_EQ(skipped.readFields<TriggerConditionData>().parameters.outputProtocol, 3);
    // eDMX pass-through before 704: one bus byte, no variable before 706.
    const Stored edmx(Form::Binary, 703, [](OutStream& out) {
        out << quint8(TriggerConditionData::EdmxPassThroughDetected) << quint8(9);
    });
    const auto bus = edmx.readFields<TriggerConditionData>();
    EXPECT_EQ(bus.parameters.object.bus, 9u);
    EXPECT_EQ(bus.parameters.object.busVariable, 0xFFFF);
    // Timeline Running before 606: no group, include flags from 699 and 759.
    const Stored running(Form::Binary, 700, [](OutStream& out) {
        out << quint8(TriggerConditionData::TimelineRunning) << quint32(3) << quint32(4) << true;
    });
    const auto timeline = running.readFields<TriggerConditionData>();
    EXPECT_EQ(timeline.getPlaybackGroup(), 4);
    EXPECT_TRUE(timeline.parameters.object.includeHoldingAtEnd);
    EXPECT_FALSE(timeline.parameters.object.includePaused);
    EXPECT_EQ(conditionControllerNumberText(0), "???");
    EXPECT_EQ(conditionControllerNumberText(4), "Controller 4");
    EXPECT_EQ(controllerNumberText(0), "Any controller");
}

} // namespace
