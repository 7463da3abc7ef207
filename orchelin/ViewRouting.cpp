#include "orchelin/ViewRouting.h"

namespace ViewRouting {

namespace {
using T = Target;
} // namespace

const char* targetName(Target target)
{
    switch (target) {
    case T::ProjectView: return "ProjectView";
    case T::LayoutView: return "LayoutView";
    case T::MappingView: return "MappingView";
    case T::PatchView: return "PatchView";
    case T::DaliView: return "DaliView";
    case T::SceneView: return "SceneView";
    case T::TimelineView: return "TimelineView";
    case T::InterfaceView: return "InterfaceView";
    case T::TriggerView: return "TriggerView";
    case T::SimulateView: return "SimulateView";
    case T::NetworkView: return "NetworkView";
    case T::ActiveBrowser: return "ActiveBrowser";
    case T::EveryBrowser: return "EveryBrowser";
    case T::AudioViewer: return "AudioViewer";
    case T::OutputViewer: return "OutputViewer";
    case T::TimecodeViewer: return "TimecodeViewer";
    case T::ControllerLogViewer: return "ControllerLogViewer";
    case T::RdmDiscovery: return "RdmDiscovery";
    case T::OutputLiveMask: return "OutputLiveMask";
    case T::PlaybackGroups: return "PlaybackGroups";
    }
    return "?";
}

std::vector<Step> objectCreated(quint32 arrayId)
{
    switch (arrayId) {
    case 5: case 44: return {tell(T::ActiveBrowser)};
    case 6: return {tell(T::SceneView), tell(T::TimelineView)};
    case 7: case 10: return {tell(T::MappingView), tell(T::TimelineView)};
    case 8: return {tell(T::MappingView), tell(T::ActiveBrowser)};
    case 11: case 14: return {tell(T::TimelineView)};
    case 12: return {tell(T::DaliView), tell(T::ActiveBrowser)};
    case 13: return {tell(T::DaliView)};
    case 16: case 17: case 18: case 29: case 40: case 41: return {tell(T::TriggerView)};
    case 20: case 42: case 58: return {tell(T::NetworkView)};
    case 22: return {show(7)};
    case 23: return {tell(T::LayoutView)};
    case 28: return {tell(T::MappingView), tell(T::SceneView), tell(T::TimelineView)};
    case 30: return {Step{Step::ShowPatchForZek, T::PatchView, 3}, tell(T::PatchView)};
    case 36: return {tell(T::MappingView)};
    case 54: return {tell(T::PlaybackGroups)};
    default: return {};
    }
}

std::vector<Step> editRequest(quint32 arrayId, qint64 singleId)
{
    switch (arrayId) {
    case 0:
        if (singleId == 0)
            return {show(0), tell(T::ProjectView)};
        return {};
    case 7: return {show(2), tell(T::MappingView)};
    case 11: return {Step{Step::FontEditor, T::TimelineView, -1}};
    case 12: return {tell(T::DaliView), show(4)};
    case 14: return {show(6), tell(T::TimelineView)};
    case 16: case 17: case 18: case 29: return {show(8), tell(T::TriggerView)};
    case 19: case 20: return {show(10), tell(T::NetworkView)};
    case 21: case 30: return {show(3), tell(T::PatchView)};
    case 22: return {show(7)};
    default: return {};
    }
}

std::vector<Target> objectChange(quint32 arrayId, qint32 objectId)
{
    if (arrayId == 0) {
        switch (objectId) {
        case 0: return {T::ProjectView, T::NetworkView, T::TriggerView, T::PatchView};
        case 3: return {T::NetworkView};
        case 4: return {T::AudioViewer, T::TimelineView, T::NetworkView};
        case 5: return {T::NetworkView};
        case 6: return {T::ProjectView};
        case 7: return {T::TriggerView, T::SimulateView};
        case 9: return {T::DaliView};
        case 10: return {T::ProjectView};
        case 15: return {T::ProjectView};
        case 21: return {T::PatchView};
        default: return {};
        }
    }
    if (arrayId == 35) {
        switch (objectId) {
        case 6: return {T::MappingView};
        case 7: return {T::DaliView};
        case 8: return {T::TimelineView, T::SimulateView};
        case 9: return {T::TriggerView};
        case 11: return {T::PatchView};
        case 15: return {T::LayoutView};
        default: return {};
        }
    }
    return {};
}

std::vector<Target> arrayChange(quint32 arrayId)
{
    switch (arrayId) {
    case 2: return {T::RdmDiscovery, T::PatchView, T::TimelineView};
    case 3: return {T::LayoutView};
    case 4: return {T::EveryBrowser, T::LayoutView};
    case 5: return {T::TimelineView, T::TriggerView};
    case 6: return {T::TriggerView};
    case 7: return {T::TimelineView};
    case 8: return {T::MappingView, T::TimelineView, T::NetworkView};
    case 10: case 11: return {T::TimelineView};
    case 12: return {T::DaliView, T::TimelineView, T::TriggerView, T::OutputLiveMask};
    case 13: return {T::DaliView};
    case 14: return {T::TimelineView, T::TriggerView};
    case 16: return {T::TriggerView, T::SimulateView};
    case 17: case 18: return {T::TriggerView};
    case 19: return {T::MappingView, T::PatchView, T::DaliView, T::TriggerView, T::NetworkView};
    case 20: return {T::DaliView, T::NetworkView, T::TriggerView};
    case 21: return {T::PatchView};
    case 22: case 25: case 26: return {T::InterfaceView};
    case 23: return {T::LayoutView};
    case 28: return {T::MappingView, T::SceneView, T::TimelineView};
    case 29: return {T::TriggerView};
    case 30: return {T::OutputViewer, T::RdmDiscovery, T::NetworkView, T::PatchView, T::TimelineView};
    case 34: return {T::LayoutView, T::PatchView, T::TimelineView};
    case 36: return {T::MappingView};
    case 38: return {T::LayoutView, T::PatchView};
    case 39: return {T::InterfaceView};
    case 40: return {T::ProjectView, T::TriggerView, T::SimulateView};
    case 41: return {T::TriggerView, T::SimulateView};
    case 42: return {T::NetworkView};
    case 43: return {T::MappingView};
    case 51: return {T::ProjectView};
    case 54: return {T::TriggerView, T::PlaybackGroups};
    case 55: return {T::TimelineView};
    case 57: return {T::NetworkView, T::PatchView};
    case 58: return {T::NetworkView};
    case 59: return {T::TimelineView, T::TriggerView};
    default: return {};
    }
}

std::vector<Target> flushAfterEdit() { return {T::RdmDiscovery, T::PatchView, T::TriggerView, T::SimulateView}; }

std::vector<Target> selectionChange()
{
    return {T::EveryBrowser, T::LayoutView, T::MappingView, T::PatchView, T::DaliView,
            T::SceneView,    T::InterfaceView, T::TriggerView, T::NetworkView};
}

} // namespace ViewRouting
