// Uploads and downloads between a node session and the controller emulator over loopback.

#include "NodeTestFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>

#include <limits>

using namespace NodeTest;

namespace {

class NodeTransfer : public LoopbackNodes {
protected:
    QSharedPointer<QIODevice> deviceWith(const QByteArray& bytes)
    {
        auto buffer = QSharedPointer<QBuffer>::create();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

    static QByteArray pattern(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xFF);
        return bytes;
    }

    void recordResults()
    {
        QObject::connect(controller.get(), &NodeController::nodeUploadResult, controller.get(),
                [this](const NodeKey&, int result) { uploadResults.append(result); });
        QObject::connect(controller.get(), qOverload<const NodeKey&, int>(&NodeController::nodeDownloadResult), controller.get(),
                [this](const NodeKey&, int result) { downloadResults.append(result); });
    }

    QList<int> uploadResults;
    QList<int> downloadResults;
};

TEST_F(NodeTransfer, FirmwareGoesInChunksEndingWithTheFilesMd5AndTheNodeReloads)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300001"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    auto lost = countSignal(controller.get(), &NodeController::nodeLost);
    const QByteArray firmware = pattern(2000);
    ASSERT_TRUE(controller->uploadFirmware(keyOf(node), deviceWith(firmware)));
    ASSERT_TRUE(waitUntil([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{0});
    EXPECT_EQ(node->uploadChunkSizes(), (QList<int64_t>{1024, 992}));
    ASSERT_EQ(node->uploads().size(), 1u);
    EXPECT_EQ(node->uploads()[0].kind, 3);
    EXPECT_TRUE(node->uploads()[0].checksumOk);
    EXPECT_EQ(node->uploads()[0].data, firmware);
    // A node that takes new firmware restarts: it leaves the table until it is heard again.
    EXPECT_EQ(*lost, 1);
    EXPECT_FALSE(controller->hasNode(keyOf(node)));
}

TEST_F(NodeTransfer, ChecksumOfAFileOfWholeChunksTravelsAlone)
{
    Emulator::EmulatedNode* node = addNode(3, QStringLiteral("300002"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    const QByteArray firmware = pattern(3 * 1024);
    ASSERT_TRUE(controller->uploadFirmware(keyOf(node), deviceWith(firmware)));
    ASSERT_TRUE(waitUntil([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{0});
    EXPECT_EQ(node->uploadChunkSizes(), (QList<int64_t>{1024, 1024, 1024, 16}));
    EXPECT_EQ(node->uploadInProgress().right(16), QCryptographicHash::hash(firmware, QCryptographicHash::Md5));
}

TEST_F(NodeTransfer, ProjectUploadOfManyWindowsArrivesWhole)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300003"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    int lastProgress = -1;
    int progressTotal = -1;
    QObject::connect(controller.get(), &NodeController::nodeUploadProgress, controller.get(), [&](const NodeKey&, int done, int total) {
        lastProgress = done;
        progressTotal = total;
    });
    const QByteArray project = pattern(300 * 1024 + 5);
    ASSERT_TRUE(controller->uploadProject(keyOf(node), deviceWith(project)));
    EXPECT_FALSE(controller->uploadProject(keyOf(node), deviceWith(project))) << "one transfer at a time";
    ASSERT_TRUE(waitUntil([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{0});
    ASSERT_EQ(node->uploads().size(), 1u);
    EXPECT_EQ(node->uploads()[0].kind, 1);
    EXPECT_EQ(node->uploads()[0].data, project);
    EXPECT_EQ(lastProgress, 300);
    EXPECT_EQ(progressTotal, 300);
    EXPECT_TRUE(controller->hasNode(keyOf(node)));
}

TEST_F(NodeTransfer, AcknowledgementsRestartTheTimerRefuseOrAreIgnored)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300004"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    node->faults().stallTransfers = true;
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(controller->uploadProject(key, deviceWith(pattern(100000))));
    NodeEntry* entry = controller->session(key);
    ASSERT_TRUE(waitUntil([&] { return node->uploadInProgress().size() == 32768; }));
    EXPECT_EQ(entry->transferTimerInterval(), 5000) << "first window of a large-window node";

    node->sendTransferAck(0);
    ASSERT_TRUE(waitUntil([&] { return entry->transferTimerInterval() == 2500; }));
    EXPECT_EQ(entry->bytesSent(), 32768) << "an acknowledgement of 0 sends nothing";

    // Bytes never sent cannot be acknowledged: ignored. The log line behind it on the same
    // stream shows that it has been handled.
    auto lines = countSignal(controller.get(), &NodeController::nodeLogMessage);
    node->sendTransferAck(1 << 30);
    node->sendLogText("after the acknowledgement");
    ASSERT_TRUE(waitUntil([&] { return *lines == 1; }));
    EXPECT_EQ(entry->bytesAcknowledged(), 0);
    EXPECT_TRUE(controller->getNodeState(key).flags & NodeState::UploadRunning);

    node->sendTransferAck(std::numeric_limits<int64_t>::max());
    ASSERT_TRUE(waitUntil([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{3});
}

TEST_F(NodeTransfer, RefusalValuesMapToResultCodes)
{
    const std::pair<int64_t, int> cases[] = {
        {std::numeric_limits<int64_t>::max() - 1, 4},
        {std::numeric_limits<int64_t>::max() - 2, 6},
        {std::numeric_limits<int64_t>::max() - 3, 7},
        {std::numeric_limits<int64_t>::max() - 100, 3},
    };
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300005"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    for (const auto& [value, code] : cases) {
        node->faults().transferRefusal = value;
        uploadResults.clear();
        ASSERT_TRUE(controller->uploadProject(keyOf(node), deviceWith(pattern(4000))));
        ASSERT_TRUE(waitUntil([&] { return !uploadResults.isEmpty(); }));
        EXPECT_EQ(uploadResults, QList<int>{code}) << value;
    }
}

TEST_F(NodeTransfer, SilentNodeTimesOutAndCancelAndResetEndTheTransfer)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300006"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    const NodeKey key = keyOf(node);
    node->faults().stallTransfers = true;

    ASSERT_TRUE(controller->uploadProject(key, deviceWith(pattern(5000))));
    EXPECT_TRUE(controller->cancelUpload(key));
    EXPECT_FALSE(controller->cancelUpload(key)) << "cancelling an idle session does nothing";
    ASSERT_TRUE(controller->uploadProject(key, deviceWith(pattern(5000))));
    node->dropSessions();
    ASSERT_TRUE(waitUntil([&] { return uploadResults.size() == 2; }));
    controller->discovery()->sendQuery();
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).isReady(); }));
    ASSERT_TRUE(controller->uploadProject(key, deviceWith(pattern(5000))));
    ASSERT_TRUE(waitUntil([&] { return uploadResults.size() == 3; }, 15000));
    EXPECT_EQ(uploadResults, (QList<int>{5, 2, 1}));
}

TEST_F(NodeTransfer, DownloadsEndOnAnEmptyChunk)
{
    Emulator::EmulatedNode* node = addNode(1, QStringLiteral("300007"));
    ASSERT_TRUE(discoverReady(node));
    recordResults();
    const NodeKey key = keyOf(node);

    auto empty = QSharedPointer<QBuffer>::create();
    empty->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller->downloadProject(key, 0xFFFF, empty));
    ASSERT_TRUE(waitUntil([&] { return downloadResults.size() == 1; }));
    EXPECT_EQ(downloadResults.value(0), 0);
    EXPECT_EQ(empty->size(), 0);

    const QByteArray project = pattern(5000);
    node->setDownloadData(project);
    auto received = QSharedPointer<QBuffer>::create();
    received->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller->downloadOverrideDatabase(key, received));
    ASSERT_TRUE(waitUntil([&] { return downloadResults.size() == 2; }));
    EXPECT_EQ(downloadResults.value(1), 0);
    EXPECT_EQ(received->data(), project);

    // An empty resource mask still sends the whole request.
    auto none = QSharedPointer<QBuffer>::create();
    none->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller->downloadProject(key, 0, none));
    ASSERT_TRUE(waitUntil([&] { return downloadResults.size() == 3; }));
    const QByteArray request = node->lastReceived(NetMessage::DOWNLOAD_PROJECT);
    ASSERT_EQ(request.size(), 14);
    EXPECT_EQ(request.mid(12), QByteArray(2, '\0'));
}

} // namespace
