// The checks of touch interfaces (configurations, pages, buttons, fonts) and the touch-device
// helpers of the trigger, condition and action checks. Image sizes come from file headers.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceTheme.h"
#include "io/BytePatterns.h"
#include "programming/SerialString.h"
#include "model/RemoteDevice.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "util/interface/InterfaceDevices.h"

using IssueText::tr;

namespace {

constexpr quint32 NoId = 0xFFFFFFFFu;
constexpr quint8 LocalTouch = 100;
constexpr quint8 IncomingDevice = 253;
constexpr quint8 AnyTouchDevice = 255;
constexpr quint32 ActionArray = 18;
// More pages than this strain the touch device.
constexpr std::size_t ManyPages = 20;
// The largest touch screen: the 1024 x 768 touch-panel station.
constexpr int LargestInterfaceWidth = 1024;
constexpr int LargestInterfaceHeight = 768;

bool isRemoteModelByte(quint8 type)
{
    return type >= RemoteDevice::Zek80 && type <= RemoteDevice::Zek84;
}

Archive::ConstObjectPtr<InterfaceTheme> themeOfConfiguration(quint32 configurationId)
{
    Archive::ConstObjectPtr<InterfaceConfiguration> configuration(Archive::getObject(InterfaceConfigurationArrayId, configurationId));
    if (!configuration || configuration->getThemeId() == NoId)
        return {};
    return Archive::ConstObjectPtr<InterfaceTheme>(Archive::getObject(InterfaceThemeArrayId, configuration->getThemeId()));
}

QString controlKindName(int kind)
{
    switch (kind) {
    case 1: return tr("Button");
    case 2: return tr("Slider");
    case 3: return tr("Colour Picker");
    case 4: return tr("Keypad");
    default: return tr("Control");
    }
}

qint32 controllerIdOf(const Controller* controller)
{
    return controller ? qint32(controller->objectId) : -2;
}

} // namespace

ObjectIssues IssueTracker::checkInterfaceConfiguration(quint32 configurationId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<InterfaceConfiguration> configuration(Archive::getObject(InterfaceConfigurationArrayId, configurationId));
    if (configuration && configuration->getPageIds().size() > ManyPages)
        record.messages << tr("The interface is using a lot of resources and you may see adverse effects.\n"
                              "Try reducing the number of pages or use a simpler theme.");
    return record;
}

ObjectIssues IssueTracker::checkInterfaceControl(quint32 controlId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<InterfaceButton> button(Archive::getObject(InterfaceControlArrayId, controlId));
    if (!button || button->controlType() != Interface::ControlType::Button || button->getImageKey() == NoId)
        return record;
    Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, button->getPageId()));
    if (!page)
        return record;
    Archive::ConstObjectPtr<InterfaceTheme> theme = themeOfConfiguration(page->getConfigurationId());
    const QSize image = themeImageSize(theme.get(), button->getImageKey(), ThemeImageKind::ControlImage);
    // The stored edges are inclusive: QRect's width and height count both.
    const QRect& geometry = button->getGeometry();
    if (image.isValid() && (image.width() > geometry.width() || image.height() > geometry.height()))
        record.messages << tr("Warning: image resolution is higher than the button size");
    return record;
}

ObjectIssues IssueTracker::checkInterfacePage(quint32 pageId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, pageId));
    if (!page || page->getBackgroundImageKey() == NoId)
        return record;
    Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
        Archive::getObject(InterfaceConfigurationArrayId, page->getConfigurationId()));
    if (!configuration)
        return record;
    int width = LargestInterfaceWidth;
    int height = LargestInterfaceHeight;
    if (configuration->getOrientation() == Interface::Orientation::Portrait)
        std::swap(width, height);
    Archive::ConstObjectPtr<InterfaceTheme> theme = themeOfConfiguration(page->getConfigurationId());
    const QSize image = themeImageSize(theme.get(), page->getBackgroundImageKey(), ThemeImageKind::PageBackground);
    if (image.isValid() && (image.width() > width || image.height() > height))
        record.messages << tr("Warning: image resolution is higher than the maximum interface size");
    return record;
}

ObjectIssues IssueTracker::checkInterfaceFont(quint32 fontId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<InterfaceFont> font(Archive::getObject(InterfaceFontArrayId, fontId));
    if (font && !font->getResourceId().isNull() && !IssueText::resourceFileExists(font->getResourceId()))
        record.messages << tr("Interface font is not found");
    return record;
}

