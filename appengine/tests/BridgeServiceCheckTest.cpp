// The bridge service check with a fake "systemctl" first on PATH: what its answer means, a
// missing or hanging probe, and the cases that start no process at all.

#include "appengine/BridgeServiceCheck.h"

#include "testsupport/TempDir.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <gtest/gtest.h>

#include <optional>

namespace {

using TestSupport::TempDir;

class BridgeCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    void fakeSystemctl(const QByteArray& body)
    {
        const QString path = m_dir.write(QStringLiteral("systemctl"), "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Runs the check and waits for its answer (on the event, never on the clock).
    std::optional<bool> check(BridgeServiceCheck& probe, bool enabled, bool installed)
    {
        std::optional<bool> raised;
        QEventLoop loop;
        QObject::connect(&probe, &BridgeServiceCheck::finished, &loop, [&](bool r) {
            raised = r;
            loop.quit();
        });
        probe.run(enabled, installed);
        if (!raised)
            loop.exec();
        return raised;
    }

    TempDir m_dir;
    QByteArray m_path;
};

TEST_F(BridgeCheck, TheAnswerOfTheServiceManagerDecides)
{
    struct Case {
        QByteArray script;
        bool raised;
    };
    const Case cases[] = {
        {"echo active", false},
        {"echo inactive; exit 3", true},
        {"echo 'State = Running'", true},
        {"echo 'state = running'", true},
        {"echo activating; exit 3", true},
    };
    for (const Case& c : cases) {
        fakeSystemctl(c.script);
        BridgeServiceCheck probe(QStringLiteral("com.velmar.portvane.service"));
        EXPECT_EQ(check(probe, true, true), c.raised) << c.script.constData();
    }
}

TEST_F(BridgeCheck, TheUnitIsPassedAsOneArgument)
{
    fakeSystemctl("[ \"$1\" = is-active ] && [ \"$2\" = 'com.velmar.portvane.service' ] && [ $# -eq 2 ] && echo active");
    BridgeServiceCheck probe(QStringLiteral("com.velmar.portvane.service"));
    EXPECT_EQ(check(probe, true, true), false);
}

TEST_F(BridgeCheck, AMissingOrHangingProbeRaisesTheFlag)
{
    BridgeServiceCheck missing(QStringLiteral("unit"));
    missing.setProgram(m_dir.filePath(QStringLiteral("no-such-systemctl")));
    EXPECT_EQ(check(missing, true, true), true);

    fakeSystemctl("exec sleep 60");
    BridgeServiceCheck hanging(QStringLiteral("unit"));
    hanging.setTimeoutMs(200);
    EXPECT_EQ(check(hanging, true, true), true);
    EXPECT_FALSE(hanging.isProbing());
}

TEST_F(BridgeCheck, OffOrNotInstalledStartsNothingAndClearsTheFlag)
{
    // A probe that would answer "raised" if it ran.
    fakeSystemctl("echo inactive");
    BridgeServiceCheck probe(QStringLiteral("unit"));
    std::optional<bool> raised;
    QObject::connect(&probe, &BridgeServiceCheck::finished, [&raised](bool r) { raised = r; });
    probe.run(false, true);
    EXPECT_EQ(raised, false);
    EXPECT_FALSE(probe.isProbing());
    raised.reset();
    probe.run(true, false);
    EXPECT_EQ(raised, false);
    EXPECT_FALSE(probe.isProbing());
}

TEST_F(BridgeCheck, InstalledMeansANonEmptyVersionText)
{
    QSettings settings(m_dir.filePath(QStringLiteral("Portvane.ini")), QSettings::IniFormat);
    EXPECT_FALSE(BridgeServiceCheck::isInstalled(settings));
    settings.setValue(QStringLiteral("PortvaneServiceVersion"), QString());
    EXPECT_FALSE(BridgeServiceCheck::isInstalled(settings));
    settings.setValue(QStringLiteral("PortvaneServiceVersion"), QStringLiteral("1.2.0"));
    EXPECT_TRUE(BridgeServiceCheck::isInstalled(settings));
}

} // namespace
