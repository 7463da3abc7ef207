// The Output Live manager against emulated controllers on loopback: availability and the
// authentication question, the three exclusive modes, and Highlight's packets as they reach the
// controller.

#include "../../../common/comms/tests/LoopbackProject.h"

#include "appengine/upload/OutputLiveManager.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "io/OutputLive.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/OutputLivePacket.h"
#include "output/Universe.h"
#include "selection/SelectionManager.h"

namespace {

using namespace NodeTest;

class OutputLiveTest : public LoopbackProject {
protected:
    void SetUp() override
    {
        LoopbackProject::SetUp();
        manager = std::make_unique<OutputLiveManager>(controller.get());
        manager->setSelectionManager(&selection);
        manager->setPrompt([this](OutputLiveManager::Question q, const QString& text) {
            questions.append(q);
            texts.append(text);
            return answer;
        });
        manager->setOutputLiveMaskAction(&maskAction);
    }
    void TearDown() override
    {
        manager.reset();
        OutputLive::setReceiver(nullptr);
        PatchCache::instance().clear();
        LoopbackProject::TearDown();
    }

    quint32 addController(const QString& serial) { return LoopbackProject::addController(1, serial); }
    // A node of type 1 that runs the open project; secured ones need a login.
    Emulator::EmulatedNode* runningNode(const QString& serial, bool secured = false)
    {
        Emulator::NodeConfig config;
        config.model = 1;
        config.serial = serial;
        if (secured)
            config.multicastKey = 0x4321;
        Emulator::EmulatedNode* node = emulator->addNode(config);
        node->setRunningProject(project);
        EXPECT_TRUE(discoverReady(node));
        node->sendNodeStatus();
        EXPECT_TRUE(waitUntil([&] { return controller->getNodeState(keyOf(node)).status.project == project; }));
        return node;
    }
    // A fixture of one element with three channels (highlight 200-202, default 10-12).
    quint32 addFixture()
    {
        if (m_model == Archive::INVALID_OBJECT) {
            auto* model = new FixtureModel;
            FixtureModelElement element;
            element.index = 0;
            element.patchPoints.push_back({0, 3});
            for (quint16 i = 0; i < 3; ++i) {
                Parameter p;
                p.type = Parameter::Ltp8;
                p.offset = i;
                p.highlightValue = quint16(200 + i);
                p.defaultValue = quint16(10 + i);
                element.parameters[quint32(i + 1)] = p;
            }
            model->elements.push_back(element);
            m_model = addObject(FixtureModel::ArrayId, model);
        }
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Fixture());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Fixture::ArrayId, id, p);
        p.as<Fixture>()->createElementsFromModel(m_model);
        t.commit();
        return id;
    }
    quint32 addUniverse(quint16 protocol, quint32 controllerId, const std::vector<std::pair<quint32, quint16>>& patch)
    {
        Patch::FixtureRecordSet records;
        for (const auto& [fixtureId, start] : patch) {
            const Archive::ConstObjectPtr<Fixture> f(Archive::getObject(Fixture::ArrayId, fixtureId));
            records.insert(Patch::FixtureRecord{qint32(f->getElementIds().front()), 0, start, 3});
        }
        auto* u = new Universe(1, Patch::UniverseKey{protocol, 0, 0}, qint32(controllerId));
        u->setPatchRecords(records);
        return addObject(Universe::ArrayId, u);
    }

    // The packets (without the message head) that reached the node after the first `from`.
    static QList<QByteArray> packetsOf(const Emulator::EmulatedNode* node, int from = 0)
    {
        QList<QByteArray> packets;
        for (int i = from; i < node->outputLive().size(); ++i)
            packets.append(node->outputLive()[i].mid(28));
        return packets;
    }
    static bool maskBit(const QByteArray& packet, int k)
    {
        return (uint8_t(packet[OutputLive::MaskOffset + k / 8]) >> (k % 8)) & 1;
    }

    SelectionManager selection{{{2u, 4096u}, {98u, 4096u}}};
    QAction maskAction;
    std::unique_ptr<OutputLiveManager> manager;
    QList<OutputLiveManager::Question> questions;
    QStringList texts;
    bool answer = false;
    quint32 m_model = Archive::INVALID_OBJECT;
};

