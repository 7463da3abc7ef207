#pragma once
// Interfaces to and from interface files ("*.dat"): the export writes one interface of the
// project, the import reads one into the project as an undoable command "Import Interface".
// Errors of either direction are shown to the user, with the reason, and change nothing.

#include "appengine/ArchiveCommand.h"

#include <QtCore/QString>

class QWidget;

namespace InterfaceFiles {
inline constexpr const char* ExportTitle = "Choose a location for the export";
inline constexpr const char* FilterName = "Interface files";
inline constexpr const char* Extension = "dat";
inline constexpr const char* ExportFolderKey = "File/ExportObject";
} // namespace InterfaceFiles

class ImportInterfaceConfigurationCommand : public SnapshotArchiveCommand {
public:
    ImportInterfaceConfigurationCommand(const QString& path, const QString& workingFolderPath,
                                        QUndoCommand* parent = nullptr);
    // The imported interface's id; -1 until the import ran.
    quint32 result() const { return m_result; }

protected:
    void edit() override;

private:
    QString m_path;
    QString m_workingFolderPath;
    quint32 m_result = 0xFFFFFFFFu;
};

// Writes the interface (array 22 of the current project) to the file, atomically. False, after
// telling the user why, when it cannot.
bool exportInterfaceFile(const QString& path, quint32 interfaceId);
// Asks for the file to export to (remembering its folder); empty when cancelled.
QString chooseInterfaceExportFile(QWidget* parent);
// Imports the file into the current project through the undo stack. The new interface's id, or
// -1 (the project unchanged, the user told why).
quint32 importInterfaceFile(const QString& path, const QString& workingFolderPath);
