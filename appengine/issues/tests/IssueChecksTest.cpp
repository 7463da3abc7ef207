// The project's checks and the re-check propagation on a real project database: the messages
// and their order, what each change queues, and the faults the checks must not make (unbounded
// wildcard matching, reports for nothing patched, inputs past the port table, scripts run).

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"
#include "media/library/MediaMetaDataProvider.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceTheme.h"
#include "model/Composition.h"
#include "model/GuiFeatures.h"
#include "model/ProjectInputs.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"
#include "output/Universe.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"
#include "output/KinetPowerSupply.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoM.h"
#include "script/LuaController.h"
#include "third_party_devices/ThirdPartyDevice.h"
#include "third_party_devices/advatek/PixLiteConfig.h"
#include "programming/TimelineElParameters.h"
#include "model/ObjectFolder.h"
#include "util/EngineDisplayNames.h"
#include "util/TriggerTypeNames.h"
#include "nimbet_core/ProductCatalogue.h"
#include "testsupport/TempDir.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

class IssueChecksTest : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        GuiFeatures states;
        for (int f = 0; f < GuiFeatures::FeatureCount; ++f)
            states.setFeatureState(f, GuiFeatures::Auto);
        add(0, states, 2);
        features.connectToProject();
        services.features = &features;
        services.nodes = &nodes;
        services.media = &media;
    }
    void TearDown() override
    {
        tracker.reset();
        features.disconnectFromProject();
        UsageDatabase::TearDown();
    }

    // Files every object in the usage index and starts the tracker with its first full pass.
    IssueTracker& start()
    {
        edit([] { UsageTracker::activateProject(); });
        tracker = std::make_unique<IssueTracker>(services);
        tracker->activateProject();
        return *tracker;
    }
    QStringList messages(quint32 arrayId, quint32 objectId) const
    {
        return tracker->objectIssues(arrayId, objectId).messages;
    }

    quint32 addController(quint8 type, qint32 number)
    {
        Controller c(type);
        c.setUserNumber(number);
        return add(Controller::ArrayId, c);
    }
    quint32 addTrigger(int type, qint32 controller = ControllerRef::Any, RDKey device = {})
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(++m_number, {}));
        TriggerData data;
        data.setType(type);
        data.setController(controller);
        data.device = device;
        t.setTriggerData(data);
        return add(Trigger::ArrayId, t);
    }
    quint32 addAction(quint32 triggerId, const TriggerActionData& data)
    {
        TriggerAction a;
        a.setTriggerId(triggerId);
        a.setActionData(data);
        const quint32 id = add(TriggerAction::ArrayId, a);
        edit([&] { Archive::editObject(Trigger::ArrayId, triggerId).as<Trigger>()->insertActionId(id, -1); });
        return id;
    }
    static TriggerActionData actionData(int type, qint32 controller = ControllerRef::Any)
    {
        TriggerActionData data;
        data.setType(type);
        data.setController(controller);
        return data;
    }
    static RDKey key(quint8 type, quint8 number)
    {
        RDKey k;
        k.type = type;
        k.number = number;
        return k;
    }
    static SerialString pattern(const char* text) { return SerialString(QByteArray(text)); }
    static void setProperties(const std::function<void(ProjectProperties&)>& change)
    {
        edit([&] { change(*Archive::editObject(0, 0).as<ProjectProperties>()); });
    }
    bool pending(quint32 arrayId, quint32 objectId) const
    {
        return tracker->pendingTags().count(issueTag(arrayId, objectId)) != 0;
    }

    GuiFeaturesManager features;
    NodeStatusSource nodes;
    MediaMetaDataProvider media;
    IssueTrackerServices services;
    std::unique_ptr<IssueTracker> tracker;
    qint32 m_number = 0;
};

// ---- Propagation

