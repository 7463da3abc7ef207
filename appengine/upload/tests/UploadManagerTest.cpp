// The upload rows, table and manager against emulated controllers on loopback, with a real
// project database and real temporary files.

#include "../../../common/comms/tests/LoopbackProject.h"

#include "appengine/upload/PresentResources.h"
#include "appengine/usage_tracker/NodeUsage.h"
#include "appengine/upload/UploadManager.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "nimbet_core/ProgressHandler.h"
#include "output/Controller.h"
#include "output/ProjectReplication.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QSortFilterProxyModel>

#include <condition_variable>
#include <limits>
#include <mutex>

namespace {

using namespace NodeTest;

// What a controller's project file holds in these tests: the header when one is given, then
// bytes that depend on the controller, long enough to need several transfer windows.
bool writeTestProject(const ControllerSaveJob& job)
{
    if (job.header && !job.header->write(job.device))
        return false;
    QByteArray body;
    for (int i = 0; i < 70000; ++i)
        body.append(char((i * 7 + int(job.controllerId)) & 0xFF));
    if (job.progress) {
        job.progress->beginStage(2);
        job.progress->advance();
    }
    const bool ok = job.device->write(body) == body.size();
    if (job.progress)
        job.progress->endStage();
    return ok;
}

// A save that waits until the test lets it go.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

class Uploads : public LoopbackProject {
protected:
    void SetUp() override
    {
        LoopbackProject::SetUp();
        addReplication(0);
    }

    void addReplication(quint32 wanted) { addObject(ProjectReplication::ArrayId, new ProjectReplication, wanted); }

    // An emulated controller of type 1 on the network with its project controller.
    Emulator::EmulatedNode* readyController(const QString& serial)
    {
        addController(1, serial);
        Emulator::EmulatedNode* node = addNode(1, serial);
        EXPECT_TRUE(discoverReady(node));
        return node;
    }

    static ProjectUploadStatus statusOf(const UploadManager& manager, const NodeKey& key)
    {
        const ProjectUploadRow* row = manager.state().find(key);
        return row ? row->status : ProjectUploadStatus::Unavailable;
    }
};

TEST_F(Uploads, RowsFollowTheProjectAndTheNodeStates)
{
    addReplication(1);
    const quint32 offline = addController(1, QStringLiteral("OFF-1"));
    (void)offline;
    addController(1, QString());
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("ON-1"));
    addController(1, QStringLiteral("ON-1"));
    ASSERT_TRUE(discoverReady(node));

    UploadManager manager(controller.get(), {}, nullptr, nullptr, &writeTestProject);
    const ProjectUploadState& state = manager.state();
    ASSERT_EQ(state.rowCount(), 6) << "three controllers in two replications";
    EXPECT_TRUE(state.row(0).name.endsWith(QStringLiteral(")"))) << state.row(0).name.toStdString();
    EXPECT_EQ(state.row(0).status, ProjectUploadStatus::Unavailable);
    EXPECT_EQ(state.row(2).key.text(), QString());
    EXPECT_EQ(state.row(4).key, keyOf(node));
    EXPECT_EQ(state.row(4).status, ProjectUploadStatus::Ready);
    EXPECT_TRUE(state.row(4).authenticated) << "security off grants every right";

    ProjectUploadModel& model = *manager.model();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.data(model.index(2, 4)).toString(), QStringLiteral("Not associated with a physical controller"));
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QStringLiteral("Not found on the network"));
    EXPECT_FALSE(model.data(model.index(4, 4)).isValid()) << "a ready, logged-in row shows no text";
    EXPECT_TRUE(model.data(model.index(4, 4), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.data(model.index(4, 0), ProjectUploadModel::ControllerIdRole).toUInt(), uint(state.row(4).id));
    EXPECT_EQ(model.data(model.index(4, 0), ProjectUploadModel::DeviceIdRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(model.data(model.index(4, 0), ProjectUploadModel::NodeKeyRole).value<NodeKey>(), keyOf(node));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Serial Number"));

    // Losing the node makes its row unavailable and tells the model about the whole row.
    int changedRow = -1, lastColumn = -1;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        changedRow = a.row();
        lastColumn = b.column();
    });
    manager.onNodeLost(keyOf(node));
    EXPECT_EQ(state.row(4).status, ProjectUploadStatus::Unavailable);
    EXPECT_EQ(changedRow, 4);
    EXPECT_EQ(lastColumn, 4);
    manager.onNodeChanged(keyOf(node));
    EXPECT_EQ(state.row(4).status, ProjectUploadStatus::Ready);
}

