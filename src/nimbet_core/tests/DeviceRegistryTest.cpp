#include "nimbet_core/NodeKey.h"
#include "nimbet_core/third_party_devices/DeviceConfig.h"
#include "nimbet_core/third_party_devices/DeviceManagement.h"

#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <thread>

namespace {

using namespace ThirdPartyDevices;

TEST(NodeKey, NullKeysAndOrdering)
{
    EXPECT_TRUE(NodeKey().isNull());
    EXPECT_TRUE(NodeKey::controller(255).isNull());
    EXPECT_TRUE(NodeKey::device(0xFFFF).isNull());
    EXPECT_FALSE(NodeKey::controller(255, "x").isNull());
    EXPECT_FALSE(NodeKey::controller(3).isNull());
    EXPECT_FALSE(NodeKey::device(255).isNull());

    // By alternative, then value, then text (case-sensitive).
    const std::vector<NodeKey> ordered{
        NodeKey::controller(1, "b"), NodeKey::controller(2, "A"), NodeKey::controller(2, "a"),
        NodeKey::controller(200, ""), NodeKey::device(0, "z"), NodeKey::device(3, "A"), NodeKey::device(3, "B"),
    };
    for (size_t i = 0; i < ordered.size(); ++i) {
        for (size_t j = 0; j < ordered.size(); ++j) {
            const int expected = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(NodeKey::compare(ordered[i], ordered[j]), expected) << i << " vs " << j;
        }
    }
    EXPECT_EQ(NodeKey::controller(7, "s"), NodeKey::controller(7, "s"));
    EXPECT_NE(NodeKey::controller(7, "s"), NodeKey::device(7, "s"));
}

// Records every signal of the registry, in order.
struct SignalLog {
    explicit SignalLog(DeviceManagement& m)
    {
        QObject::connect(&m, &DeviceManagement::deviceFound, [this](const NodeKey& k, const DeviceDetailsPtr& d) {
            events.push_back("found " + k.text() + " " + d->name);
        });
        QObject::connect(&m, &DeviceManagement::deviceChanged, [this](const NodeKey& k, const DeviceDetailsPtr& d) {
            events.push_back("changed " + k.text() + " " + d->name);
        });
        QObject::connect(&m, &DeviceManagement::deviceLost,
                         [this](const NodeKey& k) { events.push_back("lost " + k.text()); });
    }
    QStringList events;
};

DeviceDetailsPtr details(const QString& name, uint32_t address = 0x0A000001)
{
    return std::make_shared<const DeviceDetails>("PixLite 16", name, 2, address);
}

TEST(DeviceManagement, ReportsFoundChangedAndLostDevices)
{
    DeviceManagement registry;
    SignalLog log(registry);
    const NodeKey a = NodeKey::device(1, "A");
    const NodeKey b = NodeKey::device(1, "B");

    registry.onDeviceDiscovered(a, details("one"));
    registry.onDeviceDiscovered(a, details("one")); // same details again: no news
    registry.onDeviceDiscovered(b, details("two"));
    registry.onDeviceDiscovered(a, details("one", 0x0A000002)); // moved to another address
    registry.onDeviceDiscovered(NodeKey(), details("null key"));
    registry.onDeviceDiscovered(b, nullptr);
    registry.removeDevice(NodeKey::device(1, "unknown"));
    registry.removeDevice(NodeKey());
    registry.removeDevice(b);
    registry.removeDevice(b);

    EXPECT_EQ(log.events, QStringList({"found A one", "found B two", "changed A one", "lost B"}));
    EXPECT_EQ(registry.devices().size(), 1u);
    EXPECT_EQ(registry.device(a)->address, 0x0A000002u);
    EXPECT_EQ(registry.device(b), nullptr);
    EXPECT_EQ(registry.device(NodeKey()), nullptr);
    EXPECT_TRUE(registry.lastSeen(b).has_value()) << "the last-seen time outlives the device";
    EXPECT_FALSE(registry.lastSeen(NodeKey()).has_value());
}

TEST(DeviceManagement, LastSeenAndAgeing)
{
    DeviceManagement registry;
    SignalLog log(registry);
    const NodeKey a = NodeKey::device(2, "A");
    const NodeKey b = NodeKey::device(2, "B");
    const NodeKey c = NodeKey::device(2, "C");

    registry.markSeen(c); // not a device yet: only its time is kept
    EXPECT_TRUE(registry.lastSeen(c).has_value());
    EXPECT_TRUE(registry.devices().empty());

    const auto before = DeviceManagement::Clock::now();
    registry.onDeviceDiscovered(a, details("a"));
    registry.onDeviceDiscovered(b, details("b"));
    ASSERT_TRUE(registry.lastSeen(a).has_value());
    EXPECT_GE(*registry.lastSeen(a), before);

    // Everything seen before "after" ages out; a device marked seen afterwards stays.
    const auto after = *registry.lastSeen(b) + std::chrono::nanoseconds(1);
    while (DeviceManagement::Clock::now() < after)
        std::this_thread::yield();
    registry.markSeen(b);
    EXPECT_EQ(registry.removeDevicesNotSeenSince(after), std::vector<NodeKey>{a});
    EXPECT_EQ(log.events, QStringList({"found A a", "found B b", "lost A"}));
    EXPECT_NE(registry.device(b), nullptr);
}

TEST(DeviceManagement, SlotsMayCallBackAndThreadsMayReport)
{
    DeviceManagement registry;
    size_t seenInSlot = 0;
    QObject::connect(&registry, &DeviceManagement::deviceFound, [&](const NodeKey& key, const DeviceDetailsPtr&) {
        // Would deadlock if the signal were emitted under the registry's lock.
        seenInSlot = registry.devices().size();
        registry.markSeen(key);
    });
    registry.onDeviceDiscovered(NodeKey::device(1, "x"), details("x"));
    EXPECT_EQ(seenInSlot, 1u);

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&registry, t] {
            for (int i = 0; i < 200; ++i) {
                const NodeKey key = NodeKey::device(uint16_t(t), QString::number(i % 10));
                registry.onDeviceDiscovered(key, details(QString::number(i)));
                registry.markSeen(key);
                registry.devices();
                if (i % 7 == 0)
                    registry.removeDevice(key);
            }
        });
    }
    for (auto& w : workers)
        w.join();
    for (const auto& [key, d] : registry.devices())
        EXPECT_TRUE(registry.lastSeen(key).has_value());
}

