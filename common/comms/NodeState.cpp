#include "common/comms/NodeState.h"

bool NodeStatusBlock::sameConfiguration(const NodeStatusBlock& o) const
{
    return settingsFlags == o.settingsFlags && patchCapacity == o.patchCapacity && storage == o.storage
        && cardState == o.cardState && storageState == o.storageState && testMode == o.testMode
        && gateway == o.gateway && logLevel == o.logLevel && syslogServer == o.syslogServer
        && sntpServer == o.sntpServer && dns1 == o.dns1 && dns2 == o.dns2
        && timeRefreshSeconds == o.timeRefreshSeconds && statusWord3 == o.statusWord3 && users == o.users
        && authTimeoutSeconds == o.authTimeoutSeconds && project == o.project && projectText == o.projectText
        && statusWord4 == o.statusWord4 && attached == o.attached && status64 == o.status64;
}

bool NodeState::setInitialised(bool initialised)
{
    const uint32_t before = flags;
    if (initialised)
        flags &= ~uint32_t(SecurityUninitialised);
    else
        flags |= SecurityUninitialised;
    return before != flags;
}

int NodeState::remoteSiteFlags() const
{
    int mask = 0;
    if (!cloudDeviceId.isNull())
        mask |= 1;
    if (cloudFlag)
        mask |= 2;
    if (remoteSiteState != 0) {
        mask |= 4;
        if (remoteSiteState == 3)
            mask |= 8;
    }
    return mask;
}

void NodeState::clearRemoteSite()
{
    cloudProjectId = QString();
    cloudDeviceId = QString();
    cloudText = QString();
    cloudFlag = 0;
    cloudSeen = 0;
    cloudPermissions = 0;
}

QString NodeState::webInterfaceUrl(const QString& directHost) const
{
    const QString host = (flags & DirectNode) ? directHost : address.ip().toString();
    const bool plain = (flags & ThirdPartyDevice) && deviceDetails;
    const QString path = plain ? QString() : QStringLiteral("/default/");
    if (webPort != 0)
        return QStringLiteral("http://%1:%2%3").arg(host).arg(webPort).arg(path);
    if (secureWebPort != 0)
        return QStringLiteral("https://%1:%2%3").arg(host).arg(secureWebPort).arg(path);
    return {};
}

int nodeModelId(const NodeKey::TypeVariant& type)
{
    return type.index() == 0 ? std::get<0>(type) : 255;
}

int nodeModelId(const NodeKey& key) { return nodeModelId(key.type()); }

SoftwareVersion expectedControllerFirmware() { return SoftwareVersion(2, 16, 5, 0); }
