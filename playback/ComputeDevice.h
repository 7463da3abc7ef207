#pragma once
// One compute device the compute engine found on the machine, and the handle by which the
// program names a device to the engine (platform and device index). The base bodies are
// harmless defaults: a base device is an unavailable device of no use (score 0).

#include "playback/ComputeDeviceInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <utility>

class ComputeDevice {
public:
    virtual ~ComputeDevice() = default;
    virtual void getInfo(ComputeDeviceInfo& info) const { info = ComputeDeviceInfo(); }
    // (major, minor); (0, 0) when unknown.
    virtual std::pair<int, int> getDeviceVersion() const { return {0, 0}; }
    // "CPU", "GPU", "Accelerator", "Custom" or "Unknown", translated.
    virtual QString getTypeString() const { return QCoreApplication::translate("ComputeDevice", "Unknown"); }
    virtual QString getDeviceName() const { return {}; }
    virtual QString getVendorName() const { return {}; }
    virtual QString getPlatformName() const { return {}; }
    virtual bool isAvailable() const { return false; }
    virtual int getMaxComputeUnits() const { return 0; }
    virtual int getMaxWorkItemDimensions() const { return 0; }
    virtual bool hasImageSupport() const { return false; }
    virtual quint64 getGlobalMemSize() const { return 0; }
    // "Global", "Local" or "Unknown", translated.
    virtual QString getLocalMemTypeString() const
    {
        return QCoreApplication::translate("ComputeDevice", "Unknown");
    }
    virtual quint64 getLocalMemSize() const { return 0; }
    virtual quint64 getMaxConstantBufferSize() const { return 0; }
    // The engine's suitability score; 0 = unsuitable.
    virtual int calculateScore() { return 0; }

    // Read by the program directly. The bodies above are inline so that the compute library,
    // which implements this interface, needs nothing of the program's code.
    int deviceIndex = -1;
    int platformIndex = -1;
    int score = 0;
};