TEST_F(Uploads, QueueCodesAndAnUploadArrivingByteIdentical)
{
    Emulator::EmulatedNode* node = readyController(QStringLiteral("KVD-1"));
    Emulator::NodeConfig secured;
    secured.model = 1;
    secured.serial = QStringLiteral("KVD-2");
    secured.multicastKey = 0x1234;
    Emulator::EmulatedNode* locked = emulator->addNode(secured);
    addController(1, QStringLiteral("KVD-2"));
    addController(1, QStringLiteral("KVD-3"));
    ASSERT_TRUE(discoverReady(locked));

    QString savedPath;
    QFile::Permissions savedPermissions;
    UploadManager manager(controller.get(), {}, nullptr, nullptr, [&](const ControllerSaveJob& job) {
        auto* file = static_cast<QTemporaryFile*>(job.device);
        savedPath = file->fileName();
        savedPermissions = file->permissions();
        EXPECT_EQ(job.node, keyOf(node)) << "the session route asks the controller what it holds";
        EXPECT_EQ(job.header, nullptr);
        return writeTestProject(job);
    });
    std::vector<std::pair<NodeKey, bool>> finished;
    QObject::connect(&manager, &UploadManager::uploadFinished,
                     [&](const NodeKey& key, bool success) { finished.emplace_back(key, success); });

    EXPECT_EQ(manager.uploadToController(NodeKey::controller(1, QStringLiteral("NONE")), false, false), 0);
    EXPECT_EQ(manager.uploadToController(NodeKey::controller(1, QStringLiteral("KVD-3")), false, false), 1)
        << "not on the network";
    EXPECT_EQ(manager.uploadToController(keyOf(locked), false, false), 2) << "the node needs a login";
    EXPECT_EQ(manager.uploadViaRemoteSite(NodeKey::controller(1, QStringLiteral("KVD-3")), true, false), 1);
    ASSERT_EQ(manager.uploadToController(keyOf(node), false, false), 4);
    EXPECT_EQ(manager.uploadToController(keyOf(node), false, false), 1) << "already queued or saving";

    ASSERT_TRUE(waitUntil([&] { return !finished.empty(); }, 20000));
    EXPECT_EQ(finished.front(), std::make_pair(keyOf(node), true));
    EXPECT_EQ(statusOf(manager, keyOf(node)), ProjectUploadStatus::Complete);
    ASSERT_EQ(node->uploads().size(), 1u);
    QBuffer expected;
    expected.open(QIODevice::ReadWrite);
    ControllerSaveJob job;
    job.controllerId = quint32(manager.state().find(keyOf(node))->id);
    job.device = &expected;
    ASSERT_TRUE(writeTestProject(job));
    EXPECT_EQ(node->uploads().front().data, expected.data()) << "the project arrives byte-identical";
    EXPECT_EQ(savedPermissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << "the temporary project is private";
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(savedPath); })) << "and removed after the transfer";
    EXPECT_FALSE(manager.isBusy());

    // A result for a transfer the manager did not start leaves the row alone.
    manager.onUploadResult(keyOf(node), 3);
    EXPECT_EQ(statusOf(manager, keyOf(node)), ProjectUploadStatus::Complete);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(Uploads, PendingOverridesNeedConsentBeforeAnUploadThroughTheSession)
{
    const QUuid project = Archive::databaseUuid();
    controller->setProjectLookups(std::make_shared<ProjectNodeLookups>());
    Emulator::NodeConfig config;
    config.model = 1;
    config.serial = QStringLiteral("KVD-O");
    config.statusFlags = 1u << 20;
    Emulator::EmulatedNode* node = emulator->addNode(config);
    node->setRunningProject(project);
    addController(1, config.serial);
    ASSERT_TRUE(discoverReady(node));
    node->sendNodeStatus();
    ASSERT_TRUE(waitUntil([&] { return controller->hasUnappliedOverrides(keyOf(node)); }));

    UploadManager manager(controller.get(), {}, nullptr, nullptr, &writeTestProject);
    const ProjectUploadRow* row = manager.state().find(keyOf(node));
    ASSERT_TRUE(row && row->overridesPending);
    EXPECT_EQ(manager.model()->data(manager.model()->index(0, 4)).toString(),
              QStringLiteral("Overrides have not been applied"));
    EXPECT_EQ(manager.uploadToController(keyOf(node), false, false), 3);
    EXPECT_EQ(manager.uploadViaRemoteSite(keyOf(node), true, false), 4) << "the remote site route asks nothing";
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }));
    EXPECT_EQ(statusOf(manager, keyOf(node)), ProjectUploadStatus::Failed) << "no remote-site queue here";
    EXPECT_EQ(manager.uploadToController(keyOf(node), false, true), 4);
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }, 20000));
    EXPECT_EQ(statusOf(manager, keyOf(node)), ProjectUploadStatus::Complete);
}

