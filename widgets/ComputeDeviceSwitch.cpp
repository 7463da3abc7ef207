#include "widgets/ComputeDeviceSwitch.h"

#include "appengine/NimbetApp.h"
#include "appengine/SimulationController.h"
#include "archive/ArchiveException.h"
#include "playback/KernelManager.h"
#include "playback/PlaybackAPI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace {

// The archive's "Database not present".
constexpr int DatabaseNotPresent = 3;

void stopQuietly(const ComputeEngineSteps& steps)
{
    try {
        steps.stopEngine();
    } catch (...) {
        // Already failing; the engine is left as the failed step left it.
    }
}

} // namespace

ComputeEngineSteps ComputeEngineSteps::playbackEngine()
{
    ComputeEngineSteps steps;
    steps.stopEngine = [] { PlaybackAPI::stop(); };
    // The same project comes back at once on the new device: its frame arrays stay known.
    steps.clearEngine = [] { PlaybackAPI::deactivate(true); };
    steps.loadEngine = [](const QString& folder) { PlaybackAPI::activate(folder); };
    steps.startEngine = [] { return PlaybackAPI::start(); };
    steps.initialiseDevice = [](int platform, int device) {
        KernelManager* manager = getKernelManager();
        return manager && manager->initialise(platform, device);
    };
    return steps;
}

bool reinitialiseComputeEngineTask(const ComputeDeviceInfo& device, const QString& projectFolder,
                                   const ComputeEngineSteps& steps)
{
    const bool projectOpen = !projectFolder.isEmpty();
    try {
        if (projectOpen) {
            steps.stopEngine();
            steps.clearEngine();
        }
        const bool initialised = steps.initialiseDevice(device.platformIndex, device.deviceIndex);
        // Switching to no device always succeeds, whatever the engine answers.
        bool succeeded = !device.isValid() || initialised;
        if (projectOpen) {
            try {
                steps.loadEngine(projectFolder);
                if (!steps.startEngine()) {
                    qWarning().noquote() << "Compute device switch: the playback engine did not start again";
                    succeeded = false;
                }
            } catch (const Archive::archive_exception& e) {
                // The project went away meanwhile: the engine stays stopped, which is right.
                if (e.code() != DatabaseNotPresent) {
                    qWarning().noquote() << "Compute device switch: reloading the playback engine failed:" << e.what();
                    stopQuietly(steps);
                    succeeded = false;
                }
            }
        }
        return succeeded;
    } catch (const std::exception& e) {
        qWarning().noquote() << "Compute device switch failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Compute device switch failed";
    }
    stopQuietly(steps);
    return false;
}

ComputeEngineSwitch& ComputeEngineSwitch::instance()
{
    static ComputeEngineSwitch engineSwitch(ComputeEngineSteps::playbackEngine());
    return engineSwitch;
}

ComputeEngineSwitch::ComputeEngineSwitch(ComputeEngineSteps steps)
    : m_steps(std::move(steps))
{
}

ComputeEngineSwitch::~ComputeEngineSwitch()
{
    wait();
}

bool ComputeEngineSwitch::begin(const ComputeDeviceInfo& device, const QString& projectFolder, Callback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running.load())
        return false;
    // The previous switch has finished its work; its thread may still be returning.
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(true);
    m_thread = std::thread([this, device, projectFolder, callback = std::move(callback)]() {
        const bool succeeded = reinitialiseComputeEngineTask(device, projectFolder, m_steps);
        m_running.store(false);
        if (callback)
            callback(succeeded);
    });
    return true;
}

void ComputeEngineSwitch::wait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void reinitialiseComputeEngine(const ComputeDeviceInfo& device, SimulationController& simulation,
                               ComputeEngineSwitch::Callback callback)
{
    simulation.reset();
    // Taken here, on the GUI thread, where the project is opened and closed.
    const auto* app = qobject_cast<const NimbetApp*>(QCoreApplication::instance());
    const QString folder = app && app->isProjectOpen() ? app->projectFolderPath() : QString();
    if (!ComputeEngineSwitch::instance().begin(device, folder, callback) && callback)
        callback(false);
}
