#pragma once
// Moving the simulation's compute engine to another (OpenCL) device, as the preferences ask:
// the simulation is reset, then on a thread of its own the playback engine (which holds compute
// resources of the old device) is stopped and emptied, the device initialised, and the engine
// loaded again for the open project and started; the outcome reaches the caller through a
// callback that runs on the switch thread and must only hand it over to the GUI thread.
//
// One switch runs at a time. The thread is owned and joined: opening or closing a project and
// quitting wait for a running switch, so the engine is never loaded for a project that is going
// away. Every failure (also an exception from any step) is reported as such and leaves the engine
// stopped, except that a project database that is no longer present is tolerated.

#include "playback/ComputeDeviceInfo.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class SimulationController;

// The engine and device operations the switch drives; playbackEngine() gives the program's.
struct ComputeEngineSteps {
    std::function<void()> stopEngine;                           // stop the thread, drop queued commands
    std::function<void()> clearEngine;                          // release every playback and play element
    std::function<void(const QString& projectFolder)> loadEngine; // may throw the archive's errors
    std::function<bool()> startEngine;
    std::function<bool(int platform, int device)> initialiseDevice;

    static ComputeEngineSteps playbackEngine();
};

// The work of one switch, on the calling thread; answers the success flag. An empty project
// folder means no project is open: the engine is then neither stopped nor loaded.
bool reinitialiseComputeEngineTask(const ComputeDeviceInfo& device, const QString& projectFolder,
                                   const ComputeEngineSteps& steps);

class ComputeEngineSwitch {
public:
    using Callback = std::function<void(bool succeeded)>;

    // The program's switch, over the program's engine.
    static ComputeEngineSwitch& instance();

    explicit ComputeEngineSwitch(ComputeEngineSteps steps);
    // Waits for a running switch.
    ~ComputeEngineSwitch();
    ComputeEngineSwitch(const ComputeEngineSwitch&) = delete;
    ComputeEngineSwitch& operator=(const ComputeEngineSwitch&) = delete;

    // Starts a switch on its own thread; the callback runs there once it is done. False, with
    // nothing started and the callback not called, while another switch is still running.
    bool begin(const ComputeDeviceInfo& device, const QString& projectFolder, Callback callback);
    // Returns once no switch runs (at once from the switch's own thread).
    void wait();
    bool isRunning() const { return m_running.load(); }

private:
    ComputeEngineSteps m_steps;
    std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

// What the preferences call on the GUI thread: resets the simulation, notes the open project's
// folder and starts the switch. A switch asked for while one runs is refused at once with
// callback(false).
void reinitialiseComputeEngine(const ComputeDeviceInfo& device, SimulationController& simulation,
                               ComputeEngineSwitch::Callback callback);