// The remote-site queue as the cloud side would take the file: it keeps what it was given.
class KeptRemoteSite : public RemoteSiteUploads {
public:
    bool upload(const QString& name, const NodeKey& key, const QSharedPointer<QTemporaryFile>& file, bool hold,
                QString& error) override
    {
        names << name;
        keys << key;
        holds << hold;
        file->seek(0);
        data = file->readAll();
        if (refuse)
            error = QStringLiteral("Controller is not present on Remote Site");
        return !refuse;
    }
    void cancelAll() override { ++cancels; }
    QStringList names;
    QList<NodeKey> keys;
    QList<bool> holds;
    QByteArray data;
    bool refuse = false;
    int cancels = 0;
};

TEST_F(Uploads, TheRemoteSiteRouteSendsAHeaderedProjectWithoutAskingTheController)
{
    Emulator::EmulatedNode* node = readyController(QStringLiteral("KVD-C"));
    KeptRemoteSite site;
    NodeKey asked(NodeKey::controller(7, QStringLiteral("unset")));
    UploadManager manager(controller.get(), {}, &site, nullptr, [&](const ControllerSaveJob& job) {
        asked = job.node;
        return writeTestProject(job);
    });
    manager.setProjectFileNaming(QStringLiteral("Show"), QStringLiteral("vq2"));
    ASSERT_EQ(manager.uploadViaRemoteSite(keyOf(node), false, false), 4);
    ASSERT_TRUE(waitUntil([&] { return statusOf(manager, keyOf(node)) == ProjectUploadStatus::Uploading; }));
    EXPECT_TRUE(asked.isNull());
    EXPECT_EQ(site.names, QStringList{QStringLiteral("Show.KVD-C.upload.vq2")});
    EXPECT_EQ(site.holds, QList<bool>{false});
    QBuffer file(&site.data);
    file.open(QIODevice::ReadOnly);
    ProjectFileHeader header;
    QString error;
    ASSERT_EQ(header.read(&file, error), ProjectFileHeader::CurrentLength) << qPrintable(error);
    EXPECT_EQ(header.identity, Archive::databaseUuid());
    EXPECT_EQ(header.origin, ProjectFileHeader::ControllerOrigin);
    EXPECT_EQ(header.productKind, 1);

    // Remote-site progress arrives in bytes and is kept in kibibytes.
    manager.onRemoteSiteProgress(keyOf(node), 3000000, 6000000);
    EXPECT_EQ(manager.state().find(keyOf(node))->progress.progress, 2929);
    EXPECT_EQ(manager.state().find(keyOf(node))->progress.total, 5859);
    manager.onRemoteSiteSucceeded(keyOf(node));
    EXPECT_EQ(statusOf(manager, keyOf(node)), ProjectUploadStatus::Complete);

    site.refuse = true;
    ASSERT_EQ(manager.uploadViaRemoteSite(keyOf(node), true, false), 4);
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }));
    EXPECT_EQ(manager.model()->data(manager.model()->index(0, 4)).toString(),
              QStringLiteral("Upload failed - Controller is not present on Remote Site"));
}

