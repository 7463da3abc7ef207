#pragma once
// The compute library on PoCL's CPU device, created and initialised once per benchmark program;
// null when the machine has no PoCL device.

#include "opencl/OpenClManager.h"

#include <QtCore/QString>

inline OpenClManager* poclEngine()
{
    static OpenClManager* manager = [] {
        auto* m = static_cast<OpenClManager*>(createOpenClManager(nullptr));
        for (const auto& d : m->getComputeDevices())
            if (d->getPlatformName().contains(QStringLiteral("Portable Computing Language"))) {
                m->initialise(d->platformIndex, d->deviceIndex);
                break;
            }
        return m;
    }();
    return manager->isInitialised() ? manager : nullptr;
}
