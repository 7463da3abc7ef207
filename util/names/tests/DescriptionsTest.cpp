// Trigger, condition and action descriptions and the phrases they share, read from a real
// project database holding the triggers and the objects they name; the IO-module rows are
// answered by a stand-in runtime on its own thread.

#include "util/names/DescriptionPhrases.h"
#include "util/names/Descriptions.h"
#include "util/names/NameLookups.h"
#include "util/names/ObjectDisplayNames.h"
#include "util/names/PlaceholderFill.h"

#include "model/RemoteDevice.h"
#include "model/dali/DaliInterface.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TD = TriggerData;
using CD = TriggerConditionData;
using AD = TriggerActionData;

class Descriptions : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        NameLookups::setIoModuleDescription({});
        ModelTest::ProjectDatabase::TearDown();
    }

    quint32 addTrigger(const TriggerData& data)
    {
        Trigger trigger;
        trigger.setTriggerData(data);
        return add(Trigger::ArrayId, trigger);
    }
    // A trigger whose conditions are tested on the given controller.
    quint32 owner(qint32 conditionController = ControllerRef::Local)
    {
        TriggerData data;
        data.setType(TD::Startup);
        data.setConditionController(conditionController);
        return addTrigger(data);
    }
    QString trigger(const TriggerData& data) { return triggerDescription(addTrigger(data), 6); }
    QString condition(const TriggerConditionData& data, bool negated = false, quint32 triggerId = Archive::INVALID_OBJECT)
    {
        TriggerCondition condition;
        condition.setTriggerId(triggerId == Archive::INVALID_OBJECT ? owner() : triggerId);
        condition.setNegated(negated);
        condition.setConditionData(data);
        return conditionDescription(add(TriggerCondition::ArrayId, condition), 6);
    }
    QString action(const TriggerActionData& data)
    {
        TriggerAction action;
        action.setActionData(data);
        return actionDescription(add(TriggerAction::ArrayId, action), 6);
    }
    quint32 addTimeline(const QString& name, qint32 timeOffset = 0)
    {
        Timeline timeline;
        timeline.setUserName(name);
        timeline.options().timeOffset = timeOffset;
        return add(Timeline::ArrayId, timeline);
    }
    static TriggerData triggerOf(qint32 type, qint32 controller = ControllerRef::Local)
    {
        TriggerData data;
        data.setType(type);
        data.setController(controller);
        return data;
    }
    static TriggerConditionData conditionOf(qint32 type)
    {
        TriggerConditionData data;
        data.setType(type);
        return data;
    }
    static TriggerActionData actionOf(qint32 type, qint32 controller = ControllerRef::Local)
    {
        TriggerActionData data;
        data.setType(type);
        data.setController(controller);
        return data;
    }
    static MidiMessage midi(quint8 kind, quint8 channel, std::vector<quint8> data)
    {
        MidiMessage message;
        message.kind = kind;
        message.channel = channel;
        message.data = std::move(data);
        return message;
    }
};

TEST(PlaceholderFillTest, InsertedTextsAreNeverFilledAgainAndOpenPlaceholdersReadUnknown)
{
    EXPECT_EQ(PlaceholderFill(QStringLiteral("%1 on %2 on %3")).fill(QStringLiteral("A%1")).fill(QStringLiteral("B")).fill(QStringLiteral("C")).text(),
              QStringLiteral("A%1 on B on C"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("Set blur of %2 in %3 to %4"), {QStringLiteral("x"), QStringLiteral("%2"), QStringLiteral("y")}),
              QStringLiteral("Set blur of x in %2 to y"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("[%1%, %2%] %1"), {QStringLiteral("10"), QStringLiteral("90")}), QStringLiteral("[10%, 90%] 10"));
    EXPECT_EQ(PlaceholderFill(QStringLiteral("Button %1 is %3%4")).fill(QStringLiteral("1")).fill(QString()).text(),
              QStringLiteral("Button 1 is ???"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("100% %0 %"), {QStringLiteral("x")}), QStringLiteral("100% %0 %"));
}

