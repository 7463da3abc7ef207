#pragma once
// Whether the USB-Ethernet bridge service is installed but not running. Installed: the service's
// own settings hold a non-empty "PortvaneServiceVersion". Running: the service manager answers
// "active" for its unit ("systemctl is-active <unit>", started with an argument list). The probe
// runs asynchronously with a short time-out, so the GUI thread never waits for the service
// manager; a probe that cannot start, fails or times out counts as not running.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QProcess;
class QSettings;

class BridgeServiceCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 3000;

    explicit BridgeServiceCheck(QString unit, QObject* parent = nullptr);
    ~BridgeServiceCheck() override;

    void setProgram(const QString& program) { m_program = program; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Installed when the settings hold a non-empty version text.
    static bool isInstalled(const QSettings& serviceSettings);
    // What the service manager's answer means.
    static bool outputMeansRunning(const QByteArray& standardOutput);

    // With the check switched off, nothing is read or started and the flag is cleared at once.
    // Not installed: no process, the flag is cleared at once. Installed: the probe starts and
    // finished() follows when it ends. A run replaces a probe still in flight.
    void run(bool enabled, bool installed);
    bool isProbing() const { return m_process != nullptr; }

signals:
    // The new value of the flag "installed and not running".
    void finished(bool raised);

private:
    void probeEnded(bool running);

    QString m_unit;
    QString m_program = QStringLiteral("systemctl");
    int m_timeoutMs = DefaultTimeoutMs;
    QProcess* m_process = nullptr;
    quint64 m_generation = 0;
};
