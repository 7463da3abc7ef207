#pragma once
// The project file one controller receives: the project's archive arrays with that controller's
// own cuelist in place of the project's, the resources its mask selects (leaving out those the
// controller already holds), gobos, the custom web interface, IO modules, the controller's
// matrix effects and the ".migration" manifest. Also the commit preparation that runs before
// project files are written (provenance, stored file name, resource type mask, array files).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <set>

class BrevixOrchelinProject;
class FixtureResourceLibrary;
class MessageHandler;
class ProgressHandler;
class QIODevice;
struct ProjectFileHeader;

struct ControllerSaveOptions {
    qint32 controllerId = -1;          // -1: the whole project
    quint32 controllerValue = 0xFFFFFFFF;
    quint32 resourceTypes = 0xFFFF;
    std::set<QUuid> includedResources; // resources the controller's content uses
    std::set<QUuid> presentResources;  // resources the controller already holds
};

namespace ControllerProjectSave {

// The manifest's tag ("Tern") and version.
inline constexpr quint32 ManifestTag = 0x5465726E;
inline constexpr quint16 ManifestVersion = 1;

// The ten bytes of ".migration": tag, version, controller id and controller value, big-endian.
QByteArray manifest(const ControllerSaveOptions& options);

// The resource UUIDs of the media clips that the controller plays (null ones left out).
std::set<QUuid> mediaResourcesOfController(quint32 controllerId);

// Writes the archive for the options to the device, after the header when one is given. False
// when the archive cannot be opened or does not close cleanly, when the matrix effects fail, when
// the user cancels or when the controller's cuelist could not be added.
bool write(BrevixOrchelinProject& project, const ControllerSaveOptions& options, QIODevice* device,
           const ProjectFileHeader* header, quint64& bytesWritten, ProgressHandler* progress,
           const FixtureResourceLibrary* gobos = nullptr);

// Save kinds: 0 save into the project's own file (also before an upload), 1 a new file, 2 an
// archive copy (every resource type).
bool prepareCommit(BrevixOrchelinProject& project, int saveKind, const QString& path, bool newFile,
                   MessageHandler& handler);

} // namespace ControllerProjectSave
