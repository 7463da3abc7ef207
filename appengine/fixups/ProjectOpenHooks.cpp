#include "appengine/fixups/ProjectOpenHooks.h"

#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/project/ArchiveProject.h"
#include "programming/ChangeKeys.h"
#include "programming/Timeline.h"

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

std::map<quint32, std::set<quint32>> collectTimelineBuilds(int databaseId, quint32 timelineLimit)
{
    std::map<quint32, std::set<quint32>> builds;
    Archive::ObjectIterator<Timeline> timelines(Archive::getArrayInContext(Timeline::ArrayId, databaseId));
    while (timelines.next()) {
        const quint32 id = timelines.currentId();
        if (id >= timelineLimit)
            continue;
        ChangeKeys keys;
        collectAllKeys(*timelines.current(), keys);
        if (!keys.empty())
            builds[id] = std::move(keys);
    }
    return builds;
}

} // namespace ProjectOpenHooks
