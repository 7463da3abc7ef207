#pragma once
// Real IO module packages for tests: a package folder written from a few settings, and the same
// packed into an ".iom" file.

#include "io_modules/IoModuleFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

namespace IoModuleTest {

inline const QUuid RelayUuid = QUuid::fromString(QStringLiteral("{6f1c2a4e-1b2d-4c5e-8f90-123456789abc}"));

inline QJsonObject spinbox(const char* name, int min, int max, int def)
{
    return QJsonObject{{"name", QLatin1String(name)},
                       {"type", "int"},
                       {"editor", QJsonObject{{"type", "spinbox"}, {"min", min}, {"max", max}, {"default", def}}}};
}

inline QJsonObject lineEdit(const char* name, const char* def)
{
    return QJsonObject{{"name", QLatin1String(name)},
                       {"type", "string"},
                       {"editor", QJsonObject{{"type", "lineEdit"}, {"default", QLatin1String(def)}}}};
}

inline QJsonObject tca(const char* name, const QJsonArray& properties = {}, const QJsonArray& aka = {})
{
    QJsonObject o{{"name", QLatin1String(name)}};
    if (!properties.isEmpty())
        o.insert("properties", properties);
    if (!aka.isEmpty())
        o.insert("aka", aka);
    return o;
}

struct PackageSpec {
    QUuid uuid = RelayUuid;
    QString version = QStringLiteral("1.2.0");
    QString ioModuleApiVersion = QStringLiteral("2.2");
    int controllerApiVersion = 11;
    QString name = QStringLiteral("Relay");
    QString category; // left out of the package when empty
    QJsonArray instanceProperties{lineEdit("host", "10.0.0.1")};
    QJsonArray moduleProperties{spinbox("retries", 0, 9, 3)};
    QJsonArray triggers{tca("Press")};
    QJsonArray conditions{tca("Closed", QJsonArray{spinbox("relay", 0, 100, 1)})};
    QJsonArray actions{tca("Switch")};
    // Files added beside the package's own (name -> contents).
    std::map<QString, QByteArray> extraFiles;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline void writePackage(const QString& folder, const PackageSpec& spec)
{
    const QJsonObject package{{"uuid", spec.uuid.toString(QUuid::WithoutBraces)},
                              {"version", spec.version},
                              {"ioModuleApiVersion", spec.ioModuleApiVersion},
                              {"controllerApiVersion", spec.controllerApiVersion},
                              {"name", spec.name},
                              {"description", "A test module"},
                              {"author", QJsonObject{{"name", "Ann"}}},
                              {"config", "config.json"},
                              {"instanceMain", "main.lua"},
                              {"moduleMain", "module.lua"}};
    const QJsonObject config{{"shortName", "Mod"},
                             {"instanceProperties", spec.instanceProperties},
                             {"moduleProperties", spec.moduleProperties},
                             {"triggers", spec.triggers},
                             {"conditions", spec.conditions},
                             {"actions", spec.actions}};
    QJsonObject described = package;
    if (!spec.category.isEmpty())
        described.insert("category", spec.category);
    writeFile(folder + QStringLiteral("/package.json"), QJsonDocument(described).toJson());
    writeFile(folder + QStringLiteral("/config.json"), QJsonDocument(config).toJson());
    writeFile(folder + QStringLiteral("/main.lua"), "function initialise() end\n");
    writeFile(folder + QStringLiteral("/module.lua"), "function module_initialise() end\n");
    for (const auto& [name, bytes] : spec.extraFiles)
        writeFile(folder + u'/' + name, bytes);
}

// Packs the package into an ".iom" file at path; false when packing failed.
inline bool writeIom(const QString& path, const PackageSpec& spec)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    writePackage(folder.path(), spec);
    IoModuleFile iom;
    if (!iom.createFromDirectory(folder.path(), true, spec.uuid))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && iom.write(&file);
}

} // namespace IoModuleTest
