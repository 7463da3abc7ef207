#include "util/names/DeviceTexts.h"

#include "util/names/NameLookups.h"

#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModule.h"
#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "third_party_devices/ThirdPartyDevice.h"

#include "nimbet_core/NodeKey.h"
#include "nimbet_core/ProductCatalogue.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 None = 0xFFFFFFFFu;
constexpr quint32 RemoteDeviceArrayId = 20;
const QString Unknown = QStringLiteral("???");

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T>
Archive::ConstObjectPtr<T> find(quint32 arrayId, quint32 id, int databaseId)
{
    if (id == None)
        return {};
    return Model::findObjectOf<T>(arrayId, id, databaseId);
}

bool isTouchDevice(quint8 letter)
{
    switch (letter) {
    case 'o':
    case 'p':
    case 'q':
    case 't':
    case 'u':
    case 'v': return true;
    default: return false;
    }
}

QString anyText(const QString& base, bool capitalAny)
{
    return (capitalAny ? tr("Any %1") : tr("any %1")).arg(base);
}

QString numbered(const QString& base, const QString& number)
{
    return base + QLatin1String(" number ") + number;
}

} // namespace

QString remoteDeviceDisplayName(quint32 deviceId, quint8 modelStyle, bool withNumber, bool withModel, bool* isDefault,
                                int databaseId)
{
    const auto device = find<RemoteDevice>(RemoteDeviceArrayId, deviceId, databaseId);
    if (!device)
        return {};
    const QString& name = device->getUserName();
    QString text = name.isEmpty() ? remoteDeviceTypeName(device->key(), modelStyle, false, false) : name;
    if (isDefault)
        *isDefault = name.isEmpty();
    if (withNumber)
        text = QString::number(device->getNumber()) + QLatin1String(": ") + text;
    if (withModel)
        text += QLatin1String(" (") + productModelName(device->getType(), modelStyle, false) + QLatin1Char(')');
    return text;
}

QString remoteDeviceTypeName(const RDKey& key, quint8 modelStyle, bool anyIfZero, bool capitalAny)
{
    const QString base = key.type == 255 || key.type == 'd' ? Unknown : productModelName(key.type, modelStyle, false);
    if (key.number == 0 && anyIfZero)
        return anyText(base, capitalAny);
    if (isTouchDevice(key.type))
        return key.number == 0 ? base : numbered(base, QString::number(key.number));
    return numbered(base, key.number == 0 ? Unknown : QString::number(key.number));
}

QString remoteDeviceTypeName(const RDKey& key, bool anyIfZero, bool capitalAny)
{
    return remoteDeviceTypeName(key, 0, anyIfZero, capitalAny);
}

QString thirdPartyDeviceTypeText(const ThirdPartyDeviceKey& key, bool anyIfZero, bool capitalAny)
{
    const QString base = thirdPartyModelName(key.model, false);
    if (key.number == 0)
        return anyIfZero ? anyText(base, capitalAny) : base;
    return numbered(base, QString::number(key.number));
}

QString nodeKeyText(const NodeKey& key, int style)
{
    return key.getTypeName(style) + QLatin1Char(' ') + key.text();
}

QString ioModuleTypeName(const IoMTypeKey& key)
{
    const auto tracker = find<IoMTypeTracker>(IoMTypeTracker::ArrayId, IoMTypeTracker::ObjectId, 0);
    if (!tracker)
        return Unknown;
    const auto module = find<IoModule>(IoModule::ArrayId, tracker->findType(key), 0);
    if (!module)
        return Unknown;
    const quint16 index = module->templateIndexOfType(key);
    const IoMTemplateList& templates = module->findTemplates(key.kind);
    if (index >= templates.size())
        return Unknown;
    const QString& templateName = templates[index].name;
    const QString& moduleName = module->package().name;
    return moduleName.isEmpty() ? templateName : moduleName + QLatin1String(": ") + templateName;
}

QString controllerUploadFileName(quint32 controllerId, const QString& suffix)
{
    QString text;
    if (const auto controller = find<Controller>(Controller::ArrayId, controllerId, 0)) {
        text = controller->getSerialNumber(0);
        if (text.isEmpty())
            text = controllerDisplayName(controllerId, false, 6);
    }
    if (text.isEmpty())
        text = QString::number(controllerId);
    QString cleanSuffix = suffix;
    sanitiseFileName(text);
    sanitiseFileName(cleanSuffix);
    return QLatin1Char('.') + text + QLatin1String(".upload.") + cleanSuffix;
}

QString deviceReferenceText(const RDKey& key, const DeviceReferenceOptions& options)
{
    const qint32 deviceId = NameLookups::remoteDeviceByKey(key.type, key.number, options.databaseId);
    if (deviceId >= 0) {
        return remoteDeviceDisplayName(quint32(deviceId), options.modelStyle, options.withNumber, options.withModel,
                                       options.isDefault, options.databaseId);
    }
    return remoteDeviceTypeName(key, options.modelStyle, options.anyIfZero, options.capitalAny);
}

QString thirdPartyDeviceDisplayName(quint32 deviceId, bool withNumber, bool withModel, bool* isDefault, int databaseId)
{
    const auto device = find<ThirdPartyDevice>(ThirdPartyDevice::ArrayId, deviceId, databaseId);
    if (!device)
        return {};
    QString text = device->name();
    if (text.isEmpty()) {
        text = thirdPartyDeviceTypeText({device->type, device->deviceNumber}, false, false);
        if (isDefault)
            *isDefault = true;
    }
    if (withNumber)
        text = QString::number(device->deviceNumber) + QLatin1String(": ") + text;
    if (withModel)
        text += QLatin1String(" (") + thirdPartyModelName(device->type, false) + QLatin1Char(')');
    return text;
}
