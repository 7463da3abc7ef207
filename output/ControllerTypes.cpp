// The per-type limits of controllers, their type change, and how a controller is named.

#include "output/Controller.h"

#include "model/ObjectLookup.h"
#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <initializer_list>

using namespace ControllerTypes;

namespace {

bool isOneOf(quint8 type, std::initializer_list<quint8> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool hasVlanTags(quint8 type)
{
    return isOneOf(type, {Kvd, Wnf, Jgm, Kdmx3});
}

} // namespace

quint32 controllerTypeCapacity(quint8 type)
{
    switch (type) {
    case Kvd: return 1024;
    case KvdX: return 10240;
    case Wnf: return 512;
    case Qmz:
    case QmzPlus: return 256000;
    default: return 0;
    }
}

quint32 controllerTypeMaxRemoteDevices(quint8 type)
{
    switch (type) {
    case Kvd:
    case Wnf: return 64;
    case KvdX:
    case Qmz:
    case QmzPlus: return 100;
    default: return 0;
    }
}

quint32 controllerTypeMaxDaliInterfaces(quint8 type, quint32 capacity)
{
    switch (type) {
    case Kvd: return capacity == 2048 ? 64 : capacity == 1024 ? 32 : 16;
    case Wnf: return 16;
    case KvdX:
    case Qmz:
    case QmzPlus: return 100;
    default: return 0;
    }
}

const std::vector<quint32>& controllerCapacityOptions(quint8 type)
{
    static const std::vector<quint32> kvdX{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    static const std::vector<quint32> qmz{50, 100, 250, 500, 1000, 1500};
    static const std::vector<quint32> qmzPlus{50, 100, 250, 500, 1000, 1500, 3000};
    static const std::vector<quint32> none;
    switch (type) {
    case KvdX: return kvdX;
    case Qmz: return qmz;
    case QmzPlus: return qmzPlus;
    default: return none;
    }
}

quint32 controllerTypeMaxCapacity(quint8 type)
{
    switch (type) {
    case Kvd: return 2048;
    case Wnf: return 512;
    case KvdX:
    case Qmz:
    case QmzPlus: return controllerCapacityOptions(type).back() * 512;
    default: return 0;
    }
}

quint32 capacityMaxEdmxPassThroughBuses(quint32 capacity)
{
    if (capacity >= 51200)
        return 200;
    return (capacity / 256) & ~1u;
}

bool Controller::canChangeTypeTo(quint8 type) const
{
    if (m_type == None)
        return true;
    if (type == None)
        return false;
    switch (m_type) {
    case Kvd:
    case KvdX:
    case Wnf: return type != Qmz && type != QmzPlus;
    case Qmz:
    case QmzPlus: return type == Qmz || type == QmzPlus;
    case Jgm: return type == Kdmx3;
    default: return false;
    }
}

void Controller::setType(quint8 n)
{
    const quint8 o = m_type;
    m_type = n;
    if (n == o)
        return;

    // What carries over from the old type block.
    bool networkFlag = false;
    quint32 address = 0;
    quint32 netmask = 0;
    quint16 gpioHeld = 0;
    quint16 gpioRepeat = 0;
    bool gpioCheck = false;
    bool gpioIndividually = false;
    quint8 dmxInSource = 0;
    quint16 dmxInUniverse = 0xFFFF;
    switch (o) {
    case Kvd:
    case Wnf:
        networkFlag = m_ipAliasEnabled;
        address = m_network2Address;
        netmask = m_network2Netmask;
        gpioHeld = m_gpioHeldTimeout;
        gpioRepeat = m_gpioRepeatInterval;
        gpioCheck = m_gpioCheckAtStartup;
        gpioIndividually = m_gpioIndividually;
        dmxInSource = m_dmxInSource;
        dmxInUniverse = m_dmxInUniverse;
        break;
    case KvdX:
        networkFlag = !m_network2Dhcp;
        address = networkFlag ? m_network2Address : 0;
        netmask = networkFlag ? m_network2Netmask : 0;
        dmxInSource = m_dmxInSource;
        dmxInUniverse = m_dmxInUniverse;
        break;
    case Jgm:
    case Kdmx3:
        networkFlag = m_ipAliasEnabled;
        address = m_network2Address;
        netmask = m_network2Netmask;
        gpioHeld = m_gpioHeldTimeout;
        gpioRepeat = m_gpioRepeatInterval;
        gpioCheck = m_gpioCheckAtStartup;
        gpioIndividually = m_gpioIndividually;
        break;
    default:
        break;
    }

    if (!isOneOf(o, {Kvd, Wnf, Jgm, Kdmx3}))
        m_ioPorts.fill(IoPort{2, 0, 50});

    const auto setGpio = [&] {
        m_gpioHeldTimeout = gpioHeld;
        m_gpioRepeatInterval = gpioRepeat;
        m_gpioCheckAtStartup = gpioCheck;
        m_gpioIndividually = gpioIndividually;
    };
    const auto setProtocolPort = [&] {
        m_network2Address = networkFlag ? address : 0;
        m_network2Netmask = networkFlag ? netmask : 0;
        m_network2Dhcp = !networkFlag;
    };

    switch (n) {
    case Kvd:
        m_dmxRefreshRate = 1;
        m_midiTimecodeBus = 0;
        setGpio();
        m_ipAliasEnabled = networkFlag;
        m_network2Address = address;
        m_network2Netmask = netmask;
        m_proxyWnf = NoId;
        m_dmxInSource = dmxInSource;
        m_dmxInUniverse = dmxInUniverse;
        m_serialMode = 1;
        m_dmxMirror = false;
        m_patchCapacity = 1024;
        break;
    case KvdX:
        m_dmxRefreshRate = 1;
        m_serial2 = SerialPort{false, 38400, 8, 1, 0};
        setProtocolPort();
        m_dviPixelMatrix = NoId;
        m_dviX = 0;
        m_dviY = 0;
        m_dviMultiplier = 1;
        m_dviResolution = 0;
        m_dmxInSource = dmxInSource;
        m_dmxInUniverse = dmxInUniverse;
        m_audioVolume = 100;
        m_videoInputScaled = false;
        m_videoInputWidth = 1920;
        m_videoInputHeight = 1080;
        m_audioInputMode = 0;
        m_leftTimecodeBus = 0;
        m_rightTimecodeBus = 0;
        m_patchCapacity = 10240;
        break;
    case Wnf:
        m_dmxRefreshRate = 1;
        m_ipAliasEnabled = networkFlag;
        m_network2Address = address;
        m_network2Netmask = netmask;
        // A WNF has no DMX input port: a DMX source does not carry over.
        if (dmxInSource == 1) {
            m_dmxInSource = 0;
            m_dmxInUniverse = 0xFFFF;
        } else {
            m_dmxInSource = dmxInSource;
            m_dmxInUniverse = dmxInUniverse;
        }
        m_screen = ScreenSettings{50, 25, 1, 3, true, true};
        m_ext = false;
        m_daliInterface = NoId;
        setGpio();
        m_screenObject = NoId;
        m_patchCapacity = 512;
        break;
    case Qmz:
    case QmzPlus:
        if (o == Qmz)
            break;
        m_audioInputMode = 0;
        m_leftTimecodeBus = 0;
        m_rightTimecodeBus = 0;
        if (o == QmzPlus)
            break;
        m_dmxRefreshRate = 1;
        setProtocolPort();
        m_dviEnabled = false;
        m_dviX = 0;
        m_dviY = 0;
        m_dviMultiplier = 1;
        m_dviResolution = 0;
        m_dmxInSource = dmxInSource;
        m_dmxInUniverse = dmxInUniverse;
        m_audioVolume = 100;
        m_dviLayout = NoId;
        break;
    case Jgm:
    case Kdmx3:
        if (o == Jgm || o == Kdmx3)
            break;
        m_dmxRefreshRate = 1;
        m_dmxMirror = false;
        m_ipAliasEnabled = networkFlag;
        m_network2Address = address;
        m_network2Netmask = netmask;
        m_daliInterface = NoId;
        setGpio();
        m_patchCapacity = 512;
        break;
    default:
        break;
    }

    if (hasVlanTags(o) && !hasVlanTags(n)) {
        for (auto& [id, entry] : m_replications)
            entry.vlanTag = 0;
    }
}

QString controllerDisplayName(quint32 controllerId, bool withNumber, quint8 typeStyle, bool* isDefault,
                              int databaseId)
{
    const auto controller = Model::findObjectOf<Controller>(Controller::ArrayId, controllerId, databaseId);
    if (!controller)
        return {};
    QString text = controller->getUserName();
    if (isDefault != nullptr)
        *isDefault = text.isEmpty();
    if (text.isEmpty())
        text = QCoreApplication::translate("Controller", "Controller") + QLatin1Char(' ')
            + QString::number(controller->getUserNumber());
    if (withNumber)
        text = QString::number(controller->getUserNumber()) + QStringLiteral(": ") + text;
    if (typeStyle != 6)
        text += QStringLiteral(" (") + productModelName(controller->getType(), 0, typeStyle == 1) + QLatin1Char(')');
    return text;
}

bool projectHasQmzController(int databaseId)
{
    if (Archive::findArray(Controller::ArrayId, databaseId) == nullptr)
        return false;
    Archive::ObjectIterator<Controller> controllers(Archive::getArray(Controller::ArrayId, databaseId));
    while (controllers.next())
        if (Patch::isQmz(controllers.current()->getType()))
            return true;
    return false;
}
