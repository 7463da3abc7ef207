#include "nimbet_core/third_party_devices/DeviceConfig.h"

#include "os/DurableSave.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <fstream>
#include <mutex>
#include <sstream>

namespace ThirdPartyDevices {

namespace {

std::mutex g_codecMutex;
AdvatekConfigCodec g_codec;

AdvatekConfigCodec codec()
{
    std::lock_guard lock(g_codecMutex);
    return g_codec;
}

QString safeFileName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

} // namespace

QString name(const DeviceConfig& config)
{
    if (const auto* advatek = std::get_if<AdvatekConfig>(&config))
        return advatek->name;
    return {};
}

bool isSupportedDeviceType(int deviceType)
{
    return deviceType >= 1 && deviceType <= 5;
}

std::optional<QString> deviceConfigFileExtension(int deviceType)
{
    if (!isSupportedDeviceType(deviceType))
        return std::nullopt;
    return QStringLiteral(".conf");
}

std::optional<QString> deviceConfigFileExtension(const DeviceConfig& config)
{
    if (const auto* advatek = std::get_if<AdvatekConfig>(&config))
        return deviceConfigFileExtension(advatek->deviceType);
    return std::nullopt;
}

int exportDeviceConfig(const DeviceConfig& config, const QString& path)
{
    const auto* advatek = std::get_if<AdvatekConfig>(&config);
    // The empty alternative has nothing to write: no empty file is left behind as if it were one.
    if (!advatek)
        return ExportNothingToWrite;

    QString filePath = path;
    if (QFileInfo(path).isDir()) {
        const std::optional<QString> extension = deviceConfigFileExtension(config);
        if (!extension)
            return ExportNothingToWrite;
        filePath = QDir(path).filePath(safeFileName(advatek->name) + *extension);
    }

    // The content is made in memory first, so a writer failure never touches the target.
    std::ostringstream content(std::ios::out | std::ios::binary);
    const AdvatekConfigCodec c = codec();
    if (c.write)
        c.write(*advatek, content);
    else
        content.setstate(std::ios::failbit);

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ExportCannotOpen;
    if (!content) {
        file.cancelWriting();
        return ExportWriteFailed;
    }
    const std::string bytes = content.str();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !DurableSave::commit(file))
        return ExportWriteFailed;
    return ExportOk;
}

DeviceConfigImport importDeviceConfig(int deviceType, const QString& path)
{
    DeviceConfigImport result;
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::in | std::ios::binary);
    if (!in.is_open() || QFileInfo(path).isDir()) {
        result.status = ImportCannotOpen;
        return result;
    }
    if (!isSupportedDeviceType(deviceType)) {
        result.status = ImportUnsupportedType;
        return result;
    }
    const AdvatekConfigCodec c = codec();
    if (!c.read) {
        result.status = ImportReadFailed;
        return result;
    }
    c.read(result, deviceType, in);
    return result;
}

void setAdvatekConfigCodec(AdvatekConfigCodec newCodec)
{
    std::lock_guard lock(g_codecMutex);
    g_codec = std::move(newCodec);
}

} // namespace ThirdPartyDevices
