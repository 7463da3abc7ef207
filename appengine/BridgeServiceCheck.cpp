#include "appengine/BridgeServiceCheck.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

BridgeServiceCheck::BridgeServiceCheck(QString unit, QObject* parent) : QObject(parent), m_unit(std::move(unit)) {}

BridgeServiceCheck::~BridgeServiceCheck()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }
}

bool BridgeServiceCheck::isInstalled(const QSettings& serviceSettings)
{
    return !serviceSettings.value(QStringLiteral("PortvaneServiceVersion")).toString().isEmpty();
}

bool BridgeServiceCheck::outputMeansRunning(const QByteArray& standardOutput)
{
    // "systemctl is-active" prints one state word: only "active" is running.
    return QString::fromUtf8(standardOutput).split(u'\n').value(0).trimmed() == QLatin1String("active");
}

void BridgeServiceCheck::run(bool enabled, bool installed)
{
    ++m_generation;
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    if (!enabled || !installed) {
        emit finished(false);
        return;
    }
    auto* process = new QProcess(this);
    m_process = process;
    const quint64 generation = m_generation;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    const auto end = [this, process, generation](bool ran) {
        if (generation != m_generation || m_process != process)
            return;
        const bool running = ran && process->exitStatus() == QProcess::NormalExit &&
                             outputMeansRunning(process->readAllStandardOutput());
        m_process = nullptr;
        process->deleteLater();
        probeEnded(running);
    };
    connect(process, &QProcess::finished, this, [end] { end(true); });
    connect(process, &QProcess::errorOccurred, this, [end, process](QProcess::ProcessError error) {
        // A crash is followed by finished(); the others end the probe here.
        if (error == QProcess::FailedToStart || error == QProcess::Timedout || process->state() == QProcess::NotRunning)
            end(false);
    });
    QTimer::singleShot(m_timeoutMs, process, [end, process] {
        if (process->state() != QProcess::NotRunning) {
            process->disconnect();
            process->kill();
            // Reaping a killed child takes no time worth waiting for.
            process->waitForFinished(1000);
            end(false);
        }
    });
    process->start(m_program, {QStringLiteral("is-active"), m_unit}, QIODevice::ReadOnly);
}

void BridgeServiceCheck::probeEnded(bool running) { emit finished(!running); }
