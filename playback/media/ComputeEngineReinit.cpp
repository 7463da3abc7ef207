#include "playback/media/ComputeEngineReinit.h"

#include "playback/KernelManager.h"
#include "playback/KernelManagerInitEvent.h"
#include "playback/PlaybackEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

bool reinitialiseComputeEngine(PlaybackEngine& engine, KernelManager& manager, const ComputeDeviceInfo& requested,
                               const ComputeDeviceInfo& previous, bool autoDetected, QObject* receiver)
{
    const bool wasRunning = engine.isRunning();
    if (wasRunning)
        engine.stop();
    const bool succeeded = requested.isValid() ? manager.initialise(requested.platformIndex, requested.deviceIndex)
                                               : true;
    if (wasRunning)
        engine.start();
    if (receiver)
        QCoreApplication::postEvent(receiver,
                                    new KernelManagerInitEvent(succeeded, autoDetected, succeeded ? requested : previous));
    return succeeded;
}

void reinitialiseComputeEngineDetached(PlaybackEngine& engine, KernelManager& manager, ComputeDeviceInfo requested,
                                       ComputeDeviceInfo previous, bool autoDetected, QObject* receiver)
{
    // A receiver destroyed meanwhile gets nothing.
    QPointer<QObject> target(receiver);
    std::thread([&engine, &manager, requested, previous, autoDetected, target]() {
        reinitialiseComputeEngine(engine, manager, requested, previous, autoDetected, target.data());
    }).detach();
}
