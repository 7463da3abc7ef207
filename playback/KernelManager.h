#pragma once
// The process-wide compute engine of the compositor and the effects: the OpenCL engine that the
// program loads at run time from its own "lib" folder, or the dummy engine (no device, nothing
// computed) when OpenCL is disabled, missing or failed to load at the previous start.

#include <QtCore/QString>
#include <QtCore/QStringList>

class KernelManager {
public:
    virtual ~KernelManager() = default;
    // Names of the devices to compute on ("platform / device").
    virtual QStringList getComputeDevices() const = 0;
    // Selects the device to compute on; false when there is no such device.
    virtual bool initialise(int platformIndex, int deviceIndex) = 0;
    virtual bool isDummy() const { return false; }
};

// No device: every computation is left undone.
class DummyKernelManager : public KernelManager {
public:
    explicit DummyKernelManager(bool disabledByUser) : m_disabledByUser(disabledByUser) {}
    QStringList getComputeDevices() const override { return {}; }
    bool initialise(int, int) override { return false; }
    bool isDummy() const override { return true; }
    bool isDisabledByUser() const { return m_disabledByUser; }

private:
    bool m_disabledByUser;
};

using KernelLogCallback = void (*)(const char* text);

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
// The library's path and the canary's path.
QString openClLibraryPath();
QString openClCanaryPath();
