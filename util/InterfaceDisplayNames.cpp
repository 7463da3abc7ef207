#include "util/InterfaceDisplayNames.h"

#include "interface/InterfaceConfiguration.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

QString interfaceDisplayName(quint32 interfaceId)
{
    const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
        Archive::getObject(InterfaceConfigurationArrayId, interfaceId));
    if (!configuration)
        return {};
    if (!configuration->getUserName().isEmpty())
        return configuration->getUserName();
    return QCoreApplication::translate("InterfaceConfiguration", "Interface %1").arg(configuration->getUserNumber());
}