TEST_F(OutputLiveTest, SomeControllersWithoutLoginAskOnceAndCancelLeavesTheActionUnchecked)
{
    runningNode(QStringLiteral("KVD-A"));
    addController(QStringLiteral("KVD-A"));
    addController(QStringLiteral("KVD-OFF"));
    manager->activateProject();
    EXPECT_EQ(manager->projectControllerCount(), 2);
    EXPECT_EQ(manager->authenticatedCount(), 1);
    ASSERT_TRUE(manager->outputLiveAction()->isEnabled());

    manager->outputLiveAction()->setChecked(true);
    EXPECT_EQ(questions, QList<OutputLiveManager::Question>{OutputLiveManager::Question::SomeNeedAuthentication});
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Some controllers require authentication")));
    EXPECT_FALSE(manager->outputLiveAction()->isChecked());
    EXPECT_FALSE(manager->isOutputLive());
    EXPECT_FALSE(OutputLive::hasReceiver());

    answer = true;
    manager->outputLiveAction()->setChecked(true);
    EXPECT_TRUE(manager->isOutputLive());
    EXPECT_EQ(OutputLive::receiver(), controller.get());
    EXPECT_FALSE(maskAction.isEnabled());

    // Highlight takes over: Output Live ends first.
    manager->highlightAction()->setChecked(true);
    EXPECT_FALSE(manager->outputLiveAction()->isChecked());
    EXPECT_FALSE(OutputLive::hasReceiver());
    EXPECT_TRUE(maskAction.isEnabled());
    EXPECT_TRUE(manager->isHighlight());
}

TEST_F(OutputLiveTest, AllAuthenticatedSwitchOnWithoutAQuestionAndTheStopReleasesOnce)
{
    Emulator::EmulatedNode* node = runningNode(QStringLiteral("KVD-A"));
    addController(QStringLiteral("KVD-A"));
    manager->activateProject();
    manager->outputLiveAction()->setChecked(true);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(manager->isOutputLive());
    EXPECT_FALSE(maskAction.isEnabled());

    manager->outputLiveAction()->setChecked(false);
    ASSERT_TRUE(waitUntil([&] { return node->outputLive().size() == 1; }));
    EXPECT_EQ(node->outputLive().first().size(), 30);
    EXPECT_TRUE(maskAction.isEnabled());

    // The node leaves the project: everything is switched off and disabled.
    manager->outputLiveAction()->setChecked(true);
    node->setRunningProject(QUuid::createUuid());
    node->sendNodeStatus();
    ASSERT_TRUE(waitUntil([&] { return !manager->outputLiveAction()->isEnabled(); }));
    EXPECT_FALSE(manager->isOutputLive());
    EXPECT_FALSE(OutputLive::hasReceiver());
}

TEST_F(OutputLiveTest, NoneAuthenticatedRefuses)
{
    runningNode(QStringLiteral("KVD-S"), true);
    addController(QStringLiteral("KVD-S"));
    manager->activateProject();
    EXPECT_EQ(manager->authenticatedCount(), 0);
    answer = true;
    manager->patchHighlightAction()->setChecked(true);
    EXPECT_EQ(questions, QList<OutputLiveManager::Question>{OutputLiveManager::Question::AllNeedAuthentication});
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("All controllers require authentication")));
    EXPECT_FALSE(manager->isPatchHighlight());
    EXPECT_FALSE(manager->patchHighlightAction()->isChecked());
    manager->deactivateProject();
    EXPECT_FALSE(manager->outputLiveAction()->isEnabled());
    EXPECT_EQ(manager->projectControllerCount(), 0);
}