TEST_F(Descriptions, ControllerAndDevicePhrases)
{
    EXPECT_EQ(controllerReferenceText(-2, false, true), QStringLiteral("Any controller"));
    EXPECT_EQ(controllerReferenceText(-2, true, false), QStringLiteral("all controllers"));
    EXPECT_EQ(controllerReferenceText(-7, false, true), QStringLiteral("Network primary"));
    EXPECT_EQ(controllerReferenceText(-4, false, false), QStringLiteral("network primary"));
    EXPECT_EQ(controllerReferenceText(-1, false, true), QStringLiteral("???"));
    EXPECT_EQ(controllerReferenceText(-9, false, false), QStringLiteral("???"));
    EXPECT_EQ(controllerReferenceText(40, false, false), QString());

    EXPECT_EQ(touchDeviceText(RDKey{255, 0}, -2, 6, false, false), QStringLiteral("any device"));
    EXPECT_EQ(touchDeviceText(RDKey{255, 0}, -6, 6, false, false), QStringLiteral("any device on local controller"));
    EXPECT_EQ(touchDeviceText(RDKey{255, 0}, -6, 6, true, true), QStringLiteral("All devices on local controller"));
    EXPECT_EQ(touchDeviceText(RDKey{100, 0}, -3, 6, false, true), QStringLiteral("Device owner"));
    EXPECT_EQ(touchDeviceText(RDKey{253, 0}, -6, 6, false, false), QStringLiteral("incoming device"));

    EXPECT_EQ(dmxPortSuffix(114, 0), QStringLiteral(", Port 1"));
    EXPECT_EQ(dmxPortSuffix(113, 5), QString());
}

