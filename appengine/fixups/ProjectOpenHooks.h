#pragma once
// What the application's project-open road calls inside its one edit transaction, usable without
// a window: the database initialisation of every project, the defaults of a new one, and the
// fix-up operation after the load (the load fix-up pass for a project read from a file, then the
// timeline repair of every project). Each throws on an archive error; the open then rolls back.

#include "appengine/fixups/LoadFixups.h"
#include "appengine/fixups/LoadRepairLog.h"

#include <map>
#include <memory>
#include <set>

class BrevixEditorProject;
struct ArchiveProjectInitialiser;

namespace ProjectOpenHooks {

// Every project, new or loaded.
void initialiseDatabase(int databaseId);
// A new project only; std::bad_cast when the record is not an OrchelinProjectInitialiser.
void initialiseNewProject(int databaseId, const ArchiveProjectInitialiser& initialiser);
// The load fix-ups for every version but 0 (after which the project's old-format data is
// released), then the timeline repair. Returns the finished repair log for the project to keep.
std::shared_ptr<LoadRepairLog> fixUpLoadedProject(BrevixEditorProject& project, quint16 version,
                                                  const LoadFixupLibraries& libraries,
                                                  MessageHandler& criticalMessages);

// Timeline number -> the build keys that compile it completely, for every timeline the build
// queue takes (numbers below its limit). The load repair empties every compiled cue list, so
// every timeline is built again once the project is active.
std::map<quint32, std::set<quint32>> collectTimelineBuilds(int databaseId, quint32 timelineLimit);

} // namespace ProjectOpenHooks
