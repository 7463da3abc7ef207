#pragma once
// Moving the compute engine to another device while the program runs (asked for by the
// preferences): on a detached thread the playback engine is stopped, the device initialised and
// the engine started again; the requester hears the outcome as a KernelManagerInitEvent.

#include "playback/ComputeDeviceInfo.h"

#include <thread>

class KernelManager;
class PlaybackEngine;
class QObject;

// The steps themselves, on the calling thread: succeeded is initialise's answer, or true when the
// requested device is not valid. The event carries the requested device on success and the
// previous one on failure. Answers succeeded.
bool reinitialiseComputeEngine(PlaybackEngine& engine, KernelManager& manager, const ComputeDeviceInfo& requested,
                               const ComputeDeviceInfo& previous, bool autoDetected, QObject* receiver);

// The same on a detached thread.
void reinitialiseComputeEngineDetached(PlaybackEngine& engine, KernelManager& manager, ComputeDeviceInfo requested,
                                       ComputeDeviceInfo previous, bool autoDetected, QObject* receiver);
