#pragma once
// Ties the static scenes of the project to the live look editor. While exactly one static scene
// is selected it is the scene being edited: the scene editor is then the live editor's look
// provider, writes every look change the editor reports back into the scene as one undo command
// ("Modify Scene", merging while the editor keeps its sequence number), reloads the editor when
// the scene changes in any other way (undo, redo, another command), and holds the playback
// engine through the simulation controller so that edits show while the simulation is stopped.
//
// One per process, made at start-up and owned by a std::shared_ptr (it hands out shared pointers
// to itself); its constructor creates the process-wide Editor. GUI thread only.

#include "editor/LookProvider.h"

#include <QtCore/QObject>

#include <memory>

class BrevixSelectionManager;
class IdChangeSet;
class SimulationController;
namespace Archive {
class ArrayChangeSignal;
}

class SceneEditor : public LookProvider, public std::enable_shared_from_this<LookProvider> {
    Q_OBJECT
public:
    static constexpr qint32 NoScene = -1;

    SceneEditor(BrevixSelectionManager* selection, SimulationController* simulation);
    ~SceneEditor() override;

    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void setStaticScene(qint32 sceneId);
    qint32 staticScene() const { return m_scene; }
    void onStaticScenesChanged(const Archive::ArrayChangeSignal& signal);
    void onLookModified(int sequenceNum);

    LookReference getLook() const override;

signals:
    void staticSceneChanged(qint32 staticSceneId);
    void sceneDataChanged();

private:
    BrevixSelectionManager* m_selection;
    SimulationController* m_simulation;
    qint32 m_scene = NoScene;
    bool m_committing = false;
};