TEST_F(OutputLiveTest, HighlightSendsPagesWithTheirOwnMasksClipsAndFlashes)
{
    Emulator::EmulatedNode* node = runningNode(QStringLiteral("KVD-H"));
    const quint32 kvd = addController(QStringLiteral("KVD-H"));
    const quint32 first = addFixture();
    const quint32 edge = addFixture();
    const quint32 other = addFixture();
    const quint32 sdi = addUniverse(Patch::ProtocolFovSdi, kvd, {{first, 600}, {edge, 1534}});
    addUniverse(Patch::ProtocolDmx, kvd, {{other, 10}});
    PatchCache::instance().rebuild();
    manager->activateProject();
    for (quint32 f : {first, edge, other})
        selection.selectOne(2, f, SelectionManager::Select);

    manager->highlightAction()->setChecked(true);
    ASSERT_TRUE(manager->isHighlight());
    ASSERT_EQ(manager->universeRecords().size(), 2u);
    const auto& record = manager->universeRecords().at(int(sdi));
    EXPECT_EQ(record.highlightValues.size(), 1536);
    EXPECT_TRUE(record.mask.test(1534) && record.mask.test(1535));
    EXPECT_EQ(record.mask.count(), 5u) << "channels past the universe's end are clipped";
    EXPECT_EQ(uint8_t(record.highlightValues[1535]), 201);

    // Steady: the SDI universe goes as pages 0 to 2, then the DMX universe as one packet.
    ASSERT_TRUE(waitUntil([&] { return node->outputLive().size() == 4; }));
    QList<QByteArray> packets = packetsOf(node);
    const int sdiValues = OutputLive::valueOffset(Patch::ProtocolFovSdi);
    for (int page = 0; page < 3; ++page) {
        const QByteArray& p = packets[page];
        EXPECT_EQ(uint8_t(p[70]), page) << "chunk index";
        int bits = 0;
        for (int k = 0; k < 512; ++k)
            bits += maskBit(p, k);
        EXPECT_EQ(bits, page == 0 ? 0 : (page == 1 ? 3 : 2)) << page;
    }
    EXPECT_TRUE(maskBit(packets[1], 600 - 512));
    EXPECT_TRUE(maskBit(packets[2], 1535 - 1024));
    EXPECT_EQ(uint8_t(packets[1][sdiValues + 600 - 512]), 200);
    EXPECT_EQ(uint8_t(packets[2][sdiValues + 1535 - 1024]), 201);

    // Flashing: every universe of a cycle gets the same mode, alternating 2, 0, 2.
    manager->setHighlightMode(OutputLiveManager::Flashing);
    const int dmxValues = OutputLive::valueOffset(Patch::ProtocolDmx);
    std::vector<int> modes;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int before = int(node->outputLive().size());
        manager->flashCycle();
        ASSERT_TRUE(waitUntil([&] { return node->outputLive().size() == before + 4; }));
        packets = packetsOf(node, before);
        const int sdiValue = uint8_t(packets[1][sdiValues + 600 - 512]);
        const int dmxValue = uint8_t(packets[3][dmxValues + 10]);
        EXPECT_EQ(sdiValue == 10, dmxValue == 10) << "both universes in one mode";
        modes.push_back(sdiValue == 10 ? 2 : 0);
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 0, 2}));

    // The DMX fixture deselected: its universe is released once and no longer refreshed.
    selection.selectOne(2, other, SelectionManager::Deselect);
    const int before = int(node->outputLive().size());
    manager->rebuildHighlight();
    ASSERT_TRUE(waitUntil([&] { return node->outputLive().size() == before + 4; }));
    const QByteArray release = packetsOf(node, before).last();
    EXPECT_EQ(release.mid(OutputLive::MaskOffset, OutputLive::MaskSize), QByteArray(OutputLive::MaskSize, '\0'));
    EXPECT_EQ(manager->universeRecords().size(), 1u);

    // Off: one release to the node and no highlight packet after it.
    manager->highlightAction()->setChecked(false);
    const int atStop = int(node->outputLive().size());
    ASSERT_TRUE(waitUntil([&] { return node->outputLive().size() == atStop + 1; }));
    EXPECT_EQ(node->outputLive().last().size(), 30);
    manager->flashCycle();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(node->outputLive().size()), atStop + 1);
}

} // namespace