TEST_F(Uploads, ClosingTheManagerWhileASaveAsksTheControllerDoesNotDeadlock)
{
    Emulator::EmulatedNode* node = readyController(QStringLiteral("KVD-W"));
    node->setUuids({QUuid::createUuid()});
    std::atomic<int> present{-1};
    Gate asking;
    auto manager = std::make_unique<UploadManager>(controller.get(), ProjectUploadModel::CloudConnected(), nullptr,
                                                   nullptr, [&](const ControllerSaveJob& job) {
                                                       asking.open();
                                                       // Needs a turn of the GUI thread's event loop.
                                                       present = int(presentResourcesOf(controller.get(), job.node).size());
                                                       return writeTestProject(job);
                                                   });
    ASSERT_EQ(manager->uploadToController(keyOf(node), false, false), 4);
    asking.pass();
    manager.reset(); // waits for the save while still serving its request
    EXPECT_EQ(present.load(), 1);
}

TEST_F(Uploads, RefusalFailsAndAStallTimesOut)
{
    Emulator::EmulatedNode* refusing = readyController(QStringLiteral("KVD-R"));
    Emulator::EmulatedNode* stalling = readyController(QStringLiteral("KVD-S"));
    refusing->faults().transferRefusal = std::numeric_limits<int64_t>::max() - 1; // refused by the node
    stalling->faults().stallTransfers = true;
    UploadManager manager(controller.get(), {}, nullptr, nullptr, &writeTestProject);
    int finished = 0;
    QObject::connect(&manager, &UploadManager::uploadFinished, [&] { ++finished; });
    ASSERT_EQ(manager.uploadToController(keyOf(refusing), false, false), 4);
    ASSERT_EQ(manager.uploadToController(keyOf(stalling), false, false), 4);
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }, 30000));
    EXPECT_EQ(statusOf(manager, keyOf(refusing)), ProjectUploadStatus::Failed);
    EXPECT_EQ(statusOf(manager, keyOf(stalling)), ProjectUploadStatus::TimedOut);
    EXPECT_EQ(manager.model()->data(manager.model()->index(0, 4)).toString(), QStringLiteral("Upload failed"));
}

TEST_F(Uploads, AtMostFourSavesRunAndCancelEndsEveryRow)
{
    std::vector<NodeKey> keys;
    for (int i = 0; i < 6; ++i)
        keys.push_back(keyOf(readyController(QStringLiteral("KVD-%1").arg(i))));
    Gate gate;
    std::atomic<int> started{0};
    UploadManager manager(controller.get(), {}, nullptr, nullptr, [&](const ControllerSaveJob& job) {
        ++started;
        gate.pass();
        return writeTestProject(job);
    });
    int startedSignals = 0;
    QObject::connect(&manager, &UploadManager::uploadStarted, [&] { ++startedSignals; });
    for (const NodeKey& key : keys)
        ASSERT_EQ(manager.uploadToController(key, false, false), 4);
    EXPECT_EQ(manager.runningSaves(), 4);
    EXPECT_EQ(startedSignals, 4);
    EXPECT_EQ(statusOf(manager, keys[3]), ProjectUploadStatus::Saving);
    EXPECT_EQ(statusOf(manager, keys[4]), ProjectUploadStatus::Waiting);

    manager.cancelAll();
    EXPECT_EQ(statusOf(manager, keys[4]), ProjectUploadStatus::Cancelled) << "no row stays Waiting for ever";
    EXPECT_EQ(statusOf(manager, keys[5]), ProjectUploadStatus::Cancelled);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }));
    for (const NodeKey& key : keys)
        EXPECT_EQ(statusOf(manager, key), ProjectUploadStatus::Cancelled);
    EXPECT_EQ(manager.uploadToController(keys[0], false, false), 4) << "cancelled rows can be queued again";
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }));
    EXPECT_EQ(statusOf(manager, keys[0]), ProjectUploadStatus::Cancelled) << "the cancel flag stays set";
}

