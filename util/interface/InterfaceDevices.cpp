#include "util/interface/InterfaceDevices.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceTheme.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"

#include <QtGui/QImageReader>

#include <functional>

namespace {

constexpr quint32 ControllerArray = 19;
constexpr quint32 RemoteDeviceArray = 20;
constexpr quint8 LocalScreen = 100;
constexpr quint8 IncomingDevice = 253;
constexpr quint8 AnyTouchDevice = 255;
constexpr quint32 NoId = 0xFFFFFFFFu;

void addControllerScreens(qint32 controllerId, std::set<quint32>& ids)
{
    if (!Archive::findArray(ControllerArray))
        return;
    for (Archive::ArrayPtr array = Archive::getArray(ControllerArray); array.next();) {
        if (controllerId >= 0 && array.currentId() != quint32(controllerId))
            continue;
        Archive::ConstObjectPtr<Controller> controller(array.current());
        if (controller && controller->getType() == ControllerTypes::Wnf && controller->getScreenObjectId() != NoId)
            ids.insert(controller->getScreenObjectId());
    }
}

void addDeviceScreens(qint32 controllerId, const std::function<bool(const RemoteDevice&)>& wanted, std::set<quint32>& ids)
{
    if (!Archive::findArray(RemoteDeviceArray))
        return;
    for (Archive::ArrayPtr array = Archive::getArray(RemoteDeviceArray); array.next();) {
        Archive::ConstObjectPtr<RemoteDevice> device(array.current());
        if (!device || !device->hasTouchScreen() || !wanted(*device))
            continue;
        if (controllerId >= 0 && device->getControllerId() != quint32(controllerId))
            continue;
        const quint32 configuration = device->getInterfaceConfigurationId();
        if (configuration != RemoteDevice::None)
            ids.insert(configuration);
    }
}

} // namespace

std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId)
{
    std::set<quint32> ids;
    if (device.type == IncomingDevice)
        return ids;
    if (device.type == LocalScreen) {
        addControllerScreens(controllerId, ids);
    } else if (device.type == AnyTouchDevice) {
        addControllerScreens(controllerId, ids);
        addDeviceScreens(controllerId, [](const RemoteDevice&) { return true; }, ids);
    } else if (device.type >= RemoteDevice::Zek80 && device.type <= RemoteDevice::Zek84) {
        // A numbered device is named whatever controller the object runs on.
        addDeviceScreens(device.number == 0 ? controllerId : -2, [&](const RemoteDevice& d) {
            return d.getType() == device.type && (device.number == 0 || d.getNumber() == device.number);
        }, ids);
    }
    return ids;
}

QSize themeImageSize(const InterfaceTheme* theme, quint32 key, ThemeImageKind kind)
{
    if (!theme)
        return {};
    const InterfaceTheme::ImageMap& images =
        kind == ThemeImageKind::PageBackground ? theme->pageBackgroundImages() : theme->controlImages();
    const auto it = images.find(key);
    if (it == images.end())
        return {};
    QString path = it->second.path;
    if (!it->second.resourceId.isNull()) {
        if (Archive::ConstObjectPtr<BrevixProjectResourceManager> manager = projectResourceManager())
            path = manager->resourcePath(it->second.resourceId);
    }
    if (path.isEmpty())
        return {};
    // The reader parses the header for the size; the pixels are never decoded.
    QImageReader reader(path);
    return reader.size();
}
