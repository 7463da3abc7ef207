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
constexpr quint8 AnyTouchDevice = 255;
constexpr quint32 NoId = 0xFFFFFFFFu;

} // namespace

TouchScreens TouchScreens::collect()
{
    TouchScreens screens;
    if (Archive::findArray(ControllerArray)) {
        for (Archive::ArrayPtr array = Archive::getArray(ControllerArray); array.next();) {
            Archive::ConstObjectPtr<Controller> controller(array.current());
            if (!controller || controller->getType() != ControllerTypes::Wnf)
                continue;
            screens.hasWnf = true;
            if (controller->getScreenObjectId() != NoId)
                screens.controllerScreens.emplace_back(qint32(array.currentId()), controller->getScreenObjectId());
        }
    }
    if (Archive::findArray(RemoteDeviceArray)) {
        for (Archive::ArrayPtr array = Archive::getArray(RemoteDeviceArray); array.next();) {
            Archive::ConstObjectPtr<RemoteDevice> device(array.current());
            if (!device || !device->hasTouchScreen())
                continue;
            screens.hasTouchDevice = true;
            const quint32 configuration = device->getInterfaceConfigurationId();
            if (configuration != RemoteDevice::None)
                screens.deviceScreens.push_back({device->getType(), device->getNumber(), qint32(device->getControllerId()), configuration});
        }
    }
    return screens;
}

std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId)
{
    return collectInterfaceConfigurationIds(device, controllerId, TouchScreens::collect());
}

std::set<quint32> collectInterfaceConfigurationIds(const RDKey& device, qint32 controllerId, const TouchScreens& screens)
{
    std::set<quint32> ids;
    const auto addControllers = [&] {
        for (const auto& [controller, configuration] : screens.controllerScreens) {
            if (controllerId < 0 || controller == controllerId)
                ids.insert(configuration);
        }
    };
    const auto addDevices = [&](qint32 owner, bool anyModel) {
        for (const TouchScreens::DeviceScreen& screen : screens.deviceScreens) {
            if (owner >= 0 && screen.controllerId != owner)
                continue;
            if (!anyModel && (screen.type != device.type || (device.number != 0 && screen.number != device.number)))
                continue;
            ids.insert(screen.configurationId);
        }
    };
    if (device.type == LocalScreen) {
        addControllers();
    } else if (device.type == AnyTouchDevice) {
        addControllers();
        addDevices(controllerId, true);
    } else if (device.type >= RemoteDevice::Zek80 && device.type <= RemoteDevice::Zek84) {
        // A numbered device is named whatever controller the object runs on.
        addDevices(device.number == 0 ? controllerId : -2, false);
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