TEST_F(Uploads, TheFifthSaveStartsWhenTheFirstHasCompleted)
{
    std::vector<NodeKey> keys;
    for (int i = 0; i < 6; ++i)
        keys.push_back(keyOf(readyController(QStringLiteral("KVD-%1").arg(i))));
    Gate gate;
    UploadManager manager(controller.get(), {}, nullptr, nullptr, [&](const ControllerSaveJob& job) {
        if (job.node != keys[0])
            gate.pass();
        return writeTestProject(job);
    });
    for (const NodeKey& key : keys)
        ASSERT_EQ(manager.uploadToController(key, false, false), 4);
    ASSERT_TRUE(waitUntil([&] { return statusOf(manager, keys[4]) == ProjectUploadStatus::Saving; }));
    EXPECT_EQ(manager.runningSaves(), 4);
    EXPECT_EQ(statusOf(manager, keys[5]), ProjectUploadStatus::Waiting);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !manager.isBusy(); }, 30000));
    for (const NodeKey& key : keys)
        EXPECT_EQ(statusOf(manager, key), ProjectUploadStatus::Complete);
}

TEST(UploadModel, AddressesSortNumericallyAndFailuresShowTheirDetail)
{
    ProjectUploadState state;
    const auto row = [](const QString& serial, const QString& address) {
        ProjectUploadRow r;
        r.key = NodeKey::controller(1, serial);
        r.id = 3;
        if (!address.isEmpty())
            r.address.setIp(QHostAddress(address));
        r.status = ProjectUploadStatus::Failed;
        return r;
    };
    state.append(row(QStringLiteral("A"), QStringLiteral("10.0.0.10")));
    state.append(row(QStringLiteral("B"), QStringLiteral("10.0.0.9")));
    state.append(row(QStringLiteral("C"), QString()));
    state.append(row(QStringLiteral("A"), QStringLiteral("10.0.0.1"))); // an equal key: never addressed
    ProjectUploadModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    model.setUploadState(&state);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(ProjectUploadModel::SortRole);
    proxy.sort(2);
    QStringList order;
    for (int r = 0; r < proxy.rowCount(); ++r)
        order << proxy.data(proxy.index(r, 1)).toString();
    EXPECT_EQ(order, (QStringList{"C", "A", "B", "A"}));
    EXPECT_EQ(model.indexForKey(NodeKey::controller(1, QStringLiteral("A"))).row(), 0);

    state.modify(NodeKey::controller(1, QStringLiteral("B")),
                 [](ProjectUploadRow& r) { r.detail = QStringLiteral("Controller is not present on Remote Site"); });
    EXPECT_EQ(model.data(model.index(1, 4)).toString(),
              QStringLiteral("Upload failed - Controller is not present on Remote Site"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("Not connected"));
    model.setUploadState(nullptr);
}

} // namespace

namespace {

TEST_F(Uploads, PresentResourcesComeFromTheControllerOrNotAtAll)
{
    Emulator::EmulatedNode* node = readyController(QStringLiteral("KVD-U"));
    const QList<QUuid> held{QUuid::createUuid(), QUuid::createUuid()};
    node->setUuids(held);
    const auto ask = [&](const NodeKey& key) {
        auto result = std::async(std::launch::async, [&, key] { return presentResourcesOf(controller.get(), key); });
        EXPECT_TRUE(waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    };
    EXPECT_EQ(ask(keyOf(node)), std::set<QUuid>(held.begin(), held.end()));
    EXPECT_TRUE(ask(NodeKey::controller(1, QStringLiteral("UNKNOWN"))).empty()) << "an unsendable request ends at once";
    EXPECT_TRUE(presentResourcesOf(controller.get(), keyOf(node)).empty()) << "the GUI thread never waits for it";

    node->faults().silent = true;
    EXPECT_TRUE(ask(keyOf(node)).empty()) << "a node that does not answer ends the wait after its time-out";
}

} // namespace
