#pragma once
// The undo commands that change a project's IO module instances (array 41): a new instance of a
// module the project holds, the deletion of a set of instances (every IO-module trigger,
// condition and action that named one is detached and re-attached on undo), and one property
// value set in a set of instances.

#include "appengine/ArchiveCommand.h"
#include "appengine/io_module_commands/IoModuleOperations.h"

#include <QtCore/QVariant>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <vector>

using IoMIdBits = boost::dynamic_bitset<unsigned long>;

class NewIoMInstanceCommand : public ArchiveCommand {
public:
    NewIoMInstanceCommand(qint32 moduleId, const IoMPropertyValues& values, QUndoCommand* parent = nullptr);
    bool prepare() override;
    qint32 instanceId() const { return m_record.instanceId; }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;
    void contextCommitted() override;

private:
    IoMInstanceUndoRecord m_record;
    qint32 m_moduleId;
    IoMPropertyValues m_values;
};

class DeleteIoMInstancesCommand : public ArchiveCommand {
public:
    explicit DeleteIoMInstancesCommand(const IoMIdBits& instances, QUndoCommand* parent = nullptr);

    const std::vector<IoMInstanceUndoRecord>& removed() const { return m_removed; }
    // Array (16, 17, 18) -> object id -> the instance it pointed at.
    const std::map<quint32, std::map<quint32, quint32>>& detachedLinks() const { return m_detached; }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;

private:
    IoMIdBits m_instances;
    std::vector<IoMInstanceUndoRecord> m_removed;
    std::map<quint32, std::map<quint32, quint32>> m_detached;
};

class SetIoMInstancePropertyValueCommand : public ArchiveCommand {
public:
    SetIoMInstancePropertyValueCommand(const IoMIdBits& instances, const QString& name, const QVariant& value,
                                       QUndoCommand* parent = nullptr);
    bool prepare() override;
    // Before a run the values to put in, after it the values taken out.
    const std::map<quint32, QVariant>& pendingValues() const { return m_pending; }

protected:
    void doArchiveEdit() override { exchange(); }
    void undoArchiveEdit() override { exchange(); }

private:
    void exchange();

    QString m_name;
    std::map<quint32, QVariant> m_pending;
};
