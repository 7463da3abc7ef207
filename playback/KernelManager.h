#pragma once
// The process-wide compute engine of the compositor and the effects: the OpenCL engine that the
// program loads at run time from its own "lib" folder, or the dummy engine (no device, nothing
// computed) when OpenCL is disabled, missing or failed to load at the previous start.

#include "playback/Compositor.h"
#include "playback/ComputeDevice.h"
#include "playback/MediaPlayer.h"

#include <QtCore/QString>

#include <cstdarg>
#include <memory>
#include <vector>

class MediaPlayerInitParams;

// The engine. Every factory still answers without an engine (or before it is initialised): a
// base compositor and base internals, which compute nothing; only createMediaPlayerInternal
// answers null, which callers take as content without a picture. The base bodies are the
// answers of the dummy engine.
class KernelManager {
public:
    virtual ~KernelManager() = default;
    // A real engine is present.
    virtual bool openClLoaded() const { return false; }
    // The engine was switched off by option or preference.
    virtual bool openClDisabledByUser() const { return false; }
    // One device object per device found, each with its score computed.
    virtual std::vector<std::unique_ptr<ComputeDevice>> getComputeDevices() { return {}; }
    // (Re)initialises on a platform and device (an initialised engine is cleaned first).
    virtual bool initialise(int /*platformIndex*/, int /*deviceIndex*/) { return false; }
    virtual bool isInitialised() const { return false; }
    virtual int getCurrentPlatformIndex() const { return -1; }
    virtual QString getCurrentPlatformName() const { return {}; }
    virtual int getCurrentDeviceIndex() const { return -1; }
    virtual QString getCurrentDeviceName() const { return {}; }
    virtual std::unique_ptr<Compositor> createCompositor() const { return std::make_unique<Compositor>(); }
    // An engine player for the effect types (0 to 13, 18, 19); null for any other type (the
    // program's own video, live-video and text players, and ripples) or when not initialised.
    virtual std::unique_ptr<MediaPlayer> createMediaPlayerInternal(const MediaPlayerInitParams&) const { return nullptr; }
    virtual std::unique_ptr<VideoMediaInternals> createVideoMediaInternals() const
    {
        return std::make_unique<VideoMediaInternals>();
    }
    virtual std::unique_ptr<TextMediaInternals> createTextMediaInternals() const
    {
        return std::make_unique<TextMediaInternals>();
    }

    // No real engine behind it.
    bool isDummy() const { return !openClLoaded(); }
};

// No device: every computation is left undone.
class DummyKernelManager : public KernelManager {
public:
    explicit DummyKernelManager(bool disabledByUser) : m_disabledByUser(disabledByUser) {}
    bool openClDisabledByUser() const override { return m_disabledByUser; }
    bool isDisabledByUser() const { return m_disabledByUser; }

private:
    bool m_disabledByUser;
};

using KernelLogCallback = void (*)(const char* text);

// The compute library's one exported entry point, "createOpenClManager": it keeps the trace
// callback for the whole process (each call replaces it) and answers the process-wide engine.
// The library writes its diagnostics through the callback as printf formats with their arguments.
using ComputeTraceCallback = void (*)(int level, const char* format, va_list args);
extern "C" {
using CreateOpenClManagerFunction = KernelManager* (*)(ComputeTraceCallback trace);
}

// The engine in use; null before one was installed.
KernelManager* getKernelManager();
// Installs the dummy engine (flagged as the user's choice) when no engine exists.
void useDummyKernelManager();
// Deletes the engine in use.
void destroyKernelManager();

// Loads the OpenCL engine library (lib/libtesserine.so beside the program, by absolute path).
// A canary file in the application's data folder marks a load in progress: when it is found at
// the next start, the previous load did not finish, so the dummy engine is installed and the
// answer is false. Otherwise true (with the dummy engine when the library gave no engine).
bool loadOpenClEngine(KernelLogCallback log);
// The same with the library at an absolute path of the caller's choice (tests, other layouts).
bool loadOpenClEngine(KernelLogCallback log, const QString& libraryPath);
// The user switched OpenCL off: the dummy engine, unless an engine is installed already.
void disableOpenClEngine();
// Deletes the engine (the application object's destructor).
void releaseKernelManager();
// "vendor platform - device (type)" for the device lists.
QString computeDeviceDisplayName(const ComputeDevice& device);

// The library's path and the canary's path.
QString openClLibraryPath();
QString openClCanaryPath();
