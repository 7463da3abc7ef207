#include "io_modules/runtime/IoMStatusPublisher.h"

#include <QtCore/QCoreApplication>

namespace {

void merge(IoMInstanceStatusMap& into, const IoMInstanceStatusMap& changes)
{
    for (const auto& [instance, values] : changes)
        for (const auto& [key, value] : values)
            into[instance][key] = value;
}

} // namespace

QEvent::Type IoMStatusChangedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

void IoMStatusPublisher::setStatus(quint32 instance, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString& published = m_published[instance][key];
    if (published == value) {
        const auto pending = m_pending.find(instance);
        if (pending != m_pending.end()) {
            pending->second.erase(key);
            if (pending->second.empty())
                m_pending.erase(pending);
        }
        return;
    }
    m_pending[instance][key] = value;
}

IoMInstanceStatusMap IoMStatusPublisher::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    IoMInstanceStatusMap status = m_published;
    merge(status, m_pending);
    return status;
}

bool IoMStatusPublisher::publish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending.empty())
        return false;
    // Posting is thread-safe; without an application object there is no one to tell.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new IoMStatusChangedEvent(m_pending), Qt::NormalEventPriority);
    merge(m_published, m_pending);
    m_pending.clear();
    return true;
}
