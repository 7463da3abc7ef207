#pragma once
// One installation of the project on its own set of hardware (array 42). Object 0 is the
// default installation every project has; controllers and devices keep their serial numbers
// and VLAN tags per replication id.

#include "archive/ObjectBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

class InStream;
class OutStream;

class ProjectReplication : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 336;
    static constexpr quint32 ArrayId = 42;
    static constexpr quint32 Capacity = 100;
    static constexpr quint32 DefaultReplication = 0;

    const QString& getUserName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }
    const QUuid& getUuid() const { return m_uuid; }
    void setUuid(const QUuid& uuid) { m_uuid = uuid; }

    // QString name, then QUuid.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ProjectReplication* clone() const override { return new ProjectReplication(*this); }

private:
    QString m_userName;
    QUuid m_uuid;
};

// The name a replication is shown by: its own name, else "Default" for replication 0 and
// "Replication N" for the others. Empty for 0xFFFFFFFF or a replication that does not exist
// (isDefault is then left as it is); otherwise isDefault tells whether the name was made up.
QString replicationDisplayName(quint32 replicationId, bool* isDefault = nullptr, int databaseId = 0);
