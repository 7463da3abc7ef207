#include "appengine/issues/NodeStatusSource.h"

NodeStatusSource::NodeStatusSource(QObject* parent)
    : QObject(parent)
{
}

NodeStatus NodeStatusSource::getNodeState(const NodeKey& key) const
{
    auto it = m_states.find(key);
    return it == m_states.end() ? NodeStatus{} : it->second;
}

bool NodeStatusSource::hasRemoteDevice(quint16 type, quint8 number) const
{
    return m_remoteDevices.count({type, number}) != 0;
}

void NodeStatusSource::setNodeStatus(const NodeKey& key, const NodeStatus& status)
{
    auto it = m_states.find(key);
    const bool wasPresent = it != m_states.end() && it->second.present;
    m_states[key] = status;
    if (status.present && !wasPresent)
        emit nodeFound(key);
    else if (!status.present && wasPresent)
        emit nodeLost(key);
    else
        emit nodeConfigChanged(key);
}

void NodeStatusSource::forgetNode(const NodeKey& key)
{
    auto it = m_states.find(key);
    if (it == m_states.end())
        return;
    const bool wasPresent = it->second.present;
    m_states.erase(it);
    if (wasPresent)
        emit nodeLost(key);
}

void NodeStatusSource::setRemoteDevice(quint16 type, quint8 number, bool known)
{
    if (known)
        m_remoteDevices.insert({type, number});
    else
        m_remoteDevices.erase({type, number});
}

void NodeStatusSource::setAuthenticated(const NodeKey& key, bool on)
{
    const bool changed = on ? m_unauthenticated.erase(key) != 0 : m_unauthenticated.insert(key).second;
    if (changed) {
        if (on)
            emit nodeAuthenticated(key);
        else
            emit nodeUnauthenticated(key);
    }
}

void NodeStatusSource::setUnappliedOverrides(const NodeKey& key, bool on)
{
    const bool changed = on ? m_overrides.insert(key).second : m_overrides.erase(key) != 0;
    if (changed)
        emit nodeConfigChanged(key);
}