TEST_F(IssueChecksTest, NetworkPrimaryChangeQueuesBothControllersTheirUsersAndThePlaceholderUsers)
{
    add(0, ProjectProperties{}, 0);
    const quint32 a = addController(ControllerTypes::Kvd, 1);
    const quint32 b = addController(ControllerTypes::Kvd, 2);
    const quint32 c = addController(ControllerTypes::Kvd, 3);
    setProperties([&](ProjectProperties& p) { p.setNetworkPrimaryId(a); });
    const quint32 onA = addTrigger(TriggerData::Soft, qint32(a));
    const quint32 onB = addTrigger(TriggerData::Soft, qint32(b));
    const quint32 onC = addTrigger(TriggerData::Soft, qint32(c));
    const quint32 onPrimary = addTrigger(TriggerData::Soft, ControllerRef::NetworkPrimary);
    TriggerCondition condition;
    condition.setTriggerId(onB);
    TriggerConditionData conditionData;
    conditionData.setType(TriggerConditionData::RealTime);
    condition.setConditionData(conditionData);
    const quint32 conditionOfB = add(TriggerCondition::ArrayId, condition);
    edit([&] { Archive::editObject(Trigger::ArrayId, onB).as<Trigger>()->insertConditionId(conditionOfB, -1); });
    const quint32 actionOnA = addAction(onC, actionData(TriggerActionData::HardwareReset, qint32(a)));
    const quint32 actionOnC = addAction(onC, actionData(TriggerActionData::HardwareReset, qint32(c)));
    start();
    tracker->runBatch();
    ASSERT_TRUE(tracker->pendingTags().empty());

    setProperties([&](ProjectProperties& p) { p.setNetworkPrimaryId(b); });
    EXPECT_EQ(tracker->networkPrimary(), qint32(b));
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    for (quint32 controller : {a, b})
        EXPECT_TRUE(pending(Controller::ArrayId, controller)) << controller;
    for (quint32 trigger : {onA, onB, onPrimary})
        EXPECT_TRUE(pending(Trigger::ArrayId, trigger)) << trigger;
    EXPECT_TRUE(pending(TriggerCondition::ArrayId, conditionOfB));
    EXPECT_TRUE(pending(TriggerAction::ArrayId, actionOnA));
    EXPECT_FALSE(pending(Controller::ArrayId, c));
    EXPECT_FALSE(pending(Trigger::ArrayId, onC));
    EXPECT_FALSE(pending(TriggerAction::ArrayId, actionOnC));
}

TEST_F(IssueChecksTest, LengthChangeRechecksPlainTimePositionsOnlyAndTheBatchFindsTheOverrun)
{
    Timeline timeline;
    timeline.setLength(60000);
    const quint32 timelineId = add(Timeline::ArrayId, timeline);
    const quint32 trigger = addTrigger(TriggerData::Soft);
    TriggerActionData plain = actionData(TriggerActionData::SetTimelinePosition);
    plain.parameters.object.id = qint32(timelineId);
    plain.parameters.object.position = TriggerActionData::TimelinePosition::constant(TriggerActionData::TimelinePosition::Time, 60000);
    TriggerActionData flag = plain;
    flag.parameters.object.position = TriggerActionData::TimelinePosition::constant(TriggerActionData::TimelinePosition::Flag, 3);
    const quint32 plainId = addAction(trigger, plain);
    const quint32 flagId = addAction(trigger, flag);
    start();
    EXPECT_TRUE(messages(TriggerAction::ArrayId, plainId).isEmpty()); // equal to the length passes
    tracker->runBatch();

    edit([&] { Archive::editObject(Timeline::ArrayId, timelineId).as<Timeline>()->setLength(59999); });
    EXPECT_TRUE(pending(TriggerAction::ArrayId, plainId));
    EXPECT_FALSE(pending(TriggerAction::ArrayId, flagId));
    EXPECT_TRUE(pending(Timeline::ArrayId, timelineId));
    tracker->runBatch();
    EXPECT_EQ(messages(TriggerAction::ArrayId, plainId),
              QStringList{QStringLiteral("The absolute position is beyond the end of the selected timeline")});
}

TEST_F(IssueChecksTest, DuplicateGroupNamesFlagTheLaterGroupAndADeletedGroupLosesItsIssueAtOnce)
{
    PlaybackGroup first, second, third;
    first.userObjectId = UserObjectId(1, QStringLiteral("Stage"));
    second.userObjectId = UserObjectId(2, QStringLiteral("Stage"));
    third.userObjectId = UserObjectId(3, QStringLiteral("stage")); // letter case makes it different
    const quint32 g1 = add(PlaybackGroup::ArrayId, first);
    const quint32 g2 = add(PlaybackGroup::ArrayId, second);
    const quint32 g3 = add(PlaybackGroup::ArrayId, third);
    start();
    EXPECT_TRUE(messages(PlaybackGroup::ArrayId, g1).isEmpty());
    ASSERT_EQ(messages(PlaybackGroup::ArrayId, g2).size(), 1);
    EXPECT_EQ(messages(PlaybackGroup::ArrayId, g2).front(),
              QStringLiteral("The playback group has the same name as %1").arg(playbackGroupDisplayName(qint32(g1), true)));
    EXPECT_TRUE(messages(PlaybackGroup::ArrayId, g3).isEmpty());

    edit([&] {
        auto p = Archive::editObject(PlaybackGroup::ArrayId, g2);
        Archive::removeObject(PlaybackGroup::ArrayId, p);
    });
    EXPECT_FALSE(tracker->hasIssues(PlaybackGroup::ArrayId, g2));
    EXPECT_FALSE(pending(PlaybackGroup::ArrayId, g2));
    EXPECT_TRUE(pending(PlaybackGroup::ArrayId, g1));
    EXPECT_TRUE(pending(PlaybackGroup::ArrayId, g3));
}

TEST_F(IssueChecksTest, TimelineUsageChangeAloneStartsNoBatch)
{
    start();
    tracker->runBatch();
    edit([] { UsageTracker::setTimelineTimeSource(100, 4, true); });
    EXPECT_FALSE(tracker->isBatchTimerRunning());
}

// ---- Devices

