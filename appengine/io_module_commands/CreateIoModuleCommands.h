#pragma once
// The two commands that bring an IO module into the project, each with one instance of it:
// CreateIoModuleCommand imports a package folder or an ".iom" file the user picked (through a
// snapshot taken in prepare, so a redo does not need the source any more);
// LoadIoModuleAndCreateInstanceCommand takes a module the library already holds in one of its
// folders.

#include "appengine/ArchiveCommand.h"
#include "appengine/io_module_commands/IoModuleOperations.h"
#include "io_modules/IoModuleLibrary.h"

#include <QtCore/QTemporaryDir>

#include <memory>

// Whether the active project's controller API version is at least the module's requirement;
// tells the user when it is not.
bool checkControllerApiVersion(const IoModule& description);

class CreateIoModuleCommand : public ArchiveCommand {
public:
    CreateIoModuleCommand(const QString& sourcePath, IoModuleLibrary* library, QUndoCommand* parent = nullptr);
    ~CreateIoModuleCommand() override;

    bool prepare() override;

    int sourceKind() const { return m_sourceKind; }
    qint32 moduleId() const { return m_module.moduleId; }
    qint32 instanceId() const { return m_instance.instanceId; }
    bool isOk() const { return m_ok; }
    const IoModuleParseReport& importReport() const { return m_importReport; }
    QString snapshotFolder() const { return m_snapshot ? m_snapshot->path() : QString(); }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;
    void contextCommitted() override;
    void editFailed() override;

private:
    // Imports the snapshot as a project module; false (with the report kept) when not clean.
    bool importSnapshot();

    IoModuleLibrary* m_library;
    IoModuleUndoRecord m_module;
    IoMInstanceUndoRecord m_instance;
    bool m_ok = true;
    int m_sourceKind = 2;
    QString m_sourcePath;
    std::unique_ptr<QTemporaryDir> m_snapshot;
    QUuid m_uuid;
    IoModuleParseReport m_importReport;
};

class LoadIoModuleAndCreateInstanceCommand : public ArchiveCommand {
public:
    LoadIoModuleAndCreateInstanceCommand(const IoModuleLibraryEntry& entry, IoModuleLibrary* library,
                                         const IoMPropertyValues& instanceValues, QUndoCommand* parent = nullptr);

    bool prepare() override;
    qint32 moduleId() const { return m_module.moduleId; }
    qint32 instanceId() const { return m_instance.instanceId; }
    int savedLocation() const { return m_savedLocation; }

protected:
    void doArchiveEdit() override;
    void undoArchiveEdit() override;
    void contextCommitted() override;

private:
    IoModuleLibrary* m_library;
    IoModuleUndoRecord m_module;
    IoMInstanceUndoRecord m_instance;
    int m_savedLocation = IoModuleLibrary::Unknown;
    IoMPropertyValues m_instanceValues;
    IoModuleLibraryEntry m_entry;
};

// Posts the ObjectCreatedEvents of a new module and its instance to the application, then tells
// the library's listeners (its signals were blocked during the edit).
void announceCreatedIoModule(IoModuleLibrary* library, qint32 moduleId, qint32 instanceId);