void IssueTracker::checkTouchDeviceSelection(const RDKey& device, const Controller* controller, ObjectIssues& record,
                                             const QString& objectWord, quint16 numberMarker) const
{
    if (device.type == LocalTouch) {
        if (!controller || controller->getType() == ControllerTypes::Wnf) {
            if (!touchScreens().hasWnf)
                record.messages << tr("A Local touch %1 requires a %2")
                                       .arg(objectWord, productModelName(ControllerTypes::Wnf, runningEdition(), false));
        } else {
            record.messages << tr("%1 is not a touch device").arg(controllerDisplayName(controller->objectId));
        }
    } else if (device.type == IncomingDevice || device.type == AnyTouchDevice) {
        if (controller) {
            bool touch = controller->getType() == ControllerTypes::Wnf;
            if (!touch) {
                for (quint32 deviceId : *UsageTracker::remoteDeviceUsers(qint32(controller->objectId))) {
                    Archive::ConstObjectPtr<RemoteDevice> remote(Archive::getObject(20, deviceId));
                    if (remote && remote->hasTouchScreen()) {
                        touch = true;
                        break;
                    }
                }
            }
            if (!touch)
                record.messages << tr("No touch devices associated with %1").arg(controllerDisplayName(controller->objectId));
        } else if (!touchScreens().hasWnf && !touchScreens().hasTouchDevice) {
            record.messages << tr("No touch devices found in the project");
        }
    } else if (numberMarker == 0xFFFF && isRemoteModelByte(device.type)) {
        checkDeviceReference(device, record, true);
    }
}

bool IssueTracker::checkDeviceReference(const RDKey& device, ObjectIssues& record, bool anyAllowed) const
{
    if (!isRemoteModelByte(device.type)) {
        record.messages << tr("Device type is not set");
        return false;
    }
    if (device.number != 0) {
        if (UsageTracker::isRemoteDeviceNumberUsed({device.type, device.number}))
            return true;
        record.messages << tr("%1 is not found in the project").arg(IssueText::remoteDeviceTypeName(device));
        return false;
    }
    if (!anyAllowed)
        record.messages << tr("Device number is not set");
    return false;
}

void IssueTracker::checkTouchControlKey(const Controller* controller, const RDKey& device, const SerialString& pattern,
                                        int wantedKind, quint32 callerArrayId, ObjectIssues& record) const
{
    const std::set<quint32> ids = collectInterfaceConfigurationIds(device, controllerIdOf(controller), touchScreens());
    if (pattern.isEmpty()) {
        record.messages << tr("A %1 is required").arg(controlKindName(wantedKind));
        if (!ids.empty())
            return;
    } else if (!ids.empty()) {
        const QString text = IssueText::serialStringToText(pattern);
        const bool wildcards = callerArrayId == ActionArray;
        for (quint32 configurationId : ids) {
            for (const auto& [key, controls] : UsageTracker::controlKeysOfConfiguration(configurationId)) {
                if (wantedKind != 0) {
                    bool kindFound = false;
                    for (quint32 controlId : controls) {
                        Archive::ConstObjectPtr<InterfaceControl> control(Archive::getObject(InterfaceControlArrayId, controlId));
                        if (control && int(control->controlType()) == wantedKind) {
                            kindFound = true;
                            break;
                        }
                    }
                    if (!kindFound)
                        continue;
                }
                if (serialStringMatches(key, pattern) || (wildcards && IssueText::wildcardMatches(text, key)))
                    return;
            }
        }
        record.messages << tr("%1 not found on the selected touch device").arg(text);
        return;
    }
    if (device.type != IncomingDevice)
        record.messages << tr("The selected touch device has no interface assigned");
}

void IssueTracker::checkTouchPageName(const Controller* controller, const RDKey& device, const SerialString& pattern,
                                      ObjectIssues& record) const
{
    const std::set<quint32> ids = collectInterfaceConfigurationIds(device, controllerIdOf(controller), touchScreens());
    if (ids.empty()) {
        record.messages << tr("The selected touch device has no interface assigned");
        return;
    }
    if (pattern.isEmpty())
        return;
    for (quint32 configurationId : ids) {
        Archive::ConstObjectPtr<InterfaceConfiguration> configuration(Archive::getObject(InterfaceConfigurationArrayId, configurationId));
        if (!configuration)
            continue;
        for (quint32 pageId : configuration->getPageIds()) {
            if (serialStringMatches(interfacePageDisplayName(pageId), pattern))
                return;
        }
    }
    record.messages << tr("%1 not found on the selected touch device").arg(IssueText::serialStringToText(pattern));
}

void IssueTracker::checkTouchPageNumber(quint16 page, quint16 variable, const RDKey& device, qint32 controllerId,
                                        ObjectIssues& record) const
{
    if (page == 0 && variable == 0xFFFF) {
        record.messages << tr("No page has been assigned");
        return;
    }
    const std::set<quint32> ids = collectInterfaceConfigurationIds(device, controllerId, touchScreens());
    if (ids.empty()) {
        if (device.type != IncomingDevice)
            record.messages << tr("The selected touch device has no interface assigned");
        return;
    }
    if (variable != 0xFFFF)
        return;
    for (quint32 configurationId : ids) {
        Archive::ConstObjectPtr<InterfaceConfiguration> configuration(Archive::getObject(InterfaceConfigurationArrayId, configurationId));
        if (!configuration)
            continue;
        for (quint32 pageId : configuration->getPageIds()) {
            Archive::ConstObjectPtr<InterfacePage> p(Archive::getObject(InterfacePageArrayId, pageId));
            if (p && p->getUserNumber() == qint32(page))
                return;
        }
    }
    record.messages << tr("Page %1 not found on the selected touch device").arg(page);
}