TEST_F(IssueChecksTest, NumberedDeviceInTwoReplicationsAndTouchDeviceStateOrder)
{
    add(ProjectReplication::ArrayId, ProjectReplication{});
    add(ProjectReplication::ArrayId, ProjectReplication{});
    RemoteDevice zek(key(RemoteDevice::Zek80, 3));
    const quint32 zekId = add(20, zek);
    RemoteDevice panel(key(RemoteDevice::Wnq, 1));
    panel.setSerialNumber(QStringLiteral("W100"), 0);
    panel.setInterfaceConfigurationId(7);
    const quint32 panelId = add(20, panel);
    NodeStatus state;
    state.present = true;
    state.mismatch = NodeStatus::WrongFirmware;
    state.memoryCard = NodeStatus::CardReadOnly;
    nodes.setNodeStatus(NodeKey::device(RemoteDevice::Wnq, QStringLiteral("W100")), state);
    start();

    const QStringList zekMessages = messages(20, zekId);
    ASSERT_EQ(zekMessages.size(), 1);
    EXPECT_TRUE(zekMessages.front().endsWith(QStringLiteral("s in replications should have numbers greater than 15")))
        << zekMessages.front().toStdString();

    EXPECT_EQ(messages(20, panelId),
              (QStringList{QStringLiteral("The device, W100, is running the wrong firmware"),
                           QStringLiteral("The device, W100, has a read-only memory card"),
                           QStringLiteral("Serial number has not been set in replication %1").arg(replicationDisplayName(1))}));
}

TEST_F(IssueChecksTest, SixtyHertzMessageNeedsAPatchedChannelPastTheLimit)
{
    add(ProjectReplication::ArrayId, ProjectReplication{});
    Controller kvd(ControllerTypes::Kvd);
    kvd.setDmxRefreshRate(3);
    const quint32 controller = add(Controller::ArrayId, kvd);
    RemoteDevice zek(key(RemoteDevice::Zek80, 2));
    zek.setControllerId(controller);
    const quint32 zekId = add(20, zek);
    nodes.setRemoteDevice(RemoteDevice::Zek80, 2, true);
    start();
    // Nothing patched on the device: the cache answers all ones, which is no channel at all.
    EXPECT_TRUE(messages(20, zekId).isEmpty());
}

// ---- Touch interfaces

