#pragma once
// A device configuration as the device properties screen exports and imports it: no
// configuration, or an Advatek pixel controller configuration. The file content belongs to the
// Advatek code, which installs its writer and reader with setAdvatekConfigCodec.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <iosfwd>
#include <optional>
#include <variant>

namespace ThirdPartyDevices {

struct AdvatekConfig {
    int deviceType = 0; // 1 to 5 are the supported device types
    QString name;
    QVariantMap settings; // the rest of the configuration, as the Advatek code keeps it
};

using DeviceConfig = std::variant<std::monostate, AdvatekConfig>;

// The configuration's name; empty for the empty alternative.
QString name(const DeviceConfig& config);

bool isSupportedDeviceType(int deviceType);
// ".conf" for a supported type (for a configuration: its own type), else none.
std::optional<QString> deviceConfigFileExtension(int deviceType);
std::optional<QString> deviceConfigFileExtension(const DeviceConfig& config);

enum ExportResult : int {
    ExportOk = 0,
    ExportNothingToWrite = 1, // the empty alternative, or a type without a file form
    ExportWriteFailed = 2,
    ExportCannotOpen = 3,
};

// Writes the configuration to `path`. When the path is an existing folder, the file is made in
// it from the configuration's name (characters that file systems refuse become "_") and the
// extension. The file is replaced atomically: a failed export leaves an earlier file intact.
int exportDeviceConfig(const DeviceConfig& config, const QString& path);

enum ImportStatus : int {
    ImportOk = 0,
    ImportUnsupportedType = 1,
    ImportReadFailed = 2, // also when no reader is installed for the family
    ImportCannotOpen = 3,
};

struct DeviceConfigImport {
    int status = ImportOk; // ImportStatus, or the reader's own error status
    DeviceConfig config;
};

DeviceConfigImport importDeviceConfig(int deviceType, const QString& path);

// The Advatek configuration file form. The writer's result is judged by the stream state alone;
// the reader fills the import result with a configuration or its own error status.
struct AdvatekConfigCodec {
    std::function<void(const AdvatekConfig&, std::ostream&)> write;
    std::function<void(DeviceConfigImport&, int deviceType, std::istream&)> read;
};
void setAdvatekConfigCodec(AdvatekConfigCodec codec);

} // namespace ThirdPartyDevices
