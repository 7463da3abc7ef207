#pragma once
// The status variables of IO module instances as the GUI shows them: scripts set values on the
// "IoM Thread", the runtime publishes them once per engine step, and the GUI reads a copy.

#include <QtCore/QString>

#include <functional>
#include <map>
#include <mutex>

// One instance's status: key to text value; only the keys its module declares.
using IoMInstanceStatus = std::map<QString, QString>;
using IoMInstanceStatusMap = std::map<quint32, IoMInstanceStatus>;

class IoMStatusPublisher {
public:
    // Called by publish() with the whole status map when anything changed since the last
    // publish; the application posts it to the GUI.
    using Listener = std::function<void(const IoMInstanceStatusMap&)>;

    void setListener(Listener listener);
    void setStatusValue(quint32 instance, const QString& key, const QString& value);
    void removeInstance(quint32 instance);
    // A copy taken under the lock; callable from any thread.
    IoMInstanceStatusMap getStatus() const;
    // Hands the map to the listener when it changed; answers whether it did.
    bool publish();

private:
    mutable std::mutex m_mutex;
    IoMInstanceStatusMap m_status;
    bool m_changed = false;
    Listener m_listener;
};
