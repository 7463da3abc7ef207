#pragma once
// How the application ties the open project to the playback engine and to the KiNET power-supply
// list: at activation it builds the engine and the list and starts following the project's
// arrays; every committed edit reaches both through array and object listeners; after each
// complete edit the engine may apply what it was told (its hold is released); at deactivation
// everything stops and is taken down again.

#include <QtCore/QString>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class KinetPowerSupplyModel;
namespace Archive {
class ArrayTransponder;
class ObjectTransponder;
} // namespace Archive

class EngineProjectLink {
public:
    // The list may be null (no KiNET list in this program).
    explicit EngineProjectLink(KinetPowerSupplyModel* kinetList = nullptr);
    ~EngineProjectLink();
    EngineProjectLink(const EngineProjectLink&) = delete;
    EngineProjectLink& operator=(const EngineProjectLink&) = delete;

    // Activates the engine from the current project, fills the KiNET list, installs the
    // listeners and starts the engine (halted until the simulation starts). With start false the
    // engine is left stopped (tests, tools).
    void activateProject(const QString& projectFolder, bool start = true);
    // Stops and deactivates the engine, empties the list and removes the listeners.
    void deactivateProject();
    bool isActive() const { return m_active; }
    // The application's step after each complete archive edit.
    void onArchiveEdit();

    // The arrays whose changes the engine is told of.
    static const std::vector<unsigned>& engineArrays();

    // Arrays and (array, object) pairs whose changes the application's change listeners hand
    // to the engine and the KiNET list: the link does not listen to them itself. Takes effect
    // at the next activation.
    void setListenedElsewhere(std::set<unsigned> arrays, std::set<std::pair<unsigned, unsigned>> objects);

private:
    KinetPowerSupplyModel* m_kinetList;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objects;
    bool m_active = false;
    std::set<unsigned> m_arraysElsewhere;
    std::set<std::pair<unsigned, unsigned>> m_objectsElsewhere;
};
