#include "io_modules/runtime/IoMStatusPublisher.h"

void IoMStatusPublisher::setListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void IoMStatusPublisher::setStatusValue(quint32 instance, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QString& slot = m_status[instance][key];
    if (slot != value) {
        slot = value;
        m_changed = true;
    }
}

void IoMStatusPublisher::removeInstance(quint32 instance)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_status.erase(instance) > 0)
        m_changed = true;
}

IoMInstanceStatusMap IoMStatusPublisher::getStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

bool IoMStatusPublisher::publish()
{
    IoMInstanceStatusMap copy;
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_changed)
            return false;
        m_changed = false;
        copy = m_status;
        listener = m_listener;
    }
    if (listener)
        listener(copy);
    return true;
}
