#include "common/comms/PasswordDigest.h"

#include "common/comms/NodeNetworkSettings.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>

namespace {

QByteArray hex(const NodeMessages::Digest& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.data()), 32).toHex();
}

class SaltsFromSettings : public ::testing::Test {
protected:
    void SetUp() override { m_saved = digestSalts(); }
    void TearDown() override { setDigestSalts(m_saved); }

    TestSupport::TempDir m_dir;
    DigestSalts m_saved;
};

} // namespace

TEST_F(SaltsFromSettings, DigestsUseTheConfiguredSalts)
{
    QSettings settings(m_dir.path() + QStringLiteral("/salts.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Controllers/PasswordSaltLeading"), QStringLiteral("0102030405060708090a0b0c0d0e0f"));
    settings.setValue(QStringLiteral("Controllers/PasswordSaltTrailing"), QStringLiteral("A1A2A3A4A5A6A7A8A9AAABACADAEAF"));
    const DigestSalts salts = DigestSalts::fromSettings(settings);
    ASSERT_TRUE(salts.isValid());
    setDigestSalts(salts);

    const QString password = QStringLiteral("Geheim") + QChar(0x20AC);
    EXPECT_EQ(hex(passwordDigest(password)), QByteArray("6528b232a983483746591c89f3d5b7a1b61ab7a79f28d3079ea6c8140a257b34"));
    EXPECT_EQ(hex(loginDigest(password, 0xDEADBEEF)),
              QByteArray("135267189076e341b605dd6762fe77c86177e65b62bf95378d89a5629202026e"));
    EXPECT_NE(hex(loginDigest(password, 1)), hex(loginDigest(password, 2))); // bound to the key
}

TEST_F(SaltsFromSettings, MalformedSaltsAreNotUsed)
{
    QSettings settings(m_dir.path() + QStringLiteral("/bad.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Controllers/PasswordSaltLeading"), QStringLiteral("0102"));
    settings.setValue(QStringLiteral("Controllers/PasswordSaltTrailing"), QStringLiteral("zz02030405060708090a0b0c0d0e0f"));
    const DigestSalts salts = DigestSalts::fromSettings(settings);
    EXPECT_FALSE(salts.isValid());
    EXPECT_TRUE(salts.leading.isEmpty());
    EXPECT_TRUE(salts.trailing.isEmpty());
}

TEST(NodeNetworkSettings, DefaultsAndSettingsRecord)
{
    TestSupport::TempDir dir;
    QSettings settings(dir.path() + QStringLiteral("/net.ini"), QSettings::IniFormat);
    NodeNetworkSettings s = NodeNetworkSettings::fromSettings(settings);
    EXPECT_EQ(s, NodeNetworkSettings());
    EXPECT_EQ(s.discoveryGroup, 0xEFC02607u);
    EXPECT_EQ(s.discoveryPort, 38007);
    EXPECT_EQ(s.nodeGroup, 0xEFC02608u);
    EXPECT_EQ(s.firstNodePort, 38008);
    EXPECT_EQ(s.nodePortCount, 40);

    settings.setValue(QStringLiteral("Network/Nodes/DiscoveryGroup"), QStringLiteral("127.0.0.2"));
    settings.setValue(QStringLiteral("Network/Nodes/DiscoveryPort"), 40001);
    settings.setValue(QStringLiteral("Network/Nodes/BroadcastAddress"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Network/Nodes/FirstNodePort"), 70000); // out of range: kept
    settings.setValue(QStringLiteral("Network/Nodes/NodeGroup"), QStringLiteral("not an address"));
    s = NodeNetworkSettings::fromSettings(settings);
    EXPECT_EQ(s.discoveryGroup, 0x7F000002u);
    EXPECT_EQ(s.discoveryPort, 40001);
    EXPECT_EQ(s.broadcastAddress, 0x7F000001u);
    EXPECT_EQ(s.firstNodePort, 38008);
    EXPECT_EQ(s.nodeGroup, 0xEFC02608u);
}
