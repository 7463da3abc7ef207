#pragma once
// Which views and windows the main GUI object tells of what: created objects, edit requests,
// changes of project-level objects, saved view states and whole arrays, the flush after an edit
// and selection changes. The views do not listen to the archive themselves; each is told, in the
// order of these tables, even when it ignores the kind of object in question.

#include <QtCore/QtGlobal>

#include <vector>

namespace ViewRouting {

// The mode views are numbered by their mode; the others follow.
enum class Target : int {
    ProjectView = 0,
    LayoutView = 1,
    MappingView = 2,
    PatchView = 3,
    DaliView = 4,
    SceneView = 5,
    TimelineView = 6,
    InterfaceView = 7,
    TriggerView = 8,
    SimulateView = 9,
    NetworkView = 10,
    // The browser of the active window when its mode has a browser (modes 1 to 6).
    ActiveBrowser = 20,
    // The browser of every window.
    EveryBrowser,
    AudioViewer,
    OutputViewer,
    TimecodeViewer,
    ControllerLogViewer,
    RdmDiscovery,
    OutputLiveMask,
    PlaybackGroups,
};

const char* targetName(Target target);

struct Step {
    enum Kind {
        Tell,            // tell the target
        ShowMode,        // showMode(mode)
        ShowPatchForZek, // showMode(Patch) when the lowest named universe is a ZEK DMX universe
        FontEditor,      // the modal "Font Editor" on the single object
    };
    Kind kind = Tell;
    Target target = Target::ProjectView;
    int mode = -1;
    friend bool operator==(const Step&, const Step&) = default;
};

// What an ObjectCreatedEvent of the array does, in order.
std::vector<Step> objectCreated(quint32 arrayId);
// What an ObjectEditRequestEvent does; singleId is the only object named, -1 for none or several.
std::vector<Step> editRequest(quint32 arrayId, qint64 singleId);
// Who is told of a change of a project-level object (array 0) or a saved view state (array 35).
std::vector<Target> objectChange(quint32 arrayId, qint32 objectId);
// Who is told of a change of a whole array.
std::vector<Target> arrayChange(quint32 arrayId);
// After every committed edit.
std::vector<Target> flushAfterEdit();
// A selection change: every window's browser first, then the views.
std::vector<Target> selectionChange();

inline Step tell(Target t) { return Step{Step::Tell, t, -1}; }
inline Step show(int mode) { return Step{Step::ShowMode, Target::ProjectView, mode}; }

} // namespace ViewRouting
