#include "io/UserApiVersion.h"

#include "model/ProjectProperties.h"
#include "output/Controller.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <atomic>

namespace {

std::atomic<quint16> g_version{LatestUserApiVersion};
std::atomic<bool> g_multiController{false};

constexpr quint16 FirstMultiControllerVersion = 5;
constexpr quint32 ProjectPropertiesArray = 0;

} // namespace

quint16 userApiVersion()
{
    return g_version.load();
}

void setUserApiVersion(quint16 version)
{
    g_version.store(version);
}

QString userApiVersionName(quint16 version)
{
    static const std::array<QString, LatestUserApiVersion + 1> names = [] {
        std::array<QString, LatestUserApiVersion + 1> n;
        n[0] = QCoreApplication::translate("QObject", "Legacy");
        for (quint16 v = 1; v < LatestUserApiVersion; ++v)
            n[v] = QCoreApplication::translate("QObject", "%1.0").arg(v);
        n[LatestUserApiVersion] = QCoreApplication::translate("QObject", "%1.0 (latest)").arg(LatestUserApiVersion);
        return n;
    }();
    return version < names.size() ? names[version] : QString();
}

bool isMultiControllerProject()
{
    return g_multiController.load();
}

void activateUserApiVersion(int databaseId)
{
    quint16 version = LatestUserApiVersion;
    if (Archive::databaseExists(databaseId) && Archive::findArray(ProjectPropertiesArray, databaseId)) {
        const Archive::ConstObjectPtr<ProjectProperties> properties(
            Archive::getObject(ProjectPropertiesArray, 0, databaseId));
        if (properties)
            version = properties->getUserApiVersion();
    }
    const quint32 controllers = Archive::databaseExists(databaseId) && Archive::findArray(Controller::ArrayId, databaseId)
                                    ? Archive::objectCount(Controller::ArrayId, databaseId)
                                    : 0;
    g_version.store(version);
    g_multiController.store(version >= FirstMultiControllerVersion && controllers > 1);
}

void deactivateUserApiVersion()
{
    g_version.store(LatestUserApiVersion);
    g_multiController.store(false);
}
