#include "common/comms/NodeNetworkSettings.h"

#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtNetwork/QHostAddress>

namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

NodeNetworkSettings& stored()
{
    static NodeNetworkSettings s;
    return s;
}

void readAddress(QSettings& settings, const char* key, uint32_t& value)
{
    if (!settings.contains(QLatin1String(key)))
        return;
    bool ok = false;
    const QHostAddress address(settings.value(QLatin1String(key)).toString());
    const uint32_t v = address.toIPv4Address(&ok);
    if (ok)
        value = v;
}

template <class T>
void readNumber(QSettings& settings, const char* key, T& value, long long low, long long high)
{
    if (!settings.contains(QLatin1String(key)))
        return;
    bool ok = false;
    const long long v = settings.value(QLatin1String(key)).toLongLong(&ok);
    if (ok && v >= low && v <= high)
        value = T(v);
}

} // namespace

NodeNetworkSettings NodeNetworkSettings::fromSettings(QSettings& settings)
{
    NodeNetworkSettings s;
    settings.beginGroup(QStringLiteral("Network/Nodes"));
    readAddress(settings, "DiscoveryGroup", s.discoveryGroup);
    readNumber(settings, "DiscoveryPort", s.discoveryPort, 1, 65535);
    readAddress(settings, "NodeGroup", s.nodeGroup);
    readNumber(settings, "FirstNodePort", s.firstNodePort, 1, 65535);
    readNumber(settings, "NodePortCount", s.nodePortCount, 1, 1000);
    readAddress(settings, "BroadcastAddress", s.broadcastAddress);
    settings.endGroup();
    return s;
}

NodeNetworkSettings NodeNetworkSettings::current()
{
    QMutexLocker lock(&mutex());
    return stored();
}

void NodeNetworkSettings::setCurrent(const NodeNetworkSettings& settings)
{
    QMutexLocker lock(&mutex());
    stored() = settings;
}