class InterfaceImages : public IssueChecksTest {
protected:
    QString image(const QString& name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    quint32 addTheme(const QString& controlImage, const QString& background)
    {
        InterfaceTheme theme;
        InterfaceTheme::ImageMap controls, backgrounds;
        controls[0] = ThemeImageSourceLookup(controlImage, 0);
        backgrounds[0] = ThemeImageSourceLookup(background, 0);
        theme.setControlImages(controls);
        theme.setPageBackgroundImages(backgrounds);
        return add(InterfaceThemeArrayId, theme);
    }
    quint32 addConfiguration(quint32 theme, Interface::Orientation orientation)
    {
        InterfaceConfiguration configuration;
        configuration.setThemeId(theme);
        configuration.setOrientation(orientation);
        return add(InterfaceConfigurationArrayId, configuration);
    }
    quint32 addPage(quint32 configuration, quint32 backgroundKey = 0)
    {
        InterfacePage page;
        page.setConfigurationId(configuration);
        page.setBackgroundImageKey(backgroundKey);
        const quint32 id = add(InterfacePageArrayId, page);
        edit([&] { Archive::editObject(InterfaceConfigurationArrayId, configuration).as<InterfaceConfiguration>()->insertPage(id, -1); });
        return id;
    }
    quint32 addButton(quint32 page, const QRect& geometry, const QString& controlKey = {})
    {
        InterfaceButton button;
        button.setPageId(page);
        button.setGeometry(geometry);
        button.setImageKey(0);
        button.setControlKey(controlKey);
        const quint32 id = add(InterfaceControlArrayId, button);
        edit([&] { Archive::editObject(InterfacePageArrayId, page).as<InterfacePage>()->addControl(id); });
        return id;
    }
    TestSupport::TempDir dir;
};

TEST_F(InterfaceImages, ButtonAndBackgroundSizesComeFromTheImageHeaders)
{
    const QString fits = image(QStringLiteral("fits.png"), 100, 50);
    const QString wide = image(QStringLiteral("wide.png"), 101, 50);
    const QString portrait = image(QStringLiteral("portrait.png"), 768, 1024);
    const QString landscape = image(QStringLiteral("landscape.png"), 1024, 768);
    const quint32 goodTheme = addTheme(fits, portrait);
    const quint32 badTheme = addTheme(wide, landscape);
    const quint32 good = addConfiguration(goodTheme, Interface::Orientation::Portrait);
    const quint32 bad = addConfiguration(badTheme, Interface::Orientation::Portrait);
    const quint32 goodPage = addPage(good);
    const quint32 badPage = addPage(bad);
    // Left 0 to right 99 inclusive: 100 pixels wide.
    const quint32 goodButton = addButton(goodPage, QRect(QPoint(0, 0), QPoint(99, 49)));
    const quint32 badButton = addButton(badPage, QRect(QPoint(0, 0), QPoint(99, 49)));
    start();

    EXPECT_TRUE(messages(InterfaceControlArrayId, goodButton).isEmpty());
    EXPECT_EQ(messages(InterfaceControlArrayId, badButton),
              QStringList{QStringLiteral("Warning: image resolution is higher than the button size")});
    EXPECT_TRUE(messages(InterfacePageArrayId, goodPage).isEmpty());
    EXPECT_EQ(messages(InterfacePageArrayId, badPage),
              QStringList{QStringLiteral("Warning: image resolution is higher than the maximum interface size")});
}

TEST_F(InterfaceImages, ControlKeysEmptyOnNoInterfaceAndWildcardsOnlyForActions)
{
    const QString fits = image(QStringLiteral("fits.png"), 10, 10);
    const quint32 theme = addTheme(fits, fits);
    const quint32 configuration = addConfiguration(theme, Interface::Orientation::Landscape);
    const quint32 page = addPage(configuration, 0xFFFFFFFFu);
    addButton(page, QRect(0, 0, 20, 20), QStringLiteral("Lights1"));
    Controller wnf(ControllerTypes::Wnf);
    wnf.setScreenObjectId(configuration);
    const quint32 wnfId = add(Controller::ArrayId, wnf);
    Controller bare(ControllerTypes::Wnf);
    const quint32 bareId = add(Controller::ArrayId, bare);

    // An empty key on a screen without an interface.
    const quint32 emptyKey = addTrigger(TriggerData::TouchButtonEvent, qint32(bareId), key(100, 0));
    // The same star text: a trigger matches it literally, an action as a wildcard.
    const quint32 starTrigger = addTrigger(TriggerData::TouchButtonEvent, qint32(wnfId), key(100, 0));
    edit([&] {
        auto t = Archive::editObject(Trigger::ArrayId, starTrigger).as<Trigger>();
        TriggerData data = t->triggerData();
        data.matchString = pattern("Lights*");
        t->setTriggerData(data);
    });
    TriggerActionData starAction = actionData(TriggerActionData::SetTouchControlValue, qint32(wnfId));
    starAction.device = key(100, 0);
    starAction.matchString = pattern("Lights*");
    const quint32 starActionId = addAction(starTrigger, starAction);
    start();

    EXPECT_EQ(messages(Trigger::ArrayId, emptyKey),
              (QStringList{QStringLiteral("A Button is required"),
                           QStringLiteral("The selected touch device has no interface assigned")}));
    EXPECT_EQ(messages(Trigger::ArrayId, starTrigger),
              QStringList{QStringLiteral("Lights* not found on the selected touch device")});
    EXPECT_TRUE(messages(TriggerAction::ArrayId, starActionId).isEmpty());
}

TEST(IssueWildcards, OnlyStarAndQuestionMarkAndBoundedLengths)
{
    struct Case {
        const char* pattern;
        const char* key;
        bool match;
    };
    const Case cases[] = {
        {"Lights*", "Lights1", true},  {"Lights*", "Light", false},  {"L?ghts", "Lights", true},
        {"a*c", "abbbc", true},        {"a*c", "a/c", false},        {"a?c", "a/c", false},
        {"a/*", "a/b", true},          {"[ab]", "a", false},         {"[ab]", "[ab]", true},
        {"a.c", "abc", false},         {"*", "", true},              {"", "x", false},
        {"case", "Case", false},       {"**x", "yyx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IssueText::wildcardMatches(QString::fromLatin1(c.pattern), QString::fromLatin1(c.key)), c.match)
            << c.pattern << " / " << c.key;
    const QString longKey(IssueText::MaxWildcardLength + 1, QLatin1Char('a'));
    EXPECT_FALSE(IssueText::wildcardMatches(QStringLiteral("*"), longKey));
    EXPECT_TRUE(IssueText::wildcardMatches(QStringLiteral("*"), longKey.left(IssueText::MaxWildcardLength)));
}

// ---- Timelines

TEST_F(IssueChecksTest, AudioBandsAndOneMessagePerMissingContentTarget)
{
    AudioBuses buses;
    buses.markUsed(1);
    buses.setBandCount(1, 4);
    add(0, buses, 4);
    const quint32 controller = addController(ControllerTypes::QmzPlus, 1);
    Composition composition;
    const quint32 compositionId = add(36, composition);

    Timeline equal;
    equal.options().timeSource = 201;
    equal.options().audioBand = 4;
    Timeline over = equal;
    over.options().audioBand = 5;
    Timeline programmed;
    programmed.setLength(10000);
    ChangeKeys keys;
    for (int i = 0; i < 2; ++i) {
        TimelineEl element;
        element.controllerTarget = qint32(compositionId);
        element.linkedRows.insert(makeRowKey(13, quint16(controller), 2));
        programmed.addElement(element, i * 1000, i * 1000 + 500, 0, 0, Archive::INVALID_OBJECT, 0, keys);
    }
    const quint32 equalId = add(Timeline::ArrayId, equal);
    const quint32 overId = add(Timeline::ArrayId, over);
    const quint32 programmedId = add(Timeline::ArrayId, programmed);
    start();

    EXPECT_TRUE(messages(Timeline::ArrayId, equalId).isEmpty());
    EXPECT_EQ(messages(Timeline::ArrayId, overId), QStringList{QStringLiteral("The chosen audio bus doesn't have band 5")});
    const QStringList content = messages(Timeline::ArrayId, programmedId);
    ASSERT_EQ(content.size(), 1);
    EXPECT_TRUE(content.front().startsWith(QStringLiteral("There is programming for Target 3 content target on ")))
        << content.front().toStdString();
}

// ---- Exact texts

TEST_F(IssueChecksTest, ControllerTextsFillTheirPlaceholders)
{
    const quint32 kvd = addController(ControllerTypes::Kvd, 1);
    const quint32 online = addTrigger(TriggerData::ControllerOnline, qint32(kvd));
    TriggerActionData master = actionData(TriggerActionData::MasterIntensity, qint32(kvd));
    master.parameters.intensity.targetKind = 4;
    master.parameters.intensity.target = 255;
    const quint32 masterId = addAction(online, master);
    TriggerActionData blur = actionData(TriggerActionData::SetContentTargetBlur, qint32(kvd));
    blur.parameters.contentTarget.number = 255;
    const quint32 blurId = addAction(online, blur);
    const quint32 started = addTrigger(TriggerData::TimelineStarted, qint32(kvd));
    TriggerActionData incoming = actionData(TriggerActionData::DisableTouchDevice, qint32(kvd));
    incoming.device = key(253, 0);
    const quint32 incomingId = addAction(started, incoming);
    start();

    EXPECT_EQ(messages(Trigger::ArrayId, online), QStringList{QStringLiteral("Project only contains a single controller")});
    EXPECT_EQ(messages(TriggerAction::ArrayId, masterId),
              QStringList{QStringLiteral("%1 does not support All Content Targets Content Targets").arg(controllerDisplayName(kvd))});
    EXPECT_TRUE(messages(TriggerAction::ArrayId, blurId).isEmpty()); // blur accepts all targets
    EXPECT_TRUE(messages(TriggerAction::ArrayId, incomingId)
                    .contains(QStringLiteral("'Incoming Device' can only be used with triggers from a touch device")));
}

TEST_F(IssueChecksTest, DaliPatchOnQmzPlusNavigatesToTheInterface)
{
    const quint32 qmz = addController(ControllerTypes::QmzPlus, 1);
    Patch::UniverseKey daliKey;
    daliKey.type = Patch::ProtocolDali;
    daliKey.number = 12;
    Universe universe(1, daliKey, qint32(qmz));
    Patch::FixtureRecord record;
    record.elementId = 1;
    universe.addPatchRecord(record);
    const quint32 universeId = add(Universe::ArrayId, universe);
    start();
    const ObjectIssues issues = tracker->objectIssues(Universe::ArrayId, universeId);
    EXPECT_EQ(issues.messages, QStringList{QStringLiteral("DALI patch is not supported on QMZ controllers")});
    EXPECT_EQ(issues.target.arrayId, 12u);
    EXPECT_EQ(issues.target.objectId, 12u);
}

// ---- Faults

TEST_F(IssueChecksTest, InputsPastThePortTableAreNeverReadAndAnalogPortsNamedFromOne)
{
    Controller kvd(ControllerTypes::Kvd);
    kvd.setIoPortType(2, 0);
    kvd.setIoPortType(5, 1);
    const quint32 controller = add(Controller::ArrayId, kvd);
    addController(ControllerTypes::Kvd, 2);
    const auto digitalInput = [&](quint8 input) {
        Trigger t;
        TriggerData data;
        data.setType(TriggerData::DigitalInput);
        data.setController(qint32(controller));
        data.device = key(100, 0);
        data.parameters.input.number = input;
        t.setTriggerData(data);
        return add(Trigger::ArrayId, t);
    };
    const quint32 analog = digitalInput(2);
    const quint32 digital = digitalInput(5);
    const quint32 pastPorts = digitalInput(200);
    start();
    EXPECT_EQ(messages(Trigger::ArrayId, analog),
              QStringList{QStringLiteral("Input 3 must be configured as a digital input or contact closure")});
    EXPECT_TRUE(messages(Trigger::ArrayId, digital).isEmpty());
    EXPECT_TRUE(messages(Trigger::ArrayId, pastPorts).isEmpty());
}

TEST_F(IssueChecksTest, ScriptsAreCompiledNeverRunAndBinaryChunksRefused)
{
    LuaController& lua = LuaController::instance();
    lua.initialise();
    TriggerScript good, bad, binary, empty;
    good.setSource(QStringLiteral("error('must never run')"));
    bad.setSource(QStringLiteral("this is not lua"));
    binary.setSource(QString::fromLatin1("\x1bLua\x53\x00", 6));
    const quint32 goodId = add(TriggerScript::ArrayId, good);
    const quint32 badId = add(TriggerScript::ArrayId, bad);
    const quint32 binaryId = add(TriggerScript::ArrayId, binary);
    const quint32 emptyId = add(TriggerScript::ArrayId, empty);
    for (quint32 id : {goodId, badId, binaryId})
        lua.compile(TriggerScript::ArrayId, id, Archive::ConstObjectPtr<TriggerScript>(Archive::getObject(29, id))->source());
    start();

    EXPECT_TRUE(messages(TriggerScript::ArrayId, goodId).isEmpty());
    ASSERT_EQ(messages(TriggerScript::ArrayId, badId).size(), 1);
    EXPECT_TRUE(messages(TriggerScript::ArrayId, badId).front().startsWith(QStringLiteral("The script has not compiled. ")));
    EXPECT_GT(messages(TriggerScript::ArrayId, badId).front().size(), QStringLiteral("The script has not compiled. ").size());
    ASSERT_EQ(messages(TriggerScript::ArrayId, binaryId).size(), 1);
    EXPECT_TRUE(messages(TriggerScript::ArrayId, binaryId).front().startsWith(QStringLiteral("The script has not compiled. ")));
    EXPECT_EQ(messages(TriggerScript::ArrayId, emptyId), QStringList{QStringLiteral("The script has no source")});
    lua.reset();
}

// ---- More propagation

TEST_F(IssueChecksTest, TypeChangeDropsTheIssueAtOnceAndARemoteDeviceEditQueuesEveryRule)
{
    const quint32 astro = addTrigger(TriggerData::Astronomical);
    const quint32 other = addTrigger(TriggerData::Soft);
    const quint32 action = addAction(other, actionData(TriggerActionData::HardwareReset));
    TriggerCondition condition;
    condition.setTriggerId(other);
    const quint32 conditionId = add(TriggerCondition::ArrayId, condition);
    const quint32 device = add(20, RemoteDevice(key(RemoteDevice::Zek80, 1)));
    start();
    const ObjectIssues located = tracker->objectIssues(Trigger::ArrayId, astro);
    EXPECT_EQ(located.messages, QStringList{QStringLiteral("Location hasn't been set in Project Properties")});
    EXPECT_EQ(located.target.arrayId, 0u);
    tracker->runBatch();

    edit([&] {
        auto t = Archive::editObject(Trigger::ArrayId, astro).as<Trigger>();
        TriggerData data = t->triggerData();
        data.setType(TriggerData::Soft);
        t->setTriggerData(data);
    });
    EXPECT_FALSE(tracker->hasIssues(Trigger::ArrayId, astro)); // before any batch
    EXPECT_TRUE(pending(Trigger::ArrayId, astro));
    tracker->runBatch();

    edit([&] { Archive::editObject(20, device).as<RemoteDevice>()->setUserName(QStringLiteral("Lobby")); });
    for (const Archive::ObjectTag& tag : {issueTag(16, astro), issueTag(16, other), issueTag(17, conditionId),
                                          issueTag(18, action), issueTag(20, device)})
        EXPECT_TRUE(tracker->pendingTags().count(tag)) << tag.arrayId << "/" << tag.objectId;
}

TEST_F(IssueChecksTest, ClearingTheVereziziAddressRechecksVereziziActionsOnly)
{
    ProjectProperties properties;
    properties.setParadigmProcessorIPAddress(0x0A000001);
    add(0, properties, 0);
    const quint32 trigger = addTrigger(TriggerData::Soft);
    const quint32 verezizi = addAction(trigger, actionData(TriggerActionData::SendVereziziAction));
    const quint32 reset = addAction(trigger, actionData(TriggerActionData::HardwareReset));
    start();
    EXPECT_TRUE(messages(TriggerAction::ArrayId, verezizi).isEmpty());
    tracker->runBatch();
    setProperties([](ProjectProperties& p) { p.setParadigmProcessorIPAddress(0); });
    EXPECT_TRUE(pending(TriggerAction::ArrayId, verezizi));
    EXPECT_FALSE(pending(TriggerAction::ArrayId, reset));
    tracker->runBatch();
    EXPECT_EQ(messages(TriggerAction::ArrayId, verezizi),
              QStringList{QStringLiteral("Verezizi processor IP address has not been set")});
}

TEST_F(IssueChecksTest, RefreshRateThreeRechecksTheControllersDevices)
{
    const quint32 controller = addController(ControllerTypes::Kvd, 1);
    const quint32 elsewhere = addController(ControllerTypes::Kvd, 2);
    RemoteDevice mine(key(RemoteDevice::Zek80, 1)), theirs(key(RemoteDevice::Zek80, 2));
    mine.setControllerId(controller);
    theirs.setControllerId(elsewhere);
    const quint32 mineId = add(20, mine);
    const quint32 theirsId = add(20, theirs);
    start();
    tracker->runBatch();
    edit([&] { Archive::editObject(Controller::ArrayId, controller).as<Controller>()->setDmxRefreshRate(3); });
    EXPECT_TRUE(pending(20, mineId));
    EXPECT_FALSE(pending(20, theirsId));
}

// ---- Media, load corrections and other objects

TEST_F(IssueChecksTest, MediaWarningsComeInOrderWithTheProductSubject)
{
    struct Case {
        double fps, kbps;
        qint32 width, height;
        QStringList starts;
    };
    const QString rate = QStringLiteral("Warning: video frame rate");
    const QString bits = QStringLiteral("Warning: high bitrate");
    const QString size = QStringLiteral("Warning: resolution");
    const std::vector<Case> cases = {
        {30, 5000, 1920, 1080, {}},
        {30, 5000, 1920, 1081, {size}},
        {30, 5000.5, 1920, 1080, {bits}},
        {33.5, 5000, 1920, 1080, {rate}},
        {60, 9000, 3840, 2160, {rate, bits, size}},
        {30, 1000, 65536, 65536, {size}}, // more pixels than 32 bits hold
    };
    std::vector<quint32> clips;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        clips.push_back(add(7, MediaClip{}));
        media.setClipInfo(clips.back(), {cases[i].fps, cases[i].kbps, cases[i].width, cases[i].height});
    }
    start();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QStringList found = messages(7, clips[i]);
        ASSERT_EQ(found.size(), cases[i].starts.size()) << i;
        for (int m = 0; m < found.size(); ++m) {
            EXPECT_TRUE(found[m].startsWith(cases[i].starts[m])) << i << ": " << found[m].toStdString();
            EXPECT_TRUE(found[m].contains(editionProductName())) << found[m].toStdString();
        }
    }
    // With a QMZ in the project the subject names the QMZ as well.
    edit([] { UsageTracker::addGuiFeatureUse(25); });
    EXPECT_EQ(tracker->checkMediaClip(clips[1]).messages.front(),
              QStringLiteral("Warning: resolution is higher than the maximum output size - performance of %1 may be affected")
                  .arg(QStringLiteral("%1 and the %2").arg(editionProductName(), productModelName(4, runningEdition(), false))));
}

TEST_F(IssueChecksTest, LoadCorrectionTextsUseSecondsWithTwoDecimals)
{
    Timeline timeline;
    const quint32 timelineId = add(Timeline::ArrayId, timeline);
    start();
    LoadCorrection start1;
    start1.target = 4;
    start1.elementType = 0;
    start1.startMs = 1500;
    start1.kind = 0;
    LoadCorrection media1 = start1;
    media1.startMs = 2500;
    media1.kind = 3;
    LoadCorrection unknown = start1;
    unknown.kind = 7;
    tracker->loadCorrections[timelineId] = {start1, media1, unknown};
    const QStringList& texts = tracker->loadCorrectionTextList();
    const QString name = timelineDisplayName(qint32(timelineId), false);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Timeline %1 - Target 4 - Corrected start time of %2 at 1.50").arg(name, timelineElementTypeName(0)));
    EXPECT_EQ(texts[1], QStringLiteral("Timeline %1 - Target 4 - Removed invalid media at 2.50").arg(name));
    // Built once: later corrections wait for the next project.
    tracker->loadCorrections[timelineId].push_back(start1);
    EXPECT_EQ(tracker->loadCorrectionTextList().size(), 2);
}

TEST_F(IssueChecksTest, SuppliesMasksCompositionsAndUnicastUniverses)
{
    KinetPowerSupply zero, set;
    zero.setAddress(0);
    set.setAddress(0x0A000002);
    const quint32 zeroId = add(KinetPowerSupply::ArrayId, zero);
    const quint32 setId = add(KinetPowerSupply::ArrayId, set);

    Adjustment colour, missing;
    colour.mask.kind = OutputMask::Parameters;
    missing.mask.kind = OutputMask::ImageMask;
    missing.mask.path = QStringLiteral("/nonexistent/folder/mask.png");
    const quint32 colourId = add(43, colour);
    const quint32 missingId = add(43, missing);

    Composition composition;
    composition.addContentTarget(1, QSize(10, 10), {});
    composition.addContentTarget(1, QSize(10, 10), {});
    composition.getContentTarget(1)->mask.kind = OutputMask::ImageMask;
    composition.getContentTarget(1)->mask.path = QStringLiteral("/nonexistent/folder/mask.png");
    const quint32 compositionId = add(36, composition);

    Patch::UniverseKey artNet;
    artNet.type = Patch::ProtocolArtNet;
    artNet.number = 7;
    Universe unicast(1, artNet, -1);
    unicast.setAddressClass(2);
    const quint32 unicastId = add(Universe::ArrayId, unicast);
    start();

    EXPECT_EQ(messages(KinetPowerSupply::ArrayId, zeroId), QStringList{QStringLiteral("Power supply has an invalid IP address")});
    EXPECT_TRUE(messages(KinetPowerSupply::ArrayId, setId).isEmpty());
    EXPECT_TRUE(messages(43, colourId).isEmpty());
    EXPECT_EQ(messages(43, missingId), QStringList{QStringLiteral("Output mask image not found")});
    const QString perInstance = QStringLiteral("%1 output mask image not found").arg(contentTargetName(1));
    EXPECT_EQ(messages(36, compositionId), (QStringList{perInstance, perInstance}));
    EXPECT_EQ(messages(Universe::ArrayId, unicastId),
              QStringList{QStringLiteral("%1 is set to unicast but no addresses are set").arg(IssueText::universeDisplayName(unicastId))});
}

TEST_F(IssueChecksTest, PixelControllerPortsFollowItsSerialMessages)
{
    add(ProjectReplication::ArrayId, ProjectReplication{});
    const quint32 controller = addController(ControllerTypes::QmzPlus, 1);
    for (quint32 number : {1u, 2u, 4u}) {
        Patch::UniverseKey k;
        k.type = Patch::ProtocolArtNet;
        k.number = number;
        add(Universe::ArrayId, Universe(number, k, qint32(controller)));
    }
    ThirdPartyDevice pixLite;
    pixLite.type = 1;
    pixLite.controllerId = qint32(controller);
    pixLite.outputProtocol = 1;
    Advatek::PixLiteConfig config;
    config.modelCode = 1;
    config.outputProtocol = 1;
    config.portSpans = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    pixLite.configuration = config;
    const quint32 device = add(ThirdPartyDevice::ArrayId, pixLite);
    start();
    EXPECT_EQ(messages(ThirdPartyDevice::ArrayId, device),
              (QStringList{QStringLiteral("Serial number has not been set"),
                           QStringLiteral("Port 3 uses universe(s) not available on the parent controller")}));
}

TEST_F(IssueChecksTest, MidiZeroVelocityNoteOnsAndTouchPagesOnTheIncomingDevice)
{
    const quint32 kvd = addController(ControllerTypes::Kvd, 1);
    addController(ControllerTypes::Kvd, 2);
    Trigger midi;
    TriggerData data;
    data.setType(TriggerData::MidiInput);
    data.setController(qint32(kvd));
    data.device = key(100, 0);
    for (const std::vector<quint8>& bytes : {std::vector<quint8>{60, 0}, std::vector<quint8>{61, 0}, std::vector<quint8>{62, 0, 0}}) {
        MidiMessage message;
        message.kind = Midi::NoteOn;
        message.data = bytes;
        data.midiMessages.push_back(message);
    }
    midi.setTriggerData(data);
    const quint32 midiId = add(Trigger::ArrayId, midi);
    const quint32 touch = addTrigger(TriggerData::TouchPageChange, ControllerRef::Any, key(253, 0));
    TriggerActionData page = actionData(TriggerActionData::SetTouchPage);
    page.device = key(253, 0);
    page.parameters.device.page = 2;
    const quint32 pageId = addAction(touch, page);
    start();
    const QString zero = QStringLiteral("Note On with zero velocity will never match");
    EXPECT_EQ(messages(Trigger::ArrayId, midiId), (QStringList{zero, zero}));
    EXPECT_FALSE(messages(TriggerAction::ArrayId, pageId).contains(QStringLiteral("The selected touch device has no interface assigned")));
}

TEST_F(IssueChecksTest, ModuleMessagesComeFromThePackageListsAndTheRuntimeHook)
{
    const quint32 module = add(40, IoModule{});
    services.ioModulePackageMessages = [module](quint32 id) {
        return id == module ? std::vector<QStringList>{{QStringLiteral("first")},
                                                       {QStringLiteral("second"), QStringLiteral("third")},
                                                       {QStringLiteral("fourth")}}
                            : std::vector<QStringList>{};
    };
    const quint32 trigger = addTrigger(TriggerData::Soft);
    TriggerActionData withInstance = actionData(TriggerActionData::IoModule);
    withInstance.ioModuleRecord()->instanceNumber = 1;
    const quint32 withId = addAction(trigger, withInstance);
    const quint32 withoutId = addAction(trigger, actionData(TriggerActionData::IoModule));
    IoM::setTriggerConditionActionChecker([withId](const Archive::ObjectTag& tag) {
        return tag.arrayId == TriggerAction::ArrayId && tag.objectId == withId ? QStringList{QStringLiteral("module says no")}
                                                                               : QStringList{};
    });
    start();
    IoM::setTriggerConditionActionChecker(nullptr);
    EXPECT_EQ(messages(40, module), (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                                 QStringLiteral("third"), QStringLiteral("fourth")}));
    EXPECT_EQ(messages(TriggerAction::ArrayId, withId), QStringList{QStringLiteral("module says no")});
    EXPECT_EQ(messages(TriggerAction::ArrayId, withoutId), QStringList{QStringLiteral("A module instance hasn't been set")});
}

} // namespace
