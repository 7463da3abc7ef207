#pragma once
// Reports a background re-initialisation of the compute engine on another device to the
// preferences dialog that asked for it.

#include "playback/ComputeDeviceInfo.h"

#include <QtCore/QEvent>

class KernelManagerInitEvent : public QEvent {
public:
    // succeeded: the device was initialised, or the request named no valid device. device: the
    // device initialised, or on failure the one in use before.
    KernelManagerInitEvent(bool succeeded, bool autoDetected, ComputeDeviceInfo device)
        : QEvent(eventType()), m_succeeded(succeeded), m_autoDetected(autoDetected), m_device(std::move(device))
    {
    }
    // One type registered with Qt on first use, kept for the process.
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    bool succeeded() const { return m_succeeded; }
    bool autoDetected() const { return m_autoDetected; }
    const ComputeDeviceInfo& device() const { return m_device; }

private:
    bool m_succeeded;
    bool m_autoDetected;
    ComputeDeviceInfo m_device;
};
