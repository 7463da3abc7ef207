#include "output/ProjectReplication.h"

#include "archive/Stream.h"
#include "model/ObjectLookup.h"
#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>

MODEL_REGISTER_CLASS(ProjectReplication)

void ProjectReplication::read(InStream& in)
{
    in >> m_userName >> m_uuid;
}

void ProjectReplication::write(OutStream& out) const
{
    out << m_userName << m_uuid;
}

QString replicationDisplayName(quint32 replicationId, bool* isDefault, int databaseId)
{
    if (replicationId == 0xFFFFFFFFu)
        return {};
    const auto replication =
        Model::findObjectOf<ProjectReplication>(ProjectReplication::ArrayId, replicationId, databaseId);
    if (!replication)
        return {};
    const QString& name = replication->getUserName();
    if (isDefault != nullptr)
        *isDefault = name.isEmpty();
    if (!name.isEmpty())
        return name;
    if (replicationId == ProjectReplication::DefaultReplication)
        return QCoreApplication::translate("ProjectReplication", "Default");
    return QCoreApplication::translate("ProjectReplication", "Replication") + QLatin1Char(' ')
        + QString::number(replicationId);
}
