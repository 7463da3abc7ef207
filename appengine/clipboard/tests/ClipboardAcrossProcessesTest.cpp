// A real clipboard round trip between two program instances: under an X server of its own
// (Xvfb), one process copies fixtures and keeps the selection, another pastes them into its own
// project. The payload comes from another activation there, so the fixtures arrive as new ones at
// their copied coordinates. The two roles run this test program again with a role in the
// environment; without Xvfb the test is skipped.

#include "appengine/clipboard/tests/ClipboardTestSupport.h"

#include "commands/FixturePasteCommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QSocketNotifier>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace ClipboardTest;

namespace {

const char* const RoleVariable = "ORCHELIN_CLIPBOARD_ROLE";

QString role() { return qEnvironmentVariable(RoleVariable); }

class ClipboardRole : public Project {
protected:
    void SetUp() override
    {
        if (role().isEmpty())
            GTEST_SKIP() << "runs only as a role of ClipboardAcrossProcesses";
        m_clearClipboard = role() != QLatin1String("paste");
        Project::SetUp();
    }
};

TEST_F(ClipboardRole, Copy)
{
    if (role() != QLatin1String("copy"))
        GTEST_SKIP();
    const quint32 instance = place({100, 200});
    clipboard->copyFixtures(5, bits({instance}), QRect(100, 200, 10, 10));
    std::printf("copied\n");
    std::fflush(stdout);
    // Serve the selection until the parent closes our input.
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            loop.quit();
    });
    loop.exec();
}

TEST_F(ClipboardRole, Paste)
{
    if (role() != QLatin1String("paste"))
        GTEST_SKIP();
    const std::size_t before = Archive::objectCount(Fixture::ArrayId);
    clipboard->pasteFixtures(5, true);
    ASSERT_EQ(UndoController::instance().stack().count(), 1);
    const auto* command = dynamic_cast<const PasteFixturesCommand*>(UndoController::instance().stack().command(0));
    ASSERT_TRUE(command);
    // Foreign: a new fixture, at the copied coordinates (the source layout counts as unknown).
    EXPECT_EQ(Archive::objectCount(Fixture::ArrayId), before + 1);
    ASSERT_EQ(command->createdInstances().size(), 1u);
    EXPECT_EQ(instancePositions(command->createdInstances()).front(), QPointF(100, 200));
    std::printf("pasted %d\n", int(command->createdInstances().size()));
    std::fflush(stdout);
}

TEST(ClipboardAcrossProcesses, FixturesPasteIntoAnotherProgramInstance)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";

    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(20000))
        display += server.readAllStandardOutput();
    display = display.trimmed();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";

    const auto child = [&](const char* name) {
        auto* p = new QProcess();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QLatin1String(RoleVariable), QLatin1String(name));
        // The X client libraries keep allocations to the end of the process: the roles' leak
        // check would report them, not this code (which the in-process tests check).
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ClipboardRole.*")});
        return std::unique_ptr<QProcess>(p);
    };

    const std::unique_ptr<QProcess> copier = child("copy");
    QByteArray copied;
    while (!copied.contains("copied") && copier->waitForReadyRead(60000))
        copied += copier->readAllStandardOutput();
    ASSERT_TRUE(copied.contains("copied")) << copier->readAllStandardError().toStdString();

    const std::unique_ptr<QProcess> paster = child("paste");
    ASSERT_TRUE(paster->waitForFinished(120000));
    const QByteArray pasted = paster->readAllStandardOutput();
    EXPECT_EQ(paster->exitCode(), 0) << pasted.toStdString() << paster->readAllStandardError().toStdString();
    EXPECT_TRUE(pasted.contains("pasted 1")) << pasted.toStdString();

    copier->closeWriteChannel();
    EXPECT_TRUE(copier->waitForFinished(60000));
    EXPECT_EQ(copier->exitCode(), 0) << copier->readAllStandardOutput().toStdString();
    server.terminate();
    server.waitForFinished(10000);
}

} // namespace
