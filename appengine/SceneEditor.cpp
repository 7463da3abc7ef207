#include "appengine/SceneEditor.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/ModifyStaticSceneCommand.h"
#include "appengine/SimulationController.h"
#include "archive/ObjectArray.h"
#include "editor/Editor.h"
#include "editor/StaticSceneLookup.h"

SceneEditor::SceneEditor(BrevixSelectionManager* selection, SimulationController* simulation)
    : m_selection(selection)
    , m_simulation(simulation)
{
    Editor* editor = Editor::create(selection, [selection](quint32 elementId) -> quint32 {
        return selection ? selection->elementOrderIndex(elementId) : 0;
    });
    connect(editor, &Editor::lookModified, this, &SceneEditor::onLookModified);
}

SceneEditor::~SceneEditor() = default;

void SceneEditor::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (!deselected.contains(StaticScene::ArrayId) && !selected.contains(StaticScene::ArrayId))
        return;
    qint32 candidate = NoScene;
    if (m_selection) {
        const IdBitset& scenes = m_selection->selection(StaticScene::ArrayId);
        if (scenes.count() == 1)
            candidate = qint32(scenes.find_first());
    }
    setStaticScene(candidate);
}

void SceneEditor::setStaticScene(qint32 sceneId)
{
    if (sceneId == m_scene)
        return;
    const qint32 old = m_scene;
    m_scene = sceneId;
    if (Editor* editor = Editor::instance())
        editor->setLookProvider(sceneId == NoScene ? std::shared_ptr<LookProvider>() : shared_from_this());
    if ((old == NoScene) != (sceneId == NoScene)) {
        if (m_simulation)
            m_simulation->setEngineHeld(sceneId != NoScene);
    } else {
        emit lookChanged();
    }
    emit staticSceneChanged(sceneId);
}

void SceneEditor::onLookModified(int sequenceNum)
{
    if (m_scene == NoScene)
        return;
    Editor* editor = Editor::instance();
    if (!editor)
        return;
    Look look;
    editor->buildLook(look);
    struct Committing {
        bool& flag;
        explicit Committing(bool& f) : flag(f) { flag = true; }
        ~Committing() { flag = false; }
    } committing(m_committing);
    auto* command = new ModifyStaticSceneCommand(quint32(m_scene), look, sequenceNum);
    UndoController::instance().push(command);
}

void SceneEditor::onStaticScenesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (m_committing || m_scene == NoScene || !signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes)
        if (change.objectId == quint32(m_scene)) {
            if (Editor* editor = Editor::instance())
                editor->reloadAndNotify();
            emit sceneDataChanged();
            return;
        }
}

LookReference SceneEditor::getLook() const
{
    return LookReference::make(lookupStaticScene(quint32(m_scene)),
                               [](const Archive::ConstObjectPtr<StaticScene>& scene) -> const Look* {
                                   return scene ? &scene->look : nullptr;
                               });
}