// A stand-in for the Advatek file form: the name and one setting as text lines.
void installTestCodec(bool writerFails = false)
{
    AdvatekConfigCodec codec;
    codec.write = [writerFails](const AdvatekConfig& config, std::ostream& out) {
        out << config.name.toStdString() << '\n' << config.settings.value("universe").toInt() << '\n';
        if (writerFails)
            out.setstate(std::ios::badbit);
    };
    codec.read = [](DeviceConfigImport& result, int deviceType, std::istream& in) {
        std::string name;
        int universe = 0;
        if (!std::getline(in, name) || !(in >> universe)) {
            result.status = 7; // the reader's own status
            return;
        }
        result.config = AdvatekConfig{deviceType, QString::fromStdString(name), {{"universe", universe}}};
    };
    setAdvatekConfigCodec(codec);
}

TEST(DeviceConfig, ExtensionsAndNames)
{
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(isSupportedDeviceType(type), type >= 1 && type <= 5);
        EXPECT_EQ(deviceConfigFileExtension(type).has_value(), type >= 1 && type <= 5);
    }
    EXPECT_EQ(deviceConfigFileExtension(3), QString(".conf"));
    EXPECT_EQ(deviceConfigFileExtension(DeviceConfig{}), std::nullopt);
    EXPECT_EQ(deviceConfigFileExtension(DeviceConfig{AdvatekConfig{2, "x", {}}}), QString(".conf"));
    EXPECT_EQ(deviceConfigFileExtension(DeviceConfig{AdvatekConfig{9, "x", {}}}), std::nullopt);
    EXPECT_EQ(name(DeviceConfig{AdvatekConfig{2, "Roof", {}}}), "Roof");
    EXPECT_TRUE(name(DeviceConfig{}).isEmpty());
}

