#include "appengine/fixups/ProjectOpenHooks.h"

#include "appengine/fixups/ProjectObjects.h"
#include "archive/project/ArchiveProject.h"

namespace ProjectOpenHooks {

void initialiseDatabase(int databaseId) { ProjectObjects::ensureProjectObjects(databaseId); }

void initialiseNewProject(int databaseId, const ArchiveProjectInitialiser& initialiser)
{
    ProjectObjects::applyNewProjectDefaults(databaseId, initialiser);
}

std::shared_ptr<LoadRepairLog> fixUpLoadedProject(BrevixEditorProject& project, quint16 version,
                                                  const LoadFixupLibraries& libraries,
                                                  MessageHandler& criticalMessages)
{
    auto log = std::make_shared<LoadRepairLog>();
    if (version != 0) {
        applyLoadFixups(project.databaseId(), version, project.legacyData(), project.folderPath(), *log, libraries,
                        criticalMessages);
        project.releaseLegacyData();
    }
    repairTimelinesAfterLoad(project.databaseId(), *log);
    return log;
}

} // namespace ProjectOpenHooks
