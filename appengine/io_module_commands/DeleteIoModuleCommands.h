#pragma once
// Deleting a project's IO module with everything that depends on it (its instances and the
// IO-module triggers, conditions and actions of its types, with the members of those triggers),
// and setting one module property value.

#include "appengine/ArchiveCommand.h"
#include "appengine/io_module_commands/IoMTcaRemovalSet.h"
#include "appengine/io_module_commands/IoModuleOperations.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class DeleteIoModuleCommand : public ArchiveCommand {
public:
    DeleteIoModuleCommand(const QUuid& uuid, IoModuleLibrary* library, QUndoCommand* parent = nullptr);
    ~DeleteIoModuleCommand() override;

    bool prepare() override;
    qint32 moduleId() const { return m_moduleId; }
    const IoMTcaRemovalSet& removalSet() const { return m_removals; }
    const std::vector<IoMInstanceUndoRecord>& instanceRecords() const { return m_instances; }

protected:
    void aboutToCreateContext() override;
    void doArchiveEdit() override;
    void undoArchiveEdit() override;

private:
    QUuid m_uuid;
    qint32 m_moduleId = -1;
    IoModuleUndoRecord m_module;
    QString m_savedSourcePath;
    IoMTcaRemovalSet m_removals;
    std::vector<IoMInstanceUndoRecord> m_instances;
    std::unique_ptr<QTemporaryDir> m_backup;
    IoModuleLibrary* m_library;
};

class SetIoModulePropertyValueCommand : public ArchiveCommand {
public:
    SetIoModulePropertyValueCommand(qint32 moduleId, const QString& name, const QVariant& value,
                                    QUndoCommand* parent = nullptr);
    bool prepare() override;
    const QVariant& heldValue() const { return m_value; }

protected:
    void doArchiveEdit() override { exchange(); }
    void undoArchiveEdit() override { exchange(); }

private:
    void exchange();

    qint32 m_moduleId;
    QString m_name;
    QVariant m_value;
};
