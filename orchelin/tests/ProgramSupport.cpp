#include "orchelin/tests/ProgramSupport.h"

#include "orchelin/SampleProject.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <csignal>

namespace ProgramTest {

Home::Home()
{
    for (const char* folder : {"config", "data", "documents", "cache", "runtime"})
        QDir().mkpath(m_dir.filePath(QLatin1String(folder)));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
    // The program's node controller discovers and talks on the loopback network only.
    setSetting(QStringLiteral("Network/Nodes/DiscoveryGroup"), QStringLiteral("127.0.0.2"));
    setSetting(QStringLiteral("Network/Nodes/DiscoveryPort"), 38907);
    setSetting(QStringLiteral("Network/Nodes/NodeGroup"), QStringLiteral("127.0.0.1"));
    setSetting(QStringLiteral("Network/Nodes/BroadcastAddress"), QStringLiteral("127.0.0.1"));
}

QString Home::settingsFile() const { return m_dir.filePath(QStringLiteral("config/Velmar Controls/Orchelin 2.conf")); }

void Home::setSetting(const QString& key, const QVariant& value) const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(versionGroup() + u'/' + key, value);
}

QProcessEnvironment Home::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), filePath(QStringLiteral("documents")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QString Home::projectsFolder() const { return m_dir.filePath(QStringLiteral("data/Velmar Controls/Orchelin 2/projects")); }

int Result::lineOf(const QString& text) const
{
    const QStringList lines = log.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

Program::Program(const Home& home, const QStringList& arguments, const QString& workingFolder)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessEnvironment(home.environment());
    m_process->setWorkingDirectory(workingFolder.isEmpty() ? home.path() : workingFolder);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral(ORCHELIN_PROGRAM), arguments);
    EXPECT_TRUE(m_process->waitForStarted(Patience)) << "Orchelin did not start";
}

Program::~Program()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(Patience);
    }
}

void Program::collect() { m_log += QString::fromLocal8Bit(m_process->readAll()); }

bool Program::waitFor(const QString& text)
{
    collect();
    while (!m_log.contains(text)) {
        if (m_process->state() == QProcess::NotRunning)
            return false;
        if (!m_process->waitForReadyRead(Patience) && m_process->state() == QProcess::NotRunning) {
            collect();
            return m_log.contains(text);
        }
        collect();
    }
    return true;
}

void Program::send(const QString& line) { m_process->write((line + u'\n').toUtf8()); }

void Program::closeInput() { m_process->closeWriteChannel(); }

void Program::terminate(int signal) { ::kill(pid_t(m_process->processId()), signal); }

Result Program::finish()
{
    Result result;
    result.finished = m_process->waitForFinished(Patience);
    collect();
    result.exitCode = m_process->exitCode();
    result.crashed = m_process->exitStatus() == QProcess::CrashExit;
    result.log = m_log;
    return result;
}

Result run(const Home& home, const QStringList& arguments, const QStringList& input, const QString& workingFolder)
{
    Program program(home, arguments, workingFolder);
    for (const QString& line : input)
        program.send(line);
    program.closeInput();
    return program.finish();
}

QString versionGroup() { return SoftwareVersion::currentVersion().toString(true); }

namespace {

void writeProjectWith(const QString& path, const SampleProjectOptions& options)
{
    // The writer's working folder goes to a private folder of its own, not the user's data.
    TestSupport::TempDir scratch;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    struct Restore {
        QByteArray value;
        ~Restore()
        {
            if (value.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", value);
        }
    } restore{saved};
    QString error;
    ASSERT_TRUE(writeSampleProject(path, options, &error)) << qPrintable(error);
}

} // namespace

void writeProject(const QString& path, quint16 streamVersion, int timelines)
{
    SampleProjectOptions options;
    options.streamVersion = streamVersion;
    options.timelines = timelines;
    writeProjectWith(path, options);
}

void writeProjectWithUniverses(const QString& path, int fixtures, int dmxUniverses, quint32 controllerId)
{
    SampleProjectOptions options;
    options.fixtures = fixtures;
    options.dmxUniverses = dmxUniverses;
    options.controllerId = controllerId;
    writeProjectWith(path, options);
}

} // namespace ProgramTest