TEST(DeviceConfig, ExportIntoFoldersAndFiles)
{
    installTestCodec();
    TestSupport::TempDir dir;
    const DeviceConfig config = AdvatekConfig{1, "a/b:c", {{"universe", 12}}};

    EXPECT_EQ(exportDeviceConfig(config, dir.path()), ExportOk);
    EXPECT_EQ(TestSupport::readAll(dir.filePath("a_b_c.conf")), "a/b:c\n12\n");

    const DeviceConfig odd = AdvatekConfig{2, "\\*?\"<>|", {}};
    EXPECT_EQ(exportDeviceConfig(odd, dir.path()), ExportOk);
    EXPECT_TRUE(QFile::exists(dir.filePath("_______.conf")));

    EXPECT_EQ(exportDeviceConfig(config, dir.filePath("chosen.name")), ExportOk);
    EXPECT_EQ(TestSupport::readAll(dir.filePath("chosen.name")), "a/b:c\n12\n");

    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(exportDeviceConfig(DeviceConfig{}, dir.path()), ExportNothingToWrite);
    EXPECT_EQ(exportDeviceConfig(DeviceConfig{}, dir.filePath("empty.conf")), ExportNothingToWrite);
    EXPECT_EQ(exportDeviceConfig(AdvatekConfig{8, "unsupported", {}}, dir.path()), ExportNothingToWrite);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no file is created";

    EXPECT_EQ(exportDeviceConfig(config, dir.filePath("missing/folder/x.conf")), ExportCannotOpen);
}

TEST(DeviceConfig, FailedExportKeepsThePreviousFile)
{
    TestSupport::TempDir dir;
    const QString path = dir.write("kept.conf", "previous");
    installTestCodec(/*writerFails=*/true);
    EXPECT_EQ(exportDeviceConfig(AdvatekConfig{1, "n", {}}, path), ExportWriteFailed);
    EXPECT_EQ(TestSupport::readAll(path), "previous");

    setAdvatekConfigCodec({}); // no writer installed
    EXPECT_EQ(exportDeviceConfig(AdvatekConfig{1, "n", {}}, path), ExportWriteFailed);
    EXPECT_EQ(TestSupport::readAll(path), "previous");
    installTestCodec();
}

TEST(DeviceConfig, ImportResults)
{
    installTestCodec();
    TestSupport::TempDir dir;
    const QString good = dir.write("good.conf", "Stage\n7\n");
    const QString bad = dir.write("bad.conf", "only a name");

    for (int type : {0, 6, -1}) {
        EXPECT_EQ(importDeviceConfig(type, good).status, ImportUnsupportedType) << type;
        EXPECT_EQ(importDeviceConfig(type, dir.filePath("missing.conf")).status, ImportCannotOpen) << type;
    }
    EXPECT_EQ(importDeviceConfig(3, dir.filePath("missing.conf")).status, ImportCannotOpen);
    EXPECT_EQ(importDeviceConfig(3, dir.path()).status, ImportCannotOpen) << "a folder is not a file";

    const DeviceConfigImport imported = importDeviceConfig(4, good);
    EXPECT_EQ(imported.status, ImportOk);
    const auto* config = std::get_if<AdvatekConfig>(&imported.config);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->deviceType, 4);
    EXPECT_EQ(config->name, "Stage");
    EXPECT_EQ(config->settings.value("universe").toInt(), 7);

    EXPECT_EQ(importDeviceConfig(4, bad).status, 7) << "the reader's own status";

    setAdvatekConfigCodec({});
    EXPECT_EQ(importDeviceConfig(4, good).status, ImportReadFailed);
    installTestCodec();
}

} // namespace