TEST_F(Descriptions, MidiMessageTexts)
{
    const struct {
        MidiMessage message;
        bool omitVariables;
        const char* expected;
    } cases[] = {
        {midi(1, 0, {0x3C, 0x7F}), false, "90 3C 7F"},
        {midi(3, 255, {0x07, 0x40}), false, "B? 07 40"},
        {midi(1, 2, {0x3C, 0xA9, 0x00}), false, "92 3C <2,2d>"},
        {midi(1, 2, {0x3C, 0xA9, 0x00}), true, "92 3C <2d>"},
        {midi(7, 0, {0x7E, 0x00}), false, "F0 7E 00 F7"},
        {midi(7, 0, {0x7F, 0x01, 0x02, 0x80, 0x05}), false, "F0 7F 01 02 ?? 05 F7"},
        {midi(7, 2, {0x10, 0x20}), false, "F2 10 20"},
        {midi(9, 0, {}), false, "FF"},
        // A wildcard whose span runs past the data's end, and one of no type letter.
        {midi(0, 1, {0xF8}), false, "81 <1,4>"},
        {midi(2, 15, {0xDF}), true, "AF <4x>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midiMessageText(c.message, c.omitVariables), QString::fromUtf8(c.expected)) << c.expected;

    EXPECT_EQ(midiMessagesText({}, false, false), QString());
    EXPECT_EQ(midiMessagesText({midi(1, 0, {0x3C, 0x7F}), midi(0, 0, {0x3C, 0x00})}, false, false),
              QStringLiteral("90 3C 7F 80 3C 00"));
    EXPECT_EQ(midiMessagesText({midi(1, 0, {0x3C}), midi(0, 0, {0x3C})}, false, true), QStringLiteral("90 3C\n80 3C"));
}

TEST_F(Descriptions, TriggersOfEveryCode)
{
    const quint32 intro = addTimeline(QStringLiteral("Intro"), 150);
    quint32 flag = 0;
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p = Archive::editObject(Timeline::ArrayId, intro);
        ChangeKeys keys;
        p.as<Timeline>()->setLength(120000);
        flag = p.as<Timeline>()->addFlag(64000, 7, keys);
        ASSERT_EQ(flag, 7u);
        p.as<Timeline>()->setFlagName(flag, QStringLiteral("Drop"));
        t.commit();
    }

    // Every code gives a text without a crash; the unknown ones the fallback.
    for (qint32 code = -1; code <= 44; ++code) {
        const QString text = trigger(triggerOf(code));
        if (code == 29 || code < 0 || code > 42) {
            EXPECT_EQ(text, QStringLiteral("??? - TODO - ???")) << code;
        } else if (code != TD::IoModule && code != TD::Temperature && code != TD::VereziziIndicator) {
            EXPECT_FALSE(text.isEmpty()) << code;
        }
    }

    TriggerData started = triggerOf(TD::TimelineStarted);
    started.parameters.playback.ignoreLoops = true;
    EXPECT_EQ(trigger(started), QStringLiteral("Any timeline started, ignoring loops"));
    TriggerData ended = started;
    ended.setType(TD::TimelineEnded);
    EXPECT_EQ(trigger(ended), QStringLiteral("Any timeline ended"));
    started.parameters.playback.object = qint32(intro);
    EXPECT_EQ(trigger(started), QStringLiteral("Intro started, ignoring loops"));

    TriggerData flagged = triggerOf(TD::TimelineFlag);
    flagged.parameters.playback.object = qint32(intro);
    flagged.parameters.playback.flag = qint32(flag);
    EXPECT_EQ(trigger(flagged), QStringLiteral("Intro - 00:01:05.50 (Drop)"));
    flagged.parameters.playback.flag = qint32(flag + 1);
    EXPECT_EQ(trigger(flagged), QStringLiteral("Intro - ???"));
    flagged.parameters.playback.object = 999;
    EXPECT_EQ(trigger(flagged), QStringLiteral(" - ???"));

    TriggerData astro = triggerOf(TD::Astronomical);
    astro.parameters.astro.event = 1;
    const struct {
        qint16 offset;
        const char* expected;
    } offsets[] = {{-15, "At sunset -15 mins"}, {30, "At sunset +30 mins"}, {0, "At sunset"}};
    for (const auto& c : offsets) {
        astro.parameters.astro.offset = c.offset;
        EXPECT_EQ(trigger(astro), QString::fromUtf8(c.expected));
    }
    astro.parameters.astro.event = 2;
    EXPECT_EQ(trigger(astro), QStringLiteral("???"));
    TriggerData lunar = triggerOf(TD::Lunar);
    lunar.parameters.astro.event = 2;
    EXPECT_EQ(trigger(lunar), QStringLiteral("At full moon"));

    TriggerData digital = triggerOf(TD::DigitalInput);
    digital.device = RDKey{100, 0};
    digital.parameters.input.number = 1;
    digital.parameters.input.state = 1;
    EXPECT_EQ(trigger(digital), QStringLiteral("Input 2 on local controller goes high"));
    TriggerData analog = triggerOf(TD::AnalogInput);
    analog.device = RDKey{100, 0};
    analog.parameters.input = {};
    analog.parameters.input.minimum = 10;
    analog.parameters.input.maximum = 90;
    EXPECT_EQ(trigger(analog), QStringLiteral("Any input on local controller enters range [10%, 90%]"));

    TriggerData serial = triggerOf(TD::SerialInput, ControllerRef::NetworkPrimary);
    serial.device = RDKey{100, 0};
    EXPECT_EQ(trigger(serial), QStringLiteral("Network primary receives ??? on any port"));
    TriggerData ethernet = triggerOf(TD::EthernetInput);
    ethernet.parameters.serial.bus = 0;
    EXPECT_EQ(trigger(ethernet), QStringLiteral("Bus 1 receives ???"));
    ethernet.parameters.serial.bus = 0xFFFF;
    EXPECT_EQ(trigger(ethernet), QStringLiteral("Bus ??? receives ???"));

    TriggerData dmx = triggerOf(TD::DmxInput);
    dmx.device = RDKey{114, 3};
    dmx.parameters.input.channel = 0;
    dmx.parameters.input.port = 2;
    const QString dmxText = trigger(dmx);
    EXPECT_TRUE(dmxText.startsWith(QStringLiteral("Channel 1 on "))) << dmxText.toStdString();
    EXPECT_TRUE(dmxText.contains(QStringLiteral(", Port 3 "))) << dmxText.toStdString();

    TriggerData midiIn = triggerOf(TD::MidiInput);
    midiIn.device = RDKey{100, 0};
    midiIn.midiMessages = {midi(1, 2, {0x3C, 0xA9, 0x00})};
    EXPECT_EQ(trigger(midiIn), QStringLiteral("Local controller receives \"92 3C <2d>\""));

    TriggerData temperature = triggerOf(TD::Temperature);
    temperature.device = RDKey{100, 0};
    temperature.parameters.temperature.behaviour = 0;
    EXPECT_EQ(trigger(temperature), QStringLiteral("Temperature enters range [0°C, 100°C] on local controller "));
    temperature.parameters.temperature.behaviour = 2;
    EXPECT_EQ(trigger(temperature), QString());

    TriggerData verezizi = triggerOf(TD::VereziziIndicator);
    verezizi.parameters.verezizi.command = 0x4003;
    verezizi.parameters.verezizi.values[0] = 0;
    verezizi.parameters.verezizi.values[1] = 1;
    EXPECT_EQ(trigger(verezizi), QStringLiteral("Any wall is opened"));
    verezizi.parameters.verezizi.command = 0x4000;
    verezizi.parameters.verezizi.values[0] = 4;
    verezizi.parameters.verezizi.values[2] = 9;
    EXPECT_EQ(trigger(verezizi), QStringLiteral("Preset 4 in Space 1 is ???"));

    TriggerData illuminance = triggerOf(TD::DaliIlluminanceEvent);
    illuminance.parameters.dali2.first = 0;
    illuminance.parameters.dali2.second = 1024;
    EXPECT_EQ(trigger(illuminance), QStringLiteral("??? receives any illuminance event from any source"));
    illuminance.parameters.dali2.second = 1023;
    illuminance.parameters.dali2.source = {2, 4, 255};
    EXPECT_EQ(trigger(illuminance), QStringLiteral("??? receives illuminance value between 0 and 1023 from device/instance 4/any"));

    EXPECT_EQ(trigger(triggerOf(TD::RdmPollFinished)), QStringLiteral("RDM Poll finished"));
    EXPECT_EQ(trigger(triggerOf(TD::Startup, ControllerRef::Any)), QStringLiteral("At startup"));
    EXPECT_EQ(trigger(triggerOf(TD::ControllerOffline)), QStringLiteral("Any controller goes offline"));
}

TEST_F(Descriptions, ConditionsPlainAndNegated)
{
    CD running = conditionOf(CD::TimelineRunning);
    running.parameters.object.includeHoldingAtEnd = true;
    running.parameters.object.includePaused = true;
    EXPECT_EQ(condition(running, true), QStringLiteral("No timeline in group ??? is running, paused, or holding at end on local controller"));

    CD astro = conditionOf(CD::Astronomical);
    astro.parameters.time.fromEvent = 1;
    astro.parameters.time.offset[0] = 30;
    astro.parameters.time.toEvent = 2;
    astro.parameters.time.hour[1] = 23;
    astro.parameters.time.minute[1] = 5;
    EXPECT_EQ(condition(astro), QStringLiteral("Between sunset +30 mins and 23:05 on local controller"));
    astro.parameters.time.offset[0] = -5;
    astro.parameters.time.toEvent = 9;
    EXPECT_EQ(condition(astro, true), QStringLiteral("Not between sunset -5 mins and ??? on local controller"));

    CD word = conditionOf(CD::DigitalWord);
    word.device = RDKey{100, 0};
    word.parameters.input.bits = 0x81;
    word.parameters.input.anyMask = 0x18;
    word.parameters.input.captureMask = 0x0F;
    EXPECT_EQ(condition(word), QStringLiteral("Local controller inputs match High,Low,Low,Any,Any,Low,Low,High with capture mask 0x0f"));
    word.device = RDKey{102, 1};
    word.parameters.input.anyMask = 0;
    EXPECT_TRUE(condition(word, true).endsWith(QStringLiteral(" inputs don't match Low,Low,Low,High with capture mask 0xf")));

    EXPECT_EQ(condition(conditionOf(CD::LiveVideoSignal)), QStringLiteral("Live video signal detected on local controller"));
    CD online = conditionOf(CD::ControllerOnline);
    online.parameters.object.id = 0;
    EXPECT_EQ(condition(online), QStringLiteral("??? is online"));
    online.parameters.object.id = 3;
    EXPECT_EQ(condition(online, true), QStringLiteral("Controller 3 is not online"));
    EXPECT_EQ(condition(conditionOf(CD::OutputEnabled)).endsWith(QStringLiteral(" output enabled")), true);
    CD noProtocol = conditionOf(CD::OutputEnabled);
    noProtocol.parameters.outputProtocol = 0;
    EXPECT_EQ(condition(noProtocol), QStringLiteral("??? output enabled"));
    EXPECT_EQ(condition(conditionOf(CD::RemoteSiteDisconnected), true), QStringLiteral("Remote Site connected on local controller"));

    CD script = conditionOf(CD::Script);
    EXPECT_EQ(condition(script, true), QStringLiteral("Execute ??? on local controller"));

    // A DALI interface whose name holds a placeholder keeps it; the controller still follows.
    DaliInterface interface;
    interface.setUserName(QStringLiteral("A%1"));
    const quint32 interfaceId = add(DaliInterface::ArrayId, interface);
    CD ballast = conditionOf(CD::DaliBallastErrors);
    ballast.parameters.dali.address.interface = qint16(interfaceId);
    ballast.parameters.dali.address.address = 0x45;
    ballast.parameters.dali.emergency = false;
    ballast.parameters.dali.errors = 32;
    EXPECT_EQ(condition(ballast), QStringLiteral("Lamp error on address 6 on A%1 on local controller"));
    EXPECT_EQ(condition(ballast, true), QStringLiteral("No lamp error on address 6 on A%1 on local controller"));
    ballast.parameters.dali.address.address = 0xC0;
    EXPECT_TRUE(condition(ballast).startsWith(QStringLiteral("Lamp error on any fixtures on A%1")));
    // No address kind: the address reads "???" and the rest is still filled.
    ballast.parameters.dali.address.address = 0x05;
    EXPECT_EQ(condition(ballast), QStringLiteral("Lamp error on ??? on A%1 on local controller"));

    // A button state other than down or up: the open placeholder reads "???".
    CD button = conditionOf(CD::Button);
    button.device = RDKey{104, 2};
    button.parameters.input.number = 0;
    button.parameters.input.state = 3;
    const QString up = condition(button, true);
    EXPECT_TRUE(up.startsWith(QStringLiteral("Button ??? on "))) << up.toStdString();
    EXPECT_TRUE(up.endsWith(QStringLiteral(" is not up"))) << up.toStdString();
    button.parameters.input.state = 1;
    EXPECT_TRUE(condition(button).endsWith(QStringLiteral(" is ???")));

    // No owning trigger: the controller reads "???".
    EXPECT_EQ(condition(conditionOf(CD::DmxInputDetected), false, 777), QStringLiteral("DMX input detected on ???"));
    for (qint32 code : {23, 99, -1})
        EXPECT_EQ(condition(conditionOf(code)), QStringLiteral("??? - TODO - ???")) << code;
}

TEST_F(Descriptions, ActionsWithSharedPhrases)
{
    AD release = actionOf(AD::ReleaseAll);
    release.getReleaseParameters()->fade = 150;
    const struct {
        quint8 flags;
        const char* expected;
    } releases[] = {{1, "Release all timelines in 1.5s"}, {0, "Release all ??? in 1.5s"}, {4, ""},
                    {0x0B, "Release all timelines and scenes except group ??? in 1.5s"}};
    for (const auto& c : releases) {
        release.getReleaseParameters()->flags = c.flags;
        EXPECT_EQ(action(release), QString::fromUtf8(c.expected)) << int(c.flags);
    }

    const quint32 timeline = addTimeline(QStringLiteral("Timeline 1"));
    AD rate = actionOf(AD::SetTimelineRate);
    rate.parameters.object.id = qint32(timeline);
    rate.parameters.object.rate = 32768;
    EXPECT_EQ(action(rate), QStringLiteral("Set rate of Timeline 1 to 50%"));

    AD start = actionOf(AD::StartTimeline);
    start.parameters.object.id = qint32(timeline);
    start.parameters.object.releaseOthers = true;
    start.getReleaseParameters()->flags = 0x12;
    start.getReleaseParameters()->fade = 0;
    EXPECT_EQ(action(start), QStringLiteral("Release all scenes in same group in 0s and then start Timeline 1"));

    AD master = actionOf(AD::MasterIntensity);
    master.parameters.intensity.targetKind = 0;
    master.parameters.intensity.target = 3;
    master.parameters.intensity.fade = 2000;
    master.parameters.intensity.delay = 500;
    EXPECT_EQ(action(master), QStringLiteral("Set fixture 3 to 100% in 2s after 0.5s delay"));
    master.parameters.intensity.fade = 0;
    master.parameters.intensity.delay = 0;
    master.parameters.intensity.level = 255;
    master.parameters.intensity.levelVariable = 4;
    EXPECT_EQ(action(master), QStringLiteral("Set fixture 3 to variable 5"));
    master.parameters.intensity.levelVariable = NoVariable;
    EXPECT_EQ(action(master), QStringLiteral("Set fixture 3 to variable ???"));

    AD rgb = actionOf(AD::SetRgb);
    auto& in = rgb.parameters.intensity;
    in.targetKind = 4;
    in.target = 0;
    in.composition = 0;
    in.intensity = 255;
    in.componentMask = 0x0E;
    in.rgb[1] = 0;
    in.rgbVariables[2] = 2;
    in.fade = 1500;
    in.path = 1;
    EXPECT_EQ(action(rgb), QStringLiteral("Set IRGB(255,-,0,variable 3) on Primary in all compositions in 1.5s using Linear path"));

    EXPECT_EQ(action(actionOf(AD::HardwareReset, ControllerRef::Any)), QStringLiteral("Reset all controllers"));
    AD serial = actionOf(AD::OutputSerial, ControllerRef::Any);
    serial.device = RDKey{100, 1};
    const QString serialText = action(serial);
    EXPECT_TRUE(serialText.startsWith(QStringLiteral("All controllers send")) && serialText.endsWith(QStringLiteral("on port 1")))
        << serialText.toStdString();

    AD ethernet = actionOf(AD::OutputEthernet);
    ethernet.parameters.output.address = 0x0A000005;
    ethernet.parameters.output.port = 5000;
    ethernet.parameters.output.protocol = 1;
    ethernet.parameters.output.persistBus = 1;
    EXPECT_EQ(action(ethernet), QStringLiteral("Sends ??? to 10.0.0.5:5000 via TCP and persist as Bus 2"));

    AD timecode = actionOf(AD::SetTimecode);
    timecode.parameters.output.timeSource = 100;
    timecode.parameters.output.time = 3600500;
    timecode.parameters.output.timecodeFormat = 1;
    EXPECT_EQ(action(timecode), QStringLiteral("Set timecode bus 1 to 01:00:00.13 (EBU25)"));

    AD midiOut = actionOf(AD::OutputMidi);
    midiOut.device = RDKey{100, 0};
    midiOut.midiMessages = {midi(1, 2, {0x3C, 0xA9, 0x00})};
    EXPECT_EQ(action(midiOut), QStringLiteral("Local controller sends \"92 3C <2,2d>\""));

    AD transition = actionOf(AD::TransitionTarget);
    auto& target = transition.parameters.contentTarget;
    target.targetType = 0;
    target.number = 1;
    target.transition.property = 1;
    target.transition.angle = qint32(90.5 * 65536);
    target.transition.period = 2000;
    target.transition.count = 0;
    EXPECT_EQ(action(transition), QStringLiteral("Set Rotation of Primary in composition number 1 to 90.50° in 2s, looping"));

    AD verezizi = actionOf(AD::SendVereziziAction);
    verezizi.parameters.bus.command = 0x8002;
    verezizi.parameters.bus.values[0] = 3;
    verezizi.parameters.bus.variables[1] = 1;
    EXPECT_EQ(action(verezizi), QStringLiteral("Dectivate LTP preset 3 in space from variable 2"));
    verezizi.parameters.bus.command = 0x8010;
    EXPECT_EQ(action(verezizi), QString());

    AD led = actionOf(AD::SetButtonLed);
    led.device = RDKey{104, 1};
    led.parameters.device.button = 0;
    led.parameters.device.otherButtonsToDefaults = true;
    led.parameters.device.levelChange = 0;
    const struct {
        quint8 level;
        quint8 effect;
        const char* tail;
    } leds[] = {{128, 1, " to Static and set level to 50%"}, {255, 9, " to Ramp Off and set level to 100%"},
                {1, 10, " to ??? and set level to 0%"}};
    for (const auto& c : leds) {
        led.parameters.device.level = c.level;
        led.parameters.device.effect = c.effect;
        const QString text = action(led);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Set all buttons on ")) && text.endsWith(QString::fromUtf8(c.tail)))
            << text.toStdString();
    }

    for (qint32 code : {48, 59, 1000})
        EXPECT_EQ(action(actionOf(code)), QStringLiteral("??? - TODO - ???")) << code;
}

TEST_F(Descriptions, DaliActions)
{
    DaliInterface interface;
    interface.setUserName(QStringLiteral("Hall"));
    const quint32 interfaceId = add(DaliInterface::ArrayId, interface);
    AD output = actionOf(AD::SetDaliOutput);
    auto& command = output.parameters.dali.command;
    command.interface = qint16(interfaceId);
    command.kind = 0;
    command.setLevel(200);
    const struct {
        quint8 address;
        quint8 fade;
        const char* expected;
    } cases[] = {{0x45, 255, "Set level of address 6 on Hall to 200 using last fade time"},
                 {0x85, 2, "Set level of group 5 on Hall to 200 in 1.0s"},
                 {0xC0, 0, "Set level of all ballasts on Hall to 200 in 0.0s"},
                 {0x05, 2, "Set level of ??? on Hall to 200 in 1.0s"}};
    for (const auto& c : cases) {
        command.address = c.address;
        command.fade = c.fade;
        EXPECT_EQ(action(output), QString::fromUtf8(c.expected)) << int(c.address);
    }
    AD scene = actionOf(AD::RecallDaliScene);
    scene.parameters.dali.command.interface = -1;
    scene.parameters.dali.command.address = 0x45;
    scene.parameters.dali.command.fade = 255;
    scene.parameters.dali.variables.values[0] = 0;
    EXPECT_EQ(action(scene), QStringLiteral("Recall DALI scene from variable 1 on address 6 on ??? using last fade time"));
}

TEST_F(Descriptions, MissingIdsAndOtherClassesReadEmpty)
{
    const quint32 timeline = addTimeline(QStringLiteral("Intro"));
    EXPECT_EQ(triggerDescription(12345, 6), QString());
    EXPECT_EQ(conditionDescription(12345, 6), QString());
    EXPECT_EQ(actionDescription(0xFFFFFFFFu, 6), QString());
    // An object of another class in the array's place.
    const quint32 stray = add(Trigger::ArrayId, Timeline());
    EXPECT_EQ(triggerDescription(stray, 6), QString());
    EXPECT_EQ(timelineDisplayName(timeline, false), QStringLiteral("Intro"));
}

// A stand-in for the IO-module runtime: answers description requests on its own thread.
class FakeRuntime : public QObject {
public:
    explicit FakeRuntime(bool answers) : m_answers(answers)
    {
        m_thread.start();
        moveToThread(&m_thread);
    }
    ~FakeRuntime() override
    {
        m_thread.quit();
        m_thread.wait();
    }
    std::future<QString> post(const Archive::ObjectKey& key)
    {
        auto promise = std::make_shared<std::promise<QString>>();
        std::future<QString> future = promise->get_future();
        ++requests;
        if (m_answers) {
            QMetaObject::invokeMethod(this, [promise, key, this] {
                EXPECT_EQ(QThread::currentThread(), &m_thread);
                promise->set_value(QStringLiteral("module text %1/%2").arg(key.arrayId).arg(key.objectId));
            });
        } else {
            m_unanswered.push_back(promise);
        }
        return future;
    }
    void answerAll()
    {
        for (auto& promise : m_unanswered)
            promise->set_value(QStringLiteral("late"));
        m_unanswered.clear();
    }
    std::atomic<int> requests{0};

private:
    bool m_answers;
    QThread m_thread;
    std::vector<std::shared_ptr<std::promise<QString>>> m_unanswered;
};

TEST_F(Descriptions, IoModuleRowsComeFromTheRuntimeThread)
{
    const quint32 triggerId = addTrigger(triggerOf(TD::IoModule));
    TriggerCondition condition;
    condition.setTriggerId(triggerId);
    condition.setConditionData(conditionOf(CD::IoModule));
    const quint32 conditionId = add(TriggerCondition::ArrayId, condition);
    TriggerAction act;
    act.setActionData(actionOf(AD::IoModule));
    const quint32 actionId = add(TriggerAction::ArrayId, act);

    // Before the runtime: empty.
    EXPECT_EQ(triggerDescription(triggerId, 6), QString());

    FakeRuntime runtime(true);
    NameLookups::setIoModuleDescription([&](const Archive::ObjectKey& key) { return runtime.post(key); });
    EXPECT_EQ(triggerDescription(triggerId, 6), QStringLiteral("module text 16/%1").arg(triggerId));
    EXPECT_EQ(conditionDescription(conditionId, 6), QStringLiteral("module text 17/%1").arg(conditionId));
    EXPECT_EQ(actionDescription(actionId, 6), QStringLiteral("module text 18/%1").arg(actionId));
    NameLookups::setIoModuleDescription({});
}

TEST_F(Descriptions, ABusyRuntimeIsWaitedForOnceWithinTheLimit)
{
    const quint32 triggerId = addTrigger(triggerOf(TD::IoModule));
    FakeRuntime runtime(false);
    NameLookups::setIoModuleDescription([&](const Archive::ObjectKey& key) { return runtime.post(key); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(triggerDescription(triggerId, 6), QStringLiteral("???"));
    EXPECT_GE(timer.elapsed(), 1900);
    // While that request stays unanswered nobody waits again.
    timer.restart();
    EXPECT_EQ(triggerDescription(triggerId, 6), QStringLiteral("???"));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(runtime.requests.load(), 1);
    // Once it is answered the next call asks again.
    runtime.answerAll();
    EXPECT_EQ(triggerDescription(triggerId, 6), QStringLiteral("???"));
    EXPECT_EQ(runtime.requests.load(), 2);
    runtime.answerAll();
    NameLookups::setIoModuleDescription({});
}

} // namespace
